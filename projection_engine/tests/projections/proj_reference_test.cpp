// The projection modules against reference values computed by an independent
// implementation (tests/data/projections_reference.csv, made by
// tools/gen_projection_fixtures.py): the forward within 1 mm of the reference,
// the inverse of the reference easting and northing within 1 mm of the
// reference point on the ground, and the round trip within 1e-9 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "../math/csv_fixture.h"
#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "internal/projections.h"

namespace {

using namespace pe_test;

struct Engine_case {
  const pe_prj_vector_t *module;
  double a, e2;
  Parameters parm;
  // The engine's northing per reference northing, where the reference
  // rounds a scale constant (1 elsewhere).
  double y_factor = 1.0;
  // Forward agreement and inverse distance on the ground, in meters.
  double tolerance = 1e-3;
};

const double airy_a = 6377563.396;
const double airy_e2 = [] {
  double f = 1.0 / 299.3249646;
  return (2 - f) * f;
}();

std::map<std::string, Engine_case> engine_cases() {
  std::map<std::string, Engine_case> m;
  m["merc_sphere"] = {&pe_prj_mercator_vector, 6378137.0, 0.0, Parameters()};
  m["merc_wgs84_ts30"] = {&pe_prj_mercator_vector, wgs84_a, wgs84_e2,
                          Parameters().set(2, 10 * deg).set(3, 30 * deg)};
  m["webmerc"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2, Parameters()};
  m["merc_aux_minor"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2,
                         Parameters().set(12, 1.0).set(2, -30 * deg)};
  m["merc_aux_authalic_radius"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2.0)};
  m["utm33n"] = {&pe_prj_transverse_mercator_vector, wgs84_a, wgs84_e2,
                 Parameters().set(2, 15 * deg).set(5, 0.9996)};
  m["tm_airy_lat0"] = {&pe_prj_gauss_kruger_vector, airy_a, airy_e2,
                       Parameters().set(2, -2 * deg).set(6, 49 * deg).set(5, 0.9996012717)};
  m["tm_sphere"] = {&pe_prj_transverse_mercator_vector, 6371000.0, 0.0, Parameters()};
  m["ups_north"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2,
                    Parameters().set(6, 90 * deg).set(5, 0.994)};
  m["stere_oblique"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2,
                        Parameters().set(6, 52 * deg).set(2, 5 * deg).set(5, 0.9999)};
  m["stere_equatorial"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2,
                           Parameters().set(2, -60 * deg)};
  m["stere_sphere_oblique"] = {&pe_prj_stereographic_vector, 6371000.0, 0.0,
                               Parameters().set(6, 40 * deg).set(2, 10 * deg)};
  m["stere_north_ts71"] = {&pe_prj_stereographic_north_pole_vector, wgs84_a, wgs84_e2,
                           Parameters().set(3, 71 * deg).set(2, -45 * deg)};
  m["stere_south_ts71"] = {&pe_prj_stereographic_south_pole_vector, wgs84_a, wgs84_e2,
                           Parameters().set(3, -71 * deg)};
  const double r = 6371000.0;
  const double tripel_parallel = 50.459776252189805 * deg;
  m["sinu_sphere"] = {&pe_prj_sinusoidal_vector, r, 0.0, Parameters().set(2, 10 * deg)};
  m["sinu_wgs84"] = {&pe_prj_sinusoidal_vector, wgs84_a, wgs84_e2, Parameters().set(2, -20 * deg)};
  m["moll"] = {&pe_prj_mollweide_vector, 6378137.0, 0.0, Parameters().set(2, 30 * deg)};
  m["moll_aux_minor"] = {&pe_prj_mollweide_auxs_vector, wgs84_a, wgs84_e2, Parameters().set(12, 1.0)};
  m["moll_aux_authalic_radius"] = {&pe_prj_mollweide_auxs_vector, wgs84_a, wgs84_e2, Parameters().set(12, 2.0)};
  m["robin"] = {&pe_prj_robinson_vector, wgs84_a, wgs84_e2, Parameters().set(2, 15 * deg),
                0.8487 * 0.5072 * pi / 1.3523,
                // The reference takes even its node values from spline
                // coefficients rounded to a few digits: up to 5e-8 of the
                // coordinate apart (0.5 m at the map's edge).
                1.0};
  m["eck1"] = {&pe_prj_eckert_i_vector, r, 0.0, Parameters().set(2, -40 * deg)};
  m["eck2"] = {&pe_prj_eckert_ii_vector, r, 0.0, Parameters()};
  m["eck3"] = {&pe_prj_eckert_iii_vector, r, 0.0, Parameters().set(2, 100 * deg)};
  m["eck4"] = {&pe_prj_eckert_iv_vector, r, 0.0, Parameters()};
  m["eck5"] = {&pe_prj_eckert_v_vector, r, 0.0, Parameters().set(2, -120 * deg)};
  m["eck6"] = {&pe_prj_eckert_vi_vector, r, 0.0, Parameters()};
  m["eck4_aux_minor"] = {&pe_prj_eckert_iv_auxs_vector, wgs84_a, wgs84_e2, Parameters().set(12, 1.0)};
  m["eck6_aux_authalic_radius"] = {&pe_prj_eckert_vi_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2.0)};
  m["wintri"] = {&pe_prj_winkel_tripel_vector, r, 0.0, Parameters().set(3, tripel_parallel)};
  m["wintri_lat40"] = {&pe_prj_winkel_tripel_vector, 6378137.0, 0.0,
                       Parameters().set(2, 20 * deg).set(3, 40 * deg)};
  m["igh"] = {&pe_prj_goode_homolosine_vector, 6378137.0, 0.0, Parameters().set(15, 1.0)};
  m["goode_sinusoidal_zone"] = {&pe_prj_goode_homolosine_vector, 6378137.0, 0.0, Parameters().set(2, -30 * deg)};
  m["aitoff"] = {&pe_prj_aitoff_vector, r, 0.0, Parameters().set(2, 5 * deg)};
  m["hammer"] = {&pe_prj_hammer_aitoff_vector, r, 0.0, Parameters()};
  m["wink1"] = {&pe_prj_winkel_i_vector, r, 0.0, Parameters().set(3, 50.467 * deg)};
  m["vandg"] = {&pe_prj_van_der_grinten_i_vector, r, 0.0, Parameters().set(2, -90 * deg)};
  m["vandg_aux_minor"] = {&pe_prj_van_der_grinten_i_auxs_vector, wgs84_a, wgs84_e2, Parameters().set(12, 1.0)};
  m["qua_aut"] = {&pe_prj_quartic_authalic_vector, r, 0.0, Parameters().set(2, 60 * deg)};
  m["mbtfpq"] = {&pe_prj_flat_polar_quartic_vector, r, 0.0, Parameters()};
  m["crast"] = {&pe_prj_craster_parabolic_vector, r, 0.0, Parameters().set(2, -10 * deg)};
  m["loxim"] = {&pe_prj_loximuthal_vector, r, 0.0, Parameters().set(2, 10 * deg).set(6, 40 * deg)};
  return m;
}

