// Attribute interpolation along polylines and polygon rings.
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

// One path per entry, each vertex (x, 0) with m = NaN except where given.
template <class M>
M along_x(const std::vector<std::vector<double>>& paths)
{
  M mp;
  mp.add_attribute(VD::enum_m);
  for (const auto& xs : paths) {
    std::vector<Point_2D> pts;
    for (double x : xs)
      pts.emplace_back(x, 0.0);
    mp.add_path(pts.data(), static_cast<int>(pts.size()), true);
  }
  return mp;
}

std::vector<double> m_values(const Multi_path& mp)
{
  std::vector<double> v;
  for (int i = 0; i < mp.get_point_count(); ++i)
    v.push_back(mp.get_attribute_as_dbl(VD::enum_m, i, 0));
  return v;
}

template <class E, class F>
std::string message_of(F f)
{
  try {
    f();
  } catch (const E& e) {
    return e.message();
  }
  return "<no exception>";
}

} // namespace

TEST(Interpolation, polyline_values_follow_the_length_travelled)
{
  struct Case {
    std::vector<std::vector<double>> paths;
    int from_path, from_vertex, to_path, to_vertex;
    std::vector<double> expected; // every vertex's m; NaN where untouched
  };
  const double n = std::nan("");
  const std::vector<Case> cases = {
      // Uneven spacing: values go by length, not by vertex count.
      {{{0, 1, 3, 4}}, 0, 0, 0, 3, {0, 2, 6, 8}},
      // A stretch inside the path leaves the vertices outside it alone.
      {{{0, 1, 3, 4, 5}}, 0, 1, 0, 3, {n, 2, 6, 8, n}},
      // Across two open paths: the jump between them has no length, the
      // first vertex of the second path takes the value where the first ends.
      {{{0, 2}, {10, 12}}, 0, 0, 1, 1, {0, 4, 4, 8}},
      // A lone-vertex path in between takes the running value.
      {{{0, 2}, {7}, {10, 12}}, 0, 0, 2, 1, {0, 4, 4, 4, 8}},
  };
  for (const Case& c : cases) {
    Polyline p = along_x<Polyline>(c.paths);
    const int f = p.get_path_start(c.from_path) + c.from_vertex;
    const int t = p.get_path_start(c.to_path) + c.to_vertex;
    p.set_attribute(VD::enum_m, f, 0, c.expected[f]);
    p.set_attribute(VD::enum_m, t, 0, c.expected[t]);
    p.interpolate_attributes(VD::enum_m, c.from_path, c.from_vertex, c.to_path, c.to_vertex);
    const std::vector<double> got = m_values(p);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(got[i])) << "vertex " << i;
      else
        EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << "vertex " << i;
    }
  }
}

TEST(Interpolation, all_attribute_form_skips_angular_attributes)
{
  Polyline p = along_x<Polyline>({{0, 1, 4}});
  p.add_attribute(VD::enum_z);
  p.add_attribute(VD::enum_normal);
  p.set_attribute(VD::enum_z, 0, 0, 10.0);
  p.set_attribute(VD::enum_z, 2, 0, 30.0);
  p.set_attribute(VD::enum_m, 0, 0, 0.0);
  p.set_attribute(VD::enum_m, 2, 0, -4.0);
  p.set_attribute(VD::enum_normal, 0, 0, 1.0);
  p.set_attribute(VD::enum_normal, 2, 0, 9.0);
  const double normal_before = p.get_attribute_as_dbl(VD::enum_normal, 1, 0);
  p.interpolate_attributes(0, 0, 0, 2);
  EXPECT_DOUBLE_EQ(p.get_attribute_as_dbl(VD::enum_z, 1, 0), 15.0);
  EXPECT_DOUBLE_EQ(p.get_attribute_as_dbl(VD::enum_m, 1, 0), -1.0);
  EXPECT_EQ(p.get_attribute_as_dbl(VD::enum_normal, 1, 0), normal_before);
  EXPECT_EQ(p.get_xy(1), Point_2D(1, 0)); // positions never change
}

