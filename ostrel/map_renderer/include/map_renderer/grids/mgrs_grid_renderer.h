// One square level of the military grid ("100KM" to "100M"): the lattice of
// eastings and northings at the level's spacing inside every visible zone
// cell (and of UPS coordinates inside the polar area), each lattice line
// shared with a coarser level drawn in that level's style, with the 100 km
// square names, easting and northing labels and full grid references.
//
// Threads: calculate on the pulse thread under the level's state lock;
// draw records what the shown labels were computed for under a lock of its
// own, which calculate reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/transformation_2d.h"
#include "map_renderer/grids/grid_renderer.h"
#include "map_renderer/grids/mgrs_lattice.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Grid_cell;
class UPS_grid;
class UTM_grid;

class MGRS_grid_renderer : public Grid_renderer {
  struct Private_key {};

public:
  // `coarser` is the next coarser square level, null for "100KM".
  static std::shared_ptr<MGRS_grid_renderer> create(const std::string& name,
                                                    std::shared_ptr<UTM_grid> zone_grid,
                                                    std::shared_ptr<UPS_grid> ups_grid,
                                                    const Style& style, std::int32_t spacing,
                                                    std::shared_ptr<MGRS_grid_renderer> coarser);
  MGRS_grid_renderer(Private_key, const std::string& name, std::shared_ptr<UTM_grid> zone_grid,
                     std::shared_ptr<UPS_grid> ups_grid, const Style& style, std::int32_t spacing,
                     std::shared_ptr<MGRS_grid_renderer> coarser);
  ~MGRS_grid_renderer() override;

  // The labelling inputs of one zone's lattice, kept so that a pulse that
  // only needs new labels does not lay the lattice out again.
  struct Axis_label_params {
    std::vector<std::vector<Geometry::Point_2D>> lattice; // rows of the template's points
    Geometry::Transformation_2D transformation;           // onto this zone's cell
    std::vector<Geometry::Point_2D> cell_ring;
    Geometry::Point_2D origin; // first point's easting and northing in its 100 km square
    std::int32_t stride_x = 1, stride_y = 1;
    Mgrs_lattice::Phases column_phases{}, row_phases{};
  };

  // A new binding forgets the lattices kept for labels.
  void init(const std::shared_ptr<Map>& map,
            const std::shared_ptr<Projection_cache>& cache) override;
  // A coarser level's style change redraws this level in it; new label
  // strides or (screen labels) a new view redraw the labels.
  bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Display_properties>& d, Grid_sequences* sequences) override;
  // Mgrs_label_mode and mgrs_label_inset (not on a polar grid) and
  // mgrs_label_format, then the base's.
  void apply_properties(const Grid_properties& properties) override;
  // What draw records of the view it shows: the label strides and the
  // normalized view extent, against which calculate tells a view that needs
  // new labels.
  void record_drawn_view(const Display_properties& d);

  // The easting or northing `value` within its 100 km square followed by
  // `suffix`: metres ("%05d") in format 0 or below the 1 km level, else
  // kilometres ("%02d").
  std::string modulo_100km_label(std::int64_t value, char suffix) const;
  // Every lattice label at a fifth or a tenth of the lines once the view
  // holds at least 5 or 10 lines (0.8 of its width or height over the
  // spacing; geodetic metres on a geographic map). False at the 100 km level.
  bool calc_geographic_labelling_parameters(const Display_properties& d, std::int32_t& stride_x,
                                            std::int32_t& stride_y) const;
  const std::vector<Axis_label_params>& axis_label_params_cache() const
  {
    return axis_label_params_cache_;
  }
  int label_mode() const { return label_mode_; }
  int label_format() const { return label_format_; }
  float label_inset() const { return label_inset_; }
  char easting_suffix() const { return easting_suffix_; }
  char northing_suffix() const { return northing_suffix_; }

  std::int32_t spacing() const { return spacing_; }
  const std::shared_ptr<MGRS_grid_renderer>& coarser() const { return coarser_; }
  // The last level of a layer's chain.
  bool finest_level() const { return finest_level_; }
  void set_finest_level(bool finest) { finest_level_ = finest; }

protected:
  void calc_intersecting_map_(const Geometry::Envelope_2D& e1, const Geometry::Envelope_2D& e2,
                              bool lines, bool labels, const Display_properties& d,
                              Grid_sequences& sequences) override;
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void get_xydomain_(Geometry::Envelope_2D& domain) const override;

