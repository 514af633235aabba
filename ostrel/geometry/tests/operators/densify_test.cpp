// Densify, densify by length and sub-curve: subdivision counts, exact
// shared edges, pass-through objects, envelopes, curves, argument errors
// and the size limit; GEOS is the reference for counts and points.
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_densify.h"
#include "../path_vertices.h"
#include "../thrown_message.h"
#include "constructive_geos.h"
#include "constructive_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;

namespace {

// The defaults of -1 switch off the deviation and angle limits, leaving length as the sole
// criterion. A length of zero or less is likewise no limit in this form.
std::shared_ptr<Geom> densify(const std::shared_ptr<Geom>& g, double length, double deviation = -1,
                              double angle = -1)
{
  return Operator_densify::local()->execute(g, length, deviation, angle, nullptr);
}

// The reference is valid only while something owns the geometry. Passing a temporary, as in
// mp(cursor->next()), works within a single expression only.
const Multi_path& mp(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_path&>(*g);
}

// Half a circle of radius 5 around (1, 2), starting at angle 0. It runs from (6, 2) to (-4, 2), up
// to rounding, and the sign of the sweep selects the upper or the lower half.
std::shared_ptr<Polyline> semicircle(bool clockwise)
{
  Elliptic_arc arc;
  arc.construct_circular_arc(5.0, Point_2D(1, 2), 0.0,
                             clockwise ? -3.141592653589793 : 3.141592653589793);
  auto g = std::make_shared<Polyline>();
  g->add_segment(arc, true);
  return g;
}

} // namespace

TEST(Densify, pieces_of_equal_parameter_steps)
{
  struct Case {
    double length, max;
    Pts interior;
  };
  const std::vector<Case> cases = {
      {10, 3, {{2.5, 0}, {5, 0}, {7.5, 0}}}, // ceil(10/3) = 4 pieces
      {10, 10, {}},                          // exactly max: untouched
      {10, 5, {{5, 0}}},
      {10, 20, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    auto r = densify(multi_path<Polyline>({{{0, 0}, {c.length, 0}}}), c.max);
    // The expected list is the start point, the interior points of the case, then the end point.
    // The comparison is exact, which works because quarters and halves of 10 are exact in binary.
    Pts expect = {{0, 0}};
    expect.insert(expect.end(), c.interior.begin(), c.interior.end());
    expect.push_back({c.length, 0});
    EXPECT_EQ(vertices(mp(r)), expect);
  }
  // The closing edge of a ring is densified too and the ring stays closed.
  auto ring = densify(single_path<Polygon>({{0, 0}, {0, 1}, {4, 1}, {4, 0}}), 2);
  // The sides measure 1, 4, 1 and 4, so with a limit of 2 only the long ones are split, once each.
  // The last point, (2, 0), lies on the closing edge from (4, 0) back to (0, 0).
  EXPECT_EQ(vertices(mp(ring)), (Pts{{0, 0}, {0, 1}, {2, 1}, {4, 1}, {4, 0}, {2, 0}}));
  EXPECT_TRUE(mp(ring).is_closed_path(0));
}

TEST(Densify, an_edge_shared_by_two_polygons_gets_identical_points)
{
  const Point_2D a(0.1, 0.3), b(7.3, 3.7);
  // The left polygon walks the shared edge from a to b and the right one from b to a, so the
  // points must not depend on the direction of travel.
  auto left = densify(single_path<Polygon>({a, b, {0, 9}}), 0.7);
  auto right = densify(single_path<Polygon>({b, a, {9, 0}}), 0.7);
  const Pts l = vertices(mp(left)), r = vertices(mp(right));
  // The edge is about 7.96 long, and 7.96 / 0.7 is about 11.4, so it gets 12 pieces and n is 11
  // interior points. The ASSERT keeps the loop from passing on too few points.
  const int n = static_cast<int>(std::ceil(Point_2D::distance(a, b) / 0.7)) - 1;
  ASSERT_GE(n, 10);
  // Index 0 is a on the left and b on the right, so left point 1 pairs with right point 11. The
  // coordinates are compared without tolerance, because even a last-digit difference would open a
  // sliver between the neighbours.
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(l[k].x, r[n + 1 - k].x);
    EXPECT_EQ(l[k].y, r[n + 1 - k].y);
  }
  // The same holds for an arc and its reverse.
  auto up = densify(semicircle(false), 0.0, 0.01);
  Polyline reversed(*std::static_pointer_cast<Polyline>(semicircle(false)));
  reversed.reverse_all_paths();
  auto down = densify(std::make_shared<Polyline>(reversed), 0.0, 0.01);
  Pts u = vertices(mp(up)), d = vertices(mp(down));
  ASSERT_EQ(u.size(), d.size());
  ASSERT_GT(u.size(), 10u);
  // Turned back to the order of the first arc so the vectors can be compared exactly, point by
  // point.
  std::reverse(d.begin(), d.end());
  EXPECT_EQ(u, d);
}