TEST(Interpolation, polyline_errors_and_no_ops)
{
  Polyline p = along_x<Polyline>({{0, 2}, {3, 4}, {5, 6}});
  p.close_path_with_line(); // closes the last path only
  EXPECT_NO_THROW(p.interpolate_attributes(VD::enum_m, 0, 0, 2, 1));

  Polyline closed_first = along_x<Polyline>({{0, 2}, {3, 4}, {5, 6}});
  static_cast<Multi_path_impl*>(closed_first.get_impl_())->close_path_with_line(0);
  EXPECT_EQ(message_of<Common::Invalid_argument_exception>(
                [&] { closed_first.interpolate_attributes(VD::enum_m, 0, 0, 2, 1); }),
            "cannot interpolate across closed paths");
  // The path just before to_path is left from its end as well: closed, the
  // walk would leave it across its closing segment.
  Polyline closed_middle = along_x<Polyline>({{0, 2}, {3, 4}, {5, 6}});
  static_cast<Multi_path_impl*>(closed_middle.get_impl_())->close_path_with_line(1);
  EXPECT_EQ(message_of<Common::Invalid_argument_exception>(
                [&] { closed_middle.interpolate_attributes(VD::enum_m, 0, 0, 2, 1); }),
            "cannot interpolate across closed paths");

  Polyline plain;
  plain.start_path(0, 0);
  plain.line_to(1, 0);
  EXPECT_EQ(message_of<Common::Invalid_argument_exception>(
                [&] { plain.interpolate_attributes(VD::enum_z, 0, 0, 0, 1); }),
            "does not have the given attribute");
  plain.add_attribute(VD::enum_normal);
  EXPECT_EQ(message_of<Common::Invalid_argument_exception>(
                [&] { plain.interpolate_attributes(VD::enum_normal, 0, 0, 0, 1); }),
            "not implemented for the given semantics");
  EXPECT_NO_THROW(plain.interpolate_attributes(VD::enum_xy, 0, 0, 0, 1));

  // The end before the start, or a vertex beyond the geometry.
  Polyline q = along_x<Polyline>({{0, 1, 2}});
  EXPECT_THROW(q.interpolate_attributes(VD::enum_m, 0, 2, 0, 1), Common::Invalid_call_exception);
  EXPECT_THROW(q.interpolate_attributes(VD::enum_m, 0, 0, 0, 3), Common::Invalid_call_exception);
  EXPECT_THROW(q.interpolate_attributes(VD::enum_m, 0, 0, 4, 0), Common::Out_of_range_exception);

  // Zero length: nothing changes.
  Polyline dup = along_x<Polyline>({{1, 1, 1}});
  dup.set_attribute(VD::enum_m, 0, 0, 1.0);
  dup.set_attribute(VD::enum_m, 2, 0, 3.0);
  dup.interpolate_attributes(VD::enum_m, 0, 0, 0, 2);
  EXPECT_TRUE(std::isnan(dup.get_attribute_as_dbl(VD::enum_m, 1, 0)));
}

TEST(Interpolation, polygon_rings_wrap_from_end_to_start)
{
  // Ring of five vertices on a 4 × 4 square: (0,0) (0,4) (4,4) (4,0) (2,0).
  Polygon g;
  g.add_attribute(VD::enum_m);
  const Point_2D pts[] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 0}};
  g.add_path(pts, 5, true);
  g.set_attribute(VD::enum_m, 3, 0, 0.0);
  g.set_attribute(VD::enum_m, 1, 0, 8.0);
  // From vertex 3 through 4 and 0 to 1: lengths 2, 2, 4 out of 8.
  g.interpolate_attributes(VD::enum_m, 0, 3, 1);
  EXPECT_DOUBLE_EQ(g.get_attribute_as_dbl(VD::enum_m, 4, 0), 2.0);
  EXPECT_DOUBLE_EQ(g.get_attribute_as_dbl(VD::enum_m, 0, 0), 4.0);
  EXPECT_DOUBLE_EQ(g.get_attribute_as_dbl(VD::enum_m, 1, 0), 8.0);
  EXPECT_DOUBLE_EQ(g.get_attribute_as_dbl(VD::enum_m, 3, 0), 0.0);
  EXPECT_TRUE(std::isnan(g.get_attribute_as_dbl(VD::enum_m, 2, 0)));

  // Forward within the ring, all attributes.
  g.interpolate_attributes(0, 1, 3);
  EXPECT_DOUBLE_EQ(g.get_attribute_as_dbl(VD::enum_m, 2, 0), 4.0);

  // A vertex outside the ring would never be reached by the wrapping walk.
  EXPECT_THROW(g.interpolate_attributes(VD::enum_m, 0, 3, 7), Common::Invalid_call_exception);
  Polygon two = g;
  two.add_path(pts, 5, true);
  EXPECT_THROW(two.interpolate_attributes(VD::enum_m, 0, 3, 6), Common::Out_of_range_exception);
}

TEST(Interpolation, one_path_form_refuses_to_wrap_an_open_path)
{
  Polyline p = along_x<Polyline>({{0, 1, 2, 3}});
  auto& impl = static_cast<Multi_path_impl&>(*p.get_impl_());
  EXPECT_DOUBLE_EQ(impl.calculate_sub_length_2D(0, 1, 3), 2.0);
  EXPECT_EQ(message_of<Common::Invalid_argument_exception>(
                [&] { impl.calculate_sub_length_2D(0, 3, 1); }),
            "cannot iterate across an open path");
  p.close_path_with_line();
  // Closed: 3 → 0 (length 3) and 0 → 1.
  EXPECT_DOUBLE_EQ(impl.calculate_sub_length_2D(0, 3, 1), 4.0);
}

TEST(Interpolation, stretches_may_end_at_the_last_vertex_of_an_open_path)
{
  Polyline p = along_x<Polyline>({{0, 1, 2, 4}, {5, 6}});
  auto& impl = static_cast<Multi_path_impl&>(*p.get_impl_());
  EXPECT_DOUBLE_EQ(impl.calculate_sub_length_2D(0, 1, 3), 3.0);
  EXPECT_DOUBLE_EQ(impl.calculate_sub_length_2D(0, 1, 0, 3), 3.0); // not on into path 1
  p.set_attribute(VD::enum_m, 0, 0, 0.0);
  p.set_attribute(VD::enum_m, 3, 0, 8.0);
  p.interpolate_attributes(VD::enum_m, 0, 0, 0, 3);
  EXPECT_DOUBLE_EQ(p.get_attribute_as_dbl(VD::enum_m, 2, 0), 4.0);
  EXPECT_TRUE(std::isnan(p.get_attribute_as_dbl(VD::enum_m, 4, 0)));
}
