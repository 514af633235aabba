// Horizons, facts and domains of the cylindrical projections: the closed-form
// rectangles of the normal cylinders, the bands and sphere holes of the
// transverse ones, checked against PROJ on the projected outline and by the
// round trip of every point the horizon calls inside.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../math/csv_fixture.h"
#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/pe.h"
#include "pe/projection_drivers.h"

namespace {

using namespace pe_test;  // the shared constants, Horizon and Owner

const char *const kWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *const kSphereGcs =
    "GEOGCS[\"GCS_Sphere\",DATUM[\"D_Sphere\",SPHEROID[\"Sphere\",6378137.0,0.0]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// A projected system in metres from its projection name and parameters.
pe_projcs_t *make_pcs(Owner &own, const char *gcs, const std::string &projection,
                      const std::vector<std::pair<std::string, double>> &parms) {
  std::string wkt = "PROJCS[\"P\"," + std::string(gcs) + ",PROJECTION[\"" + projection + "\"]";
  for (const auto &p : parms) {
    std::ostringstream v;
    v.precision(17);
    v << p.second;
    wkt += ",PARAMETER[\"" + p.first + "\"," + v.str() + "]";
  }
  wkt += ",UNIT[\"Meter\",1.0]]";
  pe_projcs_t *pcs = pe_projcs_from_string(wkt.c_str());
  return pcs ? own(pcs) : nullptr;
}

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms(double cm = 0, double sp1 = 0, double k0 = 1, double phi0 = 0, double aux = 0) {
    p[2] = cm * kDeg, p[3] = sp1 * kDeg, p[5] = k0, p[6] = phi0 * kDeg, p[12] = aux;
  }
};

// ---- Normal cylinders ----------------------------------------------------

struct Rectangle_case {
  const char *name;
  const pe_hzn_vector_t *record;
  const double *sphere;
  double sp1_deg, aux;
  double minx, miny, maxx, maxy;  // metres
};

TEST(Cylindrical_horizons, normal_cylinders_are_closed_form_rectangles) {
  const double cos30 = 0.8660254037844386;
  const double pc_x = 20037508.342788246, pc_y = 10018754.171394622;
  const double rq = pe_auth_r(kA, kE2), b = kA * std::sqrt(1 - kE2);
  const Rectangle_case cases[] = {
      {"plate carree", &pe_hzn_plate_carree_vector, kSphere, 0, 0, -pc_x, -pc_y, pc_x, pc_y},
      {"equidistant 60", &pe_hzn_equidistant_cylindrical_vector, kSphere, 60, 0, -(kPi * kA * 0.5 - 1e-6),
       -pc_y, kPi * kA * 0.5 - 1e-6, pc_y},
      {"mercator sphere", &pe_hzn_mercator_vector, kSphere, 0, 0, -pc_x, -4.7413487603646916 * kA, pc_x,
       4.741348760364697 * kA},
      {"behrmann sphere", &pe_hzn_behrmann_vector, kSphere, 0, 0, -(kPi * kA * cos30 - 1e-6), -kA / cos30,
       kPi * kA * cos30 - 1e-6, kA / cos30},
      {"miller", &pe_hzn_miller_cylindrical_vector, kSphere, 0, 0, -pc_x, kA * -1.842730034701113 / 0.8, pc_x,
       kA * 1.8427300347011126 / 0.8},
      // The auxiliary sphere of type 1 is the semi-minor axis, 3 the
      // authalic sphere with the authalic latitude of the parallel.
      {"miller auxs type 1", &pe_hzn_miller_cylindrical_auxs_vector, kEllipsoid, 0, 1, -(kPi * b - 1e-6),
       b * -1.842730034701113 / 0.8, kPi * b - 1e-6, b * 1.8427300347011126 / 0.8},
      {"equidistant auxs type 3", &pe_hzn_equidistant_cylindrical_auxs_vector, kEllipsoid, 40, 3,
       -(kPi * rq * std::cos(pe_phi_to_beta(kE2, 40 * kDeg)) - 1e-6), -rq * kHalfPi,
       kPi * rq * std::cos(pe_phi_to_beta(kE2, 40 * kDeg)) - 1e-6, rq * kHalfPi},
      // Values that select no type fall back to the semi-major axis.
      {"mercator auxs NaN type", &pe_hzn_mercator_auxs_vector, kEllipsoid, 0, NAN, -pc_x,
       -4.7413487603646916 * kA, pc_x, 4.741348760364697 * kA},
      {"mercator auxs huge type", &pe_hzn_mercator_auxs_vector, kEllipsoid, 0, 1e300, -pc_x,
       -4.7413487603646916 * kA, pc_x, 4.741348760364697 * kA},
      {"equidistant ellipsoidal", &pe_hzn_equidistant_cylindrical_ellipsoidal_vector, kEllipsoid, 0, 0, -pc_x,
       -pe_rect_r(kA, kE2) * kHalfPi, pc_x, pe_rect_r(kA, kE2) * kHalfPi},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Parms p(30, c.sp1_deg, 1, 0, c.aux);
    Horizon h(c.record->horizon_pcs(c.sphere, p.p));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
    EXPECT_EQ(h.h->inclusive, 1);
    EXPECT_EQ(h.h->size, 2);
    EXPECT_NEAR(h.x(0), c.minx, 1e-6);
    EXPECT_NEAR(h.y(0), c.miny, 1e-6);
    EXPECT_NEAR(h.x(1), c.maxx, 1e-6);
    EXPECT_NEAR(h.y(1), c.maxy, 1e-6);
  }
}