private:
  using Rows = std::vector<std::vector<Geometry::Point_2D>>;

  bool is_polar_grid_() const;
  // The coarsest visible level's style for lattice line `index`, else ours.
  const Style& select_style_(int index, const Mgrs_lattice::Phases& phases) const;
  // The part of a-b in the cell; false when none.
  static bool clip_to_cell_(const Grid_cell& cell, Geometry::Point_2D& a, Geometry::Point_2D& b);
  void clip_and_add_to_buffer_(Geometry::Point_2D a, Geometry::Point_2D b, const Grid_cell& cell,
                               const Style& style, Grid_sequences& sequences) const;
  // The lattice of `zone` over `visible` (degrees) projected into the map,
  // one row per northing; false when the zone is skipped. On a map that
  // pans, the points lie in the copy of the world next to `middle` (a
  // longitude; the zone's central meridian when NaN).
  bool zone_points_(int zone, const Geometry::Envelope_2D& visible, Rows& rows,
                    Mgrs_lattice::Zone_lattice& lattice, double middle = NAN) const;
  // The zone's points in degrees (of a map that pans, `world` wide)
  // projected into the copy of the world next to the longitude `middle`.
  void pan_to_zone_(double middle, double world, std::vector<Geometry::Point_2D>& points) const;
  // The projected edge points at `past` (of a map that does not pan)
  // replaced by `beyond`, their own positions in degrees, where the map
  // runs on across the antimeridian there.
  void place_beyond_antimeridian_(const std::vector<std::size_t>& past,
                                  const std::vector<Geometry::Point_2D>& beyond,
                                  std::vector<Geometry::Point_2D>& points) const;
  // The lattice through `t` cut at the cell, its square names at the 100 km
  // level and its easting and northing labels below.
  void calc_utm_grid_(const Rows& rows, const Geometry::Transformation_2D& t, const Grid_cell& cell,
                      const Mgrs_lattice::Zone_lattice& lattice, std::int32_t stride_x,
                      std::int32_t stride_y, bool lines, bool labels, Grid_sequences& sequences);
  // The UPS lattice over the view (map coordinates), cut at the polar limit.
  void calc_polar_grid_(const Geometry::Envelope_2D& view, bool lines, bool labels,
                        Grid_sequences& sequences);

  // Labels (mgrs_labels.cpp).
  void label_100km_(const std::vector<Geometry::Point_2D>& positions,
                    const std::vector<Geometry::Point_2D>& probes, int type, const Style& style,
                    int horizontal, int vertical, bool screen_aligned,
                    Grid_sequences& sequences) const;
  void label_squares_(const Rows& rows, const Geometry::Transformation_2D& t, const Grid_cell& cell,
                      Grid_sequences& sequences) const;
  void label_axes_geographic_(const Axis_label_params& p, Grid_sequences& sequences) const;
  void label_axes_screen_(const Axis_label_params& p, Grid_sequences& sequences) const;
  void label_axes_(const Axis_label_params& p, Grid_sequences& sequences) const;
  const Style& coarsest_style_() const;

  // What draw last showed, read by calculate.
  struct Drawn_view {
    Normalized_extent_2D extent;
    std::int32_t stride_x = 1, stride_y = 1;
  };
  Drawn_view drawn_view_() const;

  std::shared_ptr<MGRS_grid_renderer> coarser_;
  std::vector<Mgrs_lattice::Previous_level> previous_levels_;
  std::shared_ptr<UTM_grid> zone_grid_;
  std::shared_ptr<UPS_grid> ups_grid_;
  std::int32_t spacing_;
  bool finest_level_ = false;
  int label_mode_ = 1;
  int label_format_ = 1;
  float label_inset_ = 20.0f;
  char easting_suffix_ = 'e';
  char northing_suffix_ = 'n';
  // Held for one calc_intersecting_map_.
  const Display_properties* display_ = nullptr;
  bool cache_enabled_ = false;
  std::vector<Axis_label_params> axis_label_params_cache_;
  // What the cache was filled for.
  bool cache_filled_ = false;
  bool cache_split_ = false;
  Geometry::Envelope_2D cache_extent_;
  mutable std::mutex drawn_mutex_;
  Drawn_view drawn_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
