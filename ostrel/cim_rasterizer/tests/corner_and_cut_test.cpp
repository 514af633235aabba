// Control points at sharp corners and lines cut at their ends: which
// vertices are marked, what each cut keeps, the marker scale passed on,
// and the inputs that give nothing.
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_path;
using cim_test::line;
using cim_test::Path;
using cim_test::run_effect;
using Semantics = Geometry::Vertex_description::Semantics;

// Runs the control-point effect and the cutting effect through the registry and compares the
// vertices that come out. The helpers marks and cut fill a Property_set by index, call run_effect
// and hand back either the control flags alone or the whole results. Flags are flattened over
// results, paths and vertices in output order, so a list of expected flags reads along the input
// line. The last test calls the operator directly, because it needs an attribute that the
// fixture's results do not carry.
std::vector<bool> marks(double tolerance, const std::shared_ptr<Geometry::Geometry>& g)
{
  Property_set p;
  p.set_as_double(0, tolerance);
  std::vector<bool> out;
  for (const auto& r : run_effect(Carto_operator::add_ctrl_pts, p, {g}))
    for (const auto& path : r.paths)
      for (const auto& v : path)
        out.push_back(v.control);
  return out;
}

TEST(Add_control_points_effect, sharp_vertices_are_marked)
{
  const auto corner = line({{0, 0}, {10, 0}, {10, 10}});
  auto square = std::make_shared<Geometry::Polygon>();
  square->start_path(0, 0);
  square->line_to(0, 10);
  square->line_to(10, 10);
  square->line_to(10, 0);
  // 170° then -170°: a turn of 20°, not of 340°.
  const double a = 170 * 3.14159265358979323846 / 180;
  const auto wrap = line({{0, 0}, {std::cos(a), std::sin(a)}, {2 * std::cos(a), 0}});
  // A vertex is marked when the angle between its two segments is under the tolerance. The right
  // angle, 90°, is marked at 120 but not at 80. The 20° turn leaves an angle of 160°, marked at
  // 170 but not at 150; taken as a turn of 340° it would come out differently.
  const struct {
    const char* name;
    double tolerance;
    std::shared_ptr<Geometry::Geometry> g;
    std::vector<bool> expected;
  } cases[] = {
      {"right angle under 120", 120, corner, {false, true, false}},
      {"right angle over 80", 80, corner, {false, false, false}},
      {"square ring: all corners but the first", 120, square, {false, true, true, true}},
      {"turn across ±180°", 170, wrap, {false, true, false}},
      {"turn across ±180°, tolerance 150", 150, wrap, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marks(c.tolerance, c.g), c.expected);
  }
  // Each path comes out as a geometry of its own, of the input's kind.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(1, 0);
  two->start_path(0, 1);
  two->line_to(1, 1);
  Property_set p;
  // No tolerance is set in p, as only the number and kind of the results matter: two from the
  // polyline's paths and one from the square.
  const auto results = run_effect(Carto_operator::add_ctrl_pts, p, {two, square});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[1].type, Geometry::Geometry::enum_polyline);
  EXPECT_EQ(results[2].type, Geometry::Geometry::enum_polygon);
  // A path of no length gives nothing.
  EXPECT_TRUE(run_effect(Carto_operator::add_ctrl_pts, p, {line({{1, 1}, {1, 1}})}).empty());
}

std::vector<cim_test::Result> cut(double begin, double end, bool invert,
                                  std::vector<std::shared_ptr<Geometry::Geometry>> input,
                                  double scale = 1)
{
  // The indices are the effect's property positions: 0 for the cut at the start, 1 for the cut at
  // the end, 2 for inversion.
  Property_set p;
  p.set_as_double(0, begin);
  p.set_as_double(1, end);
  p.set_as_boolean(2, invert);
  return run_effect(Carto_operator::cut_curve, p, std::move(input), scale);
}

