// Cubic Bezier segments: measures against mpmath (data/bezier_measures.csv,
// made by data/bezier_fixture_generator.py), splitting and cutting, axis
// crossings, point queries and the cached constants.
#include "geometry/cubic_bezier.h"

#include "curves/curve_data_cache.h"
#include "curves/cubic_bezier_helper.h"
#include "geometry/envelope_2d.h"
#include "geometry/segment_buffer.h"
#include "geometry/vertex_description.h"
#include "model/multi_path_impl.h"

#include "common/exception.h"
#include "csv_fixture.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

double num(const std::string& s)
{
  return std::strtod(s.c_str(), nullptr);
}

Cubic_bezier curve_of(const std::vector<std::string>& row)
{
  return Cubic_bezier(Point_2D(num(row[0]), num(row[1])), Point_2D(num(row[2]), num(row[3])),
                      Point_2D(num(row[4]), num(row[5])), Point_2D(num(row[6]), num(row[7])));
}

} // namespace

TEST(Cubic_bezier, measures_match_mpmath)
{
  auto rows = csv_fixture::read("bezier_measures.csv");
  ASSERT_EQ(rows.size(), 7u);
  const Point_2D queries[2] = {Point_2D(1.7, 0.9), Point_2D(-0.5, 2.5)};
  for (const auto& row : rows) {
    Cubic_bezier c = curve_of(row);
    double total = num(row[8]);
    EXPECT_NEAR(c.calculate_length_2D(), total, 1e-12 * total) << row[2] << ',' << row[3];
    EXPECT_NEAR(c.t_to_length(0.3), num(row[9]), 1e-12 * total) << row[2] << ',' << row[3];
    EXPECT_NEAR(c.length_to_t(0.4 * total), num(row[10]), 1e-9) << row[2] << ',' << row[3];
    // The area term is exact algebra: rounding only.
    EXPECT_NEAR(c.calculate_area_2D_helper_(), num(row[11]), 1e-12 * (1 + std::fabs(num(row[11]))));
    for (int q = 0; q < 2; ++q)
      EXPECT_NEAR(c.get_closest_coordinate(queries[q], false), num(row[12 + q]), 1e-9)
          << row[2] << ',' << row[3] << " query " << q;
  }
}

TEST(Cubic_bezier, envelope_and_evaluation)
{
  // Control points inside the box of the ends: that box.
  Cubic_bezier flat(Point_2D(0, 0), Point_2D(1, 0.5), Point_2D(2, 0.5), Point_2D(3, 1));
  Envelope_2D e;
  flat.query_envelope(e);
  EXPECT_EQ(e.xmin, 0);
  EXPECT_EQ(e.ymax, 1);
  // An S whose control points stick out: widened by the interior extremes
  // only (y = ±√3/3·... of the curve, not ±3 of the control points).
  Cubic_bezier s(Point_2D(0, 0), Point_2D(1, 3), Point_2D(2, -3), Point_2D(3, 0));
  s.query_envelope(e);
  double t = 0.5 - std::sqrt(3.0) / 6;
  EXPECT_NEAR(e.ymax, s.get_coord_y(t), 1e-15);
  EXPECT_NEAR(e.ymin, -e.ymax, 1e-15);
  EXPECT_LT(e.ymax, 3);

  // Behind the start along the start tangent, at unit speed.
  Point_2D p;
  s.query_coord_2D(-2, p);
  Point_2D u = Point_2D(1, 3).get_unit_vector();
  EXPECT_NEAR(p.x, -2 * u.x, 1e-15);
  EXPECT_NEAR(p.y, -2 * u.y, 1e-15);
  EXPECT_EQ(s.get_tangent_(-2), s.get_derivative_(1, 0));
  EXPECT_NE(s.get_derivative_(1, -2), s.get_derivative_(1, 0));
  EXPECT_EQ(s.t_to_length(-0.5), -0.5);
  EXPECT_NEAR(s.length_to_t(s.calculate_length_2D() + 2), 3.0, 1e-15);

  // A zero end tangent: the extension follows the next derivative, not NaN.
  Cubic_bezier cusp(Point_2D(0, 0), Point_2D(0, 0), Point_2D(2, 1), Point_2D(3, 3));
  cusp.query_coord_2D(-1, p);
  EXPECT_FALSE(p.is_NAN());
  EXPECT_NEAR(p.x, -2 / std::sqrt(5.0), 1e-15);
  Cubic_bezier end_cusp(Point_2D(0, 0), Point_2D(1, 0), Point_2D(1, 1), Point_2D(1, 1));
  end_cusp.query_coord_2D(2, p);
  EXPECT_NEAR(p.x, 1, 1e-15); // arriving upwards from (1, 0)
  EXPECT_NEAR(p.y, 2, 1e-15);
}