// These comparisons are between shared pointers, so an equal copy would fail: the very object
// passed in has to come back.
TEST(Densify, objects_that_need_nothing_come_back_themselves)
{
  auto line = multi_path<Polyline>({{{0, 0}, {10, 0}}});
  EXPECT_EQ(densify(line, 0.0, 1.0), line); // no curves, no length limit
  EXPECT_EQ(densify(line, -3.0), line);
  std::shared_ptr<Geom> pt = std::make_shared<Point>(1, 2);
  EXPECT_EQ(densify(pt, 1.0), pt);
  auto mpt = std::make_shared<Multi_point>();
  mpt->add(Point_2D(0, 0));
  // The points lie 100 apart with a limit of 1, yet a multipoint has no edges to subdivide.
  mpt->add(Point_2D(100, 0));
  EXPECT_EQ(densify(mpt, 1.0), mpt);
  auto empty = std::make_shared<Polygon>();
  EXPECT_EQ(densify(empty, 1.0), empty);
}

TEST(Densify, envelopes_always_come_back_as_polygons)
{
  auto env = std::make_shared<Envelope>(0, 0, 4, 2);
  // The limit of 5 exceeds both side lengths, so nothing is split, but the result still has to
  // change type to a polygon.
  auto whole = densify(env, 5);
  ASSERT_EQ(whole->get_geometry_type(), Geom::enum_polygon);
  EXPECT_EQ(mp(whole).get_point_count(), 4);
  // With a limit of 3, the sides of length 4 need ceil(4/3) = 2 pieces and those of length 2 need
  // one, so two points join the four corners.
  auto split = densify(env, 3);
  ASSERT_EQ(split->get_geometry_type(), Geom::enum_polygon);
  // Only the two 4-long sides get a midpoint.
  EXPECT_EQ(mp(split).get_point_count(), 6);
  EXPECT_DOUBLE_EQ(split->calculate_area_2D(), whole->calculate_area_2D());
}

TEST(Densify, curves_become_chords_within_the_limits)
{
  for (const bool cw : {false, true}) {
    SCOPED_TRACE(cw);
    auto arc = semicircle(cw);
    auto r = densify(arc, 0.0, 0.05);
    EXPECT_FALSE(mp(r).has_non_linear_segments());
    const Pts v = vertices(mp(r));
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(Point_2D::distance(v[i], Point_2D(1, 2)), 5.0, 1e-12); // vertices on the circle
      if (i > 0) {
        const Point_2D mid = (v[i - 1] + v[i]) * 0.5;
        // A chord strays farthest from its arc at the midpoint, where the gap is the radius minus
        // the midpoint's distance from the centre. For radius 5 and a limit of 0.05, a chord may
        // span about 0.283 radians, so a half circle needs at least 12 equal chords. The 1e-12
        // only absorbs rounding.
        EXPECT_LE(5.0 - Point_2D::distance(mid, Point_2D(1, 2)), 0.05 + 1e-12);
      }
    }
    // The end points must be carried over exactly, not recomputed from the angle, so that
    // neighbouring segments still meet.
    EXPECT_EQ(v.front(), mp(arc).get_xy(0));
    EXPECT_EQ(v.back(), mp(arc).get_xy(1));
  }
  // An angle above a right angle acts as a right angle: a half circle in
  // two quarter-turn chords.
  auto wide = densify(semicircle(false), 0.0, 0.0, 2.0);
  auto right = densify(semicircle(false), 0.0, 0.0, 1.5707963267948966);
  EXPECT_EQ(vertices(mp(wide)), vertices(mp(right)));
  EXPECT_EQ(mp(wide).get_point_count(), 3);
}