Path path_of(std::vector<Geometry::Point_2D> points)
{
  Path out;
  // The control flag keeps its default of false, so expect_path also demands that cut lines carry
  // no marks.
  for (auto p : points)
    out.push_back({p});
  return out;
}

TEST(Cut_curve_effect, what_each_cut_keeps)
{
  const auto l = line({{0, 0}, {10, 0}, {10, 5}}); // length 15
  // For the middle case, 2 off the start and 3 off the end of 15 keep the stretch from 2 to 12;
  // the corner lies at 10, so it ends 2 up the second segment, at (10, 2). Inverted with an end of
  // 6, the last piece takes the 5 of the second segment and 1 of the first, ending at (9, 0).
  const struct {
    const char* name;
    double begin, end;
    bool invert;
    std::vector<Path> expected;
  } cases[] = {
      {"middle", 2, 3, false, {path_of({{2, 0}, {10, 0}, {10, 2}})}},
      {"cuts as long as the line", 10, 10, false, {}},
      {"negative begin acts as 0", -4, 3, false, {path_of({{0, 0}, {10, 0}, {10, 2}})}},
      // The end piece runs from the line's end inwards.
      {"inverted", 2, 6, true, {path_of({{0, 0}, {2, 0}}), path_of({{10, 5}, {10, 0}, {9, 0}})}},
      {"inverted, no begin", 0, 3, true, {path_of({{10, 5}, {10, 2}})}},
      {"inverted, cuts as long as the line", 10, 10, true, {path_of({{0, 0}, {10, 0}, {10, 5}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = cut(c.begin, c.end, c.invert, {l});
    if (c.expected.empty()) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    // Both inverted pieces arrive as two paths of one geometry, not as two results.
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].paths.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
      expect_path(got[0].paths[i], c.expected[i]);
  }
  // Lengths in points; polygons are not cut.
  expect_path(cut(1, 1.5, false, {l}, 2)[0].paths[0], path_of({{2, 0}, {10, 0}, {10, 2}}));
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 10);
  ring->line_to(10, 10);
  EXPECT_TRUE(cut(1, 1, false, {ring}).empty());
}

TEST(Cut_curve_effect, marker_scale_is_applied_and_passed_on)
{
  auto l = line({{0, 0}, {10, 0}, {20, 0}});
  l->add_attribute(Semantics::enum_texture_1d);
  // The scale sits on vertex 1 of the path. It doubles the cuts of 1 and 2 to 2 and 4, so on a
  // length of 20 the line runs from 2 to 16.
  l->set_attribute(Semantics::enum_texture_1d, 1, 0, 2.0);
  Property_set p;
  p.set_as_double(0, 1);
  p.set_as_double(1, 2);
  const auto op = std::static_pointer_cast<Geometric_effect_operator>(
      Carto_operator_factory::get_instance()->get_operator(Carto_operator::cut_curve));
  const auto cursor = op->execute(std::make_shared<Geometry::Simple_geometry_cursor>(l), &p, 1);
  const auto g = std::static_pointer_cast<Geometry::Multi_path>(cursor->next());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->get_xy(0), Geometry::Point_2D(2, 0));
  EXPECT_EQ(g->get_xy(g->get_point_count() - 1), Geometry::Point_2D(16, 0));
  // The output must carry the scale at the same place, vertex 1, for whatever reads it next.
  EXPECT_EQ(g->get_attribute_as_dbl(Semantics::enum_texture_1d, 1, 0), 2.0);
  // A one-vertex line carrying the attribute gives nothing, and no error.
  auto single = std::make_shared<Geometry::Polyline>();
  // The only vertex is 0, so there is no vertex 1 to take a scale from.
  single->start_path(1, 1);
  single->add_attribute(Semantics::enum_texture_1d);
  EXPECT_TRUE(cut(1, 1, true, {single}).empty());
  EXPECT_TRUE(cut(0, 0, false, {single}).empty());
}

} // namespace
