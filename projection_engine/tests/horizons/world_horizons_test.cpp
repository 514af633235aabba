// Horizons, facts and domains of the world projections: the outline each
// traces (point or straight-line poles, Eckert I and II's straight edges,
// the loximuthal's fine polar steps, the Goode homolosine's lobes) and the
// slivers the interrupted Goode cuts out. Projected vertices are checked
// against PROJ on the sphere a = 6378137 (proj(1) commands beside the values).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../support/pe_owner.h"
#include "horizon_test_support.h"
#include "horizons/horizon_support.h"
#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/pe.h"

namespace {

using namespace pe_test;

struct Parms {
  double p[PE_PARM_MAX] = {0};
  Parms &deg(int slot, double v) { return p[slot] = v * kDeg, *this; }
  Parms &raw(int slot, double v) { return p[slot] = v, *this; }
};

TEST(World_horizons, outlines_match_proj) {
  struct Vertex {
    int i;
    double x, y;
  };
  struct Row {
    const char *name;
    const pe_hzn_vector_t *record;
    Parms parms;
    int size;
    Vertex v[2];
  };
  // The western edge lies eps inside -180 degrees; PROJ was given that
  // longitude (-179.99999999987395 for Mollweide's 2.2e-12 rad,
  // -179.99999999998855 for 2e-13, -179.99999988540844 for 2e-9,
  // -179.9999885408441 for 2e-7).
  const Row rows[] = {
      // proj -f %.6f +proj=moll +R=6378137: (W, -89), (W, 0)
      {"mollweide",
       &pe_hzn_mollweide_vector,
       Parms().deg(2, 40),
       1465,
       {{10, -1281329.820053, -8997266.899153}, {366, -18040095.696135, 0}}},
      // proj -f %.6f +proj=eck4 +R=6378137: (W, -89)
      {"eckert iv",
       &pe_hzn_eckert_iv_vector,
       Parms(),
       1467,
       {{10, -8656389.888386, -8458335.769035}, {10, -8656389.888386, -8458335.769035}}},
      // proj -f %.6f +proj=robin +R=6378137: (W, 0); the module's table
      // parts from PROJ's towards the poles
      {"robinson",
       &pe_hzn_robinson_vector,
       Parms(),
       1467,
       {{366, -17005833.330524, 0}, {366, -17005833.330524, 0}}},
      // proj -f %.6f +proj=eck1 +R=6378137: (W, 0), (E, 0)
      {"eckert i", &pe_hzn_eckert_i_vector, Parms(), 7, {{1, -18460911.728025, 0}, {4, 18460911.728025, 0}}},
      // proj -f %.6f +proj=loxim +lat_1=40 +R=6378137: (W, -85), (W, 0)
      {"loximuthal",
       &pe_hzn_loximuthal_vector,
       Parms().deg(6, 40),
       3363,
       {{500, -11225653.146851, -13914936.349159}, {840, -18336142.074361, -4452779.631731}}},
      // proj -f %.6f +proj=wintri +lat_1=40 +R=6378137
      {"winkel tripel",
       &pe_hzn_winkel_tripel_vector,
       Parms().deg(3, 40),
       1467,
       {{10, -7849662.329766, -9962331.473604}, {366, -17693565.131365, 0}}},
      // proj -f %.6f +proj=goode +R=6378137: option 0 is uninterrupted; the
      // sinusoidal zone, (W, -36.5) and (W, 0)
      {"goode option 0",
       &pe_hzn_goode_homolosine_vector,
       Parms(),
       1465,
       {{220, -16107287.525604, -4063161.413954}, {366, -20037507.067162, 0}}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    Parms p = r.parms;
    Horizon h(r.record->horizon_pcs(kSphere, p.p));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_POLYGON);
    EXPECT_EQ(h.h->inclusive, 1);
    ASSERT_EQ(h.h->size, r.size);
    EXPECT_EQ(p.p[2], 0.0);  // traced about Greenwich
    EXPECT_EQ(h.x(r.size - 1), h.x(0));
    EXPECT_EQ(h.y(r.size - 1), h.y(0));
    for (const Vertex &v : r.v) {
      EXPECT_NEAR(h.x(v.i), v.x, 1e-3) << v.i;
      EXPECT_NEAR(h.y(v.i), v.y, 1e-3) << v.i;
    }
    // Every member has the whole globe as its geographic horizon.
    Parms q = r.parms;
    Horizon g(r.record->horizon_gcs(kSphere, q.p));
    ASSERT_NE(g.h, nullptr);
    EXPECT_EQ(g.h->kind, PE_HORIZON_ENVELOPE);
  }
  // The point poles of Mollweide start and end on the south pole; the
  // straight-line poles of Eckert IV run along the north pole.
  Parms m;
  Horizon moll(pe_hzn_mollweide_vector.horizon_pcs(kSphere, m.p));
  EXPECT_NEAR(moll.y(0), -9020047.847898, 1e-3);  // proj: 0 -90
  EXPECT_EQ(moll.x(0), 0.0);
  Parms rb;
  Horizon robin(pe_hzn_eckert_iv_vector.horizon_pcs(kSphere, rb.p));
  EXPECT_NEAR(robin.y(732), 8460601.461472, 1e-3);  // proj: 0 90
  EXPECT_EQ(robin.y(733), robin.y(732));
  EXPECT_NEAR(robin.x(733), -robin.x(732), 1e-6);
}

TEST(World_horizons, facts_by_pole_shape) {
  struct Row {
    const char *name;
    const pe_hzn_vector_t *record;
    Parms parms;
    uint8_t poles, flags1;
  };
  const uint8_t point = pe_hzn::pole_byte(1, 1, 1, 1), line = pe_hzn::pole_byte(1, 2, 1, 2);
  const Row rows[] = {
      {"mollweide", &pe_hzn_mollweide_vector, Parms(), point, 0x16},
      {"mollweide auxiliary sphere", &pe_hzn_mollweide_auxs_vector, Parms(), point, 0x16},
      {"robinson", &pe_hzn_robinson_vector, Parms(), line, 0x1E},
      {"eckert iv auxiliary sphere", &pe_hzn_eckert_iv_auxs_vector, Parms(), line, 0x1E},
      {"eckert i", &pe_hzn_eckert_i_vector, Parms(), line, 0x1E},
      // Traced with short polar lines, but its poles are points.
      {"loximuthal", &pe_hzn_loximuthal_vector, Parms().deg(6, 40), point, 0x16},
      {"winkel tripel at 90", &pe_hzn_winkel_tripel_vector, Parms().deg(3, 90), point, 0x16},
      {"winkel tripel at 40", &pe_hzn_winkel_tripel_vector, Parms().deg(3, 40), line, 0x1E},
      {"goode option 0", &pe_hzn_goode_homolosine_vector, Parms(), point, 0x04},
      {"goode option 1", &pe_hzn_goode_homolosine_vector, Parms().raw(15, 1), point, 0x05},
      {"goode option 0.9995", &pe_hzn_goode_homolosine_vector, Parms().raw(15, 0.9995), point, 0x05},
      {"goode option 2", &pe_hzn_goode_homolosine_vector, Parms().raw(15, 2), point, 0x05},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    pe_pcsinfo_t info{};
    Parms p = r.parms;
    p.deg(2, -30);
    ASSERT_EQ(r.record->info(&info, nullptr, kSphere, kDeg, p.p), 0);
    EXPECT_DOUBLE_EQ(info.central_meridian, -30);
    EXPECT_EQ(info.poles, r.poles) << std::hex << int(info.poles);
    EXPECT_EQ(info.flags1, r.flags1) << std::hex << int(info.flags1);
  }
  // The Goode facts clear the bits they own even when they arrive set.
  pe_pcsinfo_t info{};
  info.flags1 = 0xFF;
  Parms p;
  pe_hzn_goode_homolosine_vector.info(&info, nullptr, kSphere, kDeg, p.p);
  EXPECT_EQ(info.flags1, 0xFF & ~(pe_hzn::edge_duplicated | pe_hzn::cm_vertical));
}

TEST(World_horizons, goode_interruptions) {
  Parms p = Parms().raw(15, 1);
  Horizon g(pe_hzn_goode_homolosine_vector.horizon_gcs(kSphere, p.p));
  ASSERT_NE(g.h, nullptr);
  ASSERT_EQ(g.h->nump, 5);
  struct Hole {
    int size;
    double lon;
    int replicate;
    double far_lat;  // the pole the cut reaches from the equator
  };
  const Hole holes[] = {
      {1443, 180, 1, 0}, {722, -40, 2, 90}, {722, -100, 2, -90}, {722, -20, 2, -90}, {722, 80, 1, -90}};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g.h[r].kind, PE_HORIZON_POLYGON);
    EXPECT_EQ(g.h[r].inclusive, 0);
    EXPECT_EQ(g.h[r].replicate, holes[r].replicate);
    ASSERT_EQ(g.h[r].size, holes[r].size);
    const int last = holes[r].size - 1;
    EXPECT_EQ(g.x(last, r), g.x(0, r));
    EXPECT_EQ(g.y(last, r), g.y(0, r));
    for (int i = 0; i < holes[r].size; ++i)
      ASSERT_NEAR(g.x(i, r), pe_delta(holes[r].lon * kDeg), 2e-7 + 1e-15) << i;
    if (holes[r].size == 722) {
      EXPECT_EQ(g.y(0, r), 0.0);
      EXPECT_DOUBLE_EQ(g.y(360, r), holes[r].far_lat * kDeg);
    }
  }

  // The lobed outline: six runs of 720 vertices, each from a lobe's pole.
  for (double option : {1.0, 2.0}) {
    Parms q = Parms().raw(15, option);
    Horizon h(pe_hzn_goode_homolosine_vector.horizon_pcs(kSphere, q.p));
    ASSERT_NE(h.h, nullptr);
    ASSERT_EQ(h.h->size, 4321);
    EXPECT_EQ(h.x(4320), h.x(0));
    EXPECT_EQ(h.y(4320), h.y(0));
    for (int i = 0; i < 4321; ++i) ASSERT_TRUE(std::isfinite(h.x(i)) && std::isfinite(h.y(i))) << i;
  }

  // An option that is no number or out of range is option 0, not undefined
  // behaviour.
  for (double option : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, double(INFINITY)}) {
    SCOPED_TRACE(option);
    Parms q = Parms().raw(15, option);
    Horizon h(pe_hzn_goode_homolosine_vector.horizon_pcs(kSphere, q.p));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->size, 1465);
    Parms r = Parms().raw(15, option);
    Horizon e(pe_hzn_goode_homolosine_vector.horizon_gcs(kSphere, r.p));
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(e.h->kind, PE_HORIZON_ENVELOPE);
  }
}