TEST(Cubic_bezier, split_and_cut)
{
  Cubic_bezier c(Point_2D(0, 0), Point_2D(3, 4), Point_2D(-1, 4), Point_2D(2, 0));
  Cubic_bezier left, right;
  c.split_bezier_ignore_attributes(0.5, &left, &right);
  for (double t : {0.0, 0.2, 0.7, 1.0}) {
    Point_2D a, b, whole;
    left.query_coord_2D(t, a);
    c.query_coord_2D(t / 2, whole);
    EXPECT_NEAR(Point_2D::distance(a, whole), 0, 1e-15) << t;
    right.query_coord_2D(t, b);
    c.query_coord_2D(0.5 + t / 2, whole);
    EXPECT_NEAR(Point_2D::distance(b, whole), 0, 1e-15) << t;
  }
  EXPECT_EQ(thrown_message([&] { c.split_bezier_ignore_attributes(0.5, &c, nullptr); }),
            "Cubic_bezier::split_bezier_ignore_attributes");

  auto piece = c.cut(0.25, 0.75);
  ASSERT_EQ(piece->get_geometry_type(), Geometry::enum_bezier);
  Point_2D mid, whole;
  piece->query_coord_2D(0.5, mid);
  c.query_coord_2D(0.5, whole);
  EXPECT_NEAR(Point_2D::distance(mid, whole), 0, 1e-15);

  // Point-like piece at the start; reversed parameters and parameters
  // outside [0, 1] are refused.
  Cubic_bezier point;
  c.cut_bezier_ignore_attributes(0, 0, point);
  EXPECT_EQ(point.get_start_xy(), c.get_start_xy());
  EXPECT_EQ(point.get_end_xy(), c.get_start_xy());
  EXPECT_EQ(point.calculate_length_2D(), 0);
  EXPECT_EQ(thrown_message([&] { c.cut(0.75, 0.25); }), "Cubic_bezier::cut");
  EXPECT_EQ(thrown_message([&] { c.cut(-0.1, 0.25); }), "Cubic_bezier::cut");
  EXPECT_EQ(thrown_message([&] { c.cut_bezier_ignore_attributes(0.5, 0.2, point); }),
            "Cubic_bezier::cut_bezier_ignore_attributes");

  // Attributes along the cut follow the length fraction, not t.
  Vertex_description_ref d(Vertex_description_designer::get_default_description_3D());
  Cubic_bezier z(d.get());
  z.construct(Point_2D(0, 0), Point_2D(0.1, 1), Point_2D(3, 3), Point_2D(4, 0));
  z.set_start_attribute(VD::enum_z, 0, 0.0);
  z.set_end_attribute(VD::enum_z, 0, 10.0);
  Segment_buffer buffer;
  Segment* cut = z.cut(0.25, 0.75, buffer);
  double total = z.calculate_length_2D();
  EXPECT_NEAR(cut->get_attribute_as_dbl_(0, VD::enum_z, 0), 10 * z.t_to_length(0.25) / total,
              1e-12);
  EXPECT_NEAR(cut->get_attribute_as_dbl_(1, VD::enum_z, 0), 10 * z.t_to_length(0.75) / total,
              1e-12);
  EXPECT_GT(std::fabs(cut->get_attribute_as_dbl_(0, VD::enum_z, 0) - 2.5), 0.1);
}

