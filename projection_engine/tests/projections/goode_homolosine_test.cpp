// Goode_Homolosine through its module functions: both zones, the lobes of
// the two interrupted options and the inverse's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "internal/projections.h"
#include "module_test_support.h"
#include "world_test_support.h"

namespace {

using namespace pe_test;

constexpr double a = 6378137.0;
const double nan_ = std::nan("");
// The latitude in radians, about 40.74 degrees, where the sinusoidal zone below gives way to the
// Mollweide zone above.
constexpr double phi_c = 0.7109888814838452;

TEST(Goode_homolosine, constants_by_option) {
  double sphere[2] = {a, 0.0};
  struct Case {
    double option;
    int count;
  } cases[] = {{0, 6}, {1, 30}, {2, 30}, {2.9995, 6}, {-1, 6}, {1.9995, 30}};
  // The interrupted options 1 and 2 take 30 constants and everything else the plain 6. The value
  // 2.9995 is taken as 3 and so is out of range; cut down to 2 it would give 30.
  for (const Case &c : cases) {
    Parameters parm;
    parm.set(15, c.option);
    Loaded_constants k(pe_prj_goode_homolosine_constants, sphere, parm.p);
    ASSERT_EQ(k.n, c.count) << c.option;
    EXPECT_EQ(k.ivals()[1], c.count);
    const double *d = k.dvals();
    EXPECT_EQ(d[0], std::sqrt(2.0) * a);
    EXPECT_EQ(d[3], phi_c);
    // This is how far the Mollweide zone is pulled towards the equator to meet the sinusoidal one:
    // the pole drops from 1.41421 a to 1.36141 a.
    EXPECT_NEAR(d[4] / a, 0.0528035, 1e-7);
    EXPECT_NEAR(d[5], a * phi_c, 1e-6);
    if (c.count == 30) {
      EXPECT_EQ(d[18], -pi * a);
    }
  }
}

TEST(Goode_homolosine, forward_points) {
  double sphere[2] = {a, 0.0};
  Parameters o0, o1, o2;
  o0.set(2, 10 * deg);
  o1.set(15, 1.0);
  o2.set(15, 2.0);
  expect_points(pe_prj_goode_homolosine_fwd, sphere, o0.p,
                {{"sinusoidal zone", 100 * deg, 30 * deg, a * pi / 2 * std::cos(30 * deg), a * pi / 6, 1e-6},
                 {"pole", 10 * deg, 90 * deg, 0.0, 1.36141 * a, 2e-5 * a},
                 // Both zone formulas meet at phi_c.
                 {"junction", 10 * deg, phi_c, 0.0, a * phi_c, 1e-6},
                 {"just above the junction", 10 * deg, std::nextafter(phi_c, 1.0), 0.0, a * phi_c, 1e-6},
                 {"NaN", 0.0, nan_, nan_, nan_, 0}});
  // Within a lobe the easting is a (centre + (lon - centre) cos(lat)). At -40 degrees the lobe
  // about 30 gives 30 - 70 * 0.9848 = -38.94 degrees, whereas the one about -100 would give
  // -40.91, so the row shows which lobe owns the edge.
  expect_points(
      pe_prj_goode_homolosine_fwd, sphere, o1.p,
      {{"on a lobe's central meridian", -100 * deg, 10 * deg, -1.7453292519943295 * a, a * 10 * deg, 1e-6},
       // -40 is the lower edge of the eastern northern lobe (30).
       {"lower edge belongs to the lobe", -40 * deg, 10 * deg,
        a * 30 * deg + (-70 * deg) * a * std::cos(10 * deg), a * 10 * deg, 1e-6},
       // In the south -100 opens the lobe about -60.
       {"southern lobe", -100 * deg, -10 * deg, a * -60 * deg + (-40 * deg) * a * std::cos(10 * deg),
        -a * 10 * deg, 1e-6},
       {"last lobe holds its upper edge", pi, 10 * deg, a * 30 * deg + (150 * deg) * a * std::cos(10 * deg),
        a * 10 * deg, 1e-6}});
  // Option 2 centres this lobe on -10, so longitude 0 is 10 degrees east of it; under option 1 the
  // same point belongs to the lobe about 30.
  expect_points(pe_prj_goode_homolosine_fwd, sphere, o2.p,
                {{"option 2 northern lobe", 0.0, 10 * deg, a * -10 * deg + 10 * deg * a * std::cos(10 * deg),
                  a * 10 * deg, 1e-6}});
}

TEST(Goode_homolosine, inverse_points) {
  double sphere[2] = {a, 0.0};
  Parameters o0, o1;
  o1.set(15, 1.0);
  Loaded_constants k(pe_prj_goode_homolosine_constants, sphere, o1.p);
  // The shift comes from the module's constants so that the pole rows below hit the top of the
  // map, y - shift, within their tight tolerance.
  double shift = k.dvals()[4];
  double y = std::sqrt(2.0) * a;
  expect_points(pe_prj_goode_homolosine_inv, sphere, o0.p,
                {{"beyond 180", 1.01 * pi * a, 0.0, nan_, nan_, 0},
                 {"above the map", 0.0, 1.01 * y, nan_, nan_, 0},
                 {"NaN", nan_, 0.0, nan_, nan_, 0}});
  // Just beyond 180 by rounding is taken as the 180th meridian.
  double edge[1][2] = {{pi * a * (1 + 1e-16), 0.0}};
  EXPECT_EQ(pe_prj_goode_homolosine_inv(sphere, o0.p, 1, edge, nullptr, nullptr), 1);
  // Either sign names the 180th meridian, hence the absolute value.
  EXPECT_NEAR(std::fabs(edge[0][0]), pi, 1e-12);
  // At a pole the lobe narrows to a point on its own central meridian, so the longitude returned
  // is the lobe's centre. The southern rows mirror the shift along with the northing.
  expect_points(pe_prj_goode_homolosine_inv, sphere, o1.p,
                {{"pole of a lobe", -100 * deg * a, y - shift, -100 * deg, pi / 2, 1e-12},
                 {"south pole of a lobe", 140 * deg * a, -(y - shift), 140 * deg, -pi / 2, 1e-12}});
}

TEST(Goode_homolosine, round_trips_on_every_lobe) {
  double sphere[2] = {a, 0.0};
  for (double option : {0.0, 1.0, 2.0}) {
    Parameters parm;
    parm.set(15, option).set(2, option == 0 ? 40 * deg : 0.0);
    // The constants depend on the option, so each pass loads its own set and uses it in both
    // directions.
    Loaded_constants k(pe_prj_goode_homolosine_constants, sphere, parm.p);
    // Steps of 7 degrees never land on a lobe edge (multiples of 20).
    expect_round_trips(pe_prj_goode_homolosine_fwd, pe_prj_goode_homolosine_inv, sphere, parm.p, -178.5,
                       178.5, -90, 90, 7, 1e-11, "option " + std::to_string(option), k.ivals(), k.dvals());
  }
}

}  // namespace
