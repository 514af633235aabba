// The loxodrome (rhumb line), which crosses every meridian at the same
// azimuth: inverse and direct problems. The course follows from the isometric
// latitude psi = ln sqrt((1 + sin x) / (1 - sin x)) of the latitude (sphere) or
// of its conformal latitude (spheroid); lengths along meridians use the
// meridian arc.
#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"

using namespace pe_geo;

namespace {

// The largest latitude whose sine is below 1, so that psi stays finite.
constexpr double course_limit = 1.5707963162581844;

double isometric(double x) {
  double s = std::sin(x);
  return std::log(std::sqrt((1.0 + s) / (1.0 - s)));
}

double psi_of(double e2, double lat) { return isometric(is_sphere(e2) ? lat : pe_phi_to_chi(e2, lat)); }

}  // namespace

extern "C" {

void pe_loxodrome_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                           double *dist, double *az12, double *az21) {
  if (dist == nullptr && az12 == nullptr && az21 == nullptr) return;
  double dl = pe_delta(lam2 - lam1);
  bool pole1 = at_pole(phi1), pole2 = at_pole(phi2), same = eq(phi1, phi2);
  if (same && (dl == 0.0 || std::fabs(dl) <= eps48 || pole1)) {
    put(dist, 0.0);
    put(az12, 0.0);
    put(az21, 0.0);
    return;
  }
  bool sph = is_sphere(e2);
  double course = std::atan2(dl, psi_of(e2, phi2) - psi_of(e2, phi1));
  if (dist != nullptr) {
    if (same) {
      *dist = sph ? std::fabs(std::cos(phi1) * a * dl) : std::fabs(a * dl * std::cos(phi1) / pe_w(e2, phi1));
    } else {
      *dist = sph ? std::fabs((a * phi2 - a * phi1) / std::cos(course))
                  : std::fabs((pe_q(a, e2, phi2) - pe_q(a, e2, phi1)) / std::cos(course));
    }
  }
  double forward = course, back = pe_delta(course + pi);
  if (pole1 != pole2) {
    if (pole1)
      forward = phi1 < 0.0 ? lam2 : pe_delta(pi - lam2);
    else
      back = phi2 < 0.0 ? lam1 : pe_delta(pi - lam1);
  }
  put(az12, forward);
  put(az21, back);
}

void pe_loxodrome_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                             double *lam2, double *phi2) {
  if (lam2 == nullptr && phi2 == nullptr) return;
  double alpha = pe_delta(az), s = dist;
  fold_direction(s, alpha);
  bool sph = is_sphere(e2);
  if (at_pole(phi1)) {
    // Along the meridian that the azimuth selects, over the opposite pole
    // when the distance is long enough.
    bool north = phi1 > 0.0;
    double meridian = north ? pe_delta(pi - alpha) : alpha;
    double r = sph ? a : pe_rect_r(a, e2);
    double w = std::fmod(s / r, two_pi);
    double lon = meridian, lat;
    if (w <= pi) {
      lat = north ? phi1 - w : phi1 + w;
    } else {
      lon = pe_delta(meridian + pi);
      lat = north ? -phi1 + (w - pi) : -phi1 - (w - pi);
    }
    put(lam2, lon);
    put(phi2, sph ? lat : pe_mu_to_phi(e2, lat));
    return;
  }
  if (near_half_pi(alpha)) {
    double signed_s = alpha >= 0.0 ? s : -s;
    double scale = sph ? 1.0 : pe_w(e2, phi1);
    put(lam2, pe_delta(lam1 + signed_s * scale / (a * std::cos(phi1))));
    put(phi2, phi1);
    return;
  }
  double lat;
  if (sph) {
    lat = phi1 + s * std::cos(alpha) / a;
    if (std::fabs(lat) > half_pi) lat = lat > 0.0 ? half_pi : -half_pi;
  } else {
    double mu = half_pi * (s * std::cos(alpha) + pe_q(a, e2, phi1)) / pe_q90(a, e2);
    if (std::fabs(mu) > half_pi) mu = mu > 0.0 ? half_pi : -half_pi;
    lat = pe_mu_to_phi(e2, mu);
  }
  bool meridian = alpha == 0.0 || std::fabs(alpha) <= eps48 || near_pi(alpha);
  double lon = lam1;
  if (!(at_pole(lat) && meridian)) {
    double course_lat = lat;
    if (sph) {
      if (std::fabs(lat) > course_limit) lat = course_lat = lat > 0.0 ? course_limit : -course_limit;
      course_lat = isometric(lat);
    } else {
      double chi = pe_phi_to_chi(e2, lat);
      if (std::fabs(chi) > course_limit) {
        chi = chi > 0.0 ? course_limit : -course_limit;
        lat = pe_chi_to_phi(e2, chi);
      }
      course_lat = isometric(chi);
    }
    lon = pe_delta(lam1 + std::tan(alpha) * (course_lat - psi_of(e2, phi1)));
  }
  put(lam2, lon);
  put(phi2, lat);
}

}  // extern "C"
