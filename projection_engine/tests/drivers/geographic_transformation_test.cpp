// The geographic transformation driver with recording methods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "internal/geographic_transformation.h"
#include "pe/pe_methods.h"

namespace {

// Expected radian values are built from this constant, while gcs() writes its default degree unit
// with fewer digits, so most comparisons allow a small rounding difference.
const double kDeg = 0.017453292519943295;

// What the last method call received.
struct Seen {
  // These statics outlive each test. The snapshot of parm and coords is replaced on every call of
  // record, but the two counters keep growing until a test resets them.
  static double parm[PE_PARM_MAX];
  static std::vector<double> coords;
  static int calls;
  static int constants_calls;
};
double Seen::parm[PE_PARM_MAX];
std::vector<double> Seen::coords;
int Seen::calls = 0;
int Seen::constants_calls = 0;

// Serves as the method in both directions. It copies its input before changing it, so Seen::coords
// holds what the driver passed in (radians, as x, y pairs), while the caller's array shows what
// the driver made of the result.
int record(const pe_geogtran_t *, const double *, const double *, const double parm[PE_PARM_MAX], int n,
           double coord[][2], double *) {
  ++Seen::calls;
  for (int i = 0; i < PE_PARM_MAX; ++i) Seen::parm[i] = parm[i];
  Seen::coords.clear();
  for (int i = 0; i < n; ++i) {
    Seen::coords.push_back(coord[i][0]);
    Seen::coords.push_back(coord[i][1]);
  }
  // Longitude_Rotation's own rule: add slot 5.
  for (int i = 0; i < n; ++i) coord[i][0] += parm[5];
  return n;
}

// Stands for a constants function whose grid can't be loaded: it counts the call and reports
// failure.
int missing_grid(pe_constants_t *, const char *, int, const pe_gcs_extent_t *) {
  ++Seen::constants_calls;
  return -1;
}

// Each system gets the same spheroid, so two of them differ only by name, datum, prime meridian
// and unit. The pm_deg text goes in as written and counts as degrees even when the unit is grads.
std::string gcs(const std::string &name, const std::string &datum, const std::string &pm_deg,
                const std::string &unit = "UNIT[\"Degree\",0.0174532925199433]") {
  return "GEOGCS[\"" + name + "\",DATUM[\"" + datum +
         "\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"P\"," + pm_deg + "]," + unit + "]";
}

struct Tran {
  // Owns the transformation and deletes it on destruction. Don't copy a Tran, since both copies
  // would delete the same pointer.
  pe_geogtran_t *t = nullptr;
  Tran(const std::string &method_name, const std::string &g1, const std::string &g2,
       std::vector<std::pair<const char *, double>> parms = {}, pe_mth_constants_func cf = nullptr) {
    pe_errext_t err;
    pe_method_t *m = pe_method_new_extended(method_name.c_str(), record, record, cf, nullptr, &err);
    pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
    // pe_parameter_index picks the slot, so the parameters may be listed in any order; slots not
    // named stay null.
    for (const auto &kv : parms) {
      pe_parameter_t *q = pe_parameter_new(kv.first, kv.second);
      p[pe_parameter_index(q)] = q;
    }
    t = pe_geogtran_new("T", pe_geogcs_from_string(g1.c_str()), pe_geogcs_from_string(g2.c_str()), m, p);
  }
  ~Tran() { pe_geogtran_del(t); }
};

TEST(Geographic_transformation, helmert_parameters_reach_the_method_in_radians) {
  Tran t("Position_Vector", gcs("A", "D_A", "0.0"), gcs("B", "D_B", "0.0"),
         {{"X_Axis_Translation", 10.0},
          {"Y_Axis_Translation", 0.0},
          {"Z_Axis_Translation", 0.0},
          {"X_Axis_Rotation", 1.0},
          {"Y_Axis_Rotation", 0.0},
          {"Z_Axis_Rotation", 1.0},
          {"Scale_Difference", 1.0}});
  ASSERT_NE(t.t, nullptr);
  double pts[1][2] = {{10.0, 91.0}};
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, pts, nullptr, 0), 1);
  EXPECT_EQ(Seen::parm[0], 10.0);
  // A rotation of 1.0 is one arc second: 1 / 3600 degree is 4.848e-6 radians. The scale difference
  // of 1.0 is in parts per million and arrives as 1e-6.
  EXPECT_DOUBLE_EQ(Seen::parm[3], 4.84813681109536e-6);
  EXPECT_DOUBLE_EQ(Seen::parm[5], 4.84813681109536e-6);
  EXPECT_DOUBLE_EQ(Seen::parm[6], 1e-6);
  EXPECT_DOUBLE_EQ(Seen::coords[0], 10.0 * kDeg);
  EXPECT_EQ(Seen::coords[1], 1.5707963267948966);  // 91 degrees reaches the method as 90
  // Zero points is a valid request that converts nothing, not an error.
  EXPECT_EQ(pe_geog1_to_geog2(t.t, 0, pts, nullptr), 0);
}

