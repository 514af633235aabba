// Segments and lines: attributes, cutting and predicates.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

TEST(Segment, attributes_and_descriptions)
{
  Line l(0, 0, 1, 1);
  EXPECT_EQ(l.get_attribute_as_dbl_(0, VD::enum_z, 0), 0.0);
  l.set_end_attribute(VD::enum_z, 0, 5.0);
  EXPECT_TRUE(l.has_attribute(VD::enum_z));
  l.set_start_attribute(VD::enum_m, 0, 7.0);
  EXPECT_EQ(l.get_attribute_as_dbl_(1, VD::enum_z, 0), 5.0); // kept across the change
  EXPECT_TRUE(std::isnan(l.get_attribute_as_dbl_(1, VD::enum_m, 0)));
  l.set_attribute_(1, VD::enum_xy, 0, 9.0);
  EXPECT_EQ(l.get_end_xy().x, 9.0);
  EXPECT_THROW(l.set_attribute_(0, VD::enum_normal, 3, 1.0), Common::Out_of_range_exception);

  int s = l.get_state_flag();
  l.set_start_xy(3, 3);
  EXPECT_EQ(l.get_state_flag(), s);
  l.set_xy_(0, Point_2D(4, 4));
  l.set_xy_(1, Point_2D(5, 5));
  EXPECT_EQ(l.get_state_flag(), s + 1);
  EXPECT_THROW(Line(static_cast<const VD*>(nullptr)), Common::Invalid_argument_exception);
}

TEST(Segment, equality_copy_swap_and_reverse)
{
  Line a(0, 0, 1, 1), b(0, 0, 1, 1);
  a.set_end_attribute(VD::enum_m, 0, std::nan(""));
  b.set_end_attribute(VD::enum_m, 0, std::nan(""));
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.get_hash_code(), b.get_hash_code());
  Line c(1e-300, 0, 1, 1);
  EXPECT_FALSE(Line(0, 0, 1, 1).equals(c, 0.0));
  Line copy(a);
  EXPECT_TRUE(copy.equals(a));
  Point p;
  EXPECT_THROW(a.copy_to(p), Common::Invalid_argument_exception);
  try {
    a.swap(p);
    FAIL();
  } catch (const Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "wrong geometry type");
  }
  Line r(0, 0, 2, 0);
  r.set_start_attribute(VD::enum_z, 0, 1.0);
  r.set_end_attribute(VD::enum_z, 0, 2.0);
  r.reverse();
  EXPECT_EQ(r.get_start_xy(), Point_2D(2, 0));
  EXPECT_EQ(r.get_start_xyz().z, 2.0);
  auto back = r.get_reversed();
  EXPECT_EQ(back->get_start_xyz().z, 1.0);
}

TEST(Line, evaluation_is_exact_at_the_ends)
{
  Line l(1e-20, 0, 1e20, 1);
  EXPECT_EQ(l.get_coord_x(1.0), 1e20);
  EXPECT_EQ(l.get_coord_x(0.0), 1e-20);
  Line m(0, 0, 1, 0);
  m.set_start_attribute(VD::enum_m, 0, 10.0);
  m.set_end_attribute(VD::enum_m, 0, 20.0);
  EXPECT_EQ(m.get_attribute_as_dbl(0.25, VD::enum_m, 0), 12.5);
  m.set_start_attribute(VD::enum_id, 0, 1);
  m.set_end_attribute(VD::enum_id, 0, 2);
  EXPECT_EQ(m.get_attribute_as_dbl(0.5, VD::enum_id, 0), 2.0);
  EXPECT_EQ(m.get_attribute_as_dbl(0.49, VD::enum_id, 0), 1.0);
  m.set_end_attribute(VD::enum_normal, 0, 1.0);
  EXPECT_THROW(m.get_attribute_as_dbl(0.5, VD::enum_normal, 0), Common::Not_implemented_exception);
  EXPECT_EQ(Line(2, 2, 2, 2).get_closest_coordinate(Point_2D(5, 5), false), 0.5);
  EXPECT_EQ(m.get_closest_coordinate(Point_2D(3, 1), false), 1.0);
  EXPECT_EQ(m.get_closest_coordinate(Point_2D(3, 1), true), 3.0);
}

