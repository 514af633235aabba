// Line graphics that carry a width or an angle: arrows, axes, parallel
// lines, horns, hooks and T shapes drawn along one centre line, with the
// width (and for some an azimuth or a second width) recorded at vertex 0.
// Their ways back put offset points on the side the formula names; which
// side the offset point was first given on is not kept.
#include "conversion_rows.h"

#include "geometry/line.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/vertex_description.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace geo = Geometry;

namespace {

constexpr auto texture_1d = geo::Vertex_description::enum_texture_1d;
constexpr auto texture_2d = geo::Vertex_description::enum_texture_2d;

std::shared_ptr<geo::Polyline> as_polyline(const std::shared_ptr<geo::Geometry>& geometry)
{
  return std::dynamic_pointer_cast<geo::Polyline>(geometry);
}

// Null if the projection yields no polyline; record_distance and record_azimuth pass over a null
// or empty target.
std::shared_ptr<geo::Polyline> projected_line(const Conversion_input& in, const geo::Point_2D& from,
                                              const geo::Point_2D& to)
{
  return as_polyline(in.project(polyline_through({from, to})));
}

// Both geometries must already be in map coordinates: nothing here projects them, and the ways
// back add the recorded value to map vertices.
void record_distance(const Conversion_input& in, const geo::Geometry& a, const geo::Geometry& b,
                     const std::shared_ptr<geo::Polyline>& target)
{
  in.converter.measure_map_distance_and_add_as_texture_1D_value_(a, b, target);
}

// The azimuth runs clockwise from the y axis in [0, 360): from (0,0) it is 90 to (1,0) and 270 to
// (-1,0). Horns keep a second width in this same attribute, so each way back must match its
// builder.
void record_azimuth(const std::shared_ptr<geo::Polyline>& target, const geo::Point& from,
                    const geo::Point& to)
{
  if (target && !target->is_empty())
    target->set_attribute(texture_2d, 0, 0,
                          Geometry_converter::calculate_azimuth(from.get_xy().x, from.get_xy().y,
                                                                to.get_xy().x, to.get_xy().y));
}

std::shared_ptr<geo::Geometry> build_arrow_with_offset(const Conversion_input& in)
{
  const auto offset = in.map(in.points.back());
  // The last control point is the offset, not part of the path. Points p0, p1, p2, offset give the
  // body p2, p1, p0, which puts the head p0 at the end.
  const std::vector<geo::Point_2D> body(in.points.rbegin() + 1, in.points.rend());
  const auto result = as_polyline(in.project(in.converter.simplify_(polyline_through(body))));
  // The reads at end - 2 and end - 1 below need a path with vertices in it.
  if (!result || result->is_empty())
    return result;
  const int end = result->get_path_end(0);
  // The offset is measured to the head's segment alone, because back_arrow_with_offset rebuilds it
  // from that segment; an earlier bend passing closer must not count.
  const auto last_segment = polyline_through({result->get_xy(end - 2), result->get_xy(end - 1)});
  record_distance(in, *offset, *last_segment, result);
  return result;
}

std::shared_ptr<geo::Geometry> build_u_or_t_shape(const Conversion_input& in)
{
  // The recorded distance is half the opening. With p0 (0,2), p1 (0,-2) and p2 (6,0), m is (0,0),
  // the line runs from (6,0) to (0,0) and, if map and control coordinates agree, the distance is
  // 2.
  const auto m = mid(in.points[0], in.points[1]);
  const auto result = projected_line(in, in.points[2], m);
  record_distance(in, *in.map(in.points[0]), *in.map(m), result);
  return result;
}

std::shared_ptr<geo::Geometry> build_arrow_with_tail(const Conversion_input& in)
{
  const auto m = mid(in.points[1], in.points[2]);
  const auto result = projected_line(in, m, in.points[0]);
  const auto tail = in.map(in.points[1]);
  const auto m_map = in.map(m);
  record_distance(in, *tail, *m_map, result);
  // The tail may stand at a slant to the shaft, which a width alone could not restore. Both ends
  // are map points, since the way back applies the azimuth along the map's axes.
  record_azimuth(result, *m_map, *tail);
  return result;
}

// The third point gives only the tail's length and side; the tail itself starts at the midpoint,
// at right angles to p0-p1. With p0 (0,0), p1 (4,0) and p2 (1,3) the closest point is (1,0), the
// length 3, and the line runs from (2,0) to (2,3).
std::shared_ptr<geo::Geometry> build_triple_arrow(const Conversion_input& in)
{
  const auto& p0 = in.points[0];
  const auto& p1 = in.points[1];
  const auto& p2 = in.points[2];
  const auto m = mid(p0, p1);
  // Measured from the segment, so a third point beyond an end counts from
  // that end.
  const geo::Line segment(p0, p1);
  geo::Point_2D closest;
  segment.query_coord_2D(segment.get_closest_coordinate(p2, false), closest);
  const double length = geo::Point_2D::distance(closest, p2);
  const auto d = minus(p1, p0);
  // A third point on the line gives no side; the tail then goes to the
  // left, as for a point left of the line.
  geo::Point_2D normal = Geometry_converter::side_(p0, p1, p2) < 0 ? geo::Point_2D(d.y, -d.x)
                                                                   : geo::Point_2D(-d.y, d.x);
  // The normal is still as long as p0-p1; unscaled, the tail in a 4-long, 3-high case would come
  // out 12 long.
  normal.normalize();
  const auto result = projected_line(in, m, plus(m, length, normal));
  record_distance(in, *in.map(p0), *in.map(m), result);
  return result;
}

// The line p0 to p1 (or reversed) with the distance of the last control
// point to it.
std::shared_ptr<geo::Geometry> build_line_with_offset(const Conversion_input& in, bool reversed)
{
  // Any points between the second and the last take no part, so the centre line has just two ends.
  const auto offset = in.map(in.points.back());
  const auto& from = reversed ? in.points[1] : in.points[0];
  const auto& to = reversed ? in.points[0] : in.points[1];
  const auto result = projected_line(in, from, to);
  // The distance is measured to this second, equal line, while result is only the target that
  // takes the attribute.
  const auto again = projected_line(in, from, to);
  if (again)
    record_distance(in, *offset, *again, result);
  return result;
}

// Three rows share this builder and differ only in where their way back puts the third point.
std::shared_ptr<geo::Geometry> build_parallel_lines(const Conversion_input& in)
{
  return build_line_with_offset(in, false);
}

std::shared_ptr<geo::Geometry> build_hook(const Conversion_input& in)
{
  return build_line_with_offset(in, true);
}

// Points 0 and 2 pair at one end, 1 and 3 at the other. With (0,2), (10,2), (0,-2), (10,-2) the
// centre line is (0,0) to (10,0), and the distance from the first point to it, 2, is half the
// width.
std::shared_ptr<geo::Geometry> build_parallel_lines_with_ticks(const Conversion_input& in)
{
  const auto a = mid(in.points[0], in.points[2]);
  const auto b = mid(in.points[1], in.points[3]);
  const auto result = projected_line(in, a, b);
  const auto again = projected_line(in, a, b);
  if (again)
    record_distance(in, *in.map(in.points[0]), *again, result);
  return result;
}

// Unlike the ticked lines, both recorded values are full widths, so back_horns halves them: 6 and
// 10 become offsets of 3 and 5.
std::shared_ptr<geo::Geometry> build_horns(const Conversion_input& in)
{
  const auto result =
      projected_line(in, mid(in.points[0], in.points[1]), mid(in.points[2], in.points[3]));
  record_distance(in, *in.map(in.points[0]), *in.map(in.points[1]), result);
  if (result && !result->is_empty())
    result->set_attribute(texture_2d, 0, 0,
                          geo::Operator_distance::local()->execute(*in.map(in.points[2]),
                                                                   *in.map(in.points[3]), nullptr));
  return result;
}

std::shared_ptr<geo::Geometry> build_two_line_3_or_4(const Conversion_input& in)
{
  const bool three = in.points.size() == 3;
  const auto a = three ? in.points[0] : mid(in.points[1], in.points[2]);
  const auto& b = three ? in.points[1] : in.points[0];
  const auto& h = three ? in.points[2] : in.points[3];
  // Both paths start at a, so the vertices are a, b, a, h, and the way back finds h at index 3.
  // The lines are not simplified, which could change that order.
  auto lines = std::make_shared<geo::Polyline>();
  lines->start_path(a);
  lines->line_to(b);
  lines->start_path(a);
  lines->line_to(h);
  const auto result = as_polyline(in.project(lines));
  // Three points record no width, and the way back tells the two forms apart by a width above
  // zero. Four points whose second and third coincide therefore come back as three.
  if (in.points.size() == 4) {
    const auto a_map = in.map(a);
    const auto p2_map = in.map(in.points[2]);
    record_azimuth(result, *a_map, *p2_map);
    record_distance(in, *a_map, *p2_map, result);
  }
  return result;
}

// The ways back.
std::vector<geo::Point_2D> back_arrow_with_offset(const Back_input& in)
{
  std::vector<geo::Point_2D> points(in.vertices.rbegin(), in.vertices.rend());
  // The row's minimum counts vertices over all paths, but the segment read here must lie in the
  // first one.
  if (in.first_path_size < 2)
    return {};
  const auto& s = in.vertices[in.first_path_size - 2];
  const auto& e = in.vertices[in.first_path_size - 1];
  // The offset point returns beside the head, square to the last segment; how far along the path
  // it was given is not kept.
  points.push_back(plus(e, in.texture_1d, left_unit(minus(e, s))));
  return points;
}

// The two ends return evenly about v1, square to the line, even if they were first given at a
// slant.
std::vector<geo::Point_2D> back_u_or_t_shape(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  const auto l = left_unit(minus(v1, v0));
  return {plus(v1, in.texture_1d, l), plus(v1, -in.texture_1d, l), v0};
}

// The second tail point lies half a turn from the first. A negative angle does no harm to sine and
// cosine: azimuth 90 gives (1,0) and -90 gives (-1,0).
std::vector<geo::Point_2D> back_arrow_with_tail(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  return {in.vertices[1],
          plus(v0, in.texture_1d, Geometry_converter::direction_of_azimuth(in.texture_2d)),
          plus(v0, in.texture_1d, Geometry_converter::direction_of_azimuth(in.texture_2d - 180))};
}

// The tail's far end serves as the third control point. It lies straight off the midpoint, so its
// distance to the rebuilt segment is again the tail's length.
std::vector<geo::Point_2D> back_triple_arrow(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto l = left_unit(minus(v0, in.vertices[1]));
  return {plus(v0, in.texture_1d, l), plus(v0, -in.texture_1d, l), in.vertices[1]};
}

std::vector<geo::Point_2D> back_parallel_lines(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  return {v0, v1, plus(v1, in.texture_1d, left_unit(minus(v1, v0)))};
}

// The reversed direction puts the offset on the opposite side from back_parallel_lines.
std::vector<geo::Point_2D> back_parallel_lines_midline(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  return {v0, v1, plus(v1, in.texture_1d, left_unit(minus(v0, v1)))};
}

std::vector<geo::Point_2D> back_t(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  return {v0, v1, plus(v0, in.texture_1d, left_unit(minus(v1, v0)))};
}

// build_hook drew from p1 to p0, so the vertices swap back here and the offset goes beside v0, the
// second control point.
std::vector<geo::Point_2D> back_hook(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  return {v1, v0, plus(v0, in.texture_1d, left_unit(minus(v0, v1)))};
}

std::vector<geo::Point_2D> back_parallel_lines_with_ticks(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  const auto l = left_unit(minus(v1, v0));
  const double w = in.texture_1d;
  return {plus(v0, w, l), plus(v1, w, l), plus(v0, -w, l), plus(v1, -w, l)};
}

std::vector<geo::Point_2D> back_horns(const Back_input& in)
{
  const auto& v0 = in.vertices[0];
  const auto& v1 = in.vertices[1];
  const auto l = left_unit(minus(v1, v0));
  const double w1 = in.texture_1d / 2;
  const double w2 = in.texture_2d / 2;
  return {plus(v0, w1, l), plus(v0, -w1, l), plus(v1, w2, l), plus(v1, -w2, l)};
}

// v[2] repeats v[0] as the start of the second path and is skipped. The stored azimuth points to
// the third control point, so the second lies at the azimuth less 180.
std::vector<geo::Point_2D> back_two_line_3_or_4(const Back_input& in)
{
  const auto& v = in.vertices;
  if (in.texture_1d > 0)
    return {
        v[1],
        plus(v[0], in.texture_1d, Geometry_converter::direction_of_azimuth(in.texture_2d - 180)),
        plus(v[0], in.texture_1d, Geometry_converter::direction_of_azimuth(in.texture_2d)), v[3]};
  return {v[0], v[1], v[3]};
}

} // namespace

