// Elliptic arcs: measures against mpmath (data/arc_measures.csv, made by
// data/arc_fixture_generator.py), the constructions, evaluation and
// envelopes in both directions, axis crossings, y-monotone parts, cutting,
// hashing, transformations and the shared constants.
#include "geometry/elliptic_arc.h"

#include "curves/curve_data_cache.h"
#include "curves/elliptic_arc_helper.h"
#include "geometry/envelope_2d.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "geometry/vertex_description.h"

#include "common/exception.h"
#include "csv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;

double num(const std::string& s)
{
  return std::strtod(s.c_str(), nullptr);
}

Elliptic_arc arc_of_angles(double a, double ratio, Point_2D center, double start, double sweep,
                           double rotation)
{
  Elliptic_arc arc;
  arc.construct_elliptic_arc(a, ratio, center, start, sweep, rotation);
  return arc;
}

// Distance from p to the arc, by its own closest point.
double distance_to(const Elliptic_arc& arc, const Point_2D& p)
{
  return Point_2D::distance(arc.get_coord_2D(arc.get_closest_coordinate(p, false)), p);
}

} // namespace

TEST(Elliptic_arc, measures_match_mpmath)
{
  auto rows = csv_fixture::read("arc_measures.csv");
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& r : rows) {
    Elliptic_arc arc = arc_of_angles(num(r[0]), num(r[1]), Point_2D(num(r[2]), num(r[3])),
                                     num(r[4]), num(r[5]), num(r[6]));
    const double total = num(r[11]);
    const std::string name = r[0] + "/" + r[1];
    EXPECT_NEAR(arc.calculate_length_2D(), total, 1e-12 * total) << name;
    EXPECT_NEAR(arc.t_to_length(0.3), num(r[12]), 1e-12 * total) << name;
    EXPECT_NEAR(arc.length_to_t(0.4 * total), num(r[13]), 1e-12) << name;
    // The area term against the scale of the ellipse's own area.
    const double scale = num(r[0]) * num(r[0]);
    EXPECT_NEAR(arc.calculate_area_2D_helper_(), num(r[14]), 1e-12 * scale) << name;
    EXPECT_NEAR(arc.get_closest_coordinate(Point_2D(num(r[7]), num(r[8])), false), num(r[15]), 1e-9)
        << name;
    EXPECT_NEAR(arc.get_closest_coordinate(Point_2D(num(r[9]), num(r[10])), false), num(r[16]),
                1e-9)
        << name;
    for (double t : {0.0, 0.25, 0.7, 1.0})
      EXPECT_NEAR(arc.length_to_t(arc.t_to_length(t)), t, 1e-12) << name << " t " << t;
  }
}