TEST(Line, envelopes_cuts_and_axis_crossings)
{
  Line l(0, 0, 4, 2);
  l.set_start_attribute(VD::enum_m, 0, 5.0);
  l.set_end_attribute(VD::enum_m, 0, 3.0);
  Envelope e;
  l.query_envelope(e);
  EXPECT_EQ(e.query_interval(VD::enum_m, 0).vmin, 3.0);
  EXPECT_EQ(e.query_interval(VD::enum_m, 0).vmax, 5.0);
  EXPECT_EQ(e.get_xmax(), 4.0);
  auto middle = l.cut(0.25, 0.75);
  EXPECT_EQ(middle->get_start_xy(), Point_2D(1, 0.5));
  EXPECT_EQ(middle->get_end_xy(), Point_2D(3, 1.5));
  EXPECT_EQ(middle->get_attribute_as_dbl_(0, VD::enum_m, 0), 4.5);
  Segment_buffer buffer;
  Segment* into = buffer.create_line();
  static_cast<Line*>(into)->set_start_xy(0, 0);
  static_cast<Line*>(into)->set_end_xy(10, 0);
  into->cut(0.5, 1.0, buffer); // cutting a buffer's line into its own buffer
  EXPECT_EQ(buffer.get()->get_start_xy(), Point_2D(5, 0));
  EXPECT_EQ(buffer.create_cubic_bezier()->get_geometry_type(), Segment::enum_bezier);
  EXPECT_EQ(buffer.create_elliptic_arc()->get_geometry_type(), Segment::enum_elliptic_arc);

  std::vector<double> xs, ts;
  EXPECT_EQ(l.intersection_with_axis_2D(true, 1.0, &xs, &ts), 1);
  EXPECT_EQ(xs.size(), 9u);
  EXPECT_EQ(xs[0], 2.0);
  EXPECT_EQ(ts[0], 0.5);
  EXPECT_EQ(Line(0, 1, 5, 1).intersection_with_axis_2D(true, 1.0, nullptr, nullptr), -1);
  EXPECT_EQ(l.intersection_with_axis_2D(true, 3.0, nullptr, nullptr), 0);
  EXPECT_EQ(l.intersection_of_y_monotonic_with_axis_x(2.0, 0.0), 4.0);

  Line down(5, 3, 1, 3);
  down.orient_bottom_up_();
  EXPECT_EQ(down.get_start_xy(), Point_2D(1, 3));
  Line up(0, 0, 0, 1);
  up.orient_bottom_up_();
  EXPECT_EQ(up.get_start_xy(), Point_2D(0, 0));
}

TEST(Line, transformations)
{
  Line l(0, 0, 1, 0);
  Transformation_2D t;
  t.set_shift(1, 1);
  l.apply_transformation(t);
  EXPECT_EQ(l.get_end_xy(), Point_2D(2, 1));
  Transformation_3D z;
  z.set_translate(0, 0, 4);
  l.apply_transformation(z);
  EXPECT_EQ(l.get_end_xyz().z, 4.0);
}

TEST(Line, point_predicates)
{
  Line l(0, 0, 10, 0);
  EXPECT_EQ(l.side_(5, 1), -1);
  EXPECT_EQ(l.side_(5, -1), 1);
  EXPECT_EQ(l.side_(5, 0), 0);
  const double tol = 0.1;
  Line longer(0, 0, 100 * tol, 0);
  Point_2D near_start(0.9 * tol, 0.9 * tol);
  EXPECT_GT(near_start.length(), tol);
  EXPECT_EQ(longer.intersection_(near_start, tol, false), 0.0);
  EXPECT_EQ(longer.intersection_(near_start, tol, true), 0.0);
  EXPECT_TRUE(std::isnan(longer.intersection_(Point_2D(0, 0), tol, true)));
  EXPECT_NEAR(l.intersection_(Point_2D(4, 0.01), 0.05, false), 0.4, 1e-15);
  EXPECT_TRUE(std::isnan(l.intersection_(Point_2D(4, 1), 0.05, false)));
  std::vector<double> params;
  EXPECT_THROW(l.intersect_(Point_2D(1, 0), &params, 0.0), Common::Out_of_range_exception);
  params.resize(1);
  EXPECT_EQ(l.intersect_(Point_2D(1, 0), &params, 0.0), 1);
  EXPECT_EQ(params[0], 0.1);
}