TEST(World_horizons, defaults) {
  struct Row {
    const pe_hzn_vector_t *record;
    int count, extra_slot;
  };
  for (const Row &r : {Row{&pe_hzn_winkel_tripel_vector, 4, 3}, Row{&pe_hzn_goode_homolosine_vector, 4, 15},
                       Row{&pe_hzn_loximuthal_vector, 4, 6}, Row{&pe_hzn_polyconic_vector, 4, 6},
                       Row{&pe_hzn_mollweide_auxs_vector, 4, 12}, Row{&pe_hzn_robinson_vector, 3, -1}}) {
    SCOPED_TRACE(r.record->code);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    EXPECT_EQ(r.record->defaults(parms), r.count);
    for (int slot : {0, 1, 2}) EXPECT_NE(parms[slot], nullptr) << slot;
    if (r.extra_slot >= 0) {
      EXPECT_NE(parms[r.extra_slot], nullptr);
    }
    for (auto *q : parms) pe_parameter_del(q);
  }
  // Polyconic has no domain function of its own: its outline gives it.
  EXPECT_EQ(pe_hzn_polyconic_vector.pcsminmax, nullptr);
  EXPECT_NE(pe_hzn_mollweide_vector.pcsminmax, nullptr);
}

TEST(World_horizons, domains) {
  Owner own;
  // The loximuthal map is widest where x(180, phi) peaks: found here by
  // scanning the latitudes, against the domain's Newton iteration.
  for (double cp : {40.0, -25.0}) {
    SCOPED_TRACE(cp);
    pe_projcs_t *pcs =
        own(wgs84_pcs("Loximuthal", "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Central_Parallel\"," +
                                        std::to_string(cp) + "]"));
    ASSERT_NE(pcs, nullptr);
    double lo[2], hi[2];
    ASSERT_EQ(pe_hzn_loximuthal_vector.pcsminmax(pcs, lo, hi), 1);
    double widest = 0;
    for (double lat = -89.99; lat <= 89.99; lat += 0.01) {
      double pt[1][2] = {{10 + 179.999999, lat}};
      pe_geog_to_proj(pcs, 1, pt);
      if (std::isfinite(pt[0][0])) widest = std::fmax(widest, pt[0][0]);
    }
    EXPECT_NEAR(hi[0], widest, 1.0);
    EXPECT_NEAR(lo[0], -widest, 1.0);
  }
  // At a central parallel of 0 the iteration has no start; the map is then
  // widest at the equator, pi*a across each half.
  pe_projcs_t *zero =
      own(wgs84_pcs("Loximuthal", "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Central_Parallel\",0.0]"));
  ASSERT_NE(zero, nullptr);
  double lo[2], hi[2];
  ASSERT_EQ(pe_hzn_loximuthal_vector.pcsminmax(zero, lo, hi), 1);
  EXPECT_NEAR(hi[0], kPi * kA, 1e-3);
  EXPECT_NEAR(lo[0], -kPi * kA, 1e-3);
  EXPECT_TRUE(std::isfinite(lo[1]) && std::isfinite(hi[1]));

  // The Goode domain reaches the equator's ends and the poles.
  pe_projcs_t *goode =
      own(wgs84_pcs("Goode_Homolosine", "PARAMETER[\"Central_Meridian\",50.0],PARAMETER[\"Option\",1.0]"));
  ASSERT_NE(goode, nullptr);
  ASSERT_EQ(pe_hzn_goode_homolosine_vector.pcsminmax(goode, lo, hi), 1);
  EXPECT_GT(hi[0], 2e7);
  EXPECT_NEAR(hi[0], -lo[0], 1e-6);
  EXPECT_NEAR(hi[1], -lo[1], 1e-6);
}