double lon_difference_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

TEST(Projection_reference, forward_and_inverse_agree_with_the_reference) {
  pe_test::Csv_table t = pe_test::read_csv("projections_reference.csv");
  ASSERT_GT(t.rows.size(), 1000u);
  std::map<std::string, Engine_case> cases = engine_cases();
  std::map<std::string, int> seen;
  for (const auto& r : t.rows) {
    auto it = cases.find(r[0]);
    ASSERT_NE(it, cases.end()) << r[0];
    Engine_case& c = it->second;
    double lon = pe_test::to_double(r[1]), lat = pe_test::to_double(r[2]);
    double x = pe_test::to_double(r[3]), y = pe_test::to_double(r[4]) * c.y_factor;
    double sphere[2] = {c.a, c.e2};
    // Modules without constants run with null constants, as the drivers call them.
    std::unique_ptr<Loaded_constants> k;
    if (c.module->constants != nullptr) {
      k = std::make_unique<Loaded_constants>(c.module->constants, sphere, c.parm.p);
      ASSERT_GE(k->n, 0);
    }
    const int32_t *ivals = k ? k->ivals() : nullptr;
    const double *dvals = k ? k->dvals() : nullptr;

    double pt[1][2] = {{lon * deg, lat * deg}};
    ASSERT_EQ(c.module->forward(sphere, c.parm.p, 1, pt, ivals, dvals), 1) << r[0];
    EXPECT_NEAR(pt[0][0], x, c.tolerance) << r[0] << " " << lon << " " << lat;
    EXPECT_NEAR(pt[0][1], y, c.tolerance) << r[0] << " " << lon << " " << lat;

    // Round trip of the engine's own forward.
    EXPECT_EQ(c.module->inverse(sphere, c.parm.p, 1, pt, ivals, dvals), 1) << r[0] << " " << lon << " " << lat;
    EXPECT_NEAR(pt[0][1] / deg, lat, 1e-9) << r[0] << " " << lon << " " << lat;
    if (std::fabs(lat) < 90.0) {
      EXPECT_NEAR(lon_difference_deg(pt[0][0] / deg, lon), 0.0, 1e-9) << r[0] << " " << lon << " " << lat;
    }

    // Inverse of the reference coordinates, compared on the ground.
    double inv[1][2] = {{x, y}};
    EXPECT_EQ(c.module->inverse(sphere, c.parm.p, 1, inv, ivals, dvals), 1) << r[0] << " " << lon << " " << lat;
    double north = (inv[0][1] - lat * deg) * pe_m(c.a, c.e2, lat * deg);
    double east = lon_difference_deg(inv[0][0] / deg, lon) * deg * pe_n(c.a, c.e2, lat * deg) *
                  std::cos(lat * deg);
    EXPECT_LT(std::hypot(north, east), c.tolerance) << r[0] << " " << lon << " " << lat;
    ++seen[r[0]];
  }
  EXPECT_EQ(seen.size(), cases.size());
}

}  // namespace
