// The "Grid" level of a latitude-longitude grid: meridians and parallels
// at an interval chosen from the map scale, the outline of the geographic
// extent, and labels in decimal degrees or degrees-minutes-seconds, placed
// where the lines cross chosen screen edges or at grid intersections.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "map_renderer/grids/grid_renderer.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Lat_lon_grid_renderer : public Grid_renderer {
  struct Private_key {};

public:
  static constexpr int interval_count = 15;
  static const double decimal_intervals[interval_count];
  static const double dms_intervals[interval_count];
  // Map scale per degree of interval at which an interval is still fine enough.
  static constexpr double scale_per_degree = 3333333.3333333335;

  static std::shared_ptr<Lat_lon_grid_renderer> create(const std::string& name, const Style& style);
  Lat_lon_grid_renderer(Private_key, const std::string& name, const Style& style);
  ~Lat_lon_grid_renderer() override;

  bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences) override;
  void apply_properties(const Grid_properties& properties) override;

  // The interval (degrees) for a map scale in the given label format.
  static double choose_interval(double scale, int label_format);
  // v >= 0; at most 19 characters; the letter is left out when 0.
  static std::string to_dms(double v, char letter);
  static std::string to_decimal_degree(double v, int decimals, char letter);

  std::string lat_label_(double lat) const;
  std::string lon_label_(double lon) const;
  double interval() const { return interval_; }
  int lon_label_step() const { return lon_label_step_; }
  int lat_label_step() const { return lat_label_step_; }

protected:
  void calc_intersecting_geographic_(const std::vector<Geometry::Envelope_2D>& envelopes,
                                     bool lines, bool labels, const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;

private:
  std::string format_(double v, char letter) const;
  // The text at each axis the line crosses, until every axis has one;
  // answers how many it placed.
  std::size_t add_screen_anchored_labels_(const std::vector<Grid_util::Label_axis>& axes,
                                          const std::vector<Geometry::Point_2D>& points,
                                          float angle, const std::string& text,
                                          Grid_sequences& sequences);

  Normalized_extent_2D label_extent_;
  double label_map_scale_ = -1;
  double interval_ = -1;
  int lon_label_step_ = 10;
  int lat_label_step_ = 10;
  int label_style_ = 18;
  int label_format_ = 0;
  float axis_offset_ = 30.0f;
  char north_ = 'n', south_ = 's', east_ = 'e', west_ = 'w';
  // This computation's envelopes have labelled the antimeridian.
  bool antimeridian_labelled_ = false;
  // The lines' ends and projected points of the last computation, kept with
  // their room for the next (under the state lock): a few dozen lines a
  // pulse, each of which would otherwise allocate again.
  std::vector<Geometry::Point_2D> ends_;
  std::vector<std::vector<Geometry::Point_2D>> projected_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