TEST(Geographic_transformation, grads_and_a_prime_meridian) {
  const std::string grad = "UNIT[\"Grad\",0.01570796326794897]";
  Tran t("Geocentric_Translation", gcs("A", "D_A", "2.33722917", grad), gcs("B", "D_B", "2.33722917", grad),
         {{"X_Axis_Translation", 0.0}, {"Y_Axis_Translation", 0.0}, {"Z_Axis_Translation", 0.0}});
  ASSERT_NE(t.t, nullptr);
  double pts[1][2] = {{10.0, 20.0}};
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, pts, nullptr, 0), 1);
  // 10 grads is 0.15708 rad and the meridian adds 0.04079 rad, so the method sees 0.19787, a
  // longitude counted from Greenwich. The shift is taken off again afterwards, which brings the
  // point back to 10 grads.
  EXPECT_NEAR(Seen::coords[0], 10.0 * 0.01570796326794897 + 2.33722917 * kDeg, 1e-15);
  EXPECT_NEAR(Seen::coords[1], 20.0 * 0.01570796326794897, 1e-15);
  EXPECT_NEAR(pts[0][0], 10.0, 1e-12);
  EXPECT_NEAR(pts[0][1], 20.0, 1e-12);
  EXPECT_EQ(pe_geog2_to_geog1(t.t, 1, pts, nullptr), 1);
  EXPECT_NEAR(pts[0][0], 10.0, 1e-12);
}

TEST(Geographic_transformation, longitude_rotation_between_prime_meridians) {
  Tran same("Longitude_Rotation", gcs("Paris", "D_X", "2.33722917"), gcs("Greenwich", "D_X", "0.0"));
  ASSERT_NE(same.t, nullptr);
  double pts[1][2] = {{1.0, 45.0}};
  EXPECT_EQ(pe_geog_to_geog(same.t, 1, pts, nullptr, 0), 1);
  // No parameter is given here: the driver derives slot 5 from the two prime meridians, 2.33722917
  // - 0 degrees.
  EXPECT_DOUBLE_EQ(Seen::parm[5], 2.33722917 * kDeg);
  EXPECT_DOUBLE_EQ(Seen::coords[0], 1.0 * kDeg);  // no prime-meridian shift for this method
  EXPECT_NEAR(pts[0][0], 1.0 + 2.33722917, 1e-12);
  // Continues from the forward result, 3.33722917, so the negated rotation must lead back to 1.0.
  EXPECT_EQ(pe_geog_to_geog(same.t, 1, pts, nullptr, 1), 1);
  EXPECT_DOUBLE_EQ(Seen::parm[5], -2.33722917 * kDeg);
  EXPECT_NEAR(pts[0][0], 1.0, 1e-12);
  // With different datums the rotation doesn't apply, and the call converts 0 points instead of
  // returning -1.
  Tran other("Longitude_Rotation", gcs("Paris", "D_X", "2.33722917"), gcs("Greenwich", "D_Y", "0.0"));
  EXPECT_EQ(pe_geog_to_geog(other.t, 1, pts, nullptr, 0), 0);
}

TEST(Geographic_transformation, missing_grid_fails_on_every_call) {
  Tran t("NTv2", gcs("A", "D_A", "0.0"), gcs("B", "D_B", "0.0"), {{"Dataset_missing_grid", 0.0}},
         missing_grid);
  ASSERT_NE(t.t, nullptr);
  // Earlier tests also raise these counters, so they must start from zero here.
  Seen::calls = 0;
  Seen::constants_calls = 0;
  double pts[1][2] = {{1.0, 2.0}};
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, pts, nullptr, 0), -1);
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, pts, nullptr, 0), -1);
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, pts, nullptr, 1), -1);
  EXPECT_EQ(Seen::calls, 0);
  // Three calls in both directions ask for the constants once: the failure is remembered, and each
  // later call still returns -1 without reaching the method.
  EXPECT_EQ(Seen::constants_calls, 1);
  EXPECT_EQ(pts[0][0], 1.0);
}

TEST(Geographic_transformation, bad_arguments) {
  double pts[1][2] = {{1.0, 2.0}};
  EXPECT_EQ(pe_geog_to_geog(nullptr, 1, pts, nullptr, 0), -1);
  // A usable transformation, so that the failures below come from the negative count and the null
  // points alone.
  Tran t("Null", gcs("A", "D_A", "0.0"), gcs("B", "D_B", "0.0"));
  ASSERT_NE(t.t, nullptr);
  EXPECT_EQ(pe_geog_to_geog(t.t, -1, pts, nullptr, 0), -1);
  EXPECT_EQ(pe_geog_to_geog(t.t, 1, nullptr, nullptr, 0), -1);
}

}  // namespace
