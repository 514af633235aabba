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

// One reference case: the module under test, its ellipsoid as semi-major axis and squared
// eccentricity, and the parameters by slot. The table fills it by position and most entries stop
// after parm, so a new member belongs at the end, with a default, or existing entries change
// meaning.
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
// Squared eccentricity from the inverse flattening 299.3249646: f is about 0.00334085 and (2 - f)
// * f about 0.00667054.
const double airy_e2 = [] {
  double f = 1.0 / 299.3249646;
  return (2 - f) * f;
}();

// Same relation for any ellipsoid given by inverse flattening: 297 gives about 0.00672267. A
// sphere can't be written this way, since an argument of zero does not yield zero eccentricity;
// the spherical cases below put 0.0 in e2 directly.
double e2_of(double inverse_flattening) {
  double f = 1.0 / inverse_flattening;
  return (2 - f) * f;
}
const double intl_a = 6378388.0, intl_e2 = e2_of(297.0);
const double bessel_a = 6377397.155, bessel_e2 = e2_of(299.1528128);
const double grs80_a = 6378137.0, grs80_e2 = e2_of(298.257222101);
const double krass_a = 6378245.0, krass_e2 = e2_of(298.3);

// Krovak's parameters of the Czech and Slovak grid, slots as the module reads
// them (pseudo standard parallel, scale, azimuth, centre, axis scales), with
// the azimuth the reference has built in.
Parameters krovak_parameters() {
  // Each call builds a fresh set, so a caller can chain further slots onto it without changing the
  // other Krovak case.
  return Parameters()
      .set(3, 78.5 * deg)
      .set(5, 0.9999)
      .set(7, 30.28813975277795 * deg)
      .set(10, 24.83333333333333 * deg)
      .set(11, 49.5 * deg)
      .set(12, 1.0)
      .set(13, 1.0);
}

