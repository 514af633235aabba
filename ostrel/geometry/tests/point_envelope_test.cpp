// Points and envelopes: attributes, merging and queries.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;
using Geom = Wexo_ostrel::Geometry::Geometry;

// An empty point has no coordinates to return, so reads throw, while the envelope query quietly
// yields an empty envelope.
TEST(Point, empty_point)
{
  Point p;
  EXPECT_TRUE(p.is_empty());
  EXPECT_THROW(p.get_xy(), Empty_geometry_exception);
  EXPECT_THROW(p.get_attribute_as_dbl(VD::enum_m, 0), Empty_geometry_exception);
  Envelope_2D e;
  p.query_envelope(e);
  EXPECT_TRUE(e.is_empty());
  EXPECT_EQ(p.get_hash_code(), 1);
  // One coordinate is not enough: the point stays empty after x alone and becomes usable only once
  // y is set too.
  p.set_x(1);
  EXPECT_TRUE(p.is_empty());
  p.set_y(2);
  EXPECT_FALSE(p.is_empty());
  EXPECT_EQ(p.get_dimension(), 0);
  EXPECT_EQ(p.get_boundary(), nullptr);
  EXPECT_THROW(Point(nullptr), Common::Invalid_argument_exception);
}

TEST(Point, attributes_and_descriptions)
{
  Point p(1, 2, 3);
  // In the mask, bit 0 stands for xy and bit 1 for z, giving 3; xy with m gives 0b101 further
  // down.
  EXPECT_EQ(p.get_description()->get_semantics_mask(), 3);
  EXPECT_EQ(p.get_z(), 3);
  // A non-empty point answers NaN for an m it does not carry, whereas the same kind of read on an
  // empty point throws.
  EXPECT_TRUE(std::isnan(p.get_m()));

  Point q(1, 2);
  q.set_m(5);
  EXPECT_EQ(q.get_description()->get_semantics_mask(), 0b101);
  q.add_attribute(VD::enum_z); // m keeps its value
  EXPECT_EQ(q.get_m(), 5);
  EXPECT_EQ(q.get_z(), 0);
  // Ordinals count from 0, so a normal accepts 0 to 2 and xy accepts 0 and 1; each call here is
  // one past the end.
  EXPECT_THROW(q.set_attribute(VD::enum_normal, 3, 1.0), Common::Out_of_range_exception);
  EXPECT_THROW(q.get_attribute_as_dbl(VD::enum_xy, 2), Common::Out_of_range_exception);
  q.set_ID(7);
  EXPECT_EQ(q.get_ID(), 7);
  q.drop_attribute(VD::enum_m);
  EXPECT_TRUE(std::isnan(q.get_m()));
  EXPECT_EQ(q.get_ID(), 7);
  Point plain(4, 5);
  // The pointers themselves are compared: with nothing beyond xy to drop, the point must keep the
  // very same description object.
  const VD* before = plain.get_description();
  plain.drop_all_attributes();
  EXPECT_EQ(plain.get_description(), before);
}

TEST(Point, equality_hash_and_copies)
{
  Point a(1, 2), b(1, 2);
  // NaN never equals NaN under ordinary floating-point comparison, so equals must treat two NaN
  // values as a match, and the hash must agree with it.
  a.set_m(std::numeric_limits<double>::quiet_NaN());
  b.set_m(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.get_hash_code(), b.get_hash_code());
  Point c(1, 2);
  c.set_z(0);
  EXPECT_FALSE(a.equals(c)); // same coordinates, other semantics
  // The tolerance is inclusive and applies to each coordinate separately: this point lies about
  // 0.71 away, yet both differences are exactly 0.5.
  EXPECT_TRUE(Point(0, 0).equals(Point(0.5, -0.5), 0.5));
  EXPECT_FALSE(Point(0, 0).equals(Point(0.6, 0), 0.5));

  Point target(9, 9);
  // Setting m gives target the same description as a, which is the condition for the unchanged
  // state checked below.
  target.set_m(1);
  int before = target.get_state_flag();
  a.copy_to(target); // same description: the state word stays
  EXPECT_EQ(target.get_state_flag(), before);
  EXPECT_TRUE(target.equals(a));
  Point copy(a);
  EXPECT_TRUE(copy.equals(a));
  Envelope env;
  EXPECT_THROW(a.copy_to(env), Common::Invalid_argument_exception);
}

TEST(Point, swap_and_moves)
{
  Point a(1, 2);
  a.set_m(3);
  Point b(4, 5, 6);
  // The swap exchanges the attribute sets along with the values: a held m and ends with z, and b
  // the reverse.
  a.swap(b);
  EXPECT_EQ(a.get_z(), 6);
  EXPECT_EQ(b.get_m(), 3);
  Envelope e;
  try {
    a.swap(e);
    // Reached only if swap did not throw; the explicit try block is what lets the message be
    // checked as well as the type.
    FAIL();
  } catch (const Common::Invalid_argument_exception& ex) {
    EXPECT_STREQ(ex.message(), "wrong geometry type");
  }
  Point moved(std::move(a));
  EXPECT_EQ(moved.get_z(), 6);
  Point& self = moved;
  moved = std::move(self); // a self move leaves the point intact
  EXPECT_EQ(moved.get_z(), 6);
  Point target;
  target = std::move(moved);
  EXPECT_EQ(target.get_xy(), Point_2D(4, 5));
}

