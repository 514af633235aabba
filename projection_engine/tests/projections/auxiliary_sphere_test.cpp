// The auxiliary-sphere adapter on a plain module without constants (the
// layout of modules whose auxiliary-sphere constants hold only the authalic
// block); the Mercator and Stereographic tests cover the layout that begins
// with the plain module's spherical constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_test_support.h"
#include "internal/ellipsoid.h"
#include "projections/auxiliary_sphere.h"

namespace {

using namespace pe_test;
using pe_prj::Auxiliary_sphere_module;

// A plain module: x = R (lam - lam0), y = R (phi - phi1); points with a
// latitude beyond 1.5 have no image. With slot 15 set it fails as a module
// does that cannot build its constants: 0, and the points untouched.
int plain_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
              const int32_t *, const double *) {
  if (parm[15] != 0.0) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(coord[i][1]) > 1.5) {
      coord[i][0] = coord[i][1] = NAN;
      continue;
    }
    coord[i][0] = sphere[0] * (coord[i][0] - parm[2]);
    coord[i][1] = sphere[0] * (coord[i][1] - parm[3]);
    ++count;
  }
  return count;
}

int plain_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
              const int32_t *, const double *) {
  for (int i = 0; i < n; ++i) {
    coord[i][0] = coord[i][0] / sphere[0] + parm[2];
    coord[i][1] = coord[i][1] / sphere[0] + parm[3];
  }
  return n;
}

int auxs_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX]);

constexpr Auxiliary_sphere_module plain_on_aux = {
    plain_fwd, plain_inv, nullptr, auxs_constants, 0, {pe_prj::parameters::Standard_Parallel_1}, 1};

int auxs_constants(pe_constants_t *constants, const double sphere[2], const double parm[PE_PARM_MAX]) {
  return pe_prj::auxiliary_sphere_constants(plain_on_aux, constants, sphere, parm);
}

TEST(Auxiliary_sphere_adapter, radius_and_latitudes_by_type) {
  const double wgs84[2] = {wgs84_a, wgs84_e2};
  const double r_auth = pe_auth_r(wgs84_a, wgs84_e2);
  const double phi1 = 0.3;
  struct Case {
    double type;
    double radius;
    bool authalic;
  } cases[] = {
      {0.0, wgs84_a, false}, {1.0, wgs84_a * std::sqrt(1 - wgs84_e2), false},
      {2.0, r_auth, false},  {2.9995, r_auth, true},
      {3.0, r_auth, true},   {-0.5, wgs84_a, false},
  };
  for (const Case &c : cases) {
    Parameters parm;
    parm.set(12, c.type).set(2, 0.1).set(3, phi1);
    double pts[1][2] = {{0.6, 0.7}};
    EXPECT_EQ(pe_prj::auxiliary_sphere_forward(plain_on_aux, wgs84, parm.p, 1, pts, nullptr, nullptr), 1);
    double lat = c.authalic ? pe_phi_to_beta(wgs84_e2, 0.7) : 0.7;
    double lat1 = c.authalic ? pe_phi_to_beta(wgs84_e2, phi1) : phi1;
    EXPECT_NEAR(pts[0][0], c.radius * 0.5, 1e-6) << c.type;
    EXPECT_NEAR(pts[0][1], c.radius * (lat - lat1), 1e-6) << c.type;
    EXPECT_EQ(pe_prj::auxiliary_sphere_inverse(plain_on_aux, wgs84, parm.p, 1, pts, nullptr, nullptr), 1);
    EXPECT_NEAR(pts[0][0], 0.6, 1e-14) << c.type;
    EXPECT_NEAR(pts[0][1], 0.7, 1e-12) << c.type;
  }
  // On a sphere the type is ignored: the plain module runs on the given pair.
  const double sphere[2] = {6371000.0, 0.0};
  Parameters parm;
  parm.set(12, 3.0);
  double pts[1][2] = {{0.5, 0.7}};
  EXPECT_EQ(pe_prj::auxiliary_sphere_forward(plain_on_aux, sphere, parm.p, 1, pts, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(pts[0][1], 6371000.0 * 0.7);
}

TEST(Auxiliary_sphere_adapter, block_only_constants_exist_for_the_authalic_type) {
  const double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters authalic, minor;
  authalic.set(12, 3.0);
  minor.set(12, 1.0);
  Loaded_constants with(auxs_constants, wgs84, authalic.p);
  ASSERT_EQ(with.n, 18);
  EXPECT_EQ(with.ivals()[1], 18);
  double block[18];
  pe_beta_authalic_constants(wgs84_e2, block, 0);
  EXPECT_EQ(std::memcmp(with.dvals(), block, sizeof block), 0);
  // Loaded constants give the numbers the call-time ones give.
  double a[2][2] = {{0.2, 0.4}, {-0.3, -1.2}}, b[2][2];
  std::memcpy(b, a, sizeof a);
  pe_prj::auxiliary_sphere_forward(plain_on_aux, wgs84, authalic.p, 2, a, with.ivals(), with.dvals());
  pe_prj::auxiliary_sphere_forward(plain_on_aux, wgs84, authalic.p, 2, b, nullptr, nullptr);
  EXPECT_EQ(flatten(a, 2), flatten(b, 2));

  Loaded_constants none(auxs_constants, wgs84, minor.p);
  EXPECT_EQ(none.n, 0);
  EXPECT_EQ(none.dvals(), nullptr);
  const double sphere[2] = {6371000.0, 0.0};
  Loaded_constants on_sphere(auxs_constants, sphere, authalic.p);
  EXPECT_EQ(on_sphere.n, 0);
}

TEST(Auxiliary_sphere_adapter, a_failed_forward_gives_the_points_back) {
  const double wgs84[2] = {wgs84_a, wgs84_e2};
  Parameters parm;
  parm.set(12, 3.0).set(15, 1.0);
  double pts[2][2] = {{0.1, 0.9}, {0.2, -0.4}};
  EXPECT_EQ(pe_prj::auxiliary_sphere_forward(plain_on_aux, wgs84, parm.p, 2, pts, nullptr, nullptr), 0);
  EXPECT_EQ(pts[0][0], 0.1);
  EXPECT_NEAR(pts[0][1], 0.9, 1e-12);
  EXPECT_EQ(pts[1][0], 0.2);
  EXPECT_NEAR(pts[1][1], -0.4, 1e-12);
  // Points without an image are not counted; the others are converted.
  parm.set(15, 0.0);
  double mixed[2][2] = {{0.1, 1.569}, {0.2, -0.4}};
  EXPECT_EQ(pe_prj::auxiliary_sphere_forward(plain_on_aux, wgs84, parm.p, 2, mixed, nullptr, nullptr), 1);
  EXPECT_TRUE(std::isnan(mixed[0][1]));
  EXPECT_NEAR(mixed[1][1], pe_auth_r(wgs84_a, wgs84_e2) * pe_phi_to_beta(wgs84_e2, -0.4), 1e-6);
}

}  // namespace