// Builds the table keyed by the name in the first column of the reference file. The test demands a
// match both ways: a row without an entry stops it, and an entry without rows fails the final
// count. Angles are written in degrees and turned into radians by deg; lengths are in meters.
// Assigning a key twice would silently keep just the later case.
std::map<std::string, Engine_case> engine_cases() {
  std::map<std::string, Engine_case> m;
  m["merc_sphere"] = {&pe_prj_mercator_vector, 6378137.0, 0.0, Parameters()};
  m["merc_wgs84_ts30"] = {&pe_prj_mercator_vector, wgs84_a, wgs84_e2,
                          Parameters().set(2, 10 * deg).set(3, 30 * deg)};
  m["webmerc"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2, Parameters()};
  // In the auxs cases slot 12 carries the choice of sphere that the keys spell out: 0 for the
  // semi-major axis, 1 for the minor axis, 2 for the authalic radius. The same slot is an axis
  // scale in the Krovak cases, so a slot number has meaning only together with its module.
  m["merc_aux_minor"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2,
                         Parameters().set(12, 1.0).set(2, -30 * deg)};
  m["merc_aux_authalic_radius"] = {&pe_prj_mercator_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2.0)};
  // Zone 33 has its central meridian at 33 * 6 - 183 = 15 degrees east; slot 5 holds the scale on
  // that meridian.
  m["utm33n"] = {&pe_prj_transverse_mercator_vector, wgs84_a, wgs84_e2,
                 Parameters().set(2, 15 * deg).set(5, 0.9996)};
  m["tm_airy_lat0"] = {&pe_prj_gauss_kruger_vector, airy_a, airy_e2,
                       Parameters().set(2, -2 * deg).set(6, 49 * deg).set(5, 0.9996012717)};
  m["tm_sphere"] = {&pe_prj_transverse_mercator_vector, 6371000.0, 0.0, Parameters()};
  // The pole is reached here through the general stereographic module with an origin latitude of
  // 90 degrees and a scale below one. The two pole modules further down take a standard parallel
  // in slot 3 instead.
  m["ups_north"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2,
                    Parameters().set(6, 90 * deg).set(5, 0.994)};
  m["stere_oblique"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2,
                        Parameters().set(6, 52 * deg).set(2, 5 * deg).set(5, 0.9999)};
  m["stere_equatorial"] = {&pe_prj_stereographic_vector, wgs84_a, wgs84_e2, Parameters().set(2, -60 * deg)};
  m["stere_sphere_oblique"] = {&pe_prj_stereographic_vector, 6371000.0, 0.0,
                               Parameters().set(6, 40 * deg).set(2, 10 * deg)};
  m["stere_north_ts71"] = {&pe_prj_stereographic_north_pole_vector, wgs84_a, wgs84_e2,
                           Parameters().set(3, 71 * deg).set(2, -45 * deg)};
  m["stere_south_ts71"] = {&pe_prj_stereographic_south_pole_vector, wgs84_a, wgs84_e2,
                           Parameters().set(3, -71 * deg)};
  // Slots pair up crosswise: 3 and 8 are the latitude and longitude of the first point, 4 and 9
  // those of the second.
  m["tpeqd"] = {&pe_prj_two_point_equidistant_vector, wgs84_a, wgs84_e2,
                Parameters().set(3, 40 * deg).set(8, -100 * deg).set(4, 50 * deg).set(9, 10 * deg)};
  // The latitude in slot 11 and the azimuth in slot 7 share the magnitude 18.9 but differ in sign,
  // so they are easily swapped by mistake.
  m["labrd_madagascar"] = {
      &pe_prj_laborde_vector, intl_a, intl_e2,
      Parameters().set(11, -18.9 * deg).set(10, 46.4372291 * deg).set(7, 18.9 * deg).set(5, 0.9995)};
  m["krovak_czech"] = {&pe_prj_krovak_vector, bessel_a, bessel_e2, krovak_parameters()};
  // Starts from the same grid, then replaces the axis scale 1 in slot 12 with -1 and adds a
  // quarter turn in slot 14. This relies on a later set of a slot overriding the earlier one.
  m["krovak_north"] = {&pe_prj_krovak_vector, bessel_a, bessel_e2,
                       krovak_parameters().set(12, -1.0).set(14, 90 * deg)};
  m["nzmg"] = {&pe_prj_new_zealand_map_grid_vector, intl_a, intl_e2,
               Parameters().set(2, 173 * deg).set(6, -41 * deg)};
  m["sterea_rd"] = {
      &pe_prj_double_stereographic_vector, bessel_a, bessel_e2,
      Parameters().set(6, 52.15616055555555 * deg).set(2, 5.38763888888889 * deg).set(5, 0.9999079)};
  m["sterea_stereo70"] = {&pe_prj_double_stereographic_vector, krass_a, krass_e2,
                          Parameters().set(6, 46 * deg).set(2, 25 * deg).set(5, 0.99975)};
  // Slot 15 is a height in meters here and in the near-side perspective case, so it takes no deg
  // factor.
  m["col_urban_bogota"] = {
      &pe_prj_igac_plano_cartesiano_vector, grs80_a, grs80_e2,
      Parameters().set(11, 4.680486111111 * deg).set(10, -74.146591666667 * deg).set(15, 2550)};
  m["nsper_sphere"] = {&pe_prj_vertical_near_side_perspective_vector, 6378137.0, 0.0,
                       Parameters().set(11, 40 * deg).set(10, -100 * deg).set(15, 35786000)};
  m["local_wgs84"] = {&pe_prj_local_vector, wgs84_a, wgs84_e2,
                      Parameters().set(11, 45 * deg).set(10, 10 * deg)};
  // Adds a 30 degree azimuth and a scale to the local projection, which the case above leaves
  // unset.
  m["local_turned"] = {&pe_prj_local_vector, wgs84_a, wgs84_e2,
                       Parameters().set(11, -33 * deg).set(10, 151 * deg).set(7, 30 * deg).set(5, 0.9996)};
  m["lcc_wgs84_2sp"] = {&pe_prj_lambert_conformal_conic_vector, wgs84_a, wgs84_e2,
                        Parameters().set(3, 33 * deg).set(4, 45 * deg).set(6, 23 * deg).set(2, -96 * deg)};
  // One standard parallel is expressed as two equal ones plus a scale. Equal parallels turn the
  // usual two-parallel formula for the cone constant into 0/0, so this case covers the tangent
  // cone, where the constant is the sine of the parallel.
  m["lcc_wgs84_1sp"] = {&pe_prj_lambert_conformal_conic_vector, wgs84_a, wgs84_e2,
                        Parameters()
                            .set(3, 46.8 * deg)
                            .set(4, 46.8 * deg)
                            .set(6, 46.8 * deg)
                            .set(2, 2.5 * deg)
                            .set(5, 0.99987742)};
  // Both parallels lie south of the equator, which makes the cone constant negative and opens the
  // cone the other way.
  m["lcc_south_sphere"] = {
      &pe_prj_lambert_conformal_conic_vector, 6371000.0, 0.0,
      Parameters().set(3, -20 * deg).set(4, -40 * deg).set(6, -30 * deg).set(2, 135 * deg)};
  m["aea_conus"] = {&pe_prj_albers_vector, wgs84_a, wgs84_e2,
                    Parameters().set(3, 29.5 * deg).set(4, 45.5 * deg).set(6, 23 * deg).set(2, -96 * deg)};
  m["aea_sphere_south"] = {&pe_prj_albers_vector, 6371000.0, 0.0,
                           Parameters().set(3, -18 * deg).set(4, -36 * deg).set(2, 132 * deg)};
  m["eqdc_wgs84"] = {&pe_prj_equidistant_conic_vector, wgs84_a, wgs84_e2,
                     Parameters().set(3, 20 * deg).set(4, 60 * deg).set(6, 40 * deg).set(2, 10 * deg)};
  m["eqdc_sphere"] = {&pe_prj_equidistant_conic_vector, 6371000.0, 0.0,
                      Parameters().set(3, 15 * deg).set(4, 65 * deg).set(6, 30 * deg)};
  m["laea_europe"] = {&pe_prj_lambert_azimuthal_eqarea_vector, wgs84_a, wgs84_e2,
                      Parameters().set(6, 52 * deg).set(2, 10 * deg)};
  // The azimuthal cases cover the aspects separately, with the origin at an oblique latitude, at a
  // pole and on the equator, because the oblique ellipsoidal formulas degenerate at the pole.
  m["laea_north"] = {&pe_prj_lambert_azimuthal_eqarea_vector, wgs84_a, wgs84_e2,
                     Parameters().set(6, 90 * deg).set(2, -150 * deg)};
  m["laea_equatorial"] = {&pe_prj_lambert_azimuthal_eqarea_vector, wgs84_a, wgs84_e2,
                          Parameters().set(2, -30 * deg)};
  m["laea_sphere"] = {&pe_prj_lambert_azimuthal_eqarea_vector, 6371000.0, 0.0,
                      Parameters().set(6, -35 * deg).set(2, 20 * deg)};
  m["laea_aux_authalic_radius"] = {&pe_prj_lambert_azimuthal_eqarea_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2).set(6, 45 * deg)};
  m["aeqd_oblique"] = {&pe_prj_azimuthal_equidistant_vector, wgs84_a, wgs84_e2,
                       Parameters().set(6, 40 * deg).set(2, -100 * deg)};
  m["aeqd_north"] = {&pe_prj_azimuthal_equidistant_vector, wgs84_a, wgs84_e2, Parameters().set(6, 90 * deg)};
  m["aeqd_sphere"] = {&pe_prj_azimuthal_equidistant_vector, 6371000.0, 0.0,
                      Parameters().set(6, -20 * deg).set(2, 30 * deg)};
  m["aeqd_aux_minor"] = {&pe_prj_azimuthal_equidistant_auxs_vector, wgs84_a, wgs84_e2,
                         Parameters().set(12, 1).set(6, 10 * deg)};
  m["omerc_natorigin"] = {
      &pe_prj_hotine_azimuth_natorigin_vector, wgs84_a, wgs84_e2,
      Parameters().set(10, 115 * deg).set(11, 4 * deg).set(7, 53.31582 * deg).set(5, 0.99984)};
  // A negative azimuth is deliberate input: -36.87 degrees is the same direction as 323.13.
  m["omerc_center"] = {&pe_prj_hotine_azimuth_center_vector, wgs84_a, wgs84_e2,
                       Parameters()
                           .set(10, -133.66666666666666 * deg)
                           .set(11, 57 * deg)
                           .set(7, -36.86989764583333 * deg)
                           .set(5, 0.9999)};
  // Same centre, azimuth and scale as omerc_natorigin, but slot 14 turns the grid by 53.1301
  // degrees, which differs from the azimuth of 53.3158. Mixing up the two angles would therefore
  // show.
  m["rso_natorigin"] = {&pe_prj_rso_natorigin_vector, wgs84_a, wgs84_e2,
                        Parameters()
                            .set(10, 115 * deg)
                            .set(11, 4 * deg)
                            .set(7, 53.31582 * deg)
                            .set(14, 53.13010236 * deg)
                            .set(5, 0.99984)};
  m["rso_center_sphere"] = {
      &pe_prj_rso_center_vector, 6371000.0, 0.0,
      Parameters().set(10, 30 * deg).set(11, -45 * deg).set(7, 120 * deg).set(14, 10 * deg)};
  // The line is fixed by two points, slots 3 and 8 and slots 4 and 9, in place of an azimuth. Slot
  // 11 gives the latitude of the centre, 42, between the points at 40 and 45.
  m["omerc_two_point_center"] = {&pe_prj_hotine_two_point_center_vector, wgs84_a, wgs84_e2,
                                 Parameters()
                                     .set(3, 40 * deg)
                                     .set(8, -100 * deg)
                                     .set(4, 45 * deg)
                                     .set(9, -85 * deg)
                                     .set(11, 42 * deg)
                                     .set(5, 0.9996)};
  m["omerc_two_point_south"] = {&pe_prj_hotine_two_point_center_vector, wgs84_a, wgs84_e2,
                                Parameters()
                                    .set(3, -30 * deg)
                                    .set(8, 150 * deg)
                                    .set(4, -40 * deg)
                                    .set(9, 140 * deg)
                                    .set(11, -35 * deg)};
  m["cass_wgs84"] = {&pe_prj_cassini_vector, wgs84_a, wgs84_e2,
                     Parameters().set(6, 31.73409694444445 * deg).set(2, 35.21208055555556 * deg)};
  m["cass_sphere"] = {&pe_prj_cassini_vector, 6371000.0, 0.0,
                      Parameters().set(6, 10 * deg).set(2, -60 * deg)};
  m["cea_wgs84_ts30"] = {&pe_prj_cylindrical_eqarea_vector, wgs84_a, wgs84_e2,
                         Parameters().set(3, 30 * deg).set(2, -20 * deg)};
  m["behrmann_wgs84"] = {&pe_prj_behrmann_vector, wgs84_a, wgs84_e2, Parameters()};
  m["behrmann_sphere"] = {&pe_prj_behrmann_vector, 6371000.0, 0.0, Parameters().set(2, 60 * deg)};
  m["eqc_ts30"] = {&pe_prj_equidistant_cylindrical_vector, wgs84_a, wgs84_e2,
                   Parameters().set(3, 30 * deg).set(2, 10 * deg)};
  m["plate_carree"] = {&pe_prj_plate_carree_vector, wgs84_a, wgs84_e2, Parameters()};
  m["eqc_aux_minor_ts20"] = {&pe_prj_equidistant_cylindrical_auxs_vector, wgs84_a, wgs84_e2,
                             Parameters().set(12, 1).set(3, 20 * deg)};
  m["eqc_ellipsoidal_ts40"] = {&pe_prj_equidistant_cylindrical_ellipsoidal_vector, wgs84_a, wgs84_e2,
                               Parameters().set(3, 40 * deg).set(2, -5 * deg)};
  m["mill_wgs84"] = {&pe_prj_miller_cylindrical_vector, wgs84_a, wgs84_e2, Parameters().set(2, 20 * deg)};
  m["mill_aux_authalic_radius"] = {&pe_prj_miller_cylindrical_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2)};
  m["gall_wgs84"] = {&pe_prj_gall_stereographic_vector, wgs84_a, wgs84_e2, Parameters().set(2, -40 * deg)};
  m["times_wgs84"] = {&pe_prj_times_vector, wgs84_a, wgs84_e2, Parameters().set(2, 15 * deg)};
  // Repeats the meridian, origin latitude and scale of tm_airy_lat0 on another ellipsoid and
  // through the complex module.
  m["tmc_near"] = {&pe_prj_transverse_mercator_complex_vector, wgs84_a, wgs84_e2,
                   Parameters().set(2, -2 * deg).set(6, 49 * deg).set(5, 0.9996012717)};
  m["tmc_far"] = {&pe_prj_transverse_mercator_complex_vector, wgs84_a, wgs84_e2,
                  Parameters().set(2, 9 * deg).set(5, 0.9996)};
  m["poly_wgs84"] = {&pe_prj_polyconic_vector, wgs84_a, wgs84_e2,
                     Parameters().set(6, 30 * deg).set(2, -96 * deg)};
  m["poly_sphere"] = {&pe_prj_polyconic_vector, 6371000.0, 0.0, Parameters().set(2, 10 * deg)};
  m["bonne_wgs84"] = {&pe_prj_bonne_vector, wgs84_a, wgs84_e2, Parameters().set(3, 45 * deg)};
  m["bonne_sphere_south"] = {&pe_prj_bonne_vector, 6371000.0, 0.0,
                             Parameters().set(3, -30 * deg).set(2, 20 * deg)};
  m["gnom_wgs84"] = {&pe_prj_gnomonic_vector, wgs84_a, wgs84_e2,
                     Parameters().set(11, 40 * deg).set(10, -100 * deg)};
  m["ortho_wgs84"] = {&pe_prj_orthographic_vector, wgs84_a, wgs84_e2,
                      Parameters().set(11, 40 * deg).set(10, 10 * deg)};
  m["gnom_aux_semi_major"] = {&pe_prj_gnomonic_auxs_vector, wgs84_a, wgs84_e2,
                              Parameters().set(12, 0).set(11, -60 * deg).set(10, 140 * deg)};
  m["ortho_aux_authalic_radius"] = {&pe_prj_orthographic_auxs_vector, wgs84_a, wgs84_e2,
                                    Parameters().set(12, 2).set(11, 90 * deg)};
  const double r = 6371000.0;
  const double tripel_parallel = 50.459776252189805 * deg;
  m["sinu_sphere"] = {&pe_prj_sinusoidal_vector, r, 0.0, Parameters().set(2, 10 * deg)};
  m["sinu_wgs84"] = {&pe_prj_sinusoidal_vector, wgs84_a, wgs84_e2, Parameters().set(2, -20 * deg)};
  m["moll"] = {&pe_prj_mollweide_vector, 6378137.0, 0.0, Parameters().set(2, 30 * deg)};
  m["moll_aux_minor"] = {&pe_prj_mollweide_auxs_vector, wgs84_a, wgs84_e2, Parameters().set(12, 1.0)};
  m["moll_aux_authalic_radius"] = {&pe_prj_mollweide_auxs_vector, wgs84_a, wgs84_e2,
                                   Parameters().set(12, 2.0)};
  // The factor comes to about 1.0000237. Near the pole, where the northing is about 8625 km,
  // leaving it out would put the comparison off by some 204 m, far beyond the one meter allowed.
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
  // Slot 15 is set to 1 here and left unset in the next case, so the module runs with two
  // different settings of it.
  m["igh"] = {&pe_prj_goode_homolosine_vector, 6378137.0, 0.0, Parameters().set(15, 1.0)};
  m["goode_sinusoidal_zone"] = {&pe_prj_goode_homolosine_vector, 6378137.0, 0.0,
                                Parameters().set(2, -30 * deg)};
  m["aitoff"] = {&pe_prj_aitoff_vector, r, 0.0, Parameters().set(2, 5 * deg)};
  m["hammer"] = {&pe_prj_hammer_aitoff_vector, r, 0.0, Parameters()};
  m["wink1"] = {&pe_prj_winkel_i_vector, r, 0.0, Parameters().set(3, 50.467 * deg)};
  m["vandg"] = {&pe_prj_van_der_grinten_i_vector, r, 0.0, Parameters().set(2, -90 * deg)};
  m["vandg_aux_minor"] = {&pe_prj_van_der_grinten_i_auxs_vector, wgs84_a, wgs84_e2,
                          Parameters().set(12, 1.0)};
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