TEST(Cylindrical_horizons, equal_area_with_a_polar_parallel_has_no_horizon) {
  Parms p(0, 90);
  EXPECT_EQ(pe_hzn_cylindrical_eqarea_vector.horizon_pcs(kSphere, p.p), nullptr);
  Parms q(0, 30);
  Horizon h(pe_hzn_cylindrical_eqarea_vector.horizon_pcs(kSphere, q.p));
  ASSERT_NE(h.h, nullptr);
  EXPECT_NEAR(h.y(1), kA / std::cos(30 * kDeg), 1e-6);
}

TEST(Cylindrical_horizons, mercator_stops_at_89_degrees) {
  Parms p(0);
  Horizon g(pe_hzn_mercator_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->replicate, 3);
  EXPECT_DOUBLE_EQ(g.y(0), -89 * kDeg);
  EXPECT_DOUBLE_EQ(g.y(1), 89 * kDeg);
  EXPECT_DOUBLE_EQ(g.x(0), -kPi + 2e-7);
  EXPECT_DOUBLE_EQ(g.x(1), kPi - 2e-7);
  Parms p180(180);
  Horizon g180(pe_hzn_mercator_vector.horizon_gcs(kSphere, p180.p));
  ASSERT_NE(g180.h, nullptr);
  EXPECT_EQ(g180.h->replicate, 1);
  EXPECT_DOUBLE_EQ(g180.x(0), 2e-7);

  // On the authalic sphere 89 degrees is an authalic latitude.
  Parms aux(0, 0, 1, 0, 3);
  Horizon ga(pe_hzn_mercator_auxs_vector.horizon_gcs(kEllipsoid, aux.p));
  ASSERT_NE(ga.h, nullptr);
  EXPECT_DOUBLE_EQ(ga.y(1), pe_beta_to_phi(kE2, 89 * kDeg));
  EXPECT_GT(ga.y(1), 89 * kDeg);

  Owner own;
  pe_projcs_t *pcs =
      make_pcs(own, kWgs84, "Mercator", {{"Central_Meridian", 100}, {"Standard_Parallel_1", 0}});
  ASSERT_NE(pcs, nullptr);
  pe_pcsinfo_t *info = pe_pcsinfo_generate_extended(pcs, 3);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->poles, 0);
  EXPECT_NEAR(info->domain_maxx, kPi * kA, 1e-3);
  double top[1][2] = {{0, 89}};
  pe_geog_to_proj(pcs, 1, top);
  EXPECT_NEAR(info->domain_maxy, top[0][1], 1e-6);
  EXPECT_NEAR(info->central_meridian, 100, 1e-12);
  pe_pcsinfo_del(info);
}

// ---- Facts ---------------------------------------------------------------

struct Facts_case {
  const char *name;
  const pe_hzn_vector_t *record;
  const double *sphere;
  uint8_t poles, flags1, flags2;
};

