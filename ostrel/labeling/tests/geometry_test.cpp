// Label rectangles and footprints: the separating-edge test and the circle
// test against GEOS on seeded random rotated rectangles, and the cases the
// placement pass depends on (touching shapes, envelope shortcuts, growing
// and scaling, the wrap-around seam, containment in the view).
#include "common/geometry.h"

#include "geos_oracle.h"
#include "map_renderer/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace L = Wexo_ostrel::Labeling;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
using Wexo_ostrel::Map_renderer::Normalized_extent_2D;

namespace {

// The base runs left to right along ymin and the third Rect argument is the height, so pts starts
// at the lower left corner and goes round counter-clockwise.
L::Rect box(double xmin, double ymin, double xmax, double ymax)
{
  return L::Rect(Point_2D(xmin, ymin), Point_2D(xmax, ymin), ymax - ymin);
}

// The envelope is kept beside the rectangles, so update_envelope has to follow the push; the seam
// and containment tests depend on it.
L::Footprint footprint(double xmin, double ymin, double xmax, double ymax)
{
  L::Footprint f;
  f.rects.push_back(box(xmin, ymin, xmax, ymax));
  f.update_envelope();
  return f;
}

// The angle range reaches slightly past pi on both sides, so bases point in every direction. Sides
// are at least 0.5 long, which keeps degenerate rectangles out of the comparison with GEOS.
L::Rect random_rect(std::mt19937_64& rng)
{
  std::uniform_real_distribution<double> position(-10.0, 10.0);
  std::uniform_real_distribution<double> angle(-3.2, 3.2);
  std::uniform_real_distribution<double> size(0.5, 8.0);
  const Point_2D p0(position(rng), position(rng));
  const double a = angle(rng);
  const double l = size(rng);
  return L::Rect(p0, p0 + Point_2D(std::cos(a), std::sin(a)) * l, size(rng));
}

GEOSGeometry* polygon_of(geos_oracle::Context& geos, const L::Rect& r)
{
  return geos.polygon({r.pts[0], r.pts[1], r.pts[2], r.pts[3]});
}

} // namespace

TEST(Rect, corners_run_counter_clockwise)
{
  // The base vector (3, 4) has length 5, so a height of 10 along its left normal is (-8, 6): (4,
  // 5) becomes (-4, 11) and (1, 1) becomes (-7, 7).
  const L::Rect r(Point_2D(1.0, 1.0), Point_2D(4.0, 5.0), 10.0);
  EXPECT_EQ(r.pts[2], Point_2D(-4.0, 11.0));
  EXPECT_EQ(r.pts[3], Point_2D(-7.0, 7.0));
  // A zero-length base stands upright.
  const L::Rect dot(Point_2D(2.0, 2.0), Point_2D(2.0, 2.0), 3.0);
  EXPECT_EQ(dot.pts[2], Point_2D(2.0, 5.0));
  std::ostringstream text;
  text << box(0, 0, 1, 1);
  // Three corners are printed; the fourth follows from them as pts[0] + pts[2] - pts[1].
  EXPECT_EQ(text.str(), "[[0,0],[1,0],[1,1]]");
}

TEST(Rect, envelope_for_every_base_direction)
{
  // One angle for each quadrant, then a level base and one just short of pointing straight left.
  for (double a : {0.3, 2.0, -2.0, -0.3, 0.0, 3.14159}) {
    const L::Rect r(Point_2D(5.0, -2.0),
                    Point_2D(5.0 + 4.0 * std::cos(a), -2.0 + 4.0 * std::sin(a)), 2.5);
    Envelope_2D expected;
    for (const Point_2D& p : r.pts)
      expected.merge(p);
    const Envelope_2D e = r.bnds();
    // Compared exactly: the bounds must be corner coordinates themselves, not values recomputed
    // with their own rounding.
    EXPECT_EQ(e.xmin, expected.xmin) << a;
    EXPECT_EQ(e.ymin, expected.ymin) << a;
    EXPECT_EQ(e.xmax, expected.xmax) << a;
    EXPECT_EQ(e.ymax, expected.ymax) << a;
  }
}