TEST(World_horizons, points_inside_round_trip) {
  Owner own;
  struct Row {
    const char *projection, *parameters;
    double hole_lon, hole_lat;  // a point in a sliver, or NaN
  };
  const Row rows[] = {
      {"Mollweide", "PARAMETER[\"Central_Meridian\",20.0]", NAN, NAN},
      {"Robinson", "PARAMETER[\"Central_Meridian\",-60.0]", NAN, NAN},
      {"Winkel_Tripel", "PARAMETER[\"Standard_Parallel_1\",50.459], PARAMETER[\"Central_Meridian\",0.0]", NAN,
       NAN},
      {"Goode_Homolosine", "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Option\",1.0]", -40, 30},
      {"Goode_Homolosine", "PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Option\",2.0]", 70, 45},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.projection) + " " + r.parameters);
    pe_projcs_t *pcs = own(wgs84_pcs(r.projection, r.parameters));
    ASSERT_NE(pcs, nullptr);
    Horizon gcs(pe_horizon_gcs_generate(pcs));
    ASSERT_NE(gcs.h, nullptr);
    EXPECT_GT(expect_inside_points_round_trip(pcs, gcs.h, 3, 1e-9), 7000);
    if (std::isnan(r.hole_lon)) continue;
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon, r.hole_lat), 0);
    EXPECT_EQ(pe_point_to_horizon_relation(pcs, gcs.h, 1, r.hole_lon, -r.hole_lat), 4);
  }
}

}  // namespace
