// The equation-based datum methods, through their records and through the
// geographic transformation driver, against PROJ's results
// (tests/data/datum_methods_reference.csv, tools/gen_datum_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../math/csv_fixture.h"
#include "../support/pe_owner.h"
#include "internal/geographic_transformation.h"
#include "pe/pe.h"
#include "pe/pe_factory.h"

namespace {

using pe_test::Owner;

// Radians per degree. Tests that call a method record directly pass radians and so multiply by
// this; tests that go through pe_geog_to_geog pass values in the unit of the coordinate systems,
// which is mostly degrees.
constexpr double kDeg = 0.017453292519943295;
constexpr double kArcSecond = 4.84813681109536e-6;
// Each pair is a semi-major axis in metres and an eccentricity squared, the form in which the
// method records take a spheroid. kIntl derives the second value from the flattening f = 1/297 as
// f * (2 - f), about 0.00672267.
const double kWgs84[2] = {6378137.0, 0.0066943799901413165};
const double kIntl[2] = {6378388.0, (2 - 1 / 297.0) / 297.0};
const double kBessel[2] = {6377397.155, 0.006674372230614};

// Uses EXPECT because a gtest ASSERT returns void and cannot stand in a function that returns a
// reference. The name must be one in the method list, as the result is dereferenced right after.
const pe_mth_vector_t &record(const char *name) {
  const pe_mth_vector_t *r = pe_methlist_from_name(name);
  EXPECT_NE(r, nullptr) << name;
  return *r;
}

std::string gcs_text(const char *name, const char *spheroid, double a, double rf, const char *unit = "Degree",
                     double factor = kDeg, double pm = 0.0) {
  char text[512];
  std::snprintf(
      text, sizeof text,
      "GEOGCS[\"%s\",DATUM[\"D_%s\",SPHEROID[\"%s\",%.17g,%.17g]],PRIMEM[\"P\",%.17g],UNIT[\"%s\",%.17g]]",
      name, name, spheroid, a, rf, pm, unit, factor);
  return text;
}

// A transformation made from its parts, with parameters by name.
pe_geogtran_t *make_tran(Owner &own, const std::string &g1, const std::string &g2, const char *method,
                         const std::vector<std::pair<const char *, double>> &values,
                         pe_errext_t *err = nullptr) {
  // Slots are chosen by pe_parameter_index from the parameter's name, so the order of the caller's
  // list does not matter. A parameter that was not given leaves its slot null, which is how a test
  // makes an incomplete set.
  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
  for (const auto &v : values) {
    pe_parameter_t *q = pe_parameter_new(v.first, v.second);
    p[pe_parameter_index(q)] = q;
  }
  pe_geogcs_t *a = pe_geogcs_from_string(g1.c_str()), *b = pe_geogcs_from_string(g2.c_str());
  pe_method_t *m = pe_methlist_method_from_name(method, nullptr);
  pe_geogtran_t *t = pe_geogtran_new_errext("T", a, b, m, p, err);
  // On success only the transformation is registered with the owner, because the systems, method
  // and parameters now belong to it; registering them as well would free them twice.
  if (t) return own(t);
  // A transformation that was not made took nothing over.
  own(a), own(b), own(m);
  for (pe_parameter_t *q : p) own(q);
  return nullptr;
}

// Metres along the geocentric axes, for WGS84 to ED50. Both Molodensky forms are run with these,
// and the tests that bypass the driver repeat the same three numbers as an array.
std::vector<std::pair<const char *, double>> guidance_translation() {
  return {{"X_Axis_Translation", 84.87}, {"Y_Axis_Translation", 96.49}, {"Z_Axis_Translation", 116.95}};
}

// EPSG 1066 (Amersfoort to ETRS89): the built-in tables hold no
// Molodensky_Badekas transformation, as the extract gives no rotation origin;
// the origin here is the one of PROJ's pipeline for it.
pe_geogtran_t *amersfoort_badekas(Owner &own) {
  // By name, rotations are in arc seconds and the scale difference in parts per million. The
  // records themselves take radians and a ratio, as in Seven below.
  return make_tran(own, gcs_text("Amersfoort", "Bessel_1841", 6377397.155, 299.1528128),
                   gcs_text("ETRS89", "GRS_1980", 6378137.0, 298.257222101), "Molodensky_Badekas",
                   {{"X_Axis_Translation", 593.032},
                    {"Y_Axis_Translation", 26.0},
                    {"Z_Axis_Translation", 478.741},
                    {"X_Axis_Rotation", 0.40939438743923684},
                    {"Y_Axis_Rotation", -0.35970519561431136},
                    {"Z_Axis_Rotation", 1.8684910003505717},
                    {"Scale_Difference", 4.0772},
                    {"X_Coordinate_of_Rotation_Origin", 3903453.148},
                    {"Y_Coordinate_of_Rotation_Origin", 368135.313},
                    {"Z_Coordinate_of_Rotation_Origin", 5012970.306}});
}

// Code 1066 is built by hand and the others come from the factory; either way the owner holds the
// result, so callers never free it.
pe_geogtran_t *epsg_tran(Owner &own, int code) {
  return code == 1066 ? amersfoort_badekas(own) : own(pe_factory_geogtran(code));
}

std::string wgs84_gcs() { return gcs_text("WGS84", "WGS_1984", 6378137.0, 298.257223563); }
std::string ed50_gcs() { return gcs_text("ED50", "International_1924", 6378388.0, 297.0); }

TEST(Datum_methods, records_list_their_parameters_and_report_every_missing_one) {
  struct Case {
    const char *name;
    int code;
    // The number of parameters that the record's defaults function creates, which is also the
    // number of messages expected when none of them is present.
    int defaults;
    // The order in which missing parameters must be reported, which need not be slot order:
    // Molodensky_Badekas names Scale_Difference last, though its slot (6) comes before those of
    // the rotation origin (7 to 9). An empty list for a method that has parameters means that only
    // the number of messages is checked.
    std::vector<const char *> missing_order;
  };
  const std::vector<Case> cases = {
      {"Null", 109600, 0, {}},
      {"Unit_Change", 109601, 0, {}},
      {"Longitude_Rotation", 9601, 0, {}},
      {"Geographic_2D_Offset", 9619, 2, {"Longitude_Offset", "Latitude_Offset"}},
      {"Geocentric_Translation", 9603, 3, {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"}},
      {"Molodensky", 9604, 3, {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"}},
      {"Molodensky_Abridged", 9605, 3, {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"}},
      {"Bursa_Wolf",
       109607,
       7,
       {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation", "X_Axis_Rotation",
        "Y_Axis_Rotation", "Z_Axis_Rotation", "Scale_Difference"}},
      {"Coordinate_Frame", 9607, 7, {}},
      {"Position_Vector", 9606, 7, {}},
      {"Molodensky_Badekas",
       9636,
       10,
       {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation", "X_Axis_Rotation",
        "Y_Axis_Rotation", "Z_Axis_Rotation", "X_Coordinate_of_Rotation_Origin",
        "Y_Coordinate_of_Rotation_Origin", "Z_Coordinate_of_Rotation_Origin", "Scale_Difference"}},
  };
  // Static because the handler below is a lambda without captures, as conversion to a plain
  // function pointer requires, and such a lambda can reach a local variable only if it has static
  // storage.
  static std::vector<std::string> reported;
  void *saved_user;
  int saved_levels, saved_categories;
  pe_msg_func saved_func;
  // The message handler is shared by the whole process, so the current one is kept here and put
  // back after the loop for the tests that follow.
  pe_msg_getrtn(&saved_user, &saved_levels, &saved_categories, &saved_func);
  pe_msg_setrtn(nullptr, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, [](void *, const pe_errext_t *r) {
    if (r->number == PE_ERR_MISSING_PARAMETER) reported.push_back(r->message);
  });
  for (const Case &c : cases) {
    const pe_mth_vector_t &r = record(c.name);
    EXPECT_EQ(r.code, c.code) << c.name;
    // These five are called through the record, here or in other tests, so a null one ends the
    // test instead of crashing it.
    ASSERT_TRUE(r.forward && r.inverse && r.defaults && r.valid && r.usable) << c.name;
    EXPECT_EQ(r.constants, nullptr) << c.name;
    EXPECT_EQ(r.unload, nullptr) << c.name;
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    EXPECT_EQ(r.defaults(parms), c.defaults) << c.name;
    // Counts the filled slots separately, so that a defaults function whose return value differs
    // from what it stored is caught.
    int present = 0;
    for (pe_parameter_t *p : parms) present += p != nullptr;
    EXPECT_EQ(present, c.defaults) << c.name;
    EXPECT_EQ(r.valid(parms, "T", nullptr), 1) << c.name;
    EXPECT_EQ(r.usable(&parms), 1) << c.name;
    // Iterates by reference so that each slot is also set to null. The array is passed to valid
    // again below, which must then see an empty set and not pointers to deleted parameters.
    for (pe_parameter_t *&p : parms) {
      pe_parameter_del(p);
      p = nullptr;
    }
    reported.clear();
    pe_errext_t err;
    pe_err_clear(&err);
    // With every slot empty, only the methods that need no parameters are still valid.
    EXPECT_EQ(r.valid(parms, "T", &err), c.defaults == 0 ? 1 : 0) << c.name;
    if (c.defaults > 0) {
      // The caller's record holds a single error, while the handler receives one message per
      // missing parameter. For Bursa_Wolf that is one record in err and seven entries in reported.
      // The function field carries the name given to valid, here "T".
      EXPECT_EQ(err.severity, PE_ERR_LEVEL_ERROR);
      EXPECT_EQ(err.category, PE_ERR_CATEGORY_ARGUMENT);
      EXPECT_EQ(err.number, PE_ERR_MISSING_PARAMETER);
      EXPECT_STREQ(err.function, "T");
      ASSERT_EQ(reported.size(), static_cast<size_t>(c.defaults)) << c.name;
      // Looks only for the parameter name within each message, so the rest of the wording may
      // change freely.
      for (size_t i = 0; i < c.missing_order.size(); ++i)
        EXPECT_NE(reported[i].find(c.missing_order[i]), std::string::npos) << c.name << " " << reported[i];
    }
  }
  pe_msg_setrtn(saved_user, saved_levels, saved_categories, saved_func);
}

TEST(Datum_methods, a_transformation_missing_a_parameter_is_not_made) {
  Owner own;
  pe_errext_t err;
  pe_err_clear(&err);
  // Six of the seven Bursa_Wolf parameters are given. The one left out must stop the construction
  // and be named in the error.
  pe_geogtran_t *t = make_tran(own, wgs84_gcs(), ed50_gcs(), "Bursa_Wolf",
                               {{"X_Axis_Translation", 1},
                                {"Y_Axis_Translation", 2},
                                {"Z_Axis_Translation", 3},
                                {"X_Axis_Rotation", 1},
                                {"Y_Axis_Rotation", 1},
                                {"Z_Axis_Rotation", 1}},
                               &err);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(err.number, PE_ERR_MISSING_PARAMETER);
  EXPECT_NE(std::string(err.message).find("Scale_Difference"), std::string::npos) << err.message;
}

// Runs one fixture row through the engine: the EPSG transformation from the
// built-in tables, or the guidance-note example made from its parts.
TEST(Datum_methods, agree_with_proj_over_each_area) {
  Owner own;
  const pe_test::Csv_table t = pe_test::read_csv("datum_methods_reference.csv");
  // Guards against an empty or cut-off fixture, with which the loop below would pass without
  // checking much.
  ASSERT_GT(t.rows.size(), 100u);
  // Columns are found by header name, so their order in the fixture may change.
  const int c_case = t.column("case"), c_epsg = t.column("epsg"), c_dir = t.column("direction"),
            c_h = t.column("heights"), c_lat = t.column("lat"), c_lon = t.column("lon"),
            c_hin = t.column("h"), c_lat2 = t.column("lat_out"), c_lon2 = t.column("lon_out"),
            c_h2 = t.column("h_out");
  pe_geogtran_t *molodensky = make_tran(own, wgs84_gcs(), ed50_gcs(), "Molodensky", guidance_translation());
  pe_geogtran_t *abridged =
      make_tran(own, wgs84_gcs(), ed50_gcs(), "Molodensky_Abridged", guidance_translation());
  ASSERT_TRUE(molodensky && abridged);
  std::string last_case;
  pe_geogtran_t *tran = nullptr;
  int rows = 0;
  for (const auto &row : t.rows) {
    // The transformation is looked up only when the case name changes, so consecutive rows of one
    // case share it. An EPSG code of 0 marks a guidance-note case, and there any name other than
    // molodensky_guidance selects the abridged form.
    if (row[c_case] != last_case) {
      last_case = row[c_case];
      const int code = std::stoi(row[c_epsg]);
      if (code != 0)
        tran = epsg_tran(own, code);
      else
        tran = last_case == "molodensky_guidance" ? molodensky : abridged;
      ASSERT_NE(tran, nullptr) << last_case;
    }
    const int dir = std::stoi(row[c_dir]);
    const bool with_h = row[c_h] == "1";
    // Points are longitude first, then latitude, the reverse of the fixture's column order.
    double pt[1][2] = {{pe_test::to_double(row[c_lon]), pe_test::to_double(row[c_lat])}};
    double h[1] = {pe_test::to_double(row[c_hin])};
    ASSERT_EQ(pe_geog_to_geog(tran, 1, pt, with_h ? h : nullptr, dir), 1) << last_case;
    // 1e-9 degree is about 0.1 mm on the ground.
    EXPECT_NEAR(pt[0][1], pe_test::to_double(row[c_lat2]), 1e-9) << last_case << " dir " << dir;
    EXPECT_NEAR(pt[0][0], pe_test::to_double(row[c_lon2]), 1e-9) << last_case << " dir " << dir;
    if (with_h) {
      EXPECT_NEAR(h[0], pe_test::to_double(row[c_h2]), 1e-3) << last_case << " dir " << dir;
    } else {
      EXPECT_EQ(h[0], pe_test::to_double(row[c_hin])) << "no heights array, nothing written";
    }
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<int>(t.rows.size()));
}

// The worked cases of the EPSG transformations and of the guidance note, as
// PROJ 9.1 gives them (cct -d 10).
TEST(Datum_methods, worked_cases) {
  Owner own;
  // Latitude comes first in this table, so the values are swapped when the point is filled in
  // below.
  struct Case {
    int epsg;
    double lat, lon, lat2, lon2;
  } cases[] = {
      {1173, 40, -100, 40.0000094828, -100.0004176222}, {1314, 52, -1, 52.0004395747, -1.0015262257},
      {1024, 47.2, 15, 47.1995703867, 14.9990526397},   {1066, 52, 5, 51.9990306022, 4.9996208838},
      {1891, 38, 23.7, 37.9983722222, 23.7000777778},
  };
  for (const Case &c : cases) {
    pe_geogtran_t *t = epsg_tran(own, c.epsg);
    ASSERT_NE(t, nullptr) << c.epsg;
    double pt[1][2] = {{c.lon, c.lat}};
    ASSERT_EQ(pe_geog_to_geog(t, 1, pt, nullptr, 0), 1);
    EXPECT_NEAR(pt[0][1], c.lat2, 1e-9) << c.epsg;
    EXPECT_NEAR(pt[0][0], c.lon2, 1e-9) << c.epsg;
  }
  // The two methods differ by about 7 cm in height (28.0213 against 28.0908) and by about 8e-7
  // degree in latitude. Both gaps are far wider than the tolerances, so one formula used in place
  // of the other would fail.
  struct Guidance {
    const char *method;
    double lon2, lat2, h2;
  } guidance[] = {{"Molodensky", 2.1309658429, 53.8101570558, 28.0213},
                  {"Molodensky_Abridged", 2.1309658590, 53.8101562746, 28.0908}};
  for (const Guidance &g : guidance) {
    pe_geogtran_t *t = make_tran(own, wgs84_gcs(), ed50_gcs(), g.method, guidance_translation());
    ASSERT_NE(t, nullptr);
    double pt[1][2] = {{2.12955, 53.80939444}};
    double h[1] = {73.0};
    ASSERT_EQ(pe_geog_to_geog(t, 1, pt, h, 0), 1);
    EXPECT_NEAR(pt[0][0], g.lon2, 1e-9) << g.method;
    EXPECT_NEAR(pt[0][1], g.lat2, 1e-9) << g.method;
    EXPECT_NEAR(h[0], g.h2, 1e-4) << g.method;
  }
}

// Seven parameters in the driver's units: metres, radians, a ratio.
struct Seven {
  // Has the full PE_PARM_MAX slots, not seven, because the records take a whole parameter array.
  // Slots 7 to 9 stay zero, which gives Molodensky_Badekas a rotation origin at the geocentre.
  double p[PE_PARM_MAX] = {0};
  Seven(double tx, double ty, double tz, double rx, double ry, double rz, double s) {
    p[0] = tx, p[1] = ty, p[2] = tz, p[3] = rx, p[4] = ry, p[5] = rz, p[6] = s;
  }
  // The coordinate frame and position vector conventions differ only in the sign of the rotations,
  // so changing slots 3 to 5 turns parameters for one into parameters for the other.
  Seven negated_rotations() const {
    Seven o = *this;
    for (int i = 3; i <= 5; ++i) o.p[i] = -p[i];
    return o;
  }
};

// Calls the record without the driver, so points are in radians and pt is changed in place. s1 and
// s2 keep their order in both directions: the inverse takes points on s2 back to s1. The count of
// converted points is dropped, so tests that need it call the record themselves.
void run(const char *method, int dir, const double *s1, const double *s2, const double *parm, double pt[][2],
         int n, double *h) {
  const pe_mth_vector_t &r = record(method);
  (dir == 0 ? r.forward : r.inverse)(nullptr, s1, s2, parm, n, pt, h);
}

TEST(Datum_methods, seven_parameter_conventions_agree) {
  const Seven cf(601.705, 84.263, 485.227, -4.7354 * kArcSecond, -1.3145 * kArcSecond, -5.393 * kArcSecond,
                 -2.3887e-6);
  const Seven pv = cf.negated_rotations();
  // Both directions start from the same fresh point. This compares the methods with one another
  // and is not a round trip.
  for (int dir : {0, 1}) {
    double a[1][2] = {{15 * kDeg, 47.2 * kDeg}}, b[1][2] = {{15 * kDeg, 47.2 * kDeg}},
           c[1][2] = {{15 * kDeg, 47.2 * kDeg}}, d[1][2] = {{15 * kDeg, 47.2 * kDeg}};
    double ha[1] = {100}, hb[1] = {100}, hc[1] = {100}, hd[1] = {100};
    run("Coordinate_Frame", dir, kBessel, kWgs84, cf.p, a, 1, ha);
    run("Position_Vector", dir, kBessel, kWgs84, pv.p, b, 1, hb);
    run("Bursa_Wolf", dir, kBessel, kWgs84, cf.p, c, 1, hc);
    run("Molodensky_Badekas", dir, kBessel, kWgs84, cf.p, d, 1, hd);  // rotation origin 0
    // Exact equality: with equivalent parameters the four methods must give bit-identical
    // coordinates. Only the Molodensky_Badekas height is allowed a small difference.
    for (auto *q : {b, c, d}) {
      EXPECT_EQ(q[0][0], a[0][0]) << dir;
      EXPECT_EQ(q[0][1], a[0][1]) << dir;
    }
    EXPECT_EQ(hb[0], ha[0]);
    EXPECT_EQ(hc[0], ha[0]);
    EXPECT_NEAR(hd[0], ha[0], 1e-9);
  }
}

TEST(Datum_methods, rotations_use_exact_sines_and_round_trip) {
  // A one-degree rotation about Z turns an equator point exactly one degree:
  // the coordinate frame rotates the frame, so the longitude decreases.
  const Seven cf(0, 0, 0, 0, 0, 3600 * kArcSecond, 0);
  double pt[1][2] = {{0.0, 0.0}};
  run("Coordinate_Frame", 0, kWgs84, kWgs84, cf.p, pt, 1, nullptr);
  EXPECT_NEAR(pt[0][0], -1 * kDeg, 1e-15);
  EXPECT_NEAR(pt[0][1], 0.0, 1e-15);

  // One degree about each axis is large on purpose. Rotations about different axes do not commute,
  // so running the forward formula with negated parameters would miss the start point by far more
  // than 1e-14; the inverse has to undo the matrix itself.
  const Seven big(100, -200, 300, 3600 * kArcSecond, -3600 * kArcSecond, 3600 * kArcSecond, 50e-6);
  double badekas[PE_PARM_MAX];
  for (int i = 0; i < PE_PARM_MAX; ++i) badekas[i] = big.p[i];
  badekas[7] = 3903453.148, badekas[8] = 368135.313, badekas[9] = 5012970.306;
  struct Case {
    const char *method;
    const double *parm;
  } cases[] = {{"Bursa_Wolf", big.p}, {"Position_Vector", big.p}, {"Molodensky_Badekas", badekas}};
  for (const Case &c : cases) {
    double q[2][2] = {{5 * kDeg, 52 * kDeg}, {-120 * kDeg, -33 * kDeg}};
    double h[2] = {40, -10};
    run(c.method, 0, kBessel, kWgs84, c.parm, q, 2, h);
    // Shows that the forward step really moved the point; otherwise two calls that did nothing
    // would pass as a perfect round trip.
    EXPECT_GT(std::fabs(q[0][0] - 5 * kDeg), 1e-4) << c.method;
    run(c.method, 1, kBessel, kWgs84, c.parm, q, 2, h);
    EXPECT_NEAR(q[0][0], 5 * kDeg, 1e-14) << c.method;
    EXPECT_NEAR(q[0][1], 52 * kDeg, 1e-14) << c.method;
    EXPECT_NEAR(q[1][0], -120 * kDeg, 1e-14) << c.method;
    EXPECT_NEAR(q[1][1], -33 * kDeg, 1e-14) << c.method;
    EXPECT_NEAR(h[0], 40, 1e-6) << c.method;
    EXPECT_NEAR(h[1], -10, 1e-6) << c.method;
  }
}

TEST(Datum_methods, identity_translation_and_missing_heights) {
  const double zero[PE_PARM_MAX] = {0};
  // The third point is the north pole. Its longitude is left out of the checks below, since at a
  // pole any longitude describes the same place; its latitude and height must still come back.
  double pt[3][2] = {{0.3, 0.7}, {-3.0, -1.2}, {1.0, 1.5707963267948966}};
  const double before[3][2] = {{0.3, 0.7}, {-3.0, -1.2}, {1.0, 1.5707963267948966}};
  double h[3] = {10, -50, 1000};
  EXPECT_EQ(record("Geocentric_Translation").forward(nullptr, kWgs84, kWgs84, zero, 3, pt, h), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(pt[i][0], before[i][0], 1e-15);
    EXPECT_NEAR(pt[i][1], before[i][1], 1e-15);
  }
  EXPECT_NEAR(pt[2][1], before[2][1], 1e-15);
  EXPECT_NEAR(h[0], 10, 1e-8);
  EXPECT_NEAR(h[1], -50, 1e-8);
  EXPECT_NEAR(h[2], 1000, 1e-8);

  // Without a heights array every method works at height 0.
  const double t[PE_PARM_MAX] = {84.87, 96.49, 116.95};
  for (const char *m : {"Geocentric_Translation", "Molodensky", "Molodensky_Abridged"}) {
    // The same point is run once with no heights array and once with an explicit zero height, and
    // the coordinates must match exactly.
    double a[1][2] = {{0.04, 0.94}}, b[1][2] = {{0.04, 0.94}};
    double zeros[1] = {0};
    EXPECT_EQ(record(m).forward(nullptr, kWgs84, kIntl, t, 1, a, nullptr), 1) << m;
    EXPECT_EQ(record(m).forward(nullptr, kWgs84, kIntl, t, 1, b, zeros), 1) << m;
    EXPECT_EQ(a[0][0], b[0][0]) << m;
    EXPECT_EQ(a[0][1], b[0][1]) << m;
  }
}

TEST(Datum_methods, molodensky_poles_and_round_trip) {
  const double t[PE_PARM_MAX] = {84.87, 96.49, 116.95};
  for (const char *m : {"Molodensky", "Molodensky_Abridged"}) {
    // The longitude shift in these formulas is divided by the cosine of the latitude, which for
    // this double is about 6e-17 and not zero. Dividing metres by that would give a meaningless
    // longitude, so at the poles the input longitude must come back untouched.
    double pole[2][2] = {{0.5, 1.5707963267948966}, {-2.0, -1.5707963267948966}};
    record(m).forward(nullptr, kWgs84, kIntl, t, 2, pole, nullptr);
    EXPECT_EQ(pole[0][0], 0.5) << m;
    EXPECT_EQ(pole[1][0], -2.0) << m;

    double pt[1][2] = {{0.04, 0.94}};
    double h[1] = {73};
    record(m).forward(nullptr, kWgs84, kIntl, t, 1, pt, h);
    record(m).inverse(nullptr, kWgs84, kIntl, t, 1, pt, h);
    EXPECT_NEAR(pt[0][0], 0.04, 1e-8) << m;  // the formulas are differential: close, not exact
    EXPECT_NEAR(pt[0][1], 0.94, 1e-8) << m;
    // Fixes the inverse as a single differential step with a small remainder, within 1e-8 rad or
    // about 6 cm. An inverse that iterated to the exact answer would fail here.
    EXPECT_NE(pt[0][1], 0.94) << m;
    EXPECT_NEAR(h[0], 73, 0.01) << m;
  }
}

TEST(Datum_methods, unconvertible_points_are_not_counted) {
  // A scale difference of -1e6 ppm maps every point onto the translation:
  // the inverse has no answer and must not divide by zero.
  const Seven collapse(1, 2, 3, 0, 0, 0, -1.0);
  for (const char *m : {"Bursa_Wolf", "Coordinate_Frame", "Position_Vector", "Molodensky_Badekas"}) {
    double pt[2][2] = {{0.1, 0.2}, {0.3, 0.4}};
    double h[2] = {0, 0};
    // Points without an answer are set to NaN, height included, and the return value counts only
    // converted points, so it is 0 here.
    EXPECT_EQ(record(m).inverse(nullptr, kWgs84, kWgs84, collapse.p, 2, pt, h), 0) << m;
    EXPECT_TRUE(std::isnan(pt[0][0]) && std::isnan(pt[1][1]) && std::isnan(h[0])) << m;
  }
  // A NaN input comes out NaN and is not counted; the others are.
  const double t[PE_PARM_MAX] = {84.87, 96.49, 116.95};
  for (const char *m :
       {"Geocentric_Translation", "Bursa_Wolf", "Molodensky", "Geographic_2D_Offset", "Null"}) {
    // The bad point sits in the middle, so a count of 2 also shows that the loop goes on past it
    // to the last point.
    double pt[3][2] = {{0.1, 0.2}, {std::nan(""), 0.4}, {0.5, 0.6}};
    EXPECT_EQ(record(m).forward(nullptr, kWgs84, kIntl, t, 3, pt, nullptr), 2) << m;
  }
  // Nothing to do for an empty or negative count.
  double pt[1][2] = {{0.1, 0.2}};
  EXPECT_EQ(record("Bursa_Wolf").forward(nullptr, kWgs84, kIntl, t, 0, pt, nullptr), 0);
  // A negative count is returned as it was given, not as 0.
  EXPECT_EQ(record("Molodensky").inverse(nullptr, kWgs84, kIntl, t, -2, pt, nullptr), -2);
  EXPECT_EQ(pt[0][0], 0.1);
}

TEST(Datum_methods, offsets_rotations_and_unit_changes_through_the_driver) {
  Owner own;
  // Geographic_2D_Offset: a latitude offset of 3600" stops at the pole.
  pe_geogtran_t *offset = make_tran(own, wgs84_gcs(), ed50_gcs(), "Geographic_2D_Offset",
                                    {{"Longitude_Offset", 7200}, {"Latitude_Offset", 3600}});
  ASSERT_NE(offset, nullptr);
  double pt[2][2] = {{10, 89.5}, {179.5, 0}};
  EXPECT_EQ(pe_geog_to_geog(offset, 2, pt, nullptr, 0), 2);
  EXPECT_NEAR(pt[0][1], 90.0, 1e-12);
  EXPECT_NEAR(pt[0][0], 12.0, 1e-12);
  EXPECT_NEAR(pt[1][0], -178.5, 1e-12);  // across the antimeridian, folded back
  EXPECT_EQ(pe_geog_to_geog(offset, 2, pt, nullptr, 1), 2);
  // The inverse starts from the latitude held at 90 and gives 89, not the original 89.5: what was
  // cut off at the pole cannot be recovered. The longitude does return, as -178.5 - 2 = -180.5
  // folds back to 179.5.
  EXPECT_NEAR(pt[0][1], 89.0, 1e-12);
  EXPECT_NEAR(pt[1][0], 179.5, 1e-12);

  // Null between degrees and grads converts only the unit.
  const std::string wgs_grads =
      gcs_text("WGS84g", "WGS_1984", 6378137.0, 298.257223563, "Grad", 0.01570796326794897);
  pe_geogtran_t *null = make_tran(own, wgs84_gcs(), wgs_grads, "Null", {});
  ASSERT_NE(null, nullptr);
  // A right angle is 100 grads, so 90 and 45 degrees become 100 and 50. The height is not an angle
  // and must stay exactly 12.
  double g[1][2] = {{90, 45}};
  double h[1] = {12};
  EXPECT_EQ(pe_geog_to_geog(null, 1, g, h, 0), 1);
  EXPECT_NEAR(g[0][0], 100, 1e-12);
  EXPECT_NEAR(g[0][1], 50, 1e-12);
  EXPECT_EQ(h[0], 12);

  // Longitude_Rotation from a prime meridian 10 degrees east onto Greenwich.
  const std::string east = gcs_text("E", "WGS_1984", 6378137.0, 298.257223563, "Degree", kDeg, 10.0);
  const std::string green = gcs_text("E", "WGS_1984", 6378137.0, 298.257223563);
  pe_geogtran_t *rot = make_tran(own, east, green, "Longitude_Rotation", {});
  ASSERT_NE(rot, nullptr);
  double r[1][2] = {{0, 30}};
  EXPECT_EQ(pe_geog_to_geog(rot, 1, r, nullptr, 0), 1);
  EXPECT_NEAR(r[0][0], 10, 1e-12);
  EXPECT_EQ(pe_geog_to_geog(rot, 1, r, nullptr, 1), 1);
  EXPECT_NEAR(r[0][0], 0, 1e-12);
  EXPECT_NEAR(r[0][1], 30, 1e-12);
}

TEST(Datum_methods, unit_factor_of_either_kind) {
  Owner own;
  pe_unit_t *foot = own(pe_linunit_new("Foot", 0.3048));
  pe_unit_t *grad = own(pe_angunit_new("Grad", 0.01570796326794897));
  // Compared exactly, because the factor must come back as it was given, for a linear and an
  // angular unit through the same function.
  EXPECT_EQ(pe_unit_factor(foot), 0.3048);
  EXPECT_EQ(pe_unit_factor(grad), 0.01570796326794897);
}

}  // namespace
