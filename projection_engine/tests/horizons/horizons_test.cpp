// Horizon arrays, the horizon list, the generators, the point-in-horizon
// test and the outline builders, checked by construction.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../support/pe_owner.h"
#include "internal/projections.h"
#include "pe/pe.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/projection_drivers.h"

namespace {

using pe_test::Owner;

// Builds small coordinate systems and hand-made rings whose horizons are known in advance, then
// compares what the library returns with those numbers. Systems made through the helpers belong to
// an Owner that each test declares first, while most horizon arrays go to the Horizon wrapper,
// which frees them at scope end. Custom projections carry the local horizon functions, so a test
// can follow one square or box from the function's radians or metres, through the generators, into
// the system's degrees or feet. The same systems and arrays then feed the point relation and the
// domain functions, where null, NaN and infinite input is tried as well.
constexpr double kPi = 3.141592653589793, kHalfPi = kPi / 2, kDeg = kPi / 180;

// Takes over one array returned by the library and passes it to pe_horizon_del on destruction, so
// an array must be given to one wrapper. Vertices lie in coord as x, y pairs: vertex 2 has its x
// at index 4 and its y at index 5. The accessors check neither the pointer nor the index, which is
// why the tests assert that h is not null before reading.
struct Horizon {
  pe_horizon_t *h;
  explicit Horizon(pe_horizon_t *p) : h(p) {}
  ~Horizon() { pe_horizon_del(h); }
  double x(int i, int r = 0) const { return h[r].coord[2 * i]; }
  double y(int i, int r = 0) const { return h[r].coord[2 * i + 1]; }
};

// Also spliced into the projected definition in mercator_pcs, so it must stay one complete GEOGCS
// element with no trailing comma.
const char *const kGcsDegrees =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// Horizon functions that a projection object carries itself.
pe_horizon_t *box_around_180(const double sphere[2], double parm[PE_PARM_MAX]) {
  // The caller's parameters are ignored and slot 2, the central meridian, is fixed at pi. The
  // system made by custom_pcs has its meridian at 0, so a box running from about 0 to 360 degrees
  // proves that this function was called.
  double p[PE_PARM_MAX] = {0};
  p[2] = kPi;
  (void)parm;
  return pe_horizon_gcs_normal_cylindrical(sphere, p);
}
// A closed ring in metres, before any false origin or unit is applied: four corners and the first
// one repeated, hence size 5 and ten doubles. The vertex array comes from the library's allocator
// because the library frees it along with the record.
pe_horizon_t *square_km(const double[2], double parm[PE_PARM_MAX]) {
  (void)parm;
  pe_horizon_t *h = pe_horizon_allocate(1);
  h->kind = PE_HORIZON_POLYGON;
  h->inclusive = 1;
  h->size = 5;
  h->coord = static_cast<double *>(pe_allocate_rtn(10 * sizeof(double)));
  const double v[10] = {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0};
  for (int i = 0; i < 10; ++i) h->coord[i] = v[i];
  return h;
}
pe_horizon_t *with_infinity(const double s[2], double parm[PE_PARM_MAX]) {
  pe_horizon_t *h = square_km(s, parm);
  // Index 4 is the x of vertex 2, the corner at (1000, 1000). Vertex 1 keeps its x of 1000, so the
  // largest finite x of the ring is unchanged.
  h->coord[4] = INFINITY;
  return h;
}

// A Lambert conformal conic system, in feet with a false easting of
// 500000 m, whose projection carries the given horizon functions.
pe_projcs_t *custom_pcs(Owner &own, pe_prj_horizon_func gcs, pe_prj_horizon_func pcs) {
  // The name is that of a conic while the forward and inverse functions are Mercator's. The tests
  // using this system look at its horizons and domain and compare no projected point.
  pe_projection_t *pr =
      pe_projection_new_extended("Lambert_Conformal_Conic", pe_prj_mercator_fwd, pe_prj_mercator_inv, gcs,
                                 pcs, nullptr, nullptr, nullptr, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  // The parameter is given in the system's own unit, so 500000 m is passed as about 1640419.95
  // feet.
  parms[0] = pe_parameter_new("False_Easting", 500000.0 / 0.3048);
  // What a conic definition must hold to be made.
  parms[2] = pe_parameter_new("Central_Meridian", 0.0);
  parms[3] = pe_parameter_new("Standard_Parallel_1", 30.0);
  return own(
      pe_projcs_new("P", pe_geogcs_from_string(kGcsDegrees), pr, parms, pe_linunit_new("Foot", 0.3048)));
}

// A system whose projection is in no list, so that it has no horizon.
pe_projcs_t *unlisted_pcs(Owner &own) {
  pe_projection_t *pr =
      pe_projection_new_extended("Unlisted_Projection", pe_prj_mercator_fwd, pe_prj_mercator_inv, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  parms[2] = pe_parameter_new("Central_Meridian", 0.0);
  return own(pe_projcs_new("U", pe_geogcs_from_string(kGcsDegrees), pr, parms, pe_linunit_new("Meter", 1.0)));
}

// The meridian is in degrees. std::to_string writes six decimals, which is exact for the whole
// degrees used here. The false easting of 100 m is there so that the domain test can see it added
// to both edges.
pe_projcs_t *mercator_pcs(Owner &own, double central_meridian) {
  const std::string wkt = std::string("PROJCS[\"M\",") + kGcsDegrees +
                          ",PROJECTION[\"Mercator\"],PARAMETER[\"False_Easting\",100.0],"
                          "PARAMETER[\"Central_Meridian\"," +
                          std::to_string(central_meridian) +
                          "],PARAMETER[\"Standard_Parallel_1\",0.0],UNIT[\"Meter\",1.0]]";
  return own(pe_projcs_from_string(wkt.c_str()));
}

TEST(Horizon_arrays, allocate_and_free) {
  pe_horizon_t *h = pe_horizon_allocate(3);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 3; ++i) {
    // Each record repeats the count of the whole array, so the number of records can be read from
    // any of them.
    EXPECT_EQ(h[i].nump, 3);
    // The OR of the four fields is zero exactly when each of them is zero.
    EXPECT_EQ(h[i].kind | h[i].inclusive | h[i].replicate | h[i].size, 0);
    EXPECT_EQ(h[i].coord, nullptr);
    h[i].coord = static_cast<double *>(pe_allocate_rtn(4 * sizeof(double)));
  }
  reinterpret_cast<WEXO_Torvik_PE::PeHorizon *>(h)->Delete();  // all three vertex arrays go too
  pe_horizon_del(nullptr);
  // A request for no records gives null, not an empty array.
  EXPECT_EQ(pe_horizon_allocate(0), nullptr);
}

TEST(Horizon_list, every_projection_has_a_record_with_its_defaults) {
  Owner own;
  EXPECT_EQ(pe_horzlist_tbl_cnt, 76);
  std::set<int> codes;
  for (int i = 0; i < pe_horzlist_tbl_cnt; ++i) {
    const pe_hzn_vector_t *r = pe_horzlist_tbl[i];
    ASSERT_NE(r, nullptr);
    EXPECT_NE(pe_projlist_from_code(r->code), nullptr) << r->code;
    // The insertion reports false for a code already in the set, so two records with the same
    // projection code fail here.
    EXPECT_TRUE(codes.insert(r->code).second) << r->code;
    ASSERT_NE(r->defaults, nullptr);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    // The function fills slots of an empty parameter array and returns how many it filled. The
    // loop below counts the filled slots independently and frees the parameters, which belong to
    // the caller.
    const int n = r->defaults(parms);
    int present = 0;
    for (pe_parameter_t *p : parms) {
      present += p != nullptr;
      pe_parameter_del(p);
    }
    EXPECT_EQ(present, n) << r->code;
    EXPECT_GE(n, 3) << r->code;
  }
  // One null entry follows the last record, so index 76 may be read although the count is 76.
  EXPECT_EQ(pe_horzlist_tbl[76], nullptr);

  // Albers through its projection object: the six conic parameters.
  pe_projection_t *albers = own(pe_projlist_projection_from_code(43007, nullptr));
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  EXPECT_EQ(pe_projection_defaults(albers, parms), 6);
  // The slots are not contiguous: slot 5 is left out, so six parameters reach up to index 6.
  const int slots[] = {0, 1, 2, 3, 4, 6};
  for (int s : slots) EXPECT_NE(parms[s], nullptr) << s;
  EXPECT_DOUBLE_EQ(pe_parameter_value(parms[3]), 60.0);
  for (pe_parameter_t *p : parms) pe_parameter_del(p);

  EXPECT_EQ(pe_horzlist_get_dfltsfunc(nullptr), nullptr);
  EXPECT_NE(pe_horzlist_get_dfltsfunc(albers), nullptr);
  EXPECT_NE(pe_horzlist_get_horizon_gcs(albers), nullptr);
  EXPECT_EQ(pe_horzlist_get_pcsminmaxfunc(albers), nullptr);  // its domain is the default one
}

TEST(Horizon_generators, geographic_system_gets_the_inset_world_box) {
  Owner own;
  pe_geogcs_t *gcs = own(pe_geogcs_from_string(kGcsDegrees));
  Horizon h(pe_horizon_gcs_generate(gcs));
  ASSERT_NE(h.h, nullptr);
  EXPECT_EQ(h.h->nump, 1);
  EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
  EXPECT_EQ(h.h->inclusive, 1);
  EXPECT_EQ(h.h->replicate, 3);
  EXPECT_EQ(h.h->size, 2);
  // The inset is 2e-7 radians, about 1.146e-5 degrees, so the box ends near 179.9999885. It
  // applies to the longitudes alone; the latitudes reach the poles.
  const double inset = 2e-7 * 180 / kPi;
  EXPECT_NEAR(h.x(0), -180 + inset, 1e-12);
  EXPECT_NEAR(h.y(0), -90, 1e-12);
  EXPECT_NEAR(h.x(1), 180 - inset, 1e-12);
  EXPECT_NEAR(h.y(1), 90, 1e-12);
}

TEST(Horizon_generators, projected_horizons_in_the_systems_units) {
  Owner own;
  pe_projcs_t *pcs = custom_pcs(own, box_around_180, square_km);
  ASSERT_NE(pcs, nullptr);
  Horizon p(pe_horizon_pcs_generate(pcs));
  ASSERT_NE(p.h, nullptr);
  // The corner at 1000 m becomes 501000 m with the false easting, then about 1643700.79 feet.
  // There is no false northing, so the y below is just 1000 m rescaled to about 3280.84 feet.
  EXPECT_NEAR(p.x(1), (500000.0 + 1000) / 0.3048, 1e-6);  // false origin in metres, then feet
  EXPECT_NEAR(p.y(2), 1000 / 0.3048, 1e-9);
  Horizon g(pe_horizon_gcs_generate(pcs));
  ASSERT_NE(g.h, nullptr);
  EXPECT_NEAR(g.x(0), 2e-7 * 180 / kPi, 1e-12);
  EXPECT_EQ(g.h->replicate, 1);
  // The class method is called on the same handle and returns an array of its own, released here
  // by Delete because no Horizon wrapper holds it.
  WEXO_Torvik_PE::PeHorizon *w = reinterpret_cast<WEXO_Torvik_PE::PeProjcs *>(pcs)->horizonPcsGenerate();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getSize(), 5);
  w->Delete();

  // Every generator answers null where the projection has no such function.
  pe_projcs_t *unlisted = unlisted_pcs(own);
  ASSERT_NE(unlisted, nullptr);
  EXPECT_EQ(pe_horizon_gcs_generate(unlisted), nullptr);
  EXPECT_EQ(pe_horizon_pcs_generate(unlisted), nullptr);
  EXPECT_EQ(pe_horizon_gcs_raster_generate(pcs), nullptr);
  EXPECT_EQ(pe_horizon_pcs_raster_generate(pcs), nullptr);
  EXPECT_EQ(pe_horizon_pcs_generate(nullptr), nullptr);
  EXPECT_EQ(pe_horizon_gcs_generate(nullptr), nullptr);
}

// The answers are 4 for inside, 3 for on a vertex, 1 for on an edge, 0 for outside and -1 for a
// type other than 1 or 2. Because of the inset, longitude 180 falls in the gap beside the world
// box and counts as outside, and so do -180 and 540, which are whole turns away from it. Longitude
// -170 is inside the box centred on 180 since one turn more makes it 190.
TEST(Horizon_relation, boxes_shifts_and_types) {
  Owner own;
  pe_projcs_t *pcs = custom_pcs(own, box_around_180, square_km);
  pe_projcs_t *merc = mercator_pcs(own, 0);
  pe_projcs_t *unlisted = unlisted_pcs(own);
  pe_geogcs_t *gcs = own(pe_geogcs_from_string(kGcsDegrees));
  Horizon world(pe_horizon_gcs_generate(gcs));
  struct Case {
    const pe_projcs_t *pcs;
    // Null makes the function use the system's own horizon for the given type.
    const pe_horizon_t *h;
    // 1 tests against the geographic horizon, with x and y in degrees; 2 against the projected
    // one, in the system's linear unit with the false easting included.
    int type;
    double x, y;
    int expected;
  } cases[] = {
      {merc, world.h, 1, 0, 0, 4},
      {merc, world.h, 1, 0, 90, 1},
      {merc, world.h, 1, 180, 0, 0},
      {merc, world.h, 1, 540, 0, 0},
      {merc, world.h, 1, -180, 0, 0},
      {merc, world.h, 1, NAN, 0, 0},
      {merc, world.h, 3, 0, 0, -1},
      {pcs, nullptr, 1, -170, 10, 4},  // box centred on 180 degrees
      {pcs, nullptr, 1, 10, 95, 0},
      {pcs, nullptr, 2, 500000 / 0.3048, 0, 3},
      {pcs, nullptr, 2, 500500 / 0.3048, 0, 1},
      {pcs, nullptr, 2, 500500 / 0.3048, 500 / 0.3048, 4},
      {pcs, nullptr, 2, 0, 0, 0},
      {unlisted, nullptr, 1, 0, 0, 0},  // no horizon: outside
  };
  for (const Case &c : cases)
    EXPECT_EQ(pe_point_to_horizon_relation(c.pcs, c.h, c.type, c.x, c.y), c.expected)
        << c.type << " " << c.x << " " << c.y;
}

// The point (5, 5) lies in both squares: it is outside when the hole is the first record and
// inside when the big square is. The hole's outline still counts as a boundary, so (4, 4) gives 3
// for a vertex and (5, 4) gives 1 for an edge.
TEST(Horizon_relation, holes_count_only_before_their_inclusive_ring) {
  // Two records: a 10 x 10 square and a 2 x 2 square inside it, in either
  // order, the small one a hole.
  auto make = [](bool hole_first) {
    pe_horizon_t *h = pe_horizon_allocate(2);
    const double big[10] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, small[10] = {4, 4, 6, 4, 6, 6, 4, 6, 4, 4};
    for (int r = 0; r < 2; ++r) {
      // For record 0 this equals hole_first and for record 1 its opposite, so exactly one of the
      // two is the hole.
      const bool is_hole = (r == 0) == hole_first;
      h[r].kind = PE_HORIZON_POLYGON;
      h[r].inclusive = is_hole ? 0 : 1;
      h[r].size = 5;
      h[r].coord = static_cast<double *>(pe_allocate_rtn(10 * sizeof(double)));
      for (int i = 0; i < 10; ++i) h[r].coord[i] = is_hole ? small[i] : big[i];
    }
    return h;
  };
  Horizon before(make(true)), after(make(false));
  struct Case {
    const pe_horizon_t *h;
    double x, y;
    int expected;
  } cases[] = {
      {before.h, 5, 5, 0},   {after.h, 5, 5, 4},  // the hole takes effect only when it comes first
      {before.h, 4, 4, 3},   {before.h, 5, 4, 1},  {before.h, 2, 2, 4}, {before.h, 10, 5, 1},
      {before.h, 10, 10, 3}, {before.h, 11, 5, 0}, {after.h, 11, 5, 0}, {before.h, 5, NAN, 0},
  };
  // With a horizon supplied and type 2, no coordinate system is needed, so null is passed for it.
  for (const Case &c : cases)
    EXPECT_EQ(pe_point_to_horizon_relation(nullptr, c.h, 2, c.x, c.y), c.expected) << c.x << " " << c.y;
}

// Builders: counts, closure, kinds and codes.
TEST(Horizon_builders, world_and_conic_outlines) {
  auto point = [](double s) { return pe_horizon_pcs_world_point_poles_setup(s, 2e-13); };
  // The last argument keeps the outline 2e-9 radians away from the longitudes -pi and pi. The
  // search for the north segment below repeats that number, so the two must change together.
  auto line = [](double s, double p, double l) {
    return pe_horizon_pcs_world_straight_line_poles_setup(s, p, l, 2e-9);
  };
  auto conic = [](double p1, double p2) {
    double parm[PE_PARM_MAX] = {0};
    // The angles of the case are in degrees; the builder reads the two standard parallels in
    // radians from slots 3 and 4.
    parm[3] = p1 * kDeg, parm[4] = p2 * kDeg;
    const double sphere[2] = {6378137.0, 0.0};
    return pe_horizon_pcs_conic1(sphere, parm);
  };
  struct Case {
    const char *what;
    // The arrays are built while the table is initialised, and each passes to a Horizon wrapper
    // when the loop reaches its row.
    pe_horizon_t *h;
    int size;  // 2 for an envelope
  } cases[] = {
      {"point poles 0.25", point(0.25), 1465},
      {"point poles 0.3", point(0.3), 2 * 593 + 41},
      {"straight poles 0.25 0.1 89", line(0.25, 0.1, 89), 1467},
      {"straight poles 0.25 0.01 85", line(0.25, 0.01, 85), 3363},
      {"straight poles at the pole", line(0.25, 0.1, 90), 4 * 360 + 5},
      {"curved poles 0.25", pe_horizon_pcs_world_curved_line_poles_setup(0.25, 2e-9), 4321},
      {"conic 30 60", conic(30, 60), 2883},
      {"conic -60 -30", conic(-60, -30), 2883},
      {"conic 90 90", conic(90, 90), 1441},
      {"conic 90 45", conic(90, 45), 1443},
      {"conic 30 -30", conic(30, -30), 2},
  };
  for (Case &c : cases) {
    Horizon h(c.h);
    ASSERT_NE(h.h, nullptr) << c.what;
    EXPECT_EQ(h.h->nump, 1) << c.what;
    EXPECT_EQ(h.h->size, c.size) << c.what;
    EXPECT_EQ(h.h->inclusive, 1) << c.what;
    EXPECT_EQ(h.h->replicate, 0) << c.what;
    EXPECT_EQ(h.h->kind, c.size == 2 ? PE_HORIZON_ENVELOPE : PE_HORIZON_POLYGON) << c.what;
    // An envelope holds two opposite corners and no ring, so closure cannot be asked of it. The
    // row with parallels 30 and -30 comes here: opposite parallels give a cone constant of zero,
    // which is a cylinder.
    if (c.size == 2) continue;
    // The comparison is exact, so the last vertex must equal the first to the bit, not merely lie
    // near it.
    EXPECT_EQ(h.x(0), h.x(c.size - 1)) << c.what << ": the ring is closed";
    EXPECT_EQ(h.y(0), h.y(c.size - 1)) << c.what;
    for (int i = 0; i < c.size; ++i) {
      // Vertices are longitude and latitude in radians. The assertion ends the test at the first
      // bad vertex instead of reporting thousands.
      ASSERT_LE(std::fabs(h.y(i)), kHalfPi) << c.what << " vertex " << i;
      ASSERT_LE(std::fabs(h.x(i)), kPi) << c.what << " vertex " << i;
    }
  }
  Horizon p(point(0.25));
  EXPECT_EQ(p.x(0), 0.0);
  EXPECT_EQ(p.y(0), -kHalfPi);
  Horizon l(line(0.25, 0.1, 89));
  // Looks for two neighbouring vertices that run along the north pole from the western to the
  // eastern limit, which shows the pole drawn as a line. The loop stops one vertex early because
  // it reads i + 1.
  bool north_segment = false;
  for (int i = 0; i + 1 < l.h->size; ++i)
    north_segment |=
        l.x(i) == -kPi + 2e-9 && l.y(i) == kHalfPi && l.x(i + 1) == kPi - 2e-9 && l.y(i + 1) == kHalfPi;
  EXPECT_TRUE(north_segment);
  Horizon c(conic(30, 60));
  EXPECT_EQ(c.x(0), kPi - 2e-13);
  EXPECT_EQ(c.y(0), -kHalfPi);
  Horizon c90(conic(90, 90));
  EXPECT_EQ(c90.y(5), -kHalfPi);
  // These parallels are opposite too, but they lie at the poles, and the builder refuses them
  // instead of returning an envelope.
  EXPECT_EQ(conic(90, -90), nullptr);
  // Zero, negative, NaN and oversized steps are refused, as is one so small that the vertex count
  // would be enormous.
  for (double bad : {0.0, -0.25, std::nan(""), 361.0, 1e-12}) EXPECT_EQ(point(bad), nullptr) << bad;
  EXPECT_EQ(line(0.25, 0.0, 89), nullptr);
  // 90 is accepted in the table above, so the limit itself is allowed and anything tested beyond
  // it gives null.
  EXPECT_EQ(line(0.25, 0.1, 91), nullptr);
}

// The box spans the central meridian plus and minus pi, less the inset, and its longitudes are not
// wrapped: a meridian of 90 degrees gives about -90 to 270. Replicate is 1 for the meridian at 180
// and 3 for the other three.
TEST(Horizon_builders, normal_cylindrical_box_follows_the_central_meridian) {
  const double sphere[2] = {6378137.0, 0.0};
  const double eps = 2e-7;
  struct Case {
    double cm_deg, west, east;
    int replicate;
  } cases[] = {{0, -kPi + eps, kPi - eps, 3},
               {180, eps, 2 * kPi - eps, 1},
               {90, -kHalfPi + eps, 3 * kHalfPi - eps, 3},
               {-90, -3 * kHalfPi + eps, kHalfPi - eps, 3}};
  for (const Case &c : cases) {
    double parm[PE_PARM_MAX] = {0};
    parm[2] = c.cm_deg * kDeg;
    Horizon h(pe_horizon_gcs_normal_cylindrical(sphere, parm));
    ASSERT_NE(h.h, nullptr);
    EXPECT_EQ(h.h->kind, PE_HORIZON_ENVELOPE);
    EXPECT_EQ(h.h->replicate, c.replicate) << c.cm_deg;
    // The tolerance is about one unit in the last place for values between 4 and 8, where the
    // eastern edges at 90 and 180 degrees lie.
    EXPECT_NEAR(h.x(0), c.west, 1e-15) << c.cm_deg;
    EXPECT_NEAR(h.x(1), c.east, 1e-15) << c.cm_deg;
    EXPECT_EQ(h.y(0), -kHalfPi);
    EXPECT_EQ(h.y(1), kHalfPi);
  }
}

TEST(Horizon_domains, default_box_and_oval) {
  Owner own;
  double mn[2], mx[2];
  // No projected horizon: nothing computed, NaN left.
  pe_projcs_t *merc0 = mercator_pcs(own, 0);
  // The arrays are uninitialised at this point, so the NaN values checked next were written by the
  // call even though it returns 0.
  EXPECT_EQ(pe_horizon_default_pcsminmax(unlisted_pcs(own), mn, mx), 0);
  EXPECT_TRUE(std::isnan(mn[0]) && std::isnan(mn[1]) && std::isnan(mx[0]) && std::isnan(mx[1]));
  // An infinite vertex does not become the edge of the domain.
  pe_projcs_t *inf = custom_pcs(own, nullptr, with_infinity);
  ASSERT_EQ(pe_horizon_default_pcsminmax(inf, mn, mx), 1);
  // This edge comes from vertex 1, since vertex 2 has the infinite x. The finite y of 1000 m still
  // sets the upper edge below.
  EXPECT_NEAR(mx[0], 501000 / 0.3048, 1e-6);
  EXPECT_NEAR(mn[0], 500000 / 0.3048, 1e-6);
  EXPECT_NEAR(mx[1], 1000 / 0.3048, 1e-9);

  // The world box does not depend on the central meridian; it includes the
  // false easting.
  double mn2[2], mx2[2];
  pe_projcs_t *merc60 = mercator_pcs(own, 60);
  ASSERT_EQ(pe_horizon_world_box_pcsminmax(merc0, mn, mx), 1);
  ASSERT_EQ(pe_horizon_world_box_pcsminmax(merc60, mn2, mx2), 1);
  EXPECT_EQ(mn[0], mn2[0]);
  EXPECT_EQ(mx[0], mx2[0]);
  // Half the equator is about 20037508.34 m, so the edges are near 20037608.34 and -20037408.34.
  // An edge drawn in by 2e-7 radians would be 1.28 m short and fail, so the domain has to reach
  // the full half turn.
  EXPECT_NEAR(mx[0] - 100.0, kPi * 6378137.0, 1e-3);
  EXPECT_NEAR(mn[0] - 100.0, -kPi * 6378137.0, 1e-3);
  ASSERT_EQ(pe_horizon_world_oval_pcsminmax(merc60, mn2, mx2), 1);
  // The oval must have the same eastern edge as the box, although its system has the meridian at
  // 60 and the box compared here has it at 0.
  EXPECT_EQ(mx2[0], mx[0]);

  EXPECT_EQ(pe_horizon_world_box_pcsminmax(nullptr, mn, mx), 0);
}

}  // namespace