TEST(Elliptic_arc, constructions)
{
  Elliptic_arc arc;
  // A ratio above 1 swaps the axes' roles; the rotation stays.
  arc.construct_elliptic_arc(Point_2D(0, 0), Point_2D(1, 1), 3, 2, 0.3, false, true);
  EXPECT_EQ(arc.get_semi_major_axis(), 6);
  EXPECT_EQ(arc.get_minor_major_ratio(), 0.5);
  EXPECT_EQ(arc.get_axis_rotation(), 0.3);
  EXPECT_NE(arc.get_flags() & Elliptic_arc::enum_elliptic_record, 0);

  // Collapsed ellipses are lines between the ends.
  EXPECT_TRUE(arc.construct_elliptic_arc(Point_2D(0, 0), Point_2D(2, 4), 3, 0, 0, false, true));
  EXPECT_TRUE(arc.is_degenerate_to_line());
  EXPECT_EQ(arc.get_interior_point(), Point_2D(1, 2));
  EXPECT_EQ(arc.get_coord_2D(0.25), Point_2D(0.5, 1));
  EXPECT_EQ(arc.calculate_length_2D(), std::sqrt(20.0));
  EXPECT_TRUE(arc.construct_elliptic_arc(Point_2D(1, 1), Point_2D(1, 1), 3, 0.5, 0, true, true));
  EXPECT_TRUE(arc.is_degenerate_to_line());

  // Equal ends around a center off the ellipse: the axes scale to the point.
  EXPECT_TRUE(arc.construct_elliptic_arc(Point_2D(4, 0), Point_2D(4, 0), 2, 0.5, 0, false, true,
                                         Point_2D(0, 0)));
  EXPECT_EQ(arc.get_semi_major_axis(), 4);
  EXPECT_EQ(arc.get_sweep_angle(), 0);
  EXPECT_EQ(arc.get_interior_point(), Point_2D(4, 0));

  // A chord longer than the ellipse allows: the midpoint becomes the center.
  EXPECT_TRUE(arc.construct_elliptic_arc(Point_2D(-3, 0), Point_2D(3, 0), 1, 1, 0, false, true));
  EXPECT_EQ(arc.get_center(), Point_2D(0, 0));
  EXPECT_EQ(arc.get_semi_major_axis(), 3);
  EXPECT_NEAR(arc.get_sweep_angle(), pi, 1e-15);

  // Of the two circles through the ends, direction and major pick one.
  struct Pick {
    bool major, ccw;
    Point_2D center;
    double sweep;
  } picks[] = {
      {false, true, {0, 0}, pi / 2},
      {true, false, {0, 0}, -3 * pi / 2},
      {false, false, {1, 1}, -pi / 2},
      {true, true, {1, 1}, 3 * pi / 2},
  };
  for (const Pick& p : picks) {
    EXPECT_FALSE(
        arc.construct_elliptic_arc(Point_2D(1, 0), Point_2D(0, 1), 1, 1, 0, p.major, p.ccw));
    EXPECT_NEAR(arc.get_center().x, p.center.x, 1e-15) << p.major << p.ccw;
    EXPECT_NEAR(arc.get_center().y, p.center.y, 1e-15) << p.major << p.ccw;
    EXPECT_NEAR(arc.get_sweep_angle(), p.sweep, 1e-15) << p.major << p.ccw;
    EXPECT_EQ(arc.is_major(), p.major);
    EXPECT_EQ(arc.is_clockwise(), !p.ccw);
    EXPECT_NEAR(distance_to(arc, arc.get_interior_point()), 0, 1e-15);
  }

  // Circles start at the top and turn fully.
  arc.construct_circle(2, Point_2D(1, 1), true);
  EXPECT_EQ(arc.get_sweep_angle(), 2 * pi);
  EXPECT_EQ(arc.get_start_angle(), pi / 2);
  EXPECT_EQ(arc.get_start_xy(), Point_2D(1, 3));
  EXPECT_TRUE(arc.is_major());
  EXPECT_EQ(arc.get_flags() & Elliptic_arc::enum_elliptic_record, 0);
  EXPECT_NEAR(arc.calculate_length_2D(), 4 * pi, 1e-14);
  Elliptic_arc cw(Point_2D(0, 0), 1, false);
  EXPECT_EQ(cw.get_sweep_angle(), -2 * pi);

  // Three points: collinear ones give the major clockwise arc half-way
  // between the interior point and the chord midpoint; others the circle
  // through them, in their order.
  Elliptic_arc line3(Point_2D(0, 0), Point_2D(4, 0), Point_2D(2, 0));
  EXPECT_EQ(line3.get_center(), Point_2D(2, 0));
  EXPECT_TRUE(line3.is_major());
  EXPECT_TRUE(line3.is_clockwise());
  const Point_2D s(std::cos(2.0), std::sin(2.0)), m(std::cos(1.0), std::sin(1.0)),
      e(std::cos(-0.5), std::sin(-0.5));
  Elliptic_arc three(s, e, m);
  EXPECT_NEAR(three.get_center().x, 0, 1e-15);
  EXPECT_NEAR(three.get_center().y, 0, 1e-15);
  EXPECT_NEAR(three.get_sweep_angle(), -2.5, 1e-14);
  EXPECT_EQ(three.get_interior_point(), m);
  EXPECT_EQ(three.get_flags() & Elliptic_arc::enum_elliptic_record, 0);
  Elliptic_arc wrap(s, m, e); // from 2 through −0.5 to 1: the long way
  EXPECT_NEAR(wrap.get_sweep_angle(), 2 * pi - 1, 1e-14);
}