// Each row goes through three checks: the forward against the reference plane coordinates, the
// inverse of that forward against the starting point, and the inverse of the reference coordinates
// against the same point. The last one starts from the file's values, so a forward error that the
// inverse cancels can't hide. Assertions end the whole test; expectations let the remaining rows
// run.
TEST(Projection_reference, forward_and_inverse_agree_with_the_reference) {
  pe_test::Csv_table t = pe_test::read_csv("projections_reference.csv");
  // Guards against an empty or truncated table, with which the loop would check little or nothing.
  ASSERT_GT(t.rows.size(), 1000u);
  std::map<std::string, Engine_case> cases = engine_cases();
  std::map<std::string, int> seen;
  for (const auto &r : t.rows) {
    // Uses find because indexing the map would insert an empty case for an unknown name, leaving a
    // null module to call and spoiling the final count.
    auto it = cases.find(r[0]);
    ASSERT_NE(it, cases.end()) << r[0];
    Engine_case &c = it->second;
    double lon = pe_test::to_double(r[1]), lat = pe_test::to_double(r[2]);
    double x = pe_test::to_double(r[3]), y = pe_test::to_double(r[4]) * c.y_factor;
    double sphere[2] = {c.a, c.e2};
    // Modules without constants run with null constants, as the drivers call them.
    std::unique_ptr<Loaded_constants> k;
    // The constants depend on the ellipsoid and parameters of the case and are rebuilt for each
    // row. Their owner is declared outside this block because the pointers taken from it below are
    // used until the end of the iteration.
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
    EXPECT_EQ(c.module->inverse(sphere, c.parm.p, 1, pt, ivals, dvals), 1)
        << r[0] << " " << lon << " " << lat;
    // The inverse has overwritten pt in place, so it now holds radians again. On the ground 1e-9
    // degrees is about 0.1 mm, tighter than the check against the reference.
    EXPECT_NEAR(pt[0][1] / deg, lat, 1e-9) << r[0] << " " << lon << " " << lat;
    // At a pole every longitude names the same point, so the longitude returned there is not
    // compared.
    if (std::fabs(lat) < 90.0) {
      EXPECT_NEAR(lon_difference_deg(pt[0][0] / deg, lon), 0.0, 1e-9) << r[0] << " " << lon << " " << lat;
    }

    // Inverse of the reference coordinates, compared on the ground.
    double inv[1][2] = {{x, y}};
    EXPECT_EQ(c.module->inverse(sphere, c.parm.p, 1, inv, ivals, dvals), 1)
        << r[0] << " " << lon << " " << lat;
    // Turns the latitude error into meters with the meridian's radius of curvature. An error of
    // 1e-8 degrees is about 1.1 mm, already over the default tolerance.
    double north = (inv[0][1] - lat * deg) * pe_m(c.a, c.e2, lat * deg);
    // The longitude error is folded in degrees, returned to radians and scaled by the radius of
    // the parallel. That radius shrinks to almost nothing at a pole, so an arbitrary longitude
    // there adds no distance.
    double east =
        lon_difference_deg(inv[0][0] / deg, lon) * deg * pe_n(c.a, c.e2, lat * deg) * std::cos(lat * deg);
    EXPECT_LT(std::hypot(north, east), c.tolerance) << r[0] << " " << lon << " " << lat;
    ++seen[r[0]];
  }
  // Every name counted was found in the table, so equal sizes mean that each case had at least one
  // row reach its end.
  EXPECT_EQ(seen.size(), cases.size());
}

}  // namespace