const std::vector<Conversion_row>& line_graphics_rows()
{
  // The last number is the vertex count checked before the way back runs. It must cover the
  // highest fixed index read there, such as v[3] for the two-line form. find_row keeps pointers to
  // these rows, so the vector must not change once built.
  static const std::vector<Conversion_row> rows = {
      {"GCT_ArrowWithOffset", 3, build_arrow_with_offset, back_arrow_with_offset, 2},
      {"GCT_UOrTShape", 3, build_u_or_t_shape, back_u_or_t_shape, 2},
      {"GCT_ArrowWithTail", 3, build_arrow_with_tail, back_arrow_with_tail, 2},
      {"GCT_TripleArrow", 3, build_triple_arrow, back_triple_arrow, 2},
      {"GCT_ParallelLines", 3, build_parallel_lines, back_parallel_lines, 2},
      {"GCT_ParallelLinesMidline", 3, build_parallel_lines, back_parallel_lines_midline, 2},
      {"GCT_ParallelLinesWithTicks", 4, build_parallel_lines_with_ticks,
       back_parallel_lines_with_ticks, 2},
      {"GCT_Horns", 4, build_horns, back_horns, 2},
      {"GCT_Hook", 3, build_hook, back_hook, 2},
      {"GCT_T", 3, build_parallel_lines, back_t, 2},
      {"GCT_TwoLine3Or4Pt", 3, build_two_line_3_or_4, back_two_line_3_or_4, 4},
  };
  return rows;
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