TEST(Cubic_bezier, axis_crossings_and_monotone_parts)
{
  Cubic_bezier s(Point_2D(0, 0), Point_2D(1, 3), Point_2D(2, -3), Point_2D(3, 0));
  std::vector<double> xs, ts;
  ASSERT_EQ(s.intersection_with_axis_2D(true, 0.0, &xs, &ts), 3);
  EXPECT_EQ(ts[0], 0.0);
  EXPECT_NEAR(ts[1], 0.5, 1e-15);
  EXPECT_EQ(ts[2], 1.0);
  EXPECT_NEAR(xs[1], 1.5, 1e-15);
  // The first hump rises to √3/2 and falls back: y = 0.5 is crossed twice.
  ASSERT_EQ(s.intersection_with_axis_2D(true, 0.5, &xs, &ts), 2);
  EXPECT_LT(ts[0], ts[1]);
  EXPECT_LT(ts[1], 0.5);
  EXPECT_EQ(s.intersection_with_axis_2D(true, 5.0, &xs, &ts), 0);

  // A straight control polygon is answered as the line is.
  Cubic_bezier straight(Point_2D(0, 0), Point_2D(1, 1), Point_2D(2, 2), Point_2D(3, 3));
  ASSERT_EQ(straight.intersection_with_axis_2D(false, 1.5, &xs, &ts), 1);
  EXPECT_EQ(ts[0], 0.5);
  EXPECT_EQ(straight.get_closest_coordinate(Point_2D(0, 3), false), 0.5);

  // The S splits at its two y extremes into three y-monotone parts whose
  // crossings with a horizontal line are single and inside each part.
  std::vector<Segment_buffer> parts;
  ASSERT_EQ(s.get_y_monotonic_parts(parts), 3);
  int crossings = 0;
  for (int i = 0; i < 3; ++i) {
    const Segment* part = parts[i].get();
    double lo = std::min(part->get_start_xy().y, part->get_end_xy().y);
    double hi = std::max(part->get_start_xy().y, part->get_end_xy().y);
    double y = 0.5;
    double x = part->intersection_of_y_monotonic_with_axis_x(y, -99);
    if (y > lo && y < hi) {
      ++crossings;
      EXPECT_NEAR(part->get_coord_y(part->get_closest_coordinate(Point_2D(x, y), false)), y, 1e-12);
    } else {
      EXPECT_TRUE(std::isnan(x)) << i;
    }
  }
  EXPECT_EQ(crossings, 2);
  // An arch rising then falling splits in two; a monotone curve needs none.
  Cubic_bezier arch(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(4, 0));
  EXPECT_EQ(arch.get_y_monotonic_parts(parts), 2);
  EXPECT_EQ(straight.get_y_monotonic_parts(parts), 0);
}

TEST(Cubic_bezier, point_queries)
{
  Cubic_bezier s(Point_2D(0, 0), Point_2D(1, 3), Point_2D(2, -3), Point_2D(3, 0));
  EXPECT_TRUE(s.is_intersecting_point_(Point_2D(3, 0), 0.0, false));
  EXPECT_FALSE(s.is_intersecting_point_(Point_2D(3, 0), 0.0, true));
  EXPECT_FALSE(s.is_intersecting_point_(Point_2D(0, 0), 0.0, true));
  EXPECT_TRUE(s.is_intersecting_point_(s.get_coord_2D(0.3), 1e-12, false));
  EXPECT_FALSE(s.is_intersecting_point_(Point_2D(1.5, 1), 0.1, false));

  // An extreme point is the shared end of two monotone pieces: one hit,
  // stored once.
  double t_top = 0.5 - std::sqrt(3.0) / 6;
  std::vector<double> params(1);
  EXPECT_EQ(s.intersect_(s.get_coord_2D(t_top), &params, 1e-9), 1);
  EXPECT_NEAR(params[0], t_top, 1e-9);
  // A curve passing twice near one point: two hits, the vector grows.
  Cubic_bezier loop(Point_2D(0, 0), Point_2D(4, 4), Point_2D(-4, 4), Point_2D(0, 0.2));
  std::vector<double> two(1);
  Point_2D near_ends(0, 0.1);
  int hits = loop.intersect_(near_ends, &two, 0.2);
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(two.size(), 2u);

  // Beyond the ends with extension: minus the distance behind the start,
  // 1 plus the distance beyond the end.
  Point_2D u0 = Point_2D(1, 3).get_unit_vector();
  EXPECT_NEAR(s.get_closest_coordinate(Point_2D(0, 0) - u0 * 2.0, true), -2, 1e-12);
  Point_2D u1 = Point_2D(1, 3).get_unit_vector(); // E − C2 = (1, 3)
  EXPECT_NEAR(s.get_closest_coordinate(Point_2D(3, 0) + u1 * 0.5, true), 1.5, 1e-12);
}

