// Crossings of a geodesic with a meridian and with the equator, in closed form
// through the incomplete elliptic integral of the third kind in an amplitude
// measured along the geodesic, with a bounded Newton iteration on that
// amplitude for the meridian.
#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"

using namespace pe_geo;

namespace {

// 89 degrees in radians; nearer a pole than this, the equator crossing takes the sine of the start
// latitude from its cosine.
constexpr double deg89 = 1.5533430342749532;

double with_sign(double magnitude, bool positive) { return positive ? magnitude : -magnitude; }

}  // namespace

extern "C" {

// The longitude difference becomes a target value of the elliptic integral, and the amplitude that
// reaches it gives both latitude and distance. az_start returns the azimuth from toward_meridian,
// not az itself.
void pe_geodesic_longitude_intersect(double a, double e2, double lam1, double phi1, double az, double lam,
                                     double *phix, double *dist, double *az_start, double *az_reverse) {
  if (phix == nullptr && dist == nullptr && az_start == nullptr && az_reverse == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_longitude_intersect(a, lam1, phi1, az, lam, phix, dist, az_start, az_reverse);
    return;
  }
  double d = pe_delta(lam - lam1);
  double alpha = toward_meridian(az, d);
  if (put_meridian_crossing_shortcut(a, e2, lam1, phi1, alpha, d, phix, dist, az_start, az_reverse)) return;
  double u1 = pe_phi_to_eta(e2, phi1);
  double t = std::sin(alpha) * std::cos(u1);
  double u = 1.0 - e2 * t * t;
  // Latitude along the geodesic obeys sin(phi) = v sin(p), so |v| is the sine of the highest
  // latitude it reaches. Negating v for southward azimuths makes p grow in the direction of
  // travel.
  double v = std::sqrt((1.0 - t * t) / u);
  if (std::fabs(alpha) > half_pi) v = -v;
  double m = v * v * e2;
  double x = std::sin(phi1) / v;
  // At the highest point rounding can lift the ratio just above 1, where asin would give NaN.
  double p1 = std::fabs(x) > 1.0 ? with_sign(half_pi, x >= 0.0) : std::asin(x);
  double target = d / ((1.0 - e2) * t / std::sqrt(u)) + pe_iellint3amp(v * v, p1, m);
  double p = target >= 0.0 ? half_pi : -half_pi;
  for (int pass = 0; pass < 502; ++pass) {
    double vs = v * std::sin(p);
    // Newton step: the last two factors are the reciprocal of the integrand, and so of the
    // integral's derivative by p.
    double step = (pe_iellint3amp(v * v, p, m) - target) * (1.0 - vs * vs) * std::sqrt(1.0 - e2 * vs * vs);
    p -= step;
    if (std::fabs(p) > two_pi) p = std::fmod(p, two_pi);
    if (!(std::fabs(step) > eps52)) break;  // also ends on NaN
  }
  double px = std::asin(clamp_unit(std::sin(p) * v));
  put(phix, px);
  // With m as both characteristic and parameter the integrand is (1 - m sin^2 p)^(-3/2), the form
  // of a meridian arc, so the difference between the two amplitudes scales to a length.
  put(dist, std::fabs((1.0 - e2) * a / std::sqrt(u) * (pe_iellint3amp(m, p, m) - pe_iellint3amp(m, p1, m))));
  put(az_start, alpha);
  if (az_reverse != nullptr) pe_geodesic_distance(a, e2, lam1, phi1, lam, px, nullptr, nullptr, az_reverse);
}

void pe_geodesic_equator_intersect(double a, double e2, double lam1, double phi1, double az, double *lamx,
                                   double *dist, double *az_start, double *az_reverse) {
  if (lamx == nullptr && dist == nullptr && az_start == nullptr && az_reverse == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_equator_intersect(a, lam1, phi1, az, lamx, dist, az_start, az_reverse);
    return;
  }
  double l1 = pe_delta(lam1);
  double alpha = pe_delta(az);
  if (near_zero(phi1)) {
    put(lamx, l1);
    put(dist, 0.0);
    put(az_start, 0.0);
    put(az_reverse, 0.0);
    return;
  }
  if (at_pole(phi1)) {
    put(lamx, phi1 >= 0.0 ? pe_delta(pi - alpha) : alpha);
    put(dist, pe_q90(a, e2));
    put(az_start, alpha);
    put(az_reverse, phi1 < 0.0 ? pi : 0.0);
    return;
  }
  if (near_zero(alpha) || near_pi(alpha)) {
    put(lamx, l1);
    put(dist, std::fabs(pe_q(a, e2, phi1)));
    // The reported azimuth leads to the equator even when az points away from it.
    put(az_start, phi1 >= 0.0 ? pi : 0.0);
    put(az_reverse, phi1 < 0.0 ? pi : 0.0);
    return;
  }
  double u1 = pe_phi_to_eta(e2, phi1);
  bool vertex = near_half_pi(alpha);
  double s0 = vertex ? with_sign(std::fabs(std::cos(u1)), alpha >= 0.0) : std::sin(alpha) * std::cos(u1);
  double b = 1.0 - e2 * s0 * s0;
  double c = std::sqrt((1.0 - s0 * s0) / b);
  if (!vertex && std::fabs(alpha) > half_pi) c = -c;
  double m = c * c * e2;
  double k = (1.0 - e2) / std::sqrt(b);
  // Amplitude of the start on the geodesic.
  double p;
  if (std::fabs(phi1) <= deg89) {
    double q = std::sin(phi1) / c;
    p = std::fabs(q) > 1.0 ? with_sign(half_pi, q >= 0.0) : std::asin(q);
  } else {
    double cp = std::cos(phi1);
    double w = clamp_unit(with_sign(std::sqrt(1.0 - cp * cp), phi1 >= 0.0) / c);
    p = half_pi - std::acos(w);
  }
  double pi3 = pe_iellint3amp(c * c, p, m);
  put(dist, a * std::fabs(pe_iellint3amp(m, p, m) * k));
  // From the highest point the crossings on either side are equally far, so the sign of the
  // azimuth picks one.
  if (vertex) {
    put(lamx, pe_delta(l1 + with_sign(std::fabs(s0 * k * pi3), alpha >= 0.0)));
    put(az_start, alpha);
    double r = half_pi - u1;
    put(az_reverse, alpha > 0.0 ? -r : r);
    return;
  }
  // A positive p means that the azimuth leads away from the equator and the crossing lies behind
  // the start. For a northern start at 45 degrees, f = g = 1, so the crossing is west of l1 and
  // az_start is turned to -135 degrees.
  double f = p >= 0.0 ? 1.0 : -1.0;
  double g = s0 >= 0.0 ? 1.0 : -1.0;
  put(lamx, pe_delta(l1 - g * f * std::fabs(s0 * k * pi3)));
  put(az_start, p > 0.0 ? pe_delta(alpha + pi) : alpha);
  double x = f * s0;
  // The way back points north for a northern start and south for a southern one: x = 0.5 gives 30
  // or 150 degrees.
  put(az_reverse, u1 >= 0.0 ? std::asin(clamp_unit(x)) : (x >= 0.0 ? pi : -pi) - std::asin(clamp_unit(x)));
}

}  // extern "C"