TEST(Densify, attributes_follow_the_new_vertices)
{
  auto g = std::make_shared<Polyline>();
  g->add_attribute(Vertex_description::enum_z);
  // The line is 4 long and is cut into four pieces, while z climbs from 0 to 8. Interpolating z
  // with the same parameter as x and y gives 0, 2, 4, 6, 8.
  g->start_path(Point_3D(0, 0, 0));
  g->line_to(Point_3D(4, 0, 8));
  auto r = densify(g, 1.0);
  ASSERT_EQ(mp(r).get_point_count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_DOUBLE_EQ(mp(r).get_xyz(i).z, 2.0 * i);
}

TEST(Densify, non_positive_lengths_are_refused_by_the_checking_forms)
{
  auto line = multi_path<Polyline>({{{0, 0}, {10, 0}}});
  // Builds a fresh cursor for each call, since a cursor is consumed as it is read.
  auto input = [&] {
    return std::make_shared<Simple_geometry_cursor>(std::shared_ptr<Geom>(line));
  };
  // The deviation and angle passed below are valid, so the length is the only argument that can be
  // refused. The single-geometry form of Operator_densify differs: it accepts a length of zero or
  // less as no limit.
  for (const double bad : {0.0, -1.0}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(thrown_message(
                  [&] { Operator_densify::local()->execute(input(), bad, 1.0, 1.0, nullptr); }),
              "");
    EXPECT_EQ(thrown_message(
                  [&] { Operator_densify_by_length::local()->execute(input(), bad, nullptr); }),
              "");
    EXPECT_EQ(
        thrown_message([&] { Operator_densify_by_length::local()->execute(line, bad, nullptr); }),
        "");
  }
  // The checks above compare message text only; this one pins down the exception class as well.
  EXPECT_THROW(Operator_densify_by_length::local()->execute(line, 0.0, nullptr),
               Wexo_ostrel::Common::Invalid_argument_exception);
}

TEST(Densify, streams_with_the_input_identifiers)
{
  std::vector<std::shared_ptr<Geom>> in = {multi_path<Polyline>({{{0, 0}, {4, 0}}}),
                                           multi_path<Polyline>({{{0, 0}, {0, 6}}})};
  auto cursor = Operator_densify_by_length::local()->execute(
      std::make_shared<Simple_geometry_cursor>(std::move(in)), 2.0, nullptr);
  // Lengths 4 and 6 with a limit of 2 give 2 and 3 pieces, hence 3 and 4 points. The identifier
  // belongs to the geometry last returned, so it is read after each next().
  EXPECT_EQ(mp(cursor->next()).get_point_count(), 3);
  EXPECT_EQ(cursor->get_geometry_ID(), 0);
  EXPECT_EQ(mp(cursor->next()).get_point_count(), 4);
  EXPECT_EQ(cursor->get_geometry_ID(), 1);
  EXPECT_EQ(cursor->next(), nullptr);
}

// More than 2^31 - 1 points cannot be indexed: refused with a message that
// names the limit before any is allocated, also when it is the sum over
// many segments. A tiny length used to end in an allocation failure.
TEST(Densify, results_beyond_int_indices_are_refused)
{
  using Wexo_ostrel::Common::Invalid_argument_exception;
  // Each segment needs 1.5e9 pieces, which fits an int, but together they make 3e9, above
  // 2147483647. The next case spreads the same sum over two paths, so the count has to run across
  // the whole geometry.
  EXPECT_THROW(densify(multi_path<Polyline>({{{0, 0}, {1.5e9, 0}, {3e9, 0}}}), 1.0),
               Invalid_argument_exception);
  EXPECT_THROW(densify(multi_path<Polyline>({{{0, 0}, {1.5e9, 0}}, {{0, 1}, {1.5e9, 1}}}), 1.0),
               Invalid_argument_exception);
  EXPECT_THROW(densify(multi_path<Polyline>({{{0, 0}, {1e12, 0}}}), 1.0),
               Invalid_argument_exception);
  // Each half circle is about 15.7 long, so a limit of 1e-9 calls for more than 1.5e10 pieces per
  // arc. Curves have to be counted before they are subdivided, just like lines.
  auto arcs = semicircle(false);
  arcs->add(*semicircle(false), false);
  EXPECT_THROW(densify(arcs, 1e-9), Invalid_argument_exception);
  const std::string message = thrown_message([] {
    densify(multi_path<Polyline>({{{10, 10}, {20, 10}}}), 1e-16);
  });
  // The message has to name both the length that was asked for and the largest count allowed.
  EXPECT_NE(message.find("1e-16"), std::string::npos) << message;
  EXPECT_NE(message.find("2147483647"), std::string::npos) << message;
}

TEST(Sub_curve, range_errors)
{
  auto op = Operator_sub_curve::local();
  auto line = multi_path<Polyline>({{{0, 0}, {10, 0}}});
  EXPECT_EQ(thrown_message([&] { op->get_sub_curve(line, 5, 4, false); }),
            "fromDistance is greater than toDistance");
  // Comparisons with NaN are false, so the check that from exceeds to cannot catch it. NaN in
  // either position has to be refused separately, with an empty message.
  const double nan = std::nan("");
  EXPECT_EQ(thrown_message([&] { op->get_sub_curve(line, nan, 4, false); }), "");
  EXPECT_EQ(thrown_message([&] { op->get_sub_curve(line, 1, nan, false); }), "");
}

TEST(Sub_curve, pieces_between_two_distances)
{
  auto op = Operator_sub_curve::local();
  // Both paths are 10 long. Distances run on from the first path into the second without counting
  // the gap, so the total is 20 and distance 12 lies 2 into the second path.
  auto two = multi_path<Polyline>({{{0, 0}, {10, 0}}, {{0, 5}, {4, 5}, {10, 5}}});
  struct Case {
    const char* name;
    double from, to;
    bool relative;
    std::vector<Pts> paths;
  };
  // The relative case scales by the total: 0.25 and 0.75 of 20 are distances 5 and 15, which cut
  // both paths in half. Equal distances still give a path, made of two coincident points. A range
  // ending exactly at 10 adds no empty second path, and one starting past 20 yields no path at
  // all.
  const std::vector<Case> cases = {
      {"middle half across paths", 0.25, 0.75, true, {{{5, 0}, {10, 0}}, {{0, 5}, {4, 5}, {5, 5}}}},
      {"inside one segment", 2, 3, false, {{{2, 0}, {3, 0}}}},
      {"equal distances", 3, 3, false, {{{3, 0}, {3, 0}}}},
      {"a negative start clamps to the start", -5, 3, false, {{{0, 0}, {3, 0}}}},
      {"ends at a path end", 2, 10, false, {{{2, 0}, {10, 0}}}},
      {"second path only", 12, 16, false, {{{2, 5}, {4, 5}, {6, 5}}}},
      {"beyond the end", 25, 30, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = op->get_sub_curve(two, c.from, c.to, c.relative);
    // The count must match before the loop, because p also indexes the expected paths.
    ASSERT_EQ(r->get_path_count(), static_cast<int>(c.paths.size()));
    for (int p = 0; p < r->get_path_count(); ++p) {
      Pts got;
      for (int i = r->get_path_start(p); i < r->get_path_end(p); ++i)
        got.push_back(r->get_xy(i));
      EXPECT_EQ(got, c.paths[p]);
    }
  }
  // A range that covers everything, even after clamping, returns the input object itself and not a
  // copy.
  EXPECT_EQ(op->get_sub_curve(two, 0, 20, false), two);
  EXPECT_EQ(op->get_sub_curve(two, -1, 1e9, false), two);
}

TEST(Sub_curve, a_whole_polygon_becomes_open_paths_back_to_their_start)
{
  auto r = Operator_sub_curve::local()->get_sub_curve(
      single_path<Polygon>({{0, 0}, {0, 1}, {1, 1}}), 0, 100, false);
  ASSERT_EQ(r->get_geometry_type(), Geom::enum_polyline);
  EXPECT_FALSE(r->is_closed_path(0));
  // A polyline has no implicit closing edge, so the start point is repeated at the end to keep the
  // last side of the triangle.
  EXPECT_EQ(vertices(*r), (Pts{{0, 0}, {0, 1}, {1, 1}, {0, 0}}));
  // A part of the ring runs on through its closing edge.
  auto part = Operator_sub_curve::local()->get_sub_curve(
      single_path<Polygon>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 2.5, 4, false);
  // Two sides of the unit square use up distance 2, so 2.5 falls halfway down the third, at (1,
  // 0.5). Distance 4 is the full perimeter, reached over the closing edge at (0, 0).
  EXPECT_EQ(vertices(*part), (Pts{{1, 0.5}, {1, 0}, {0, 0}}));
}

#if GAVLIN_HAVE_GEOS
TEST(Densify, agrees_with_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  // The fixed seed makes the 200 rounds repeatable, so the round number printed on a failure
  // identifies the same line on a rerun with the same library.
  std::mt19937 rng(48);
  std::uniform_real_distribution<double> coord(-100, 100), step(0.5, 20);
  for (int round = 0; round < 200; ++round) {
    Pts pts;
    // Lines have from 2 to 8 points, cycling with the round number.
    for (int i = 0, n = 2 + round % 7; i < n; ++i)
      pts.emplace_back(coord(rng), coord(rng));
    const double max = step(rng);
    auto ours = densify(multi_path<Polyline>({pts}), max);
    Geos_geometry line{h, geos_line_string(h, pts)};
    Geos_geometry dense{h, GEOSDensify_r(h, line.g, max)};
    const Pts theirs = geos_points(h, dense.g);
    const Pts got = vertices(mp(ours));
    // Sizes must match before the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), theirs.size()) << round;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The tolerance scales 1e-12 by 200, the width of the coordinate range. Unlike the
      // shared-edge test, this compares two separate implementations, which may round differently.
      EXPECT_NEAR(got[i].x, theirs[i].x, 1e-12 * 200);
      EXPECT_NEAR(got[i].y, theirs[i].y, 1e-12 * 200);
    }
  }
}

TEST(Sub_curve, ends_agree_with_geos_interpolation)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(480);
  std::uniform_real_distribution<double> coord(-50, 50), frac(0, 1);
  for (int round = 0; round < 100; ++round) {
    Pts pts;
    for (int i = 0; i < 6; ++i)
      pts.emplace_back(coord(rng), coord(rng));
    auto line = multi_path<Polyline>({pts});
    double a = frac(rng), b = frac(rng);
    // The fractions are drawn independently, and a start beyond the end would be refused.
    if (a > b)
      std::swap(a, b);
    auto r = Operator_sub_curve::local()->get_sub_curve(line, a, b, true);
    Geos_geometry g{h, geos_line_string(h, pts)};
    // GEOS takes the same fractions of the line's total length, so its two points should coincide
    // with the first and last vertex of the sub-curve.
    Geos_geometry ga{h, GEOSInterpolateNormalized_r(h, g.g, a)};
    Geos_geometry gb{h, GEOSInterpolateNormalized_r(h, g.g, b)};
    double x = 0, y = 0;
    const Point_2D first = r->get_xy(0), last = r->get_xy(r->get_point_count() - 1);
    GEOSGeomGetX_r(h, ga.g, &x);
    GEOSGeomGetY_r(h, ga.g, &y);
    EXPECT_NEAR(first.x, x, 1e-9);
    EXPECT_NEAR(first.y, y, 1e-9);
    GEOSGeomGetX_r(h, gb.g, &x);
    GEOSGeomGetY_r(h, gb.g, &y);
    EXPECT_NEAR(last.x, x, 1e-9);
    EXPECT_NEAR(last.y, y, 1e-9);
    // Matching ends alone would not show a skipped or repeated stretch between them, so the length
    // is checked against its share of the whole.
    EXPECT_NEAR(r->calculate_length_2D(), (b - a) * line->calculate_length_2D(), 1e-9);
  }
}
#endif
