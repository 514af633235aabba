// Compensated sums, interval intersection and inflation, the geometry
// factory by type code and the dimension table.
#include "numerics/kahan_summator.h"

#include "common/exception.h"
#include "geometry/envelope_1d.h"
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Wexo_ostrel::Geometry;

TEST(Kahan_summator, keeps_tiny_terms_that_plain_summation_loses)
{
  // Each 1e-16 is less than half the gap between 1.0 and the next double (about 2.2e-16), so the
  // plain sum rounds back to 1.0 on every pass. The ten million terms together are worth 1e-9,
  // which the compensated sum has to keep.
  Kahan_summator k(1.0);
  double plain = 1.0;
  for (int i = 0; i < 10000000; ++i) {
    k.add(1e-16);
    plain += 1e-16;
  }
  EXPECT_EQ(plain, 1.0);
  // The margin is just over one step between doubles at 1.0, so an error of two steps fails.
  EXPECT_NEAR(k.get_result(), 1.000000001, 2.3e-16);

  // Summators added and subtracted carry their compensation along.
  Kahan_summator a(0.0);
  a.add(k);
  a.sub(Kahan_summator(1.0));
  EXPECT_NEAR(a.get_result(), 1e-9, 2.3e-16);
  Kahan_summator s(2.0);
  s.scale_add(3.0, 1.0); // 3 * 2 + 1
  EXPECT_EQ(s.get_result(), 7.0);
}

TEST(Envelope_1D, intersect_inflate_and_text)
{
  struct Case {
    Envelope_1D a, b;
    double lo, hi; // NaN: empty
  };
  const double nan = std::nan("");
  // Intervals are closed: [0,1] and [1,2] share the single point 1 and give [1,1], not an empty
  // result.
  const Case cases[] = {
      {{0, 1}, {1, 2}, 1, 1},
      {{0, 1}, {2, 3}, nan, nan},
      {{0, 4}, {1, 2}, 1, 2},
      {{0, 4}, Envelope_1D(), nan, nan},
  };
  for (const Case& c : cases) {
    Envelope_1D e = c.a;
    e.intersect(c.b);
    // NaN never equals itself, so the marker for an empty result needs isnan rather than a
    // comparison.
    if (std::isnan(c.lo)) {
      EXPECT_TRUE(e.is_empty());
    } else {
      EXPECT_EQ(e.vmin, c.lo);
      EXPECT_EQ(e.vmax, c.hi);
    }
  }
  Envelope_1D e(0, 1);
  // Both ends move in by 0.5 and meet at 0.5, which is still a non-empty interval.
  e.inflate(-0.5);
  EXPECT_EQ(e.vmin, 0.5);
  EXPECT_EQ(e.vmax, 0.5);
  // From [0.5,0.5] the ends would cross, at 1.5 and -0.5, so the interval becomes empty, a state
  // that still counts as valid.
  e.inflate(-1);
  EXPECT_TRUE(e.is_empty());
  EXPECT_TRUE(e.is_valid());

  std::ostringstream text;
  text << Envelope_1D(1, 2);
  EXPECT_EQ(text.str(), "[1,2]");
  // The comparison is exact, so a change in the arithmetic that shifts even the last bit fails
  // here.
  EXPECT_EQ(Envelope_1D(-10, 20).calculate_tolerance_from_envelope(), 6.883382752675971e-13);
}

TEST(Geometry_factory, makes_empty_geometries_by_type_and_refuses_curves)
{
  for (auto type : {Geometry::enum_point, Geometry::enum_line, Geometry::enum_envelope,
                    Geometry::enum_multi_point, Geometry::enum_polyline, Geometry::enum_polygon}) {
    auto g = Geometry::create(type, nullptr);
    EXPECT_EQ(g->get_geometry_type(), type);
    if (!Geometry::is_segment(type)) { // a segment always has its two ends
      EXPECT_TRUE(g->is_empty());
    }
    EXPECT_EQ(g->get_description()->get_attribute_count(), 1); // x and y only
    // The lookup by type code must agree with what the created object itself reports.
    EXPECT_EQ(Geometry::get_dimension_from_type(type), g->get_dimension());
  }
  using Wexo_ostrel::Common::Invalid_argument_exception;
  EXPECT_THROW(Geometry::create(Geometry::enum_bezier, nullptr), Invalid_argument_exception);
  EXPECT_THROW(Geometry::create(Geometry::enum_elliptic_arc, nullptr), Invalid_argument_exception);
  EXPECT_THROW(Geometry::create(Geometry::enum_unknown, nullptr), Invalid_argument_exception);
  // These codes are bare numbers, so renumbering the geometry types can break these checks while
  // the named ones above still pass.
  EXPECT_EQ(Geometry::get_dimension_from_type(9), 2);
  EXPECT_EQ(Geometry::get_dimension_from_type(10), 0);
}