TEST(Point, transformations)
{
  Point p(1, 1);
  Transformation_2D t;
  t.set_shift(2, 3);
  p.apply_transformation(t);
  EXPECT_EQ(p.get_xy(), Point_2D(3, 4));
  Transformation_3D s;
  // The point has no z yet. The 3D transformation adds one, starting from 0, so the shift gives 0
  // + 5 = 5.
  s.set_translate(0, 0, 5);
  p.apply_transformation(s);
  EXPECT_EQ(p.get_z(), 5);
  Point empty;
  empty.apply_transformation(t);
  EXPECT_TRUE(empty.is_empty());
}

TEST(Envelope, construction_and_queries)
{
  // The corners may come in any order: x values 5 and 2 are sorted into 2 to 5. The sides are then
  // 3 and 2, hence the length 2 * (3 + 2) = 10 below.
  Envelope e(5, 1, 2, 3);
  EXPECT_EQ(e.get_xmin(), 2);
  EXPECT_EQ(e.get_ymin(), 1);
  EXPECT_EQ(e.get_xmax(), 5);
  EXPECT_EQ(e.get_ymax(), 3);
  Envelope d;
  EXPECT_TRUE(d.is_empty());
  EXPECT_EQ(d.get_geometry_type(), 3077);
  EXPECT_EQ(d.get_dimension(), 2);
  EXPECT_EQ(d.get_hash_code(), 1);
  EXPECT_EQ(d.calculate_area_2D(), 0);
  EXPECT_EQ(d.calculate_length_2D(), 0);
  EXPECT_EQ(d.estimate_memory_size(), 48);
  EXPECT_EQ(e.calculate_length_2D(), 10);
  EXPECT_THROW(Envelope(static_cast<const VD*>(nullptr)), Common::Invalid_argument_exception);
}

TEST(Envelope, z_intervals)
{
  Envelope e(0, 0, 1, 1);
  Envelope_3D box;
  // Without a z attribute the 3D box gets the flat range 0 to 0 instead of an empty one.
  e.query_envelope(box);
  EXPECT_EQ(box.zmin, 0);
  EXPECT_EQ(box.zmax, 0);
  // The ends are given in reverse and are stored sorted, as 5 to 7.
  e.set_interval(VD::enum_z, 0, 7, 5);
  e.query_envelope(box);
  EXPECT_EQ(box.zmin, 5);
  EXPECT_EQ(box.zmax, 7);
  EXPECT_EQ(e.estimate_memory_size(), 16 * 3 + 16);
  Envelope empty;
  EXPECT_THROW(empty.query_envelope(box), Empty_geometry_exception);
  EXPECT_THROW(e.set_interval(VD::enum_xy, 2, 0, 1), Common::Out_of_range_exception);

  Envelope plain(0, 0, 2, 2);
  Envelope with_z(1, 1, 3, 3);
  with_z.set_interval(VD::enum_z, 0, 5, 7);
  plain.merge(with_z);
  Envelope_1D z = plain.query_interval(VD::enum_z, 0);
  EXPECT_EQ(z.vmin, 0); // the new attribute starts at its default
  EXPECT_EQ(z.vmax, 7);
  EXPECT_EQ(plain.get_xmax(), 3);
}

TEST(Envelope, corners_with_attributes)
{
  Envelope e(0, 0, 2, 1);
  e.set_interval(VD::enum_m, 0, 10, 20);
  Point c;
  // Corner 2 takes the low end of the m interval and corner 1 the high end, while the centre takes
  // the mean, (10 + 20) / 2 = 15.
  e.query_corner_by_val(2, c);
  EXPECT_EQ(c.get_xy(), Point_2D(2, 1));
  EXPECT_EQ(c.get_m(), 10);
  e.query_corner_by_val(1, c);
  EXPECT_EQ(c.get_m(), 20);
  EXPECT_THROW(e.query_corner_by_val(4, c), Common::Out_of_range_exception);
  EXPECT_THROW(e.query_corner_by_val(-1, c), Common::Out_of_range_exception);
  e.get_center(c);
  EXPECT_EQ(c.get_xy(), Point_2D(1, 0.5));
  EXPECT_EQ(c.get_m(), 15);
}