// The piece the clip cuts from the straight curve (-2, 4) to (8, 12) between
// x = 2 and x = 7. The rounding of its controls leaves its x derivative a
// quadratic whose tiny leading terms still pass as non-zero, and whose root
// comes out with an error bound covering the whole curve. Such a root marks
// no turn: the curve stays one piece, with its chord's length, and a point on
// it is found.
TEST(Cubic_bezier, straight_curve_with_a_root_of_rounding_noise)
{
  const Cubic_bezier c(
      Point_2D(2, 7.2000000000000002), Point_2D(3.6666666666666661, 8.5333333333333332),
      Point_2D(5.3333333333333339, 9.8666666666666654), Point_2D(7, 11.199999999999999));
  const std::vector<double>& s = Cubic_bezier::Helper::build_bezier_cache(c)->m_special_points;
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.front(), 0.0);
  EXPECT_EQ(s.back(), 1.0);
  const double chord = std::sqrt(41.0);
  EXPECT_NEAR(c.calculate_length_2D(), chord, 1e-12);
  EXPECT_NEAR(c.t_to_length(0.5), chord / 2, 1e-12);
  std::vector<double> params(1);
  EXPECT_EQ(c.intersect_(c.get_coord_2D(0.5), &params, 1e-9), 1);
  EXPECT_NEAR(params[0], 0.5, 1e-9);
}

namespace {

// Live curves outside the curve cache (its keys are curves too).
int live_curves()
{
  return Multi_path_impl::st_total_curve_count.load() -
         static_cast<int>(Curve_data_cache_2d::get_instance().entry_count());
}

Cubic_bezier numbered_curve(int i)
{
  return Cubic_bezier(Point_2D(0, 0), Point_2D(1, 2 + i), Point_2D(3, 2), Point_2D(4, 0));
}

} // namespace

TEST(Cubic_bezier, cached_constants_copies_and_hashes)
{
  int before = live_curves();
  {
    Cubic_bezier a(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(4, 0.5));
    EXPECT_EQ(live_curves(), before + 1);
    EXPECT_FALSE(Cubic_bezier::Helper::get_bezier_cache_no_build(a));
    double length = a.calculate_length_2D();
    auto cache = std::static_pointer_cast<Cubic_bezier_cache>(
        Cubic_bezier::Helper::get_bezier_cache_no_build(a));
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->m_length, length);
    ASSERT_EQ(cache->m_special_points.size(), 3u);
    // A copy shares the constants; a change of shape drops them.
    Cubic_bezier b(a);
    EXPECT_EQ(Cubic_bezier::Helper::get_bezier_cache_no_build(b),
              Cubic_bezier::Helper::get_bezier_cache_no_build(a));
    b.reverse();
    EXPECT_FALSE(Cubic_bezier::Helper::get_bezier_cache_no_build(b));
    EXPECT_NEAR(b.calculate_length_2D(), length, 1e-12);
    // A fresh object equal to a seen curve finds its constants, length
    // included, in the curve cache.
    Cubic_bezier again(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(4, 0.5));
    EXPECT_EQ(Cubic_bezier::Helper::build_bezier_cache(again), cache);
    // A sub-length does not store itself as the whole length.
    Cubic_bezier c(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(5, 0.5));
    c.t_to_length(0.5);
    auto cc = std::static_pointer_cast<Cubic_bezier_cache>(
        Cubic_bezier::Helper::get_bezier_cache_no_build(c));
    EXPECT_TRUE(std::isnan(cc->m_length));
    EXPECT_EQ(live_curves(), before + 4);
  }
  EXPECT_EQ(live_curves(), before);

  // Equal curves hash equal, signed zeros included.
  Cubic_bezier p(Point_2D(0, 0), Point_2D(0.0, 1), Point_2D(2, 0.0), Point_2D(3, 0));
  Cubic_bezier m(Point_2D(0, 0), Point_2D(-0.0, 1), Point_2D(2, -0.0), Point_2D(3, 0));
  EXPECT_TRUE(p.equals(m));
  EXPECT_EQ(p.get_hash_code(), m.get_hash_code());

  // Degenerate: every point the same.
  Cubic_bezier dot(Point_2D(1, 1), Point_2D(1, 1), Point_2D(1, 1), Point_2D(1, 1));
  EXPECT_EQ(dot.calculate_length_2D(), 0);
  EXPECT_EQ(dot.length_to_t(-1), -1);
  EXPECT_EQ(dot.length_to_t(2), 3);
}