// Points just outside a line's box but within the tolerance of it still
// lie on it; those beyond the tolerance, or the rounding of far-off
// coordinates, do not.
TEST(Line, points_near_the_box_edge)
{
  struct Case {
    Line line;
    Point_2D p;
    double tolerance;
    double expect; // NaN: not on the line
  };
  const double none = std::nan("");
  const double big = 1e9;
  const std::vector<Case> cases = {
      {Line(0, 0, 10, 0), Point_2D(10.07, 0.07), 0.1, 1.0},
      {Line(0, 0, 10, 0), Point_2D(-0.0999, 0), 0.1, 0.0},
      {Line(0, 0, 10, 0), Point_2D(5, -0.0999), 0.1, 0.5},
      {Line(0, 0, 10, 0), Point_2D(10.1001, 0), 0.1, none},
      {Line(0, 0, 10, 0), Point_2D(5, 0.1001), 0.1, none},
      {Line(3, 1, 3, 9), Point_2D(3.05, 5), 0.1, 0.5},
      {Line(3, 1, 3, 9), Point_2D(3, 9.1001), 0.1, none},
      {Line(big, big, big + 10, big), Point_2D(big + 10, big), 0.0, 1.0},
      {Line(big, big, big + 10, big), Point_2D(big + 5, big), 0.0, 0.5},
      {Line(big, big, big + 10, big), Point_2D(big + 5, big + 1e-3), 0.0, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ' ' << c.p.y);
    const double t = c.line.intersection_(c.p, c.tolerance, false);
    if (std::isnan(c.expect))
      EXPECT_TRUE(std::isnan(t)) << t;
    else
      EXPECT_NEAR(t, c.expect, 1e-12);
  }
}

TEST(Line, line_pairs)
{
  Line a(0, 0, 1, 1), b(1, 1, 2, 0);
  EXPECT_EQ(Line::is_intersecting_line_line_(a, b, 0, false), 1);
  EXPECT_EQ(Line::is_intersecting_line_line_(a, b, 0, true), 0);
  EXPECT_EQ(Line::is_intersecting_line_line_(a, Line(1, 1, 0, 0), 0, true), 2);
  EXPECT_EQ(Line::is_intersecting_line_line_(Line(0, 0, 2, 2), Line(0, 2, 2, 0), 0, false), 4);
  EXPECT_EQ(Line::is_intersecting_line_line_(Line(0, 0, 1, 0), Line(0, 1, 1, 1), 0, false), 0);

  std::vector<Point_2D> pts(2);
  std::vector<double> t1(2), t2(2);
  // Collinear overlap: two results ordered along the first line.
  EXPECT_EQ(Line::intersect_line_line_(Line(0, 0, 4, 0), Line(3, 0, 1, 0), &pts, &t1, &t2, 0), 2);
  EXPECT_EQ(t1[0], 0.25);
  EXPECT_EQ(t1[1], 0.75);
  EXPECT_EQ(pts[0], Point_2D(1, 0));
  EXPECT_EQ(t2[0], 1.0);
  // Crossing: one interior result.
  EXPECT_EQ(Line::intersect_line_line_(Line(0, 0, 2, 2), Line(0, 2, 2, 0), &pts, &t1, &t2, 0), 1);
  EXPECT_EQ(pts[0], Point_2D(1, 1));
  EXPECT_EQ(Line::intersect_line_line_(Line(0, 0, 1, 0), Line(0, 1, 1, 1), &pts, &t1, &t2, 0), 0);
  // T-junction: the first line's end on the second's interior.
  EXPECT_EQ(Line::intersect_line_line_(Line(1, -1, 1, 0), Line(0, 0, 2, 0), &pts, &t1, &t2, 0), 1);
  EXPECT_EQ(t1[0], 1.0);
  EXPECT_EQ(t2[0], 0.5);
  EXPECT_EQ(pts[0], Point_2D(1, 0));

  EXPECT_EQ(Line::intersect_line_line_exact_(a, Line(1, 1, 0, 0), &pts, &t1, &t2), 2);
  double ta, tb;
  EXPECT_TRUE(Line::intersect_infinite_lines(Line(0, 0, 1, 0), Line(3, -1, 3, 1), &ta, &tb));
  EXPECT_EQ(ta, 3.0);
  EXPECT_EQ(tb, 0.5);
  EXPECT_FALSE(Line::intersect_infinite_lines(Line(0, 0, 1, 0), Line(0, 1, 1, 1), &ta, &tb));
}