TEST(Envelope, merging_and_state)
{
  Envelope e(0, 0, 1, 1);
  // The fields are written one by one to leave xmin above xmax; merge must reject such a box
  // rather than reorder it.
  Envelope_2D reversed;
  reversed.xmin = 3;
  reversed.ymin = 0;
  reversed.xmax = 1;
  reversed.ymax = 1;
  EXPECT_THROW(e.merge(reversed), Common::Invalid_argument_exception);
  int s = e.get_state_flag();
  // Reading the state must not advance it, or callers could not use it to detect changes.
  EXPECT_EQ(e.get_state_flag(), s);
  e.merge(Envelope_2D());
  e.move(1, 1);
  // Merging an empty envelope and then moving raise the state by one in total, not two.
  EXPECT_EQ(e.get_state_flag(), s + 1);
  Point p(5, 5);
  p.set_m(3);
  e.merge(p);
  EXPECT_EQ(e.get_xmax(), 5);
  EXPECT_EQ(e.query_interval(VD::enum_m, 0).vmin, 3); // the NaN default counts as no value
  // An empty envelope takes on the point's attributes too, so its m interval starts at 3.
  Envelope from_point;
  from_point.merge(p);
  EXPECT_EQ(from_point.query_interval(VD::enum_m, 0).vmin, 3);
}

TEST(Envelope, equality_swap_and_transformation)
{
  Envelope a(0, 0, 1, 1), b(0, 0, 1, 1);
  a.set_interval(VD::enum_m, 0, std::nan(""), std::nan(""));
  b.set_interval(VD::enum_m, 0, std::nan(""), std::nan(""));
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.get_hash_code(), b.get_hash_code());
  EXPECT_FALSE(a.equals(Envelope(0, 0, 1, 1))); // other description
  Point p;
  try {
    a.swap(p);
    FAIL();
  } catch (const Common::Invalid_argument_exception& ex) {
    EXPECT_STREQ(ex.message(), "wrong geometry type");
  }
  Envelope c(5, 5, 6, 6);
  Envelope& alias = c;
  c = std::move(alias); // a self move leaves the envelope intact
  EXPECT_EQ(c.get_xmax(), 6);
  // The two envelopes carry different attributes, and swapping twice must bring each back to its
  // own rectangle.
  a.swap(c);
  a.swap(c);
  EXPECT_EQ(a.get_xmin(), 0);
  EXPECT_EQ(c.get_xmin(), 5);

  Envelope no_z(0, 0, 1, 1);
  // A NaN z interval makes the 3D transformation empty the whole envelope, even though its x and y
  // ranges are valid.
  no_z.set_interval(VD::enum_z, 0, std::nan(""), std::nan(""));
  Transformation_3D t;
  t.set_translate(1, 0, 0);
  no_z.apply_transformation(t);
  EXPECT_TRUE(no_z.is_empty());
}

TEST(Envelope, boundary_is_a_closed_ring)
{
  Envelope e(0, 0, 2, 1);
  std::unique_ptr<Geom> b = e.get_boundary();
  // The assertion stops the test before the downcast below, which is valid only for a polyline.
  ASSERT_EQ(b->get_geometry_type(), Geom::enum_polyline);
  const Polyline& line = static_cast<const Polyline&>(*b);
  // The closing segment is implied by the closed flag, so the first vertex is not repeated as a
  // fifth point.
  EXPECT_EQ(line.get_point_count(), 4);
  EXPECT_TRUE(line.is_closed_path(0));
  EXPECT_EQ(line.get_xy(1), Point_2D(0, 1));
  // An empty envelope still returns a boundary object, an empty polyline, unlike a point, whose
  // boundary is null. The temporaries live until the end of this statement, so the reference stays
  // valid.
  EXPECT_TRUE(static_cast<const Polyline&>(*Envelope().get_boundary()).is_empty());
}

TEST(Envelope_1D, SnapClipCentreAndNormalize)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Envelope_1D e(2, 5);
  struct Case {
    double x, clipped;
  } cases[] = {{1, 2}, {2, 2}, {3.5, 3.5}, {5, 5}, {7, 5}, {-INFINITY, 2}, {INFINITY, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(e.snap_clip(c.x), c.clipped) << c.x;
  // NaN passes through unclipped, while the infinities in the table clip to the nearest end.
  EXPECT_TRUE(std::isnan(e.snap_clip(nan)));
  EXPECT_EQ(Envelope_1D().snap_clip(9), 9); // empty: unchanged
  EXPECT_EQ(e.get_center(), 3.5);

  Envelope_1D reversed;
  reversed.vmin = 5;
  reversed.vmax = 2;
  reversed.normalize();
  EXPECT_EQ(reversed.vmin, 2);
  EXPECT_EQ(reversed.vmax, 5);
  // One NaN end is enough for normalize to make the interval empty; it is not treated as a single
  // value at 1.
  Envelope_1D half;
  half.vmin = 1;
  half.vmax = nan;
  half.normalize();
  EXPECT_TRUE(half.is_empty());
  EXPECT_TRUE(std::isnan(half.vmax));
  Envelope_1D empty;
  empty.normalize();
  EXPECT_TRUE(empty.is_empty());
}
