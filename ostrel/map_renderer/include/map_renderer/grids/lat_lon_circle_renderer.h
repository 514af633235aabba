// The "Circles" level of a latitude-longitude grid: the polar circles, the
// tropics and the equator, and the prime meridian, each with its name; on a
// polar map the prime meridian goes on across the pole as the 180° meridian.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/point_2d.h"
#include "map_renderer/grids/grid_renderer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Lat_lon_circle_renderer : public Grid_renderer {
  struct Private_key {};

public:
  // A line style code of 4 draws with the level's own line style.
  static constexpr int level_line_style = 4;
  struct Circle {
    double value; // degrees
    std::string name;
    int line_style;
  };

  static std::shared_ptr<Lat_lon_circle_renderer> create(const std::string& name,
                                                         const Style& style);
  Lat_lon_circle_renderer(Private_key, const std::string& name, const Style& style);
  ~Lat_lon_circle_renderer() override;

  bool calculate(const std::shared_ptr<Display_properties>& d, Grid_sequences& sequences) override;

  const std::vector<Circle>& parallels() const { return parallels_; }
  const std::vector<Circle>& meridians() const { return meridians_; }

protected:
  void calc_intersecting_geographic_(const std::vector<Geometry::Envelope_2D>& envelopes,
                                     bool lines, bool labels, const Display_properties& d,
                                     Grid_sequences& sequences) override;
  void calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope, bool lines, bool labels,
                                     const Display_properties& d,
                                     Grid_sequences& sequences) override;

private:
  std::vector<Circle> parallels_;
  std::vector<Circle> meridians_;
  Geometry::Point_2D view_min_{NAN, NAN}, view_max_{NAN, NAN};
  // The circles this computation's envelopes have named, on a wrapping map
  // (which names each at one place on the screen, whichever piece of its
  // line is at hand).
  std::vector<const Circle*> named_;
  double lines_scale_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