TEST(Cylindrical_horizons, facts_by_member_and_figure) {
  const Facts_case cases[] = {
      {"plate carree", &pe_hzn_plate_carree_vector, kEllipsoid, 0x99, 0x16, 1},
      {"cylindrical equal area", &pe_hzn_cylindrical_eqarea_vector, kSphere, 0x99, 0x16, 1},
      {"miller auxs", &pe_hzn_miller_cylindrical_auxs_vector, kEllipsoid, 0x99, 0x16, 1},
      {"mercator", &pe_hzn_mercator_vector, kEllipsoid, 0x00, 0x12, 1},
      {"mercator auxs", &pe_hzn_mercator_auxs_vector, kSphere, 0x00, 0x12, 1},
      {"gauss-kruger sphere", &pe_hzn_gauss_kruger_vector, kSphere, 0x66, 0x16, 0},
      {"gauss-kruger ellipsoid", &pe_hzn_gauss_kruger_vector, kEllipsoid, 0x55, 0x18, 0},
      {"transverse mercator ellipsoid", &pe_hzn_transverse_mercator_vector, kEllipsoid, 0x55, 0x18, 0},
      {"complex sphere", &pe_hzn_transverse_mercator_complex_vector, kSphere, 0x66, 0x16, 0},
      {"complex ellipsoid", &pe_hzn_transverse_mercator_complex_vector, kEllipsoid, 0x00, 0x10, 0},
      {"cassini sphere", &pe_hzn_cassini_vector, kSphere, 0x66, 0x16, 0},
      {"cassini ellipsoid", &pe_hzn_cassini_vector, kEllipsoid, 0x55, 0x12, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    pe_pcsinfo_t info{};
    Parms p(-60);
    ASSERT_EQ(c.record->info(&info, nullptr, c.sphere, kDeg, p.p), 0);
    EXPECT_DOUBLE_EQ(info.central_meridian, -60);
    EXPECT_EQ(info.poles, c.poles);
    EXPECT_EQ(info.flags1, c.flags1) << std::hex << int(info.flags1);
    EXPECT_EQ(info.flags2, c.flags2);
  }
}

TEST(Cylindrical_horizons, defaults_store_the_tabled_parameters) {
  struct Row {
    const pe_hzn_vector_t *record;
    std::vector<int> slots;
  };
  const Row rows[] = {
      {&pe_hzn_plate_carree_vector, {0, 1, 2}},
      {&pe_hzn_mercator_auxs_vector, {0, 1, 2, 3, 12}},
      {&pe_hzn_transverse_mercator_vector, {0, 1, 2, 5, 6}},
      {&pe_hzn_cassini_vector, {0, 1, 2, 5, 6}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.record->code);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    EXPECT_EQ(r.record->defaults(parms), static_cast<int>(r.slots.size()));
    for (int s : r.slots) {
      EXPECT_NE(parms[s], nullptr) << s;
    }
    for (auto *p : parms) pe_parameter_del(p);
  }
}

// ---- Transverse cylinders -------------------------------------------------

TEST(Cylindrical_horizons, ellipsoidal_bands_replicate_across_the_antimeridian) {
  struct Row {
    const pe_hzn_vector_t *record;
    double cm, half_width, lat;
    int replicate;
  };
  const Row rows[] = {
      {&pe_hzn_gauss_kruger_vector, 150, 45, 90, 1},
      {&pe_hzn_gauss_kruger_vector, 0, 45, 90, 3},
      {&pe_hzn_transverse_mercator_vector, -150, 45, 90, 2},
      {&pe_hzn_cassini_vector, 45, 45, 90, 3},
      {&pe_hzn_transverse_mercator_complex_vector, 100, 80, 89, 1},
      {&pe_hzn_transverse_mercator_complex_vector, -80, 80, 89, 3},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.cm);
    Parms p(r.cm);
    Horizon h(r.record->horizon_gcs(kEllipsoid, p.p));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
    EXPECT_EQ(h.h->replicate, r.replicate);
    EXPECT_NEAR(h.x(0) / kDeg, r.cm - r.half_width, 1e-9);
    EXPECT_NEAR(h.x(1) / kDeg, r.cm + r.half_width, 1e-9);
    EXPECT_NEAR(h.y(1) / kDeg, r.lat, 1e-9);
  }
}

// A row of an outline fixture (vertex, lon, lat in degrees, the reference's
// x, y) with the module's own image of that one vertex, about a zero
// central meridian on the ellipsoid.
struct Outline_row {
  int vertex;
  double lon, x, y;
  double own[2];
};

template <class Check>
void for_each_outline_row(const char *file, size_t at_least,
                          int (*forward)(const double[2], const double[PE_PARM_MAX], int, double[][2],
                                         const int32_t *, const double *),
                          Check check) {
  const auto t = pe_test::read_csv(file);
  ASSERT_GT(t.rows.size(), at_least);
  for (const auto &r : t.rows) {
    Outline_row row{std::stoi(r[0]),
                    pe_test::to_double(r[1]),
                    pe_test::to_double(r[3]),
                    pe_test::to_double(r[4]),
                    {pe_test::to_double(r[1]) * kDeg, pe_test::to_double(r[2]) * kDeg}};
    SCOPED_TRACE(row.vertex);
    Parms zero(0);
    double v[1][2] = {{row.own[0], row.own[1]}};
    ASSERT_EQ(forward(kEllipsoid, zero.p, 1, v, nullptr, nullptr), 1);
    row.own[0] = v[0][0], row.own[1] = v[0][1];
    check(row);
  }
}

