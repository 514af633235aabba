// Horizons, facts and domains of the circle-bounded projections: the radius
// each chooses, centres on a pole, the authalic sphere, the polar
// stereographic ring and the perspective's viewpoint. Circle points are
// checked against GeographicLib's GeodSolve on the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "pe/pe.h"
#include "pe/projection_drivers.h"

namespace {

using namespace pe_test;  // the shared constants and Horizon

// Parameters by slot, angles in degrees (Height and Scale_Factor as given).
struct Parms {
  // Slots left unset stay 0, so a row names just the parameters that matter to it.
  double p[PE_PARM_MAX] = {0};
  // Both setters return the object, which allows chaining: Parms().raw(5, 1).deg(6, 20) puts 1 in
  // slot 5 and about 0.349 radians in slot 6.
  Parms &deg(int slot, double v) { return p[slot] = v * kDeg, *this; }
  Parms &raw(int slot, double v) { return p[slot] = v, *this; }
};

// Great-circle distance on the unit sphere.
double arc(double l1, double p1, double l2, double p2) {
  // The spherical law of cosines. Rounding can push the sum just above 1 for nearly equal points,
  // where acos would return NaN; the clamp makes that a distance of 0.
  return std::acos(
      std::fmin(1.0, std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1)));
}

TEST(Azimuthal_horizons, radii_chosen_by_each_projection) {
  struct Row {
    const char *name;
    const pe_hzn_vector_t *record;
    Parms parms;
    // The slots holding the centre differ between projections: 2 and 6 for some, 10 and 11 for
    // others.
    int lam_slot, phi_slot;
    double radius;
  };
  // Radii are in radians. The perspective radius is the angle to the tangent point, acos(a / (a +
  // h)): a height equal to the radius gives acos(0.5), or 60 degrees, less a small margin. The
  // orthographic rows show a switch: centred at 0.3 degrees the circle shrinks by the latitude and
  // stops short of the near pole, while at 0.5 degrees it keeps nearly the full 90.
  const Row rows[] = {
      {"stereographic k0 1", &pe_hzn_stereographic_vector, Parms().raw(5, 1).deg(6, 20), 2, 6, 3 * kPi / 4},
      {"stereographic k0 0", &pe_hzn_stereographic_vector, Parms().raw(5, 0).deg(6, 20), 2, 6, 179 * kDeg},
      {"stereographic k0 4", &pe_hzn_stereographic_vector, Parms().raw(5, 4).deg(6, 20), 2, 6, 1 * kDeg},
      {"gnomonic", &pe_hzn_gnomonic_vector, Parms().deg(10, 30).deg(11, 5), 10, 11, 75 * kDeg},
      {"orthographic at 0.3", &pe_hzn_orthographic_vector, Parms().deg(11, 0.3), 10, 11,
       kHalfPi - 0.3 * kDeg - 6e-5},
      {"orthographic at 0.5", &pe_hzn_orthographic_vector, Parms().deg(11, 0.5), 10, 11, kHalfPi - 6e-5},
      {"orthographic at 0", &pe_hzn_orthographic_vector, Parms(), 10, 11, kHalfPi - 6e-5},
      {"perspective at height a", &pe_hzn_vertical_near_side_perspective_vector,
       Parms().raw(15, kA).deg(11, 10), 10, 11, std::acos(0.5) - 1e-5},
      {"igac at 86", &pe_hzn_igac_plano_cartesiano_vector, Parms().deg(11, 86).raw(5, 1), 10, 11, 3.9 * kDeg},
      {"lambert", &pe_hzn_lambert_azimuthal_eqarea_vector, Parms().deg(6, 30), 2, 6, 3.1372293304598076},
      {"equidistant", &pe_hzn_azimuthal_equidistant_vector, Parms().deg(6, 30), 2, 6, kPi - 0.25 * kDeg},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    Parms p = r.parms;
    Horizon h(r.record->horizon_gcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->kind, PE_HORIZON_POLYGON);
    // A hole is the circle about the antipode.
    double lc = r.parms.p[r.lam_slot], pc = r.parms.p[r.phi_slot], radius = r.radius;
    // A horizon with inclusive 0 describes what is cut out. For the equidistant row, 179.75
    // degrees about (0, 30) is then the same line as 0.25 degrees about (180, -30), so centre and
    // radius are converted together.
    if (h.h->inclusive == 0) lc += kPi, pc = -pc, radius = kPi - radius;
    // Points along the circle (a ring around a pole starts and ends with
    // vertices on the pole and the crossing of longitude 0).
    for (int i : {h.h->size / 4, h.h->size / 3, h.h->size / 2, 2 * h.h->size / 3})
      EXPECT_NEAR(arc(lc, pc, h.x(i), h.y(i)), radius, 1e-9) << i;
  }
}

