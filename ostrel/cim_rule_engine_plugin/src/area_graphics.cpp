// Circles, circular areas and rectangles built in map coordinates around
// control points carried to the map (sizes measured between them or read
// in metres from the graphic's attributes), and the open shapes built on
// the control points and then projected.
#include "conversion_rows.h"

#include "geometry/polygon.h"
#include "geometry/vertex_description.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace geo = Geometry;

namespace {

// Pi / 180. The azimuths here stay in degrees; this turns the orientation of the one-point
// rectangle into radians for std::cos and std::sin.
constexpr double radians_per_degree = 0.017453292519943295;
// Metres, taken for a radius, width or length whose attribute is absent; an absent orientation
// falls back to 0 instead.
constexpr double default_size = 200;

// The point at distance r from c towards an azimuth in degrees. r must be in the units of c, so
// lengths in metres are converted to map units before they get here.
geo::Point_2D along(const geo::Point_2D& c, double r, double azimuth)
{
  return plus(c, r, Geometry_converter::direction_of_azimuth(azimuth));
}

// Callers pass each corner once, without repeating the first at the end; the ways back pick
// vertices by index and count on that.
std::shared_ptr<geo::Polygon> ring_through(const std::vector<geo::Point_2D>& points)
{
  // One copy of the whole ring: vertex by vertex, every added vertex
  // resizes the storage and tells the geometry it changed.
  auto polygon = std::make_shared<geo::Polygon>();
  polygon->add_path(points.data(), static_cast<int>(points.size()), true);
  return polygon;
}

// An open arc of 320 degrees from the second point around the first.
std::shared_ptr<geo::Geometry> build_circle(const Conversion_input& in)
{
  const auto c = in.map(in.points[0])->get_xy();
  const auto p = in.map(in.points[1])->get_xy();
  const double r = geo::Point_2D::distance(c, p);
  // Starting at the azimuth of the second point makes that point vertex 0, where back_circle looks
  // for it.
  const double a0 = Geometry_converter::calculate_azimuth(c.x, c.y, p.x, p.y);
  std::vector<geo::Point_2D> arc;
  arc.reserve(33);
  // Steps 0 to 32 of 10 degrees span 320 degrees, so vertex 18 lies 180 degrees from vertex 0.
  for (int step = 0; step < 33; ++step)
    arc.push_back(along(c, r, a0 + 10.0 * step));
  return polyline_through(arc);
}

std::shared_ptr<geo::Geometry> build_circular(const Conversion_input& in)
{
  const auto radius =
      finite_attribute(in.attributes, Geometry_converter::attr_radius, default_size);
  // A radius that is 0 or does not read as a finite number draws nothing; an absent one has
  // already become 200.
  if (!radius || *radius == 0)
    return nullptr;
  const double rm = in.converter.convert_length_from_meters_to_map_distance_units_(*radius);
  if (rm <= 0)
    return nullptr;
  const auto c = in.map(in.points[0])->get_xy();
  std::vector<geo::Point_2D> ring;
  ring.reserve(18);
  // Steps 0 to 17 of 20 degrees end at 340, and the ring's last side covers the rest; vertex 9 is
  // opposite vertex 0.
  for (int step = 0; step < 18; ++step)
    ring.push_back(along(c, rm, 20.0 * step));
  auto simplified =
      std::dynamic_pointer_cast<geo::Polygon>(in.converter.simplify_(ring_through(ring)));
  // The radius in map units is recorded after simplifying, on the geometry that is returned. The
  // cast gives null when the result is no polygon, and an empty polygon has no vertex to carry the
  // value.
  if (simplified && !simplified->is_empty())
    simplified->set_attribute(geo::Vertex_description::enum_texture_1d, 0, 0, rm);
  return simplified;
}

std::shared_ptr<geo::Geometry> build_rectangular(const Conversion_input& in)
{
  const auto width = finite_attribute(in.attributes, Geometry_converter::attr_width, default_size);
  if (!width || *width == 0)
    return nullptr;
  const double wm = in.converter.convert_length_from_meters_to_map_distance_units_(*width);
  // A negative width would build a ring of no area; none is drawn instead,
  // as for a circular area.
  if (wm <= 0)
    return nullptr;
  const double h = wm / 2;
  const auto p0 = in.map(in.points[0])->get_xy();
  const auto p1 = in.map(in.points[1])->get_xy();
  const double a = Geometry_converter::calculate_azimuth(p0.x, p0.y, p1.x, p1.y);
  // With a width of 200 map units h is 100: vertices 0 and 3 lie 100 to either side of p0,
  // vertices 1 and 2 to either side of p1. back_rectangular depends on this order.
  auto polygon = ring_through(
      {along(p0, h, a - 90), along(p1, h, a - 90), along(p1, h, a + 90), along(p0, h, a + 90)});
  polygon->set_attribute(geo::Vertex_description::enum_texture_1d, 0, 0, wm);
  return polygon;
}

std::shared_ptr<geo::Geometry> build_rectangular_1pt(const Conversion_input& in)
{
  const auto width = finite_attribute(in.attributes, Geometry_converter::attr_width, default_size);
  if (!width || *width == 0)
    return nullptr;
  const auto length =
      finite_attribute(in.attributes, Geometry_converter::attr_length, default_size);
  if (!length || *length == 0)
    return nullptr;
  // An orientation of 0 is valid, so unlike width and length it is tested just for being readable.
  const auto orientation = finite_attribute(in.attributes, Geometry_converter::attr_orientation, 0);
  if (!orientation)
    return nullptr;
  const double wm = in.converter.convert_length_from_meters_to_map_distance_units_(*width);
  const double lm = in.converter.convert_length_from_meters_to_map_distance_units_(*length);
  const double t = *orientation * radians_per_degree;
  const auto c = in.map(in.points[0])->get_xy();
  const double cos_t = std::cos(t);
  const double sin_t = std::sin(t);
  // Turns an offset u along the length and v along the width counter-clockwise by t and adds the
  // centre. For length 400, width 200 and 90 degrees around (0, 0), corner(-200, 100) gives (-100,
  // -200).
  const auto corner = [&](double u, double v) {
    return geo::Point_2D(c.x + u * cos_t - v * sin_t, c.y + u * sin_t + v * cos_t);
  };
  return ring_through({corner(-lm / 2, wm / 2), corner(lm / 2, wm / 2), corner(lm / 2, -wm / 2),
                       corner(-lm / 2, -wm / 2)});
}

// The first control point is the apex, so it goes between the other two.
std::shared_ptr<geo::Geometry> build_open_triangle(const Conversion_input& in)
{
  return in.project(polyline_through({in.points[1], in.points[0], in.points[2]}));
}

// Two paths that both start at the first control point, which therefore appears twice among the
// vertices: p0, p1, p0, p2.
std::shared_ptr<geo::Geometry> build_two_line(const Conversion_input& in)
{
  auto lines = std::make_shared<geo::Polyline>();
  lines->start_path(in.points[0]);
  lines->line_to(in.points[1]);
  lines->start_path(in.points[0]);
  lines->line_to(in.points[2]);
  return in.project(lines);
}

// Built on the control points: p3 to p2, the arc clockwise around the
// middle of p1 and p2 from p2 towards p1, then p1 and p0.
std::shared_ptr<geo::Geometry> build_freehand_u(const Conversion_input& in)
{
  const auto& p = in.points;
  const auto m = mid(p[1], p[2]);
  const double r = geo::Point_2D::distance(m, p[2]);
  const double a2 = Geometry_converter::calculate_azimuth(m.x, m.y, p[2].x, p[2].y);
  double a1 = Geometry_converter::calculate_azimuth(m.x, m.y, p[1].x, p[1].y);
  // The arc runs by rising azimuth, so its end must not be below its start. With p2 at 270 and p1
  // at 90, a1 becomes 450 and the loop adds points from 270 to 440; p1 itself closes the arc.
  if (a2 > a1)
    a1 += 360;
  std::vector<geo::Point_2D> line = {p[3], p[2]};
  for (double a = a2; a < a1; a += 10)
    line.push_back(along(m, r, a));
  line.push_back(p[1]);
  line.push_back(p[0]);
  return in.converter.simplify_(in.project(polyline_through(line)));
}

std::vector<geo::Point_2D> back_circle(const Back_input& in)
{
  // Vertices 0 and 18 are the ends of a diameter, so their middle is the centre.
  return {mid(in.vertices[0], in.vertices[18]), in.vertices[0]};
}

std::vector<geo::Point_2D> back_circular(const Back_input& in)
{
  return {mid(in.vertices[0], in.vertices[9])};
}

std::vector<geo::Point_2D> back_rectangular(const Back_input& in)
{
  const auto& v = in.vertices;
  return {mid(v[0], v[3]), mid(v[1], v[2])};
}

std::vector<geo::Point_2D> back_rectangular_1pt(const Back_input& in)
{
  const auto& v = in.vertices;
  return {mid(mid(v[1], v[2]), mid(v[0], v[3]))};
}

std::vector<geo::Point_2D> back_open_triangle(const Back_input& in)
{
  const auto& v = in.vertices;
  return {v[1], v[0], v[2]};
}

std::vector<geo::Point_2D> back_two_line(const Back_input& in)
{
  const auto& v = in.vertices;
  // Vertex 2 is skipped because it repeats the shared start, at the head of the second path.
  return {v[0], v[1], v[3]};
}

std::vector<geo::Point_2D> back_freehand_u(const Back_input& in)
{
  const auto& v = in.vertices;
  // Counted from both ends, so the number of arc vertices in between does not matter.
  return {v[v.size() - 1], v[v.size() - 2], v[1], v[0]};
}

} // namespace

const std::vector<Conversion_row>& area_graphics_rows()
{
  // The last number must stay above the highest index the way back reads: back_circle reads vertex
  // 18, so 19.
  static const std::vector<Conversion_row> rows = {
      {"GCT_Circle", 2, build_circle, back_circle, 19},
      {"GCT_Circular", 1, build_circular, back_circular, 10},
      {"GCT_Rectangular", 2, build_rectangular, back_rectangular, 4},
      {"GCT_Rectangular1Pt", 1, build_rectangular_1pt, back_rectangular_1pt, 4},
      {"GCT_OpenTriangle", 3, build_open_triangle, back_open_triangle, 3},
      {"GCT_TwoLine", 3, build_two_line, back_two_line, 4},
      {"GCT_FreehandU", 4, build_freehand_u, back_freehand_u, 2},
  };
  return rows;
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
