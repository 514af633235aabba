// Two-point equidistant on the sphere of radius a: every point keeps its true
// great-circle distances from two control points. The plane's origin is the
// midpoint of the two, its x axis runs through them. Coinciding control
// points leave the work to the azimuthal equidistant centred on the first;
// antipodal ones leave the projection undefined.
#include <algorithm>

#include "internal/numerics.h"
#include "internal/projections.h"
#include "pe/geodesy.h"
#include "projections/module_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

struct Control_points {
  double lam1, phi1, lam2, phi2;
  double z0;    // their angular distance
  double az12;  // azimuth at the first towards the second
};

Control_points control_points(double a, const double parm[PE_PARM_MAX]) {
  Control_points c{parm[Longitude_Of_1st_Point.slot],
                   parm[Latitude_Of_1st_Point.slot],
                   parm[Longitude_Of_2nd_Point.slot],
                   parm[Latitude_Of_2nd_Point.slot],
                   0.0,
                   0.0};
  double dist = 0.0, az21 = 0.0;
  pe_geodesic_distance(a, 0.0, c.lam1, c.phi1, c.lam2, c.phi2, &dist, &c.az12, &az21);
  c.z0 = dist / a;
  return c;
}

double arc(double a, double lam1, double phi1, double lam2, double phi2) {
  double dist = 0.0, az12 = 0.0, az21 = 0.0;
  pe_geodesic_distance(a, 0.0, lam1, phi1, lam2, phi2, &dist, &az12, &az21);
  return dist / a;
}

double cos_lat(double phi) { return std::fabs(phi) == half_pi ? 0.0 : std::cos(phi); }

// Coinciding control points: the azimuthal equidistant centred on the first,
// on the sphere of radius a. 0 while that module is not in the build.
int azimuthal(bool forward, double a, const Control_points &c, int n, double coord[][2], const int32_t *ivals,
              const double *dvals) {
  const pe_prj_vector_t &module = pe_prj_azimuthal_equidistant_vector;
  auto run = forward ? module.forward : module.inverse;
  if (run == nullptr) return 0;
  const double sphere[2] = {a, 0.0};
  double parm[PE_PARM_MAX] = {0.0};
  parm[Central_Meridian.slot] = c.lam1;
  parm[Latitude_Of_Origin.slot] = c.phi1;
  return run(sphere, parm, n, coord, ivals, dvals);
}

// Rounding allowance for the inverse's range tests.
constexpr double range_slack = 1e-12;

}  // namespace

extern "C" {

int pe_prj_two_point_equidistant_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0];
  Control_points c = control_points(a, parm);
  if (c.z0 == pi || eq(c.z0, pi)) return 0;
  if (near_zero(c.z0)) return azimuthal(true, a, c, n, coord, ivals, dvals);
  double c1 = cos_lat(c.phi1), c2 = cos_lat(c.phi2), s1 = std::sin(c.phi1), s2 = std::sin(c.phi2);
  double s12 = std::sin(pe_delta(c.lam2 - c.lam1));
  const double f = a / (2.0 * c.z0);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double lam = coord[i][0], phi = coord[i][1];
    double z1 = arc(a, lam, phi, c.lam1, c.phi1), z2 = arc(a, lam, phi, c.lam2, c.phi2);
    double d = z1 - z2, s = z1 + z2;
    double x = f * d * s;
    double y = f * std::sqrt(std::fabs((d - c.z0) * (-c.z0 - d) * (s - c.z0) * (s + c.z0)));
    double side = c1 * c2 * std::sin(phi) * s12 - c1 * s2 * std::cos(phi) * std::sin(pe_delta(lam - c.lam1)) +
                  s1 * c2 * std::cos(phi) * std::sin(pe_delta(lam - c.lam2));
    count += store(coord[i], x, side >= 0.0 ? y : -y);
  }
  return count;
}

int pe_prj_two_point_equidistant_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
                                     double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  double a = sphere[0];
  Control_points c = control_points(a, parm);
  if (c.z0 == pi || eq(c.z0, pi)) return 0;
  if (near_zero(c.z0)) return azimuthal(false, a, c, n, coord, ivals, dvals);
  double c1 = std::cos(c.phi1), s1 = std::sin(c.phi1), c2 = std::cos(c.phi2), s2 = std::sin(c.phi2);
  double h = c.z0 / 2.0, t = std::tan(h);
  double m = std::clamp(std::sin(c.az12) * c1, -1.0, 1.0);
  double cm = std::cos(std::asin(m));
  double tau = pe_delta(std::atan2(std::cos(c.az12) * c1, s1) - h);
  const double lamp_y = c1 * s2 * std::cos(c.lam1) - s1 * c2 * std::cos(c.lam2);
  const double lamp_x = s1 * c2 * std::sin(c.lam2) - c1 * s2 * std::sin(c.lam1);
  double lamp = std::atan2(lamp_y, lamp_x);
  if (lamp_y == 0.0 && lamp_x == 0.0) {
    // Both control points on the equator: the circle through them has the
    // geographic pole as its pole and the expression above no direction.
    // The reference longitude is the one that brings the first control
    // point, at (-h, 0) on the plane (oblique longitude -h - tau on the
    // circle), back to its own longitude.
    const double w1 = -h - tau;
    lamp = pe_delta(c.lam1 - std::atan2(std::sin(w1), m * std::cos(w1)));
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0] / a, y = coord[i][1] / a;
    double z1 = std::sqrt(y * y + (x + h) * (x + h)), z2 = std::sqrt(y * y + (x - h) * (x - h));
    // Beyond the outline of the map no point of the sphere has these
    // distances from both control points.
    if (!(z1 + z2 <= two_pi - c.z0 + range_slack)) {
      store(coord[i], nan(), nan());
      continue;
    }
    double p = (std::cos(z1) + std::cos(z2)) * t, q = std::cos(z2) - std::cos(z1);
    double omega = std::atan2(q, p);
    double big_m = std::sqrt(q * q + p * p) / (2.0 * std::sin(h));
    if (std::fabs(big_m) > 1.0 + range_slack) {
      store(coord[i], nan(), nan());
      continue;
    }
    big_m = std::clamp(big_m, -1.0, 1.0);
    double s = std::acos(big_m);
    if (y < 0.0) s = -s;
    double w = omega - tau;
    double sin_phi = big_m * cm * std::cos(w) + m * std::sin(s);
    if (std::fabs(sin_phi) > 1.0 + range_slack) {
      store(coord[i], nan(), nan());
      continue;
    }
    double phi = std::asin(std::clamp(sin_phi, -1.0, 1.0));
    double lam = pe_delta(std::atan2(big_m * std::sin(w), std::cos(w) * m * big_m - cm * std::sin(s)) + lamp);
    count += store(coord[i], lam, phi);
  }
  return count;
}

int pe_prj_two_point_equidistant_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name,
                                       pe_errext_t *err) {
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Longitude_Of_1st_Point, error},
                           {Longitude_Of_2nd_Point, error},
                           {Latitude_Of_1st_Point, error},
                           {Latitude_Of_2nd_Point, error}});
}

}  // extern "C"