TEST(Azimuthal_horizons, equidistant_leaves_a_quarter_degree_about_the_antipode) {
  Parms p;
  Horizon h(pe_hzn_azimuthal_equidistant_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  EXPECT_EQ(h.h->inclusive, 0);
  // One vertex per quarter degree of azimuth makes 1440, and a last one closes the ring.
  EXPECT_EQ(h.h->size, 1441);
  // With the parameters left at 0 the centre is (0, 0), which puts the antipode at longitude pi on
  // the equator.
  EXPECT_NEAR(arc(kPi, 0, h.x(100), h.y(100)), 0.25 * kDeg, 1e-12);
  pe_pcsinfo_t info{};
  ASSERT_EQ(pe_hzn_azimuthal_equidistant_vector.info(&info, nullptr, kSphere, kDeg, p.p), 0);
  EXPECT_EQ(info.poles, 0x66);
  EXPECT_EQ(info.flags1, 0x16);  // hull, entire world, central meridian vertical

  // Centred 1e-7 from the north pole: the world less a sliver at the south
  // pole, and a ring along it in projection.
  Parms q;
  // The value is already in radians, so it goes in through raw; deg would convert it a second
  // time.
  q.raw(6, kHalfPi - 1e-7);
  Horizon g(pe_hzn_azimuthal_equidistant_vector.horizon_gcs(kSphere, q.p));
  ASSERT_NE(g.h, nullptr);
  // An envelope needs two corners, lower left and upper right. Its south edge lies 2e-7 radians
  // above the pole, and its longitudes run over two full turns, from -2 pi to 2 pi.
  EXPECT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_DOUBLE_EQ(g.x(0), -6.283185507179586);
  EXPECT_DOUBLE_EQ(g.y(0), -1.5707961267948967);
  EXPECT_DOUBLE_EQ(g.x(1), 6.283185507179586);
  EXPECT_DOUBLE_EQ(g.y(1), kHalfPi);
  Horizon r(pe_hzn_azimuthal_equidistant_vector.horizon_pcs(kSphere, q.p));
  ASSERT_NE(r.h, nullptr);
  ASSERT_EQ(r.h->size, 1441);
  // The closing vertex must equal the first one bit for bit, so these are exact comparisons.
  EXPECT_EQ(r.x(0), r.x(1440));
  EXPECT_EQ(r.y(0), r.y(1440));
  // Distances from the centre are true in this projection, so the ring lies about half the
  // circumference away. The metre of tolerance leaves room for the sliver: 1e-7 radians is about
  // 0.64 m on this sphere.
  EXPECT_NEAR(std::hypot(r.x(0), r.y(0)), kA * kPi, 1.0);
}

TEST(Azimuthal_horizons, circle_points_match_geodsolve) {
  // GeodSolve -e 6378137 0 -p 12 -f from (10, 20) over 75 degrees of arc
  // (8349353.60 m) at azimuths 0, 90 and 200.25.
  struct Point {
    int vertex;
    double lat, lon;
  };
  // The vertex index is the azimuth divided by 0.25 degrees: 90 gives 360 and 200.25 gives 801.
  // Vertex 0 can be checked by hand: 75 degrees due north of latitude 10 is latitude 85 on the
  // same meridian.
  const Point expected[] = {{0, 85.0, 20.0},
                            {360, 2.575938010907732, 95.217833546425325},
                            {801, -57.942106789757034, -19.041032089094173}};
  Parms p;
  p.deg(10, 20).deg(11, 10);
  Horizon h(pe_hzn_gnomonic_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  for (const auto &e : expected) {
    SCOPED_TRACE(e.vertex);
    EXPECT_NEAR(h.y(e.vertex), e.lat * kDeg, 1e-9);
    EXPECT_NEAR(h.x(e.vertex), e.lon * kDeg, 1e-9);
  }
}

TEST(Azimuthal_horizons, facts) {
  struct Row {
    const char *name;
    const pe_hzn_vector_t *record;
    Parms parms;
    double meridian_deg;
    // In poles the low hexadecimal digit belongs to the north pole and the high one to the south.
    // The rows fit 6 for a pole inside the horizon, 5 for one on its edge and 0 for one outside.
    uint8_t poles, flags1;
  };
  // The stereographic rows with k0 1 share a radius of 135 degrees and differ in their distance to
  // the south pole. Centred at 30 it is 120 away, inside, giving 0x66; at 45 it is exactly 135, on
  // the edge, giving 0x56; at 60 it is 150, outside, giving 0x06. The perspective circle of 60
  // degrees likewise reaches the north pole from latitude 45 but not from 20. For the local
  // projection at the pole, an azimuth of 30 turns up as meridian 180 - 30 = 150.
  const Row rows[] = {
      {"gnomonic at 1e-5", &pe_hzn_gnomonic_vector, Parms().raw(11, 1e-5).deg(10, 5), 5, 0x00, 0x12},
      {"gnomonic at 2e-5", &pe_hzn_gnomonic_vector, Parms().raw(11, 1.9999999999999998e-05), 0, 0x05, 0x12},
      {"gnomonic at 10", &pe_hzn_gnomonic_vector, Parms().deg(11, 10), 0, 0x06, 0x12},
      {"gnomonic at -10", &pe_hzn_gnomonic_vector, Parms().deg(11, -10), 0, 0x60, 0x12},
      {"local at the pole, azimuth 30", &pe_hzn_local_vector, Parms().deg(11, 90).deg(7, 30), 150, 0x06,
       0x12},
      {"local, azimuth 30", &pe_hzn_local_vector, Parms().deg(11, 40).deg(7, 30).deg(10, 7), 7, 0x06, 0x02},
      {"stereographic k0 1 at 30", &pe_hzn_stereographic_vector, Parms().raw(5, 1).deg(6, 30).deg(2, 3), 3,
       0x66, 0x12},
      {"stereographic k0 1 at 60", &pe_hzn_stereographic_vector, Parms().raw(5, 1).deg(6, 60), 0, 0x06, 0x12},
      {"stereographic k0 1 at 45", &pe_hzn_stereographic_vector, Parms().raw(5, 1).deg(6, 45), 0, 0x56, 0x12},
      {"north polar stereographic", &pe_hzn_stereographic_north_pole_vector, Parms().deg(3, 70), 0, 0x06,
       0x12},
      {"south polar stereographic", &pe_hzn_stereographic_south_pole_vector, Parms().deg(3, -70), 0, 0x60,
       0x12},
      {"igac", &pe_hzn_igac_plano_cartesiano_vector, Parms().deg(10, -74), -74, 0x00, 0x10},
      {"nz map grid", &pe_hzn_new_zealand_map_grid_vector, Parms().deg(2, 173).deg(6, -41), 173, 0x00, 0x00},
      {"nz map grid far south", &pe_hzn_new_zealand_map_grid_vector, Parms().deg(6, -75), 0, 0x60, 0x00},
      {"perspective", &pe_hzn_vertical_near_side_perspective_vector, Parms().raw(15, kA).deg(11, 45), 0, 0x06,
       0x12},
      {"perspective at 20", &pe_hzn_vertical_near_side_perspective_vector, Parms().raw(15, kA).deg(11, 20), 0,
       0x00, 0x12},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    pe_pcsinfo_t info{};
    Parms p = r.parms;
    // Passing kDeg as the unit makes the driver report the central meridian in degrees, which is
    // what the rows hold.
    ASSERT_EQ(r.record->info(&info, nullptr, kSphere, kDeg, p.p), 0);
    EXPECT_NEAR(info.central_meridian, r.meridian_deg, 1e-12);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, r.flags1) << std::hex << int(info.flags1);
  }
}

TEST(Azimuthal_horizons, perspective_without_a_viewpoint_above_the_surface) {
  // The heights cover the awkward values of a / (a + h): -kA divides by zero, and -2 * kA gives
  // -1, whose acos is a perfectly finite pi. NaN compares false with everything, so a plain check
  // for height <= 0 would let it through.
  for (double height : {0.0, -1000.0, -kA, -2 * kA, double(NAN)}) {
    SCOPED_TRACE(height);
    for (const double *sphere : {kSphere, kEllipsoid}) {
      Parms p;
      p.raw(15, height).deg(11, 30);
      EXPECT_EQ(pe_hzn_vertical_near_side_perspective_vector.horizon_gcs(sphere, p.p), nullptr);
      EXPECT_EQ(pe_hzn_vertical_near_side_perspective_vector.horizon_pcs(sphere, p.p), nullptr);
      // No radius: no facts rather than NaN ones.
      pe_pcsinfo_t info{};
      EXPECT_EQ(pe_hzn_vertical_near_side_perspective_vector.info(&info, nullptr, sphere, kDeg, p.p), -1);
    }
  }
  // On the ellipsoid the viewpoint's latitude converges.
  Parms p;
  p.raw(15, 35786000).deg(11, 45);
  Horizon h(pe_hzn_vertical_near_side_perspective_vector.horizon_gcs(kEllipsoid, p.p));
  ASSERT_NE(h.h, nullptr);
}

TEST(Azimuthal_horizons, polar_stereographic_ring) {
  Parms p;
  p.deg(3, 90);
  Horizon h(pe_hzn_stereographic_north_pole_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 1441);
  // Stereographic distance from the centre is 2a tan(c / 2). The horizon lies c = 135 degrees
  // away, so the tangent is that of 67.5 degrees and rho comes to about 4.83 radii.
  const double rho = 2 * kA * std::tan(3 * kPi / 8);
  EXPECT_NEAR(h.x(0), rho, 1e-6);
  EXPECT_NEAR(h.y(0), 0.0, 1e-6);
  EXPECT_NEAR(std::hypot(h.x(500), h.y(500)), rho, 1e-6);
  // Vertex 0 lies on the positive x axis, so a negative y at the next vertex means that the ring
  // turns clockwise.
  EXPECT_LT(h.y(1), 0.0);  // clockwise
  Horizon g(pe_hzn_stereographic_north_pole_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
  // A cap of 135 degrees about the north pole reaches down to 90 - 135 = -45 degrees, and as it
  // contains the pole it becomes a plain latitude band.
  EXPECT_NEAR(g.y(0), kHalfPi - 3 * kPi / 4, 1e-15);
}

TEST(Azimuthal_horizons, igac_near_the_pole_has_no_horizon) {
  Parms p;
  // At latitude 86 the same driver gives a circle of 3.9 degrees. Here, 0.15 degrees from the
  // pole, both calls must return null instead of a tiny circle.
  p.deg(11, 89.85);
  EXPECT_EQ(pe_hzn_igac_plano_cartesiano_vector.horizon_gcs(kSphere, p.p), nullptr);
  EXPECT_EQ(pe_hzn_igac_plano_cartesiano_vector.horizon_pcs(kSphere, p.p), nullptr);
}

TEST(Azimuthal_horizons, authalic_sphere_returns_geodetic_latitudes) {
  Parms p;
  p.deg(6, 45).raw(12, 3);
  Horizon aux(pe_hzn_lambert_azimuthal_eqarea_auxs_vector.horizon_gcs(kEllipsoid, p.p));
  ASSERT_NE(aux.h, nullptr);
  // The circle is traced about the authalic centre and converted back: the
  // hole's centre (the antipode) is the geodetic latitude of -beta(45).
  const double beta = pe_phi_to_beta(kE2, 45 * kDeg);
  ASSERT_EQ(aux.h->inclusive, 0);
  for (int i : {0, 300, 900}) {
    // The vertices come back as geodetic latitudes, but the circle is round only on the authalic
    // sphere, so each latitude is converted to beta before measuring. The expected hole radius, pi
    // - 3.13723, is about 0.00436 radians, or a quarter of a degree.
    EXPECT_NEAR(arc(kPi, -beta, aux.x(i), pe_phi_to_beta(kE2, aux.y(i))), kPi - 3.1372293304598076, 1e-9)
        << i;
  }
  pe_pcsinfo_t a{}, b{};
  ASSERT_EQ(pe_hzn_lambert_azimuthal_eqarea_auxs_vector.info(&a, nullptr, kEllipsoid, kDeg, p.p), 0);
  // Tracing on the auxiliary sphere changes the shape of the horizon slightly but must not change
  // which poles it holds or its flags.
  ASSERT_EQ(pe_hzn_lambert_azimuthal_eqarea_vector.info(&b, nullptr, kEllipsoid, kDeg, p.p), 0);
  EXPECT_EQ(a.poles, b.poles);
  EXPECT_EQ(a.flags1, b.flags1);
  // The projected ring is finite on the authalic sphere.
  Horizon r(pe_hzn_lambert_azimuthal_eqarea_auxs_vector.horizon_pcs(kEllipsoid, p.p));
  ASSERT_NE(r.h, nullptr);
  // A vertex too close to the antipode could project to infinity, so the whole ring is scanned
  // instead of a few samples.
  for (int i = 0; i < r.h->size; ++i) ASSERT_TRUE(std::isfinite(r.x(i)) && std::isfinite(r.y(i))) << i;
}

TEST(Azimuthal_horizons, defaults_counts) {
  struct Row {
    const pe_hzn_vector_t *record;
    int count;
  };
  for (const Row r :
       {Row{&pe_hzn_azimuthal_equidistant_auxs_vector, 5}, Row{&pe_hzn_stereographic_auxs_vector, 6},
        Row{&pe_hzn_local_vector, 6}, Row{&pe_hzn_igac_plano_cartesiano_vector, 6},
        Row{&pe_hzn_vertical_near_side_perspective_vector, 5}, Row{&pe_hzn_new_zealand_map_grid_vector, 4}}) {
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    // The driver fills the array with new parameters and returns how many it made.
    EXPECT_EQ(r.record->defaults(parms), r.count) << r.record->code;
    // The caller frees the parameters. They sit in scattered slots, so the loop walks the full
    // array and not just the first count entries.
    for (auto *q : parms) pe_parameter_del(q);
  }
}

// Every grid point the horizon calls inside projects and comes back; the
// points in the cut-out hole about the antipode are outside.
TEST(Azimuthal_horizons, points_inside_round_trip) {
  pe_test::Owner own;
  struct Row {
    const char *projection, *parameters;
    // A row with NaN here has no hole, because its horizon spans less than a hemisphere; this also
    // selects the final check.
    double hole_lon, hole_lat;  // a point in the cut-out hole, or NaN
  };
  // The antipode of (10, 30) is (-170, -30), and the hole point given lies about 0.1 degrees from
  // it, inside the quarter-degree hole. For the stereographic row the point is the exact antipode
  // of (-40, 20).
  const Row rows[] = {
      {"Azimuthal_Equidistant", "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_Origin\",30.0]",
       -170.1, -30.05},
      {"Lambert_Azimuthal_Equal_Area",
       "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_Origin\",30.0]", -170.1, -30.05},
      {"Stereographic",
       "PARAMETER[\"Central_Meridian\",-40.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_"
       "Origin\",20.0]",
       140, -20},
      {"Gnomonic", "PARAMETER[\"Longitude_Of_Center\",20.0],PARAMETER[\"Latitude_Of_Center\",10.0]", NAN,
       NAN},
      {"Orthographic", "PARAMETER[\"Longitude_Of_Center\",20.0],PARAMETER[\"Latitude_Of_Center\",40.0]", NAN,
       NAN},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.projection);
    const std::string wkt =
        std::string(
            "PROJCS[\"A\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
            "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"") +
        r.projection + "\"]," + r.parameters + ",UNIT[\"Meter\",1.0]]";
    pe_projcs_t *pcs = pe_projcs_from_string(wkt.c_str());
    ASSERT_NE(pcs, nullptr);
    own(pcs);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    int inside = 0, outside = 0;
    // The half-degree offsets keep the grid off the poles and the 180 degree meridian. The steps
    // are exact in binary, so both loops reach their last value, giving 60 by 120 points.
    for (double lat = -88.5; lat <= 88.5; lat += 3)
      for (double lon = -178.5; lon <= 178.5; lon += 3) {
        // A relation of 4 means inside. Other results, a point on the boundary among them, count
        // as outside and are not projected.
        if (pe_point_to_horizon_relation(pcs, gcs.h, 1, lon, lat) != 4) {
          ++outside;
          continue;
        }
        ++inside;
        // Both conversions overwrite pt, so lon and lat keep the start for comparison.
        double pt[1][2] = {{lon, lat}};
        ASSERT_EQ(pe_geog_to_proj(pcs, 1, pt), 1) << lon << " " << lat;
        ASSERT_TRUE(std::isfinite(pt[0][0]) && std::isfinite(pt[0][1]));
        ASSERT_EQ(pe_proj_to_geog(pcs, 1, pt), 1) << lon << " " << lat;
        // Next to the antipode the inverses lose digits; the accuracy is
        // asked well inside the area.
        if (!std::isnan(r.hole_lon) &&
            arc(r.hole_lon * kDeg, r.hole_lat * kDeg, lon * kDeg, lat * kDeg) < 5 * kDeg)
          continue;
        ASSERT_NEAR(pt[0][1], lat, 1e-9) << lon << " " << lat;
        // Longitudes may come back a full turn away: 178.5 returned as -181.5 differs by 360, and
        // the remainder reduces that to 0.
        ASSERT_NEAR(std::remainder(pt[0][0] - lon, 360.0), 0, 1e-9) << lon << " " << lat;
      }
    // Guards against an empty test: a horizon that rejected the whole grid would otherwise pass.
    EXPECT_GT(inside, 0);
    if (!std::isnan(r.hole_lon)) {
      // A hole of a quarter degree slips between grid points three degrees apart, so outside can
      // stay 0 for such rows. The hole is therefore probed directly at its own point.
      EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon, r.hole_lat), 0);
    } else {
      // Without a hole, much of the globe lies beyond the horizon, so the grid must have met some
      // outside points.
      EXPECT_GT(outside, 0);
    }
  }
}

}  // namespace