TEST(Cylindrical_horizons, gauss_kruger_outline_matches_proj) {
  Parms p(150);
  Horizon h(pe_hzn_gauss_kruger_vector.horizon_pcs(kEllipsoid, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 1681);
  EXPECT_EQ(h.h->inclusive, 1);
  EXPECT_EQ(p.p[2], 0.0);  // traced about a zero central meridian
  for_each_outline_row("horizon_gauss_kruger_outline.csv", 40, pe_prj_gauss_kruger_fwd,
                       [&](const Outline_row &r) {
                         // The vertex is the module's image of the stated outline vertex...
                         EXPECT_EQ(h.x(r.vertex), r.own[0]);
                         EXPECT_EQ(h.y(r.vertex), r.own[1]);
                         // ...and agrees with PROJ's series to 1 mm where both series hold,
                         // within 30 degrees of the central meridian (at 45 degrees the two
                         // truncated series part by metres).
                         if (std::fabs(r.lon) <= 30) {
                           EXPECT_NEAR(h.x(r.vertex), r.x, 1e-3);
                           EXPECT_NEAR(h.y(r.vertex), r.y, 1e-3);
                         }
                       });
  // Symmetric about both axes.
  EXPECT_NEAR(h.x(840), -h.x(0), 1e-6);
  EXPECT_NEAR(h.y(840), -h.y(0), 1e-6);
  EXPECT_NEAR(h.x(1680), h.x(0), 1e-6);
  EXPECT_NEAR(h.y(1680), h.y(0), 1e-6);
}

// The outline is traced 80 degrees either side of the central meridian,
// where only an exact mapping holds (PROJ's series part by 137 m there), and
// its forward starts each vertex's Newton steps from the last vertex's root:
// every vertex is the point's own image, as far as the roots go.
TEST(Cylindrical_horizons, complex_transverse_outline_matches_the_exact_mapping) {
  Parms p(0);
  Horizon h(pe_hzn_transverse_mercator_complex_vector.horizon_pcs(kEllipsoid, p.p));
  ASSERT_NE(h.h, nullptr);
  ASSERT_EQ(h.h->size, 6761);
  for_each_outline_row("horizon_transverse_mercator_complex_outline.csv", 300,
                       pe_prj_transverse_mercator_complex_fwd, [&](const Outline_row &r) {
                         EXPECT_NEAR(h.x(r.vertex), r.own[0], 1e-6);
                         EXPECT_NEAR(h.y(r.vertex), r.own[1], 1e-6);
                         EXPECT_NEAR(h.x(r.vertex), r.x, 2e-6);
                         EXPECT_NEAR(h.y(r.vertex), r.y, 2e-6);
                       });
}

// With the origin on the equator the outline's quarters are mirror images;
// an origin off it only moves every vertex down by the origin's northing.
// The outline off the equator is every vertex's own image, so comparing
// the two checks each mirrored vertex, and that the mirrors are not used
// where the origin would break them.
TEST(Cylindrical_horizons, complex_transverse_outline_off_the_equator_is_the_equator_one_shifted) {
  Parms equator(0);
  Horizon h0(pe_hzn_transverse_mercator_complex_vector.horizon_pcs(kEllipsoid, equator.p));
  ASSERT_NE(h0.h, nullptr);
  ASSERT_EQ(h0.h->size, 6761);
  EXPECT_EQ(h0.x(6760), h0.x(0));
  EXPECT_EQ(h0.y(6760), h0.y(0));
  for (double phi0 : {30.0, -45.0, 0.5}) {
    SCOPED_TRACE(phi0);
    Parms p(0, 0, 1, phi0);
    Horizon h(pe_hzn_transverse_mercator_complex_vector.horizon_pcs(kEllipsoid, p.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->size, 6761);
    double origin[1][2] = {{0.0, phi0 * kDeg}};
    Parms q(0);
    ASSERT_EQ(pe_prj_transverse_mercator_complex_fwd(kEllipsoid, q.p, 1, origin, nullptr, nullptr), 1);
    for (int i = 0; i < 6761; ++i) {
      ASSERT_NEAR(h.x(i), h0.x(i), 1e-6) << i;
      ASSERT_NEAR(h.y(i), h0.y(i) - origin[0][1], 1e-6) << i;
    }
  }
}

TEST(Cylindrical_horizons, transverse_mercator_is_the_gauss_kruger_record) {
  for (const double *sphere : {kSphere, kEllipsoid}) {
    Parms p(20), q(20);
    Horizon a(pe_hzn_transverse_mercator_vector.horizon_pcs(sphere, p.p));
    Horizon b(pe_hzn_gauss_kruger_vector.horizon_pcs(sphere, q.p));
    ASSERT_NE(a.h, nullptr);
    ASSERT_NE(b.h, nullptr);
    ASSERT_EQ(a.h->size, b.h->size);
    for (int i = 0; i < a.h->size; ++i) {
      ASSERT_EQ(a.x(i), b.x(i));
      ASSERT_EQ(a.y(i), b.y(i));
    }
  }
}

// The sphere hole: two one-degree circles about the equator 90 degrees from
// the central meridian, joined along the far half of the equator.
TEST(Cylindrical_horizons, sphere_hole_circles_one_degree_about_the_far_points) {
  struct Row {
    double cm;
    int replicate;
  };
  for (const Row r : {Row{30, 2}, Row{-30, 1}, Row{120, 3}, Row{0, 2}}) {
    SCOPED_TRACE(r.cm);
    Parms p(r.cm);
    Horizon h(pe_hzn_gauss_kruger_vector.horizon_gcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_POLYGON);
    EXPECT_EQ(h.h->inclusive, 0);
    EXPECT_EQ(h.h->replicate, r.replicate);
    // 1440 points per circle with the one on the joining line dropped, and
    // the five joining vertices.
    EXPECT_EQ(h.h->size, 2 * 1439 + 5);
    const int n = h.h->size;
    EXPECT_EQ(h.x(0), h.x(n - 1));
    EXPECT_EQ(h.y(0), h.y(n - 1));
    const double d = r.cm * kDeg;
    const double c1 = d >= 0 ? d - 1.5 * kPi : d + kHalfPi, c2 = d >= 0 ? d - kHalfPi : d + 1.5 * kPi;
    for (int i = 0; i < n; ++i) {
      if (i == 1439 || i == 1440 || i >= n - 3) continue;  // joining vertices and the closing repeat
      const double c = i < 1439 ? c1 : c2;
      // On the circle: one degree of arc from its centre (on the sphere).
      const double arc = std::acos(std::cos(h.y(i)) * std::cos(h.x(i) - c));
      ASSERT_NEAR(arc, kDeg, 1e-9) << i;
      ASSERT_LE(std::fabs(h.x(i) - c), kHalfPi) << i;
    }
    EXPECT_NEAR(h.x(1439), c1 + kDeg, 1e-15);
    EXPECT_NEAR(h.x(1440), c2 - kDeg, 1e-15);
  }
  // Projected, the hole becomes the ring bounding the valid area.
  Parms p(30);
  Horizon g(pe_hzn_gauss_kruger_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->inclusive, 1);
  EXPECT_EQ(g.h->size, 2 * 1439 + 5);
}

TEST(Cylindrical_horizons, cassini_on_the_sphere) {
  Parms p(0);
  Horizon h(pe_hzn_cassini_vector.horizon_pcs(kSphere, p.p));
  ASSERT_NE(h.h, nullptr);
  EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_NEAR(h.x(0), -kA * kHalfPi, 1e-6);
  EXPECT_NEAR(h.y(0), -kA * kPi, 1e-6);
  EXPECT_NEAR(h.x(1), kA * kHalfPi, 1e-6);
  EXPECT_NEAR(h.y(1), kA * kPi, 1e-6);

  Parms q(10);
  Horizon g(pe_hzn_cassini_vector.horizon_gcs(kSphere, q.p));
  ASSERT_NE(g.h, nullptr);
  EXPECT_EQ(g.h->inclusive, 0);
  EXPECT_EQ(g.h->replicate, 2);
  ASSERT_EQ(g.h->size, 5);
  EXPECT_NEAR(g.x(0), (10 - 270) * kDeg - 2e-7, 1e-15);
  EXPECT_NEAR(g.x(2), (10 - 90) * kDeg + 2e-7, 1e-15);
  EXPECT_DOUBLE_EQ(g.y(1), 2e-7);
}

TEST(Cylindrical_horizons, traced_outlines_have_their_vertex_counts) {
  Parms p(0);
  Horizon tmc(pe_hzn_transverse_mercator_complex_vector.horizon_pcs(kEllipsoid, p.p));
  ASSERT_NE(tmc.h, nullptr);
  EXPECT_EQ(tmc.h->size, 6761);
  Parms q(0);
  Horizon cas(pe_hzn_cassini_vector.horizon_pcs(kEllipsoid, q.p));
  ASSERT_NE(cas.h, nullptr);
  EXPECT_EQ(cas.h->size, 3601);
  for (const Horizon *h : {&tmc, &cas})
    for (int i = 0; i < h->h->size; ++i) {
      ASSERT_TRUE(std::isfinite(h->x(i)) && std::isfinite(h->y(i))) << i;
    }
}

// ---- Through the generators ---------------------------------------------------

TEST(Cylindrical_horizons, domains_of_the_transverse_bands) {
  Owner own;
  pe_projcs_t *gk = make_pcs(
      own, kWgs84, "Gauss_Kruger",
      {{"False_Easting", 500000}, {"Central_Meridian", 150}, {"Scale_Factor", 1}, {"Latitude_Of_Origin", 0}});
  ASSERT_NE(gk, nullptr);
  double mn[2], mx[2];
  ASSERT_EQ(pe_hzn_gauss_kruger_vector.pcsminmax(gk, mn, mx), 1);
  // The band's width is the point 45 degrees east on the equator.
  double east[1][2] = {{150 + 45, 0}};
  pe_geog_to_proj(gk, 1, east);
  EXPECT_NEAR(mx[0], east[0][0], 1e-6);
  EXPECT_NEAR(mn[0], 1e6 - east[0][0], 1e-6);
  EXPECT_NEAR(mx[1], 10001965.729313, 1e-3);

  Horizon h(pe_horizon_pcs_generate(gk));
  ASSERT_NE(h.h, nullptr);
  EXPECT_EQ(h.h->size, 1681);
  EXPECT_NEAR(h.x(0), 500000, 1e-6);  // the false origin is added
}

// Every point the horizon calls inside projects and comes back.
TEST(Cylindrical_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    const char *gcs, *projection;
    double cm;
    bool grid_reaches_outside;
    double hole_lon;  // the eastern end of the sphere's hole on the equator, or NaN
  };
  const Row rows[] = {
      {kWgs84, "Gauss_Kruger", 150, true, NAN},     {kWgs84, "Transverse_Mercator", -20, true, NAN},
      {kWgs84, "Mercator", 0, false, NAN},          {kSphereGcs, "Cassini", 10, false, -80},
      {kSphereGcs, "Gauss_Kruger", 60, false, -30},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.projection);
    pe_projcs_t *pcs = make_pcs(own, r.gcs, r.projection,
                                {{"Central_Meridian", r.cm},
                                 {"Scale_Factor", 1},
                                 {"Standard_Parallel_1", 0},
                                 {"Latitude_Of_Origin", 0}});
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    int inside = 0, outside = 0;
    // Within 80 degrees of the equator, where the modules' inverses keep
    // their accuracy in longitude.
    for (double lat = -79.5; lat <= 79.5; lat += 3)
      for (double lon = -178.5; lon <= 178.5; lon += 3) {
        const int rel = pe_point_to_horizon_relation(pcs, gcs.h, 1, lon, lat);
        if (rel != 4) {
          ++outside;
          continue;
        }
        ++inside;
        double pt[1][2] = {{lon, lat}};
        ASSERT_EQ(pe_geog_to_proj(pcs, 1, pt), 1) << lon << " " << lat;
        ASSERT_TRUE(std::isfinite(pt[0][0]) && std::isfinite(pt[0][1]));
        ASSERT_EQ(pe_proj_to_geog(pcs, 1, pt), 1);
        // The bands' edges are kept away from; this tolerance is the modules'.
        ASSERT_NEAR(pe_delta((pt[0][0] - lon) * kDeg) / kDeg, 0, 1e-9) << lon << " " << lat;
        ASSERT_NEAR(pt[0][1], lat, 1e-9) << lon << " " << lat;
      }
    EXPECT_GT(inside, 0);
    if (r.grid_reaches_outside) {
      EXPECT_GT(outside, 0);
    }
    if (!std::isnan(r.hole_lon)) {
      // On the far half of the equator, and just off it.
      EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon - 5, 1e-8), 0);
      EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon - 5, 0.5), 4);
    }
  }
}

}  // namespace