TEST(Rect, overlaps_matches_geos_interiors)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(10801);
  int hits = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const L::Rect a = random_rect(rng);
    const L::Rect b = random_rect(rng);
    // The pattern asks only that the interiors meet, so shapes sharing just an edge or a corner
    // count as apart. A result other than 1, which includes a GEOS error, reads as no overlap.
    const bool expected = GEOSRelatePattern_r(geos.handle(), polygon_of(geos, a),
                                              polygon_of(geos, b), "T********") == 1;
    ASSERT_EQ(a.overlaps(b), expected) << trial << " " << a << " " << b;
    // The separating edge may belong to either rectangle, so the answer must not depend on which
    // one is asked.
    ASSERT_EQ(b.overlaps(a), expected) << trial;
    hits += expected;
  }
  // Guards the test itself: if nearly all pairs met or nearly all missed, agreement with GEOS
  // would prove little.
  EXPECT_GT(hits, 200);
  EXPECT_LT(hits, 1800);
}

TEST(Rect, touching_shapes_and_the_envelope_shortcut)
{
  const L::Rect a = box(0, 0, 1, 1);
  const L::Rect right = box(1, 0, 2, 1);
  const L::Rect strip = box(0.999, 0, 2, 1);
  // Sharing the edge x = 1 is no overlap here, while the list version below reports the same pair
  // as overlapping.
  EXPECT_FALSE(a.overlaps(right));
  EXPECT_TRUE(a.overlaps(strip));
  // Two axis-aligned rectangles are judged on envelopes, boundary included.
  EXPECT_TRUE(L::overlap({a}, {right}));
  EXPECT_FALSE(L::overlap({a}, {box(1.001, 0, 2, 1)}));
  // An empty list overlaps nothing.
  EXPECT_FALSE(L::overlap({}, {a}));

  // A diamond whose envelope meets the square but whose shape misses it.
  const L::Rect diamond(Point_2D(1.9, 0.9), Point_2D(2.9, 1.9), std::sqrt(2.0));
  // The diamond's lower left edge lies on x + y = 2.8, beyond the square's corner (1, 1), though
  // its envelope starts at (0.9, 0.9). The assertion makes sure that the envelopes alone cannot
  // explain the misses below.
  ASSERT_TRUE(diamond.bnds().is_intersecting(a.bnds()));
  EXPECT_FALSE(diamond.overlaps(a));
  EXPECT_FALSE(L::overlap({diamond}, {a}));
  EXPECT_FALSE(L::overlap({a}, {diamond}));
}

TEST(Rect, contains_only_the_inside)
{
  // The 3-4-5 base gives whole-number corners, (-1, 7) and (-4, 3) being the upper two, so the
  // boundary points tested are exact and must be rejected.
  const L::Rect r(Point_2D(0.0, 0.0), Point_2D(3.0, 4.0), 5.0);
  for (const Point_2D& corner : r.pts)
    EXPECT_FALSE(r.contains(corner)) << corner;
  EXPECT_FALSE(r.contains((r.pts[0] + r.pts[1]) * 0.5));
  EXPECT_FALSE(r.contains((r.pts[2] + r.pts[3]) * 0.5));
  EXPECT_TRUE(r.contains((r.pts[0] + r.pts[2]) * 0.5));
  // A tenth of the way along each diagonal: close to a corner, but inside.
  EXPECT_TRUE(r.contains(r.pts[0] * 0.9 + r.pts[2] * 0.1));
  EXPECT_TRUE(r.contains(r.pts[1] * 0.9 + r.pts[3] * 0.1));
  EXPECT_FALSE(r.contains(Point_2D(10.0, 0.0)));
}