TEST(Elliptic_arc, evaluation_and_direction)
{
  Elliptic_arc arc = arc_of_angles(3, 0.5, Point_2D(1, -2), 0.3, 2.1, 0.4);
  const Point_2D start = arc.get_start_xy(), end = arc.get_end_xy();
  EXPECT_EQ(arc.get_coord_2D(0), start);
  EXPECT_EQ(arc.get_coord_2D(1), end);
  // The tangent is dP/dt.
  const double h = 1e-6;
  Point_2D numeric = (arc.get_coord_2D(0.5 + h) - arc.get_coord_2D(0.5 - h)) * (1 / (2 * h));
  EXPECT_NEAR(arc.get_tangent_(0.5).x, numeric.x, 1e-7);
  EXPECT_NEAR(arc.get_tangent_(0.5).y, numeric.y, 1e-7);

  Elliptic_arc twice(arc);
  twice.reverse();
  EXPECT_EQ(twice.get_start_xy(), end);
  EXPECT_FALSE(twice.is_clockwise() == arc.is_clockwise());
  EXPECT_NEAR(Point_2D::distance(twice.get_coord_2D(0.3), arc.get_coord_2D(0.7)), 0, 1e-14);
  twice.reverse();
  EXPECT_TRUE(twice.equals(arc, 1e-15));
  EXPECT_EQ(twice.get_flags(), arc.get_flags());

  // Bottom-up orientation of a downward arc swaps its ends but not flags.
  Elliptic_arc down = arc_of_angles(1, 1, Point_2D(0, 0), pi / 2, -pi, 0);
  const int flags = down.get_flags();
  down.orient_bottom_up_();
  EXPECT_EQ(down.get_start_xy(), Point_2D(std::cos(-pi / 2), std::sin(-pi / 2)));
  EXPECT_EQ(down.get_flags(), flags);
  EXPECT_NEAR(down.get_coord_y(0.25), std::sin(-pi / 4), 1e-15);
  Elliptic_arc up(down);
  up.orient_bottom_up_();
  EXPECT_TRUE(up.equals(down));
}

// Envelopes and the swept-range test in both directions: a clockwise arc
// reaches its extremes as a counter-clockwise one does.
TEST(Elliptic_arc, envelopes_in_both_directions)
{
  struct Case {
    double start, sweep;
    Envelope_2D expected;
  } cases[] = {
      {0, pi, {-1, 0, 1, 1}},   // upper half, counter-clockwise
      {0, -pi, {-1, -1, 1, 0}}, // lower half, clockwise
      {pi, pi, {-1, -1, 1, 0}}, // lower half, counter-clockwise
      {pi / 4, -pi / 2, {std::cos(pi / 4), -std::sin(pi / 4), 1, std::sin(pi / 4)}},
      {pi / 2, -2 * pi, {-1, -1, 1, 1}}, // clockwise full circle
  };
  for (const Case& c : cases) {
    Elliptic_arc arc = arc_of_angles(1, 1, Point_2D(0, 0), c.start, c.sweep, 0);
    Envelope_2D e;
    arc.query_envelope(e);
    EXPECT_NEAR(e.xmin, c.expected.xmin, 1e-15) << c.start << ' ' << c.sweep;
    EXPECT_NEAR(e.ymin, c.expected.ymin, 1e-15) << c.start << ' ' << c.sweep;
    EXPECT_NEAR(e.xmax, c.expected.xmax, 1e-15) << c.start << ' ' << c.sweep;
    EXPECT_NEAR(e.ymax, c.expected.ymax, 1e-15) << c.start << ' ' << c.sweep;
    Envelope_1D y = arc.query_interval(Vertex_description::enum_xy, 1);
    EXPECT_EQ(y.vmin, e.ymin);
    EXPECT_EQ(y.vmax, e.ymax);
  }
  // A rotated ellipse: the box touches the curve at its extremes.
  Elliptic_arc tilted = arc_of_angles(3, 0.5, Point_2D(1, 1), 0, 2 * pi, 0.6);
  Envelope_2D e;
  tilted.query_envelope(e);
  double best = -1e300;
  for (int i = 0; i <= 20000; ++i)
    best = std::max(best, tilted.get_coord_y(i / 20000.0));
  EXPECT_NEAR(e.ymax, best, 1e-8);
  EXPECT_GE(e.ymax, best);
}

