// The only level of a map-unit grid ("Map"): a square grid in the map's own
// units around the map centre, its interval 1, 2, 4 or 8 times a power of
// ten from the resolution and the window, labelled on alternate lines. It
// works in map coordinates only and shows nothing on a wrap-around map.
#pragma once

#include <memory>
#include <string>

#include "map_renderer/grids/grid_renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Map_grid_renderer : public Grid_renderer {
  struct Private_key {};

public:
  // Lines each side of the centre; labels on a block of twice as many nodes.
  static constexpr int half_lines = 6;

  static std::shared_ptr<Map_grid_renderer> create(const std::string& name, const Style& style);
  Map_grid_renderer(Private_key, const std::string& name, const Style& style);
  ~Map_grid_renderer() override;

  bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences) override;

  double interval() const { return interval_; }
  int decimals() const { return decimals_; }
  double resolution_low() const { return resolution_low_; }
  double resolution_high() const { return resolution_high_; }

  // Below: the grid computed for the view (public for the tests of the
  // choice of interval; calculate calls them).
  bool need_to_recalculate_grid_(const Display_properties& d) const;
  // False, leaving the grid as it was, for a resolution or window that
  // gives no finite positive interval.
  bool calculate_new_grid_params_(const Display_properties& d);

protected:
  void calc_intersecting_map_(const Geometry::Envelope_2D& e1, const Geometry::Envelope_2D& e2,
                              bool lines, bool labels, const Display_properties& d,
                              Grid_sequences& sequences) override;

private:
  void compute_grid_lines_(Grid_sequences& sequences) const;
  void compute_grid_text_(Grid_sequences& sequences) const;

  int window_width_ = 1, window_height_ = 1;
  double centre_x_ = 0, centre_y_ = 0;
  double box_min_x_ = 1, box_min_y_ = 1, box_max_x_ = -1, box_max_y_ = -1;
  double resolution_unit_ = 1;
  double resolution_low_ = 2, resolution_high_ = 1;
  double interval_ = 1;
  double half_side_ = 1;
  int decimals_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
