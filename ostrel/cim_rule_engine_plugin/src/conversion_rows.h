// The rows of the converter's dispatch: for each conversion type its least
// number of control points, its construction, its way back to control
// points and the least number of vertices that way back reads. Each family
// of constructions lives in its own source and hands out its rows.
#pragma once

#include "cim_rule_engine_plugin/geometry_converter.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

struct Conversion_input {
  const Geometry_converter& converter;
  std::vector<Geometry::Point_2D> points; // finite, at least the row's minimum
  const std::shared_ptr<Geometry::Spatial_reference>& control_sr;
  const Cim_rule_engine::Symbol_attributes& attributes;

  std::shared_ptr<Geometry::Point> map(const Geometry::Point_2D& p) const
  {
    return converter.get_point_in_map_coordinates_(p, control_sr);
  }
  std::shared_ptr<Geometry::Geometry> project(const std::shared_ptr<Geometry::Geometry>& g) const
  {
    return converter.project_(g, control_sr);
  }
};

// A drawn geometry in the control spatial reference, with the vertices of
// all its paths in order and its recorded measurements (0 when absent).
struct Back_input {
  std::vector<Geometry::Point_2D> vertices;
  int first_path_size = 0;
  double texture_1d = 0;
  double texture_2d = 0;
};

using Build_function = std::shared_ptr<Geometry::Geometry> (*)(const Conversion_input&);
// The control points; an empty list writes an empty text.
using Back_function = std::vector<Geometry::Point_2D> (*)(const Back_input&);

struct Conversion_row {
  const char* name;
  int min_points;
  Build_function build;
  Back_function back;
  int min_vertices;
};

const std::vector<Conversion_row>& plain_rows();
const std::vector<Conversion_row>& line_graphics_rows();
const std::vector<Conversion_row>& area_graphics_rows();
const std::vector<Conversion_row>& freehand_template_rows();

// A size or angle attribute as a finite number; the default when absent,
// nothing when its value does not read as a finite number (values come
// from messages, so a bad one gives no geometry rather than an exception).
std::optional<double> finite_attribute(const Cim_rule_engine::Symbol_attributes& attributes,
                                       const std::string& key, double fallback);

// Small vector helpers of the constructions.
inline Geometry::Point_2D mid(const Geometry::Point_2D& a, const Geometry::Point_2D& b)
{
  return Geometry::Point_2D((a.x + b.x) / 2, (a.y + b.y) / 2);
}
// d turned a quarter turn counter-clockwise, of length 1.
inline Geometry::Point_2D left_unit(const Geometry::Point_2D& d)
{
  const double length = std::sqrt(d.x * d.x + d.y * d.y);
  return Geometry::Point_2D(-d.y / length, d.x / length);
}
inline Geometry::Point_2D plus(const Geometry::Point_2D& p, double scale,
                               const Geometry::Point_2D& v)
{
  return Geometry::Point_2D(p.x + scale * v.x, p.y + scale * v.y);
}
inline Geometry::Point_2D minus(const Geometry::Point_2D& a, const Geometry::Point_2D& b)
{
  return Geometry::Point_2D(a.x - b.x, a.y - b.y);
}

// A polyline of one path through the points in order.
std::shared_ptr<Geometry::Polyline> polyline_through(const std::vector<Geometry::Point_2D>& points);

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
