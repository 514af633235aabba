// A square multi-level raster of 2-bit cells approximating a polyline or
// polygon within a tolerance: point and rectangle queries answer inside,
// outside or near the boundary without touching the segments. Polygon
// interiors are scan filled; boundaries and polylines are stroked at least a
// cell and a half to each side.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/geometry_acceleration_degree.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Byte_buffer;

class Rasterized_geometry_2D {
public:
  enum Hit_type { outside = 0, inside = 1, border = 2 };

  // Add geometries, then finish; queries need a finished raster.
  Rasterized_geometry_2D(const Envelope_2D& envelope, double tolerance, int raster_size);
  Rasterized_geometry_2D(const Geometry& geometry, double tolerance, int raster_size);
  Rasterized_geometry_2D(Rasterized_geometry_2D&& other) noexcept = default;
  Rasterized_geometry_2D& operator=(Rasterized_geometry_2D&& other) noexcept = default;
  ~Rasterized_geometry_2D();

  static int raster_size_from_acceleration_degree(Geometry_acceleration_degree degree);
  // Curves are not rasterized: their chords would give false answers.
  static bool can_rasterize(const Geometry& geometry);

  void add_geometry(const Geometry& geometry);
  bool try_render_as_small_envelope(const Envelope_2D& envelope);
  void finish();

  Hit_type query_point_in_geometry(double x, double y) const;
  Hit_type query_envelope_in_geometry(const Envelope_2D& envelope) const;
  // Samples a grid from the top row down into a bit mask, most significant
  // bit first; a bit is set where the sample's cell is not empty.
  void query_region_in_geometry(const Envelope_2D& envelope, double step_x, double step_y,
                                Byte_buffer& buffer) const;

  double get_tolerance_xy() const;
  int get_requested_raster_size() const;
  // Words of the finest level.
  int get_raster_size() const;
  int get_width() const;
  int get_level_count() const;
  int estimate_memory_size() const;
  double get_pixel_size() const;

private:
  struct Impl;
  std::shared_ptr<Impl> m_impl;
};

} // namespace Geometry
} // namespace Wexo_ostrel