TEST(Elliptic_arc, axis_crossings)
{
  std::vector<double> xs, ts;
  // Unrotated: the cos θ coefficient of a horizontal line is zero.
  Elliptic_arc circle(Point_2D(0, 0), 1, true);
  ASSERT_EQ(circle.intersection_with_axis_2D(true, 0.5, &xs, &ts), 2);
  EXPECT_NEAR(xs[0], -0.8660254037844386, 1e-15);
  EXPECT_NEAR(xs[1], 0.8660254037844386, 1e-15);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(circle.get_coord_y(ts[i]), 0.5, 1e-15);
  // And a vertical line on an ellipse turned by a right angle.
  Elliptic_arc turned = arc_of_angles(2, 0.5, Point_2D(0, 0), 0, 2 * pi, pi / 2);
  ASSERT_EQ(turned.intersection_with_axis_2D(false, 0.5, &xs, &ts), 2);
  EXPECT_NEAR(xs[0], -std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(xs[1], std::sqrt(3.0), 1e-14);
  // Through the center of a rotated ellipse: two, ordered by x.
  Elliptic_arc tilted = arc_of_angles(3, 0.5, Point_2D(1, 1), 0, 2 * pi, 0.6);
  ASSERT_EQ(tilted.intersection_with_axis_2D(true, 1, &xs, &ts), 2);
  EXPECT_LT(xs[0], xs[1]);
  EXPECT_NEAR(xs[0] + xs[1], 2, 1e-14);
  EXPECT_NEAR(tilted.get_coord_y(ts[1]), 1, 1e-14);
  EXPECT_EQ(tilted.intersection_with_axis_2D(true, 4.5, nullptr, nullptr), 0);

  // Only crossings of the arc itself: the upper half meets y = 0.5 twice,
  // the right quarter once, the lower half never.
  struct Case {
    double start, sweep;
    int n;
  } cases[] = {{0, pi, 2}, {0, pi / 2, 1}, {pi, pi, 0}, {pi, -pi, 2}};
  for (const Case& c : cases) {
    Elliptic_arc arc = arc_of_angles(1, 1, Point_2D(0, 0), c.start, c.sweep, 0);
    int n = arc.intersection_with_axis_2D(true, 0.5, &xs, &ts);
    EXPECT_EQ(n, c.n) << c.start << ' ' << c.sweep;
    for (int i = 0; i < n; ++i) {
      EXPECT_GE(ts[i], 0.0);
      EXPECT_LE(ts[i], 1.0);
    }
  }
  // A y-monotone quarter: the crossing inside, NaN outside, ends exact.
  Elliptic_arc quarter = arc_of_angles(1, 1, Point_2D(0, 0), -pi / 2, pi / 2, 0);
  EXPECT_NEAR(quarter.intersection_of_y_monotonic_with_axis_x(-0.5, 7), 0.8660254037844386, 1e-15);
  EXPECT_TRUE(std::isnan(quarter.intersection_of_y_monotonic_with_axis_x(0.5, 7)));
  EXPECT_EQ(quarter.intersection_of_y_monotonic_with_axis_x(quarter.get_end_xy().y, 7),
            quarter.get_end_xy().x);
}

TEST(Elliptic_arc, y_monotone_parts)
{
  struct Case {
    double start, sweep;
    int parts;
  } cases[] = {
      {0, 2 * pi, 3},      // both extremes inside
      {pi / 2, 2 * pi, 3}, // rotated: the top is not at π/2
      {-1.5, 2.5, 0},      // between the extremes: already monotone
      {pi / 4, -pi, 2},    // clockwise over the top
      {0.3, 2.1, 2},
  };
  for (const Case& c : cases) {
    Elliptic_arc arc = arc_of_angles(2, 0.5, Point_2D(1, 1), c.start, c.sweep, 0.2);
    std::vector<Segment_buffer> parts;
    int n = arc.get_y_monotonic_parts(parts);
    ASSERT_EQ(n, c.parts) << c.start << ' ' << c.sweep;
    double length = 0;
    for (int i = 0; i < n; ++i) {
      const Segment* p = parts[i].get();
      Envelope_2D e;
      p->query_envelope(e);
      // Monotone in y: the ends span the part's y range.
      EXPECT_NEAR(std::min(p->get_start_xy().y, p->get_end_xy().y), e.ymin, 1e-14);
      EXPECT_NEAR(std::max(p->get_start_xy().y, p->get_end_xy().y), e.ymax, 1e-14);
      length += p->calculate_length_2D();
      if (i > 0) {
        EXPECT_EQ(p->get_start_xy(), parts[i - 1].get()->get_end_xy());
      }
    }
    if (n > 0) {
      EXPECT_NEAR(length, arc.calculate_length_2D(), 1e-13 * length);
    }
  }
}

TEST(Elliptic_arc, cut_pieces_are_arcs_of_their_own)
{
  Elliptic_arc arc = arc_of_angles(3, 0.5, Point_2D(1, -2), 0.3, 4.5, 0.4);
  ASSERT_TRUE(arc.is_major());
  auto piece = arc.cut(0.2, 0.4);
  const Elliptic_arc& p = static_cast<const Elliptic_arc&>(*piece);
  EXPECT_EQ(p.get_start_xy(), arc.get_coord_2D(0.2));
  EXPECT_EQ(p.get_end_xy(), arc.get_coord_2D(0.4));
  EXPECT_FALSE(p.is_major());
  EXPECT_NEAR(Point_2D::distance(p.get_interior_point(), arc.get_coord_2D(0.3)), 0, 1e-14);
  EXPECT_NEAR(p.calculate_length_2D(), arc.t_to_length(0.4) - arc.t_to_length(0.2), 1e-13);
  // Cutting into the buffer that holds the arc.
  Segment_buffer buffer;
  Elliptic_arc* own = buffer.create_elliptic_arc();
  *own = arc;
  Segment* back = own->cut(0.5, 1.0, buffer);
  EXPECT_EQ(back->get_end_xy(), arc.get_end_xy());
  EXPECT_NEAR(back->calculate_length_2D(), arc.calculate_length_2D() - arc.t_to_length(0.5), 1e-13);

  // Attributes follow the length.
  Elliptic_arc with_z(arc);
  with_z.add_attribute(Vertex_description::enum_z);
  with_z.set_start_attribute(Vertex_description::enum_z, 0, 0.0);
  with_z.set_end_attribute(Vertex_description::enum_z, 0, 10.0);
  auto half = with_z.cut(0.0, with_z.length_to_t(with_z.calculate_length_2D() / 2));
  EXPECT_NEAR(half->get_attribute_as_dbl_(1, Vertex_description::enum_z, 0), 5.0, 1e-12);
}

TEST(Elliptic_arc, equality_and_hash)
{
  Elliptic_arc a = arc_of_angles(1, 1, Point_2D(0.0, 0.0), 0.5, 1, 0);
  Elliptic_arc b(a);
  EXPECT_TRUE(a.equals(b));
  // Equal arcs whose center is (−0, −0) hash alike.
  Elliptic_arc c = arc_of_angles(1, 1, Point_2D(-0.0, -0.0), 0.5, 1, 0);
  ASSERT_TRUE(std::signbit(c.get_center().x));
  ASSERT_TRUE(a.equals(c));
  EXPECT_EQ(a.get_hash_code(), c.get_hash_code());
  // Degenerate arcs with NaN centers.
  Elliptic_arc d1, d2;
  d1.construct_elliptic_arc(Point_2D(0, 0), Point_2D(1, 1), 1, 0, 0, false, true);
  d2.construct_elliptic_arc(Point_2D(0, 0), Point_2D(1, 1), 1, 0, 0, false, true);
  EXPECT_TRUE(d1.equals(d2));
  EXPECT_TRUE(d1.equals(d2, 1e-9));
  EXPECT_EQ(d1.get_hash_code(), d2.get_hash_code());
  Elliptic_arc e = arc_of_angles(1, 1, Point_2D(0, 1e-10), 0.5, 1, 0);
  EXPECT_FALSE(a.equals(e));
  EXPECT_TRUE(a.equals(e, 1e-9));
}

TEST(Elliptic_arc, point_queries)
{
  Elliptic_arc ellipse = arc_of_angles(2, 0.5, Point_2D(0, 0), 0, 2 * pi, 0);
  // From the center the nearest points are the ends of the minor axis.
  EXPECT_NEAR(ellipse.get_closest_coordinate(Point_2D(0, 0), false), 0.25, 1e-15);
  Elliptic_arc quarter = arc_of_angles(1, 1, Point_2D(0, 0), 0, pi / 2, 0);
  EXPECT_EQ(quarter.get_closest_coordinate(Point_2D(-1, 0.2), false), 1.0);
  EXPECT_EQ(quarter.get_closest_coordinate(Point_2D(0.2, -1), false), 0.0);
  EXPECT_LT(quarter.get_closest_coordinate(Point_2D(0.2, -1), true), 0.0);

  EXPECT_TRUE(quarter.is_intersecting_point_(quarter.get_start_xy(), 0, false));
  EXPECT_TRUE(quarter.is_intersecting_point_(quarter.get_end_xy(), 0, false));
  EXPECT_FALSE(quarter.is_intersecting_point_(quarter.get_start_xy(), 0, true));
  EXPECT_TRUE(quarter.is_intersecting_point_(Point_2D(std::cos(1.0), std::sin(1.0)), 1e-14, true));
  EXPECT_FALSE(quarter.is_intersecting_point_(Point_2D(0.5, 0.5), 0.1, false));
  std::vector<double> ts;
  EXPECT_EQ(quarter.intersect_(Point_2D(std::cos(1.0), std::sin(1.0)), &ts, 1e-14), 1);
  EXPECT_NEAR(ts[0], 2 / pi, 1e-14);
  EXPECT_EQ(quarter.intersect_(Point_2D(3, 3), &ts, 0.1), 0);
  Elliptic_arc line;
  line.construct_elliptic_arc(Point_2D(0, 0), Point_2D(2, 0), 1, 0, 0, false, true);
  EXPECT_EQ(line.get_closest_coordinate(Point_2D(0.5, 3), false), 0.25);
}

TEST(Elliptic_arc, transformations)
{
  // A uniform scale by −2 turns a marked arc's axis by π and keeps its
  // start angle.
  Elliptic_arc arc = arc_of_angles(3, 0.5, Point_2D(1, -2), 0.3, 2.1, 0.4);
  Transformation_2D t;
  t.set_scale(-2, -2);
  Elliptic_arc scaled(arc);
  scaled.apply_transformation(t);
  EXPECT_EQ(scaled.get_semi_major_axis(), 6);
  EXPECT_EQ(scaled.get_start_angle(), arc.get_start_angle());
  EXPECT_NEAR(std::fabs(scaled.get_axis_rotation() - arc.get_axis_rotation()), pi, 1e-15);
  EXPECT_EQ(scaled.get_start_xy(), t.transform(arc.get_start_xy()));
  EXPECT_NEAR(Point_2D::distance(scaled.get_coord_2D(0), t.transform(arc.get_coord_2D(0))), 0,
              1e-14);
  EXPECT_NEAR(Point_2D::distance(scaled.get_coord_2D(0.6), t.transform(arc.get_coord_2D(0.6))), 0,
              1e-13);

  // Reflections and a shear: the image of every arc point lies on the
  // transformed arc, whose ends are the transformed ends.
  Transformation_2D mirror_x, mirror_y, shear, rotate;
  mirror_x.set_scale(-1.5, 1.5);
  mirror_y.set_scale(1, -1);
  shear.xy = 0.7;
  shear.xd = 3;
  rotate.set_rotate(std::cos(0.9), std::sin(0.9));
  const Elliptic_arc sources[] = {arc, Elliptic_arc(Point_2D(0, 0), Point_2D(2, 0), Point_2D(1, 1)),
                                  arc_of_angles(2, 0.5, Point_2D(1, 1), 0, -2 * pi, 0.2)};
  for (const Elliptic_arc& src : sources) {
    for (const Transformation_2D* m : {&mirror_x, &mirror_y, &shear, &rotate}) {
      Elliptic_arc moved(src);
      moved.apply_transformation(*m);
      EXPECT_EQ(moved.get_start_xy(), m->transform(src.get_start_xy()));
      EXPECT_EQ(moved.get_end_xy(), m->transform(src.get_end_xy()));
      EXPECT_FALSE(moved.is_degenerate_to_line());
      for (double u : {0.1, 0.5, 0.9})
        EXPECT_NEAR(distance_to(moved, m->transform(src.get_coord_2D(u))), 0, 1e-12) << u;
      EXPECT_NEAR(Point_2D::distance(moved.get_coord_2D(0.5), m->transform(src.get_coord_2D(0.5))),
                  0, 0.5 * src.calculate_length_2D())
          << "the piece between the ends, not the rest of the ellipse";
    }
  }
  Elliptic_arc circle(Point_2D(0, 0), 1, true);
  circle.apply_transformation(shear);
  EXPECT_LT(circle.get_minor_major_ratio(), 1);
  EXPECT_NE(circle.get_flags() & Elliptic_arc::enum_elliptic_record, 0);

  // A collapsed arc moves its ends and stays collapsed.
  Elliptic_arc flat;
  flat.construct_elliptic_arc(Point_2D(0, 0), Point_2D(2, 0), 1, 0, 0, false, true);
  flat.apply_transformation(shear);
  EXPECT_TRUE(flat.is_degenerate_to_line());
  EXPECT_EQ(flat.get_start_xy(), Point_2D(3, 0));
  EXPECT_EQ(flat.get_end_xy(), Point_2D(5, 0));
  EXPECT_EQ(flat.calculate_length_2D(), 2);
}

TEST(Elliptic_arc, constants_are_shared)
{
  // Circles need no constants; an ellipse builds them once and its copies
  // share them, as does an equal arc through the curve data cache.
  Elliptic_arc circle = arc_of_angles(2, 1, Point_2D(0, 0), 0, pi / 2, 0);
  EXPECT_NEAR(circle.calculate_length_2D(), pi, 1e-15);
  EXPECT_FALSE(Elliptic_arc::Helper::get_cache_no_build(circle));
  Elliptic_arc ellipse = arc_of_angles(2, 0.5, Point_2D(17, 0.25), 0.1, 1, 0);
  ellipse.calculate_length_2D();
  std::shared_ptr<void> built = Elliptic_arc::Helper::get_cache_no_build(ellipse);
  ASSERT_TRUE(built);
  Elliptic_arc copy(ellipse);
  EXPECT_EQ(Elliptic_arc::Helper::get_cache_no_build(copy), built);
  Elliptic_arc equal = arc_of_angles(2, 0.5, Point_2D(17, 0.25), 0.1, 1, 0);
  equal.calculate_length_2D();
  EXPECT_EQ(Elliptic_arc::Helper::get_cache_no_build(equal), built);
  // Any change of shape drops them.
  copy.apply_transformation(Transformation_2D());
  EXPECT_FALSE(Elliptic_arc::Helper::get_cache_no_build(copy));
  EXPECT_THROW(copy.get_y_monotonic_parts_impl_(nullptr, 1), Common::Invalid_argument_exception);
}