TEST(Rect, expand_and_scale)
{
  L::Rect r = box(0, 0, 2, 2);
  r.expand(1.0);
  // For this square each corner moves outward by 1 along its diagonal, which is sqrt(0.5) in x and
  // in y. The sides therefore grow by about 1.41, not by 2.
  const double h = std::sqrt(0.5);
  const Point_2D expected[4] = {{-h, -h}, {2 + h, -h}, {2 + h, 2 + h}, {-h, 2 + h}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.pts[k].x, expected[k].x, 1e-15);
    EXPECT_NEAR(r.pts[k].y, expected[k].y, 1e-15);
  }
  r.expand(-1.0);
  EXPECT_NEAR(r.pts[0].x, 0.0, 1e-15);

  const L::Rect tilted(Point_2D(0.1, 0.3), Point_2D(2.7, 1.9), 1.3);
  L::Rect same = tilted;
  same.apply_scale(1.0);
  // Compared byte by byte, because scaling by 1 must not even bring in rounding; the tilted
  // corners have fractions that recomputing could disturb.
  EXPECT_EQ(std::memcmp(&same, &tilted, sizeof(L::Rect)), 0);

  L::Rect doubled = box(1, 1, 3, 3);
  // Scaling is about the centre (2, 2), so 1 goes to 0 and 3 goes to 4.
  doubled.apply_scale(2.0);
  EXPECT_EQ(doubled.pts[0], Point_2D(0, 0));
  EXPECT_EQ(doubled.pts[2], Point_2D(4, 4));

  // A rectangle without a diagonal is left alone.
  L::Rect dot = box(1, 1, 1, 1);
  dot.expand(5.0);
  EXPECT_EQ(dot.pts[0], Point_2D(1, 1));
}

TEST(Rect, circles_match_geos_distance)
{
  geos_oracle::Context geos;
  std::mt19937_64 rng(10802);
  std::uniform_real_distribution<double> position(-15.0, 15.0);
  std::uniform_real_distribution<double> radius(0.1, 5.0);
  for (int trial = 0; trial < 2000; ++trial) {
    const L::Rect r = random_rect(rng);
    const Point_2D c(position(rng), position(rng));
    const double q = radius(rng);
    double distance = 0.0;
    // GEOS gives distance 0 for a centre inside the polygon, so the strict comparison with the
    // radius covers that case as well.
    GEOSDistance_r(geos.handle(), polygon_of(geos, r), geos.point(c), &distance);
    ASSERT_EQ(L::overlaps_circle(r, c, q), distance < q) << trial;
    L::Footprint f;
    f.rects.push_back(r);
    f.update_envelope();
    // A world width of 0 turns wrapping off, so the footprint must agree with the plain rectangle
    // test.
    ASSERT_EQ(f.overlaps_circle(c, q, 0.0), distance < q) << trial;
  }
  // A tangent circle does not overlap.
  EXPECT_FALSE(L::overlaps_circle(box(0, 0, 1, 1), Point_2D(2.0, 0.5), 1.0));
}

TEST(Footprint, wrap_around_seam)
{
  const L::Footprint west = footprint(-185, 0, -175, 10);
  const L::Footprint east = footprint(175, 5, 185, 15);
  // Moved by 360, west covers 175 to 185 and shares y 5 to 10 with east. With width 0 the two stay
  // a world apart.
  EXPECT_TRUE(west.overlaps(east, 360.0));
  EXPECT_TRUE(east.overlaps(west, 360.0));
  EXPECT_FALSE(west.overlaps(east, 0.0));
  EXPECT_FALSE(west.overlaps(footprint(175, 20, 185, 30), 360.0));
  // Reaching past -180 is not enough: one world further east this footprint covers 160 to 170,
  // still clear of west.
  EXPECT_FALSE(footprint(-200, 0, -190, 10).overlaps(west, 360.0));

  // Envelopes and circles across the seam.
  EXPECT_TRUE(west.overlaps(Envelope_2D(178, 2, 182, 4), 360.0));
  EXPECT_FALSE(west.overlaps(Envelope_2D(178, 2, 182, 4), 0.0));
  // The centre 183 wraps to -177, inside west.
  EXPECT_TRUE(west.overlaps_circle(Point_2D(183.0, 5.0), 2.0, 360.0));
  EXPECT_FALSE(west.overlaps_circle(Point_2D(183.0, 5.0), 2.0, 0.0));
  // Envelopes that only touch a rectangle do not overlap it.
  EXPECT_FALSE(footprint(0, 0, 1, 1).overlaps(Envelope_2D(1, 0, 2, 1), 0.0));
}