// The cache keeps about 10 + 1.1 times as many entries as there are live
// curves outside it and then cuts back to their number, least recently used
// first.
TEST(Curve_data_cache, trims_against_the_live_curves_outside_it)
{
  Curve_data_cache_2d& cache = Curve_data_cache_2d::get_instance();
  cache.trim_excess();
  if (cache.entry_count() != 0)
    GTEST_SKIP()
        << "needs a process of its own (as ctest runs each test): other tests filled the cache";
  const int outside_before = live_curves();
  std::vector<std::unique_ptr<Cubic_bezier>> curves;
  for (int i = 0; i < 20; ++i) {
    curves.emplace_back(new Cubic_bezier(numbered_curve(1000 + i)));
    std::shared_ptr<void> value = std::make_shared<int>(i);
    EXPECT_EQ(cache.add_value(*curves.back(), value), 0);
  }
  const int entries = static_cast<int>(cache.entry_count());
  ASSERT_GE(entries, 20);
  // An equal curve finds the first value: one entry, answer 1.
  std::shared_ptr<void> other = std::make_shared<int>(-1);
  EXPECT_EQ(cache.add_value(numbered_curve(1000), other), 1);
  EXPECT_EQ(*static_cast<int*>(other.get()), 0);
  EXPECT_EQ(static_cast<int>(cache.entry_count()), entries);
  // Touch the oldest entry: it becomes the last to go.
  std::shared_ptr<void> found;
  ASSERT_TRUE(cache.find_value(*curves[0], found));

  // The live count outside the cache, as the cache reads it; curves of
  // other tests (globals) count too.
  struct Step {
    int live;     // live curves outside the cache
    bool trimmed; // whether the cache is cut back to that count
  } steps[] = {{20, false}, {10, false}, {9, true}};
  ASSERT_LE(outside_before, 9);
  ASSERT_EQ(entries, 20);
  for (const Step& step : steps) {
    // Keep curve 0 and the most recent ones.
    while (static_cast<int>(curves.size()) > step.live - outside_before)
      curves.erase(curves.begin() + 1);
    int before = static_cast<int>(cache.entry_count());
    cache.trim_excess();
    int expected = step.trimmed ? live_curves() : before;
    EXPECT_EQ(static_cast<int>(cache.entry_count()), expected) << step.live;
  }
  EXPECT_TRUE(cache.find_value(*curves[0], found));
  EXPECT_EQ(*static_cast<int*>(found.get()), 0);
  EXPECT_FALSE(cache.find_value(numbered_curve(1001), found));
  EXPECT_FALSE(found);
  EXPECT_TRUE(cache.find_value(*curves.back(), found));

  // Keys are stored without attributes: a z-carrying curve misses on lookup
  // but finds the stored entry when adding.
  Vertex_description_ref d(Vertex_description_designer::get_default_description_3D());
  Cubic_bezier z(d.get());
  z.construct(Point_2D(0, 0), Point_2D(1, 2 + 1019), Point_2D(3, 2), Point_2D(4, 0));
  EXPECT_FALSE(cache.find_value(z, found));
  std::shared_ptr<void> value = std::make_shared<int>(99);
  EXPECT_EQ(cache.add_value(z, value), 1);
  EXPECT_EQ(*static_cast<int*>(value.get()), 19);
}
