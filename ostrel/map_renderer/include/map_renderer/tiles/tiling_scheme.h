// The tile pyramid of a provider-based tiled layer: grid origin (upper
// left; columns grow with x, rows downward), extent, tile size, dpi,
// spatial reference and the levels of detail, coarsest first. Plain data
// with pure queries; filled before it is shared and only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "map_renderer/spatial_reference.h"
#include "map_renderer/tiles/tile_key.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Tiling_scheme : public std::enable_shared_from_this<Tiling_scheme> {
public:
  struct Level_of_detail {
    std::int32_t level = 0;
    double scale = 0.0;
    double resolution = 0.0;
    double resolution_x = 0.0;
    double resolution_y = 0.0;
    double tile_width_in_map_units = 0.0;
    double tile_height_in_map_units = 0.0;
  };

  static std::shared_ptr<Tiling_scheme> create();

  // False without a spatial reference (nothing stored). The reference is
  // stored before the rest is checked: empty lists, a scale list shorter
  // than the resolutions, resolutions that are not positive and finite, or
  // sizes or dpi not above 0 give false with nothing else changed. Levels
  // are appended behind any present, numbered from 0.
  bool initialize(const std::shared_ptr<Spatial_reference>& sr, const Geometry::Point_2D& origin,
                  const Geometry::Envelope_2D& extent, const std::vector<double>& scales,
                  const std::vector<double>& resolutions, std::int32_t dpi, std::int32_t tile_width,
                  std::int32_t tile_height);
  // Copies everything but the initialised flag; the extent normalised.
  bool clone_other_tiling_scheme(const Tiling_scheme& other);
  // Halves the last level until there are n; false without levels.
  bool ensure_minimum_number_of_lods(unsigned n);
  void set_image_format(const std::string& format);
  void set_packet_size(std::int32_t size);

  const std::shared_ptr<Spatial_reference>& spatial_reference() const { return sr_; }
  const Geometry::Point_2D& origin() const { return origin_; }
  const Geometry::Envelope_2D& extent() const { return extent_; }
  std::int32_t tile_width_in_pixels() const { return tile_width_; }
  std::int32_t tile_height_in_pixels() const { return tile_height_; }
  float dpi() const { return float(dpi_); }
  std::string image_format() const { return image_format_; }
  std::int32_t packet_size() const { return packet_size_; }
  bool is_initialized() const { return initialized_; }
  unsigned lod_count() const { return unsigned(lods_.size()); }
  const std::vector<Level_of_detail>& lods() const { return lods_; }

  // NaN for a level not below the count.
  double scale(unsigned level) const;
  double resolution(unsigned level) const;
  double resolution_x(unsigned level) const;
  double resolution_y(unsigned level) const;
  double tile_width_in_map_units(unsigned level) const;
  double tile_height_in_map_units(unsigned level) const;
  // Four times the first level's resolution; NaN without levels.
  double maximum_map_units_per_pixel() const;
  // Half the last level's; NaN without levels.
  double minimum_map_units_per_pixel() const;
  double tiling_width() const { return extent_.xmax - origin_.x; }

  // Lower-left corner of the key's tile in its source column; (0, 0) for
  // a level not below the count.
  Geometry::Point_2D tile_origin(const Tile_key& key) const;
  void query_tile_extent_without_wrap_around(Geometry::Envelope_2D* out, int level, int row,
                                             int column) const;
  void query_tile_extent_without_wrap_around(Geometry::Envelope_2D* out, const Tile_key& key) const
  {
    query_tile_extent_without_wrap_around(out, key.m_level, key.m_row, key.m_column);
  }
  // Floors, clamped to the int range.
  std::int32_t coordinate_to_column(const Geometry::Point_2D& p, int level) const;
  std::int32_t coordinate_to_row(const Geometry::Point_2D& p, int level) const;
  // Less than half a pixel from a tile edge goes to the neighbour on the
  // side of the centre column (row).
  std::int32_t coordinate_to_col_inclined_towards_center(const Geometry::Point_2D& p, int level,
                                                         int center_column) const;
  std::int32_t coordinate_to_row_inclined_towards_center(const Geometry::Point_2D& p, int level,
                                                         int center_row) const;
  // Nearest by log distance; ties go to the coarser level.
  unsigned find_nearest_lod_by_scale(double scale) const;
  // The level for a display resolution, -1 without levels. Scales not
  // above 0 are no limit; a level outside the range gives way to the
  // nearest level inside it.
  std::int32_t lod_compute(double resolution, float dpi, double minimum_scale, double maximum_scale,
                           double inches_per_map_unit) const;

private:
  Tiling_scheme() = default;
  std::int32_t inclined_(double v, int tile_pixels, int center) const;

  std::int32_t tile_width_ = 0;
  std::int32_t tile_height_ = 0;
  std::int32_t dpi_ = 0;
  std::int32_t packet_size_ = 0;
  std::string image_format_;
  Geometry::Point_2D origin_{std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::quiet_NaN()};
  Geometry::Envelope_2D extent_;
  std::vector<Level_of_detail> lods_;
  std::shared_ptr<Spatial_reference> sr_;
  bool initialized_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
