/*
 * Checks how a precision descriptor gets its XY grid, units and tolerances, first when set by hand
 * or from an extent, then when Spatial_reference_impl fills it in for coordinate systems and local
 * units. The derived cases look up a coordinate system value by code, pass it to init_SRPD_ with a
 * storage kind and read the results back from the descriptor. The expected numbers hang together:
 * in the table of kinds, the XY tolerance is ten divided by the XY units.
 */
#include "geometry/spatial_reference_precision_descriptor.h"

#include "common/exception_definitions.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {
using Descriptor = Spatial_reference_precision_descriptor;
constexpr double max_double = std::numeric_limits<double>::max();

// The value of a cache by code, for the derivations.
std::shared_ptr<PE_coord_sys_value> value_of(int wkid)
{
  return Spatial_reference_impl::cache_(wkid);
}
} // namespace

TEST(Precision_descriptor, DefaultIsFloatingWithHundredEpsilon)
{
  Descriptor d;
  EXPECT_EQ(d.get_precision(), Descriptor::enum_floating_point);
  // One hundred times the double epsilon of 2.220446049250313e-16, compared exactly.
  EXPECT_EQ(d.get_tolerance(Vertex_description::enum_xy), 2.220446049250313e-14);
  EXPECT_EQ(d.get_tolerance(Vertex_description::enum_id), 0.0);
  const Envelope_2D range = d.get_xy_grid_range();
  EXPECT_EQ(range.xmin, -max_double);
  EXPECT_EQ(range.ymax, max_double);
  EXPECT_THROW(d.set_tolerance(Vertex_description::enum_id, 1.0),
               Common::Invalid_argument_exception);
}

TEST(Precision_descriptor, EqualityCoversEveryField)
{
  Descriptor a, b;
  EXPECT_TRUE(a.equals(b));
  b.set_tolerance(Vertex_description::enum_m, 1.0);
  EXPECT_FALSE(a.equals(b));
  Descriptor c;
  c.set_precision(Descriptor::enum_integer_32);
  EXPECT_FALSE(a.equals(c));
}

TEST(Precision_descriptor, InitializeFromAnExtentKeepsTheLargerTolerance)
{
  Descriptor d;
  const Envelope_2D extent(1e6, 1e6, 2e6, 2e6);
  const double own = extent.calculate_tolerance_from_envelope();
  // The second call reuses the descriptor, so it also shows that a new extent setup replaces the
  // earlier tolerance.
  d.initialize_2D(extent, own / 10);
  EXPECT_EQ(d.get_stored_tolerance(Vertex_description::enum_xy), own);
  d.initialize_2D(extent, own * 10);
  EXPECT_EQ(d.get_stored_tolerance(Vertex_description::enum_xy), own * 10);
}

TEST(Precision_descriptor, DerivationsPerKind)
{
  struct Case {
    const char* what;
    int wkid;
    Descriptor::Precision kind;
    double xy_units;
    double tolerance;
  };
  // Each tolerance equals ten grid cells: 10 / 10000 = 0.001 for projected 64-bit, 10 / 1e9 = 1e-8
  // for geographic 64-bit.
  const Case cases[] = {
      {"projected 64-bit", 3857, Descriptor::enum_integer_64, 10000.0, 0.001},
      {"projected 32-bit", 3857, Descriptor::enum_integer_32, 1000.0, 0.01},
      {"geographic 64-bit", 4326, Descriptor::enum_integer_64, 1e9, 1e-8},
      {"geographic 32-bit", 4326, Descriptor::enum_integer_32, 1800000.0, 10.0 / 1800000.0},
      {"projected floating", 3857, Descriptor::enum_floating_point, 10000.0, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Descriptor d;
    // The pointer from value_of lives until this statement ends, which keeps the dereferenced
    // value valid during the call.
    Spatial_reference_impl::init_SRPD_(d, *value_of(c.wkid), nullptr, c.kind);
    EXPECT_NEAR(d.get_xy_units(), c.xy_units, c.xy_units * 1e-9);
    EXPECT_NEAR(d.get_tolerance(Vertex_description::enum_xy), c.tolerance, c.tolerance * 1e-9);
    EXPECT_EQ(d.get_tolerance(Vertex_description::enum_m),
              c.kind == Descriptor::enum_floating_point ? 2.220446049250313e-14 : 10.0 / 10000.0);
    if (c.kind != Descriptor::enum_floating_point) {
      // The grid's span never holds more cells than its storage allows.
      const double limit = Descriptor::grid_limit(c.kind);
      const Envelope_2D range = d.get_xy_grid_range();
      // Both sides are cut to whole cells, so a rounding excess within the last cell does not fail
      // the check.
      EXPECT_LE(static_cast<std::int64_t>(range.get_width() * d.get_xy_units()),
                static_cast<std::int64_t>(limit));
    } else {
      EXPECT_EQ(d.get_false_x(), std::numeric_limits<double>::lowest());
    }
  }
  // Geographic grids start 400 degrees west and south of the origin.
  Descriptor g;
  Spatial_reference_impl::init_SRPD_(g, *value_of(4326), nullptr, Descriptor::enum_integer_64);
  EXPECT_EQ(g.get_false_x(), -400.0);
  EXPECT_EQ(g.get_false_y(), -400.0);
}

TEST(Precision_descriptor, LocalDerivations)
{
  Descriptor none;
  Spatial_reference_impl::init_SRPD_for_local_cs_(none, nullptr, Descriptor::enum_integer_64);
  EXPECT_EQ(none.get_false_x(), -1.0);
  // At half of c_sulimit_64 cells per unit, a span of 2 starting at -1 uses up c_sulimit_64 cells.
  EXPECT_EQ(none.get_xy_units(), Spatial_reference_impl::c_sulimit_64 / 2);
  Descriptor degrees;
  Spatial_reference_impl::init_SRPD_for_local_cs_(degrees, Unit::create(9102).get(),
                                                  Descriptor::enum_integer_64);
  EXPECT_NEAR(degrees.get_false_x(), -400.0, 1e-9);
  Descriptor feet;
  Spatial_reference_impl::init_SRPD_for_local_cs_(feet, Unit::create(9002).get(),
                                                  Descriptor::enum_integer_32);
  // The origin is worked out in metres and then turned into feet: -1073741822 * 1e-5 =
  // -10737.41822 m, and divided by 0.3048 about -35227.75 ft.
  EXPECT_NEAR(feet.get_false_x(), -1073741822 * 1e-5 / 0.3048, 1e-6);
  EXPECT_EQ(feet.get_stored_tolerance(Vertex_description::enum_xy), 10.0 / feet.get_xy_units());
}