TEST(Footprint, normalize_for_wrap_around)
{
  struct Case {
    double xmin, xmax, shift;
  };
  // The right edge decides, and it must land in [-180, 180): 190 goes to -170, 180 to -180, while
  // -180 stays although the left edge lies outside. 3600 needs ten worlds at once.
  const Case cases[] = {
      {170, 190, -360},  {170, 180, -360}, {-190, -180, 0},
      {-200, -181, 360}, {0, 10, 0},       {3590, 3600, -3600},
  };
  for (const Case& c : cases) {
    L::Footprint f = footprint(c.xmin, 0, c.xmax, 1);
    f.normalize_for_wrap_around(360.0);
    EXPECT_EQ(f.envelope.xmin, c.xmin + c.shift) << c.xmax;
    EXPECT_EQ(f.envelope.xmax, c.xmax + c.shift) << c.xmax;
    // The rectangles must move together with the envelope.
    EXPECT_EQ(f.rects[0].pts[1].x, c.xmax + c.shift) << c.xmax;
  }
  L::Footprint unchanged = footprint(170, 0, 190, 1);
  unchanged.normalize_for_wrap_around(0.0);
  EXPECT_EQ(unchanged.envelope.xmax, 190.0);

  // Far away and infinite values: reduced in one step, or left as they are.
  L::Footprint far = footprint(1.0e15, 0, 1.0e15 + 8, 1);
  // Taking off 360 at a time would need trillions of steps here. Only the range of the result is
  // checked.
  far.normalize_for_wrap_around(360.0);
  EXPECT_GE(far.envelope.xmax, -180.0);
  EXPECT_LT(far.envelope.xmax, 180.0);
  L::Footprint infinite = footprint(0, 0, 1, 1);
  // Only the envelope is made infinite; the finite rectangle shows whether a meaningless shift was
  // applied to it.
  infinite.envelope.xmax = std::numeric_limits<double>::infinity();
  infinite.normalize_for_wrap_around(360.0);
  EXPECT_EQ(infinite.envelope.xmin, 0.0);
  EXPECT_EQ(infinite.rects[0].pts[0].x, 0.0);
}

TEST(Footprint, containment)
{
  const L::Footprint f = footprint(10, 10, 20, 20);
  // Containment includes the boundary, so an envelope holds a footprint of exactly its own size.
  EXPECT_TRUE(f.is_contained_in(Envelope_2D(10, 10, 20, 20)));
  EXPECT_FALSE(f.is_contained_in(Envelope_2D(10, 10, 19.9, 20)));

  Normalized_extent_2D one;
  one.part_one = Envelope_2D(-180, -50, 180, 50);
  one.number_of_parts = 1;
  // A view a whole world wide holds any envelope in its y range.
  EXPECT_TRUE(L::extent_contains_envelope(one, Envelope_2D(170, 0, 200, 10), 360.0));
  EXPECT_FALSE(L::extent_contains_envelope(one, Envelope_2D(170, 0, 200, 60), 360.0));
  // Without wrapping, the part from 180 to 200 sticks out of the view.
  EXPECT_FALSE(L::extent_contains_envelope(one, Envelope_2D(170, 0, 200, 10), 0.0));

  // A view across the seam: west part -180..-150, east part 160..180.
  Normalized_extent_2D two;
  two.part_one = Envelope_2D(-180, -50, -150, 50);
  two.part_two = Envelope_2D(160, -50, 180, 50);
  two.number_of_parts = 2;
  EXPECT_TRUE(L::extent_contains_envelope(two, Envelope_2D(165, 0, 175, 10), 360.0));
  // This envelope is split at the seam: -195 to -180 wraps to 165 to 180 in the east part, and the
  // rest lies in the west part.
  EXPECT_TRUE(L::extent_contains_envelope(two, Envelope_2D(-195, 0, -160, 10), 360.0));
  // The last 10 units, -150 to -140, fall in the gap between the parts.
  EXPECT_FALSE(L::extent_contains_envelope(two, Envelope_2D(-160, 0, -140, 10), 360.0));
  EXPECT_TRUE(footprint(-170, 0, -160, 10).is_contained_in(two, 360.0));
  EXPECT_TRUE(L::extent_contains_envelope(two, Envelope_2D(165, 0, 175, 10), 0.0));
  // The piece from 180 to 185 would fit the west part only after wrapping, which width 0 rules
  // out.
  EXPECT_FALSE(L::extent_contains_envelope(two, Envelope_2D(175, 0, 185, 10), 0.0));
}