// Opposite sides of a parallelogram, scaled so that their directions are
// parallel but for a rounding: the crossing of their carriers is then lost
// in the rounding of the determinant, and the segments, a side's length
// apart, were taken to meet at the clamped ends (0.02, 0.02) and
// (0.03, 0.02). A crossing at the same slant still meets.
TEST(Line, parallel_sides_a_rounding_off_parallel_do_not_meet)
{
  std::vector<Point_2D> pts(2);
  std::vector<double> t1(2), t2(2);
  for (double scale : {0.01, 0.000002686, 0.3, 7.0, 1e-9, 123456.789}) {
    SCOPED_TRACE(scale);
    const Line a(3 * scale, 0, 2 * scale, 2 * scale), b(3 * scale, 2 * scale, 4 * scale, 0);
    for (double tolerance : {0.0, 1e-13 * scale})
      for (bool swapped : {false, true}) {
        const Line& l1 = swapped ? b : a;
        const Line& l2 = swapped ? a : b;
        EXPECT_EQ(Line::intersect_line_line_(l1, l2, &pts, &t1, &t2, tolerance), 0);
        EXPECT_EQ(Line::is_intersecting_line_line_(l1, l2, tolerance, false), 0);
      }
    const Line across(2 * scale, 0, 3 * scale, 2 * scale);
    ASSERT_EQ(Line::intersect_line_line_(a, across, &pts, &t1, &t2, 0), 1);
    EXPECT_NEAR(pts[0].x, 2.5 * scale, 1e-15 * scale);
    EXPECT_NEAR(pts[0].y, 1.0 * scale, 1e-15 * scale);
  }
}

// A line of no length is its point: it meets another line where that point
// lies on it, and another line of no length only where their points are
// equal. The side tests of two such lines are all 0, and two of them apart
// were taken to meet wherever they lay. The expected answers are GEOS's
// intersects of the point (or points) with the line, at every tolerance
// short of the gaps.
TEST(Line, lines_of_no_length_meet_where_their_point_lies)
{
  const struct {
    Line a, b;
    bool meet;
  } cases[] = {
      {Line(1, 1, 1, 1), Line(5, 5, 5, 5), false},
      {Line(3, 0, 3, 0), Line(1, 0, 1, 0), false},
      {Line(1e12, 0, 1e12, 0), Line(1e12, 1e-3, 1e12, 1e-3), false},
      {Line(1, 0, 1, 0), Line(1, 1e-15, 1, 1e-15), false},
      {Line(2, 2, 2, 2), Line(2, 2, 2, 2), true},
      // One of no length: on the other's interior, on its carrier past an
      // end, beside it, and on an end.
      {Line(1, 0, 1, 0), Line(0, 0, 2, 0), true},
      {Line(3, 0, 3, 0), Line(0, 0, 2, 0), false},
      {Line(-1, -1, -1, -1), Line(0, 0, 2, 2), false},
      {Line(1, 1e-3, 1, 1e-3), Line(0, 0, 2, 0), false},
      {Line(2, 0, 2, 0), Line(0, 0, 2, 0), true},
  };
  for (const auto& c : cases)
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(testing::Message() << (&c - cases) << (swapped ? " swapped" : ""));
      const Line& a = swapped ? c.b : c.a;
      const Line& b = swapped ? c.a : c.b;
      for (double tolerance : {0.0, 1e-16})
        EXPECT_EQ(Line::is_intersecting_line_line_(a, b, tolerance, false) != 0, c.meet);
      // Leaving out the ends both lines share exactly changes nothing where
      // they share none.
      const bool shared = a.get_start_xy() == b.get_start_xy() ||
                          a.get_start_xy() == b.get_end_xy() ||
                          a.get_end_xy() == b.get_start_xy() || a.get_end_xy() == b.get_end_xy();
      if (!shared) {
        EXPECT_EQ(Line::is_intersecting_line_line_(a, b, 0.0, true) != 0, c.meet);
      }
    }
}

// Output vectors with room for fewer than two results would be written past
// their end.
TEST(Line, intersection_outputs_need_room_for_two)
{
  std::vector<Point_2D> small_points(1);
  std::vector<double> small(1), room(2);
  Line a(0, 0, 2, 2), b(0, 2, 2, 0);
  EXPECT_THROW(Line::intersect_line_line_(a, b, &small_points, nullptr, nullptr, 0),
               Common::Out_of_range_exception);
  EXPECT_THROW(Line::intersect_line_line_(a, b, nullptr, &small, &room, 0),
               Common::Out_of_range_exception);
  EXPECT_THROW(Line::intersect_line_line_(a, b, nullptr, &room, &small, 0),
               Common::Out_of_range_exception);
  EXPECT_THROW(a.intersect_(static_cast<const Segment&>(b), nullptr, &small, nullptr, 0.0),
               Common::Out_of_range_exception);
  EXPECT_EQ(Line::intersect_line_line_(a, b, nullptr, nullptr, nullptr, 0), 1);
}

TEST(Segment, distances_between_segments)
{
  Line a(0, 0, 2, 2), b(0, 2, 2, 0);
  double ta, tb;
  EXPECT_EQ(a.distance(b, false, &ta, &tb), 0.0);
  EXPECT_EQ(ta, 0.5);
  EXPECT_EQ(tb, 0.5);
  EXPECT_NEAR(a.distance(b, true, &ta, &tb), std::sqrt(2.0), 1e-15);
  Line c(0, 0, 1, 0), d(0, 3, 1, 4);
  EXPECT_EQ(c.distance(d, false, &ta, &tb), 3.0);
  EXPECT_EQ(ta, 0.0);
  EXPECT_EQ(tb, 0.0);
}

// Lines lying on each other but for a rounding meet by the sides of their
// ends, though their crossing cannot be placed: an edge of a ring and the
// same edge of the ring shifted by some 1e-13 along it. Their distance is 0
// with the parameters of the nearest end and its foot, where it threw an
// internal error; the distance operator over the two rings was lost too.
TEST(Segment, distance_between_lines_on_each_other_but_for_a_rounding)
{
  const struct {
    Line a, b;
  } cases[] = {
      {Line(0.30307970527820349, 2.2154328453483929, -0.82555719708371655, 0.56431845118096002),
       Line(0.30307970527830297, 2.2154328453485386, -0.82555719708361697, 0.56431845118110568)},
      {Line(1.4317166076401235, 3.8665472395158265, 0.86739815645916352, 3.0409900424321101),
       Line(0.86739815645926299, 3.0409900424322549, 0.30307970527830297, 2.2154328453485386)},
      // Upright and on one another exactly, but for coordinates of some
      // 1e-6, which the crossing's end tests at no tolerance miss.
      {Line(0.00000160898457545, 0, 0.00000160898457545, 0.00000241347686318),
       Line(0.00000160898457545, -0.00000160898457545, 0.00000160898457545, 0.00000120673843159)},
  };
  for (const auto& c : cases)
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(swapped ? "swapped" : "in order");
      const Line& a = swapped ? c.b : c.a;
      const Line& b = swapped ? c.a : c.b;
      double ta = -1, tb = -1;
      EXPECT_EQ(a.distance(b, false, &ta, &tb), 0.0);
      EXPECT_EQ(a.distance(b, false), 0.0);
      // The parameters name points of the two lines within a rounding of
      // each other.
      EXPECT_GE(ta, 0.0);
      EXPECT_LE(ta, 1.0);
      EXPECT_GE(tb, 0.0);
      EXPECT_LE(tb, 1.0);
      EXPECT_LT(Point_2D::distance(a.get_coord_2D(ta), b.get_coord_2D(tb)), 1e-12);
    }
}

// Two lines of no length are two points: apart, their distance is the
// points' own, asked with or without the parameters. The side tests take any
// two of them to meet, so the distance came out 0 without the parameters
// wherever they lay, and with them within some 1e-14 of the coordinates'
// size: 1 mm apart at 1e12 m, on a coordinate that is exact.
TEST(Segment, distance_between_lines_of_no_length)
{
  const struct {
    Line a, b;
    double expected;
  } cases[] = {
      {Line(1, 1, 1, 1), Line(5, 5, 5, 5), std::sqrt(32.0)},
      {Line(3, 0, 3, 0), Line(1, 0, 1, 0), 2.0},
      {Line(1e12, 0, 1e12, 0), Line(1e12, 1e-3, 1e12, 1e-3), 1e-3},
      {Line(1, 0, 1, 0), Line(1, 1e-15, 1, 1e-15), 1e-15},
      {Line(2, 2, 2, 2), Line(2, 2, 2, 2), 0.0},
  };
  for (const auto& c : cases)
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(testing::Message() << (&c - cases) << (swapped ? " swapped" : ""));
      const Line& a = swapped ? c.b : c.a;
      const Line& b = swapped ? c.a : c.b;
      double ta = -1, tb = -1;
      EXPECT_EQ(a.distance(b, false), c.expected);
      EXPECT_EQ(a.distance(b, false, &ta, &tb), c.expected);
      EXPECT_EQ(Point_2D::distance(a.get_coord_2D(ta), b.get_coord_2D(tb)), c.expected);
    }
}

TEST(Segment, boundary_of_a_segment)
{
  Line l(0, 0, 1, 0);
  l.set_end_attribute(VD::enum_z, 0, 4.0);
  auto b = l.get_boundary();
  const Multi_point& mp = static_cast<const Multi_point&>(*b);
  ASSERT_EQ(mp.get_point_count(), 2);
  EXPECT_EQ(mp.get_xyz(1).z, 4.0);
  auto none = Line(1, 1, 1, 1).get_boundary();
  EXPECT_TRUE(none->is_empty());
}
