// Radii of curvature, the meridian arc and quarter meridian, the radii of the
// authalic and rectifying spheres, and the area of an ellipsoidal band.
#include "internal/ellipsoid.h"

#include "numerics/math_constants.h"
#include "internal/numerics.h"

using namespace pe_math;

namespace {

double third_flattening(double e2) {
  double r = std::sqrt(1.0 - e2);
  return (1.0 - r) / (1.0 + r);
}

// Leading factor (1 + n^2/4 + n^4/64 + n^6/256) of the meridian arc series.
double arc_factor(double n) {
  double n2 = n * n;
  return 1.0 + n2 * (0.25 + n2 * (1.0 / 64.0 + n2 / 256.0));
}

}  // namespace

extern "C" {

// The radius along the meridian grows from a (1 - e^2) at the equator to a / sqrt(1 - e^2) at the
// poles, where it equals pe_n.
double pe_m(double a, double e2, double phi) {
  double w = pe_w(e2, phi);
  return a * (1.0 - e2) / (w * w * w);
}

double pe_n(double a, double e2, double phi) { return a / pe_w(e2, phi); }

double pe_auth_r(double a, double e2) {
  // The formula below divides by e, so a sphere has to leave first.
  if (is_sphere(e2)) return a;
  double e = std::sqrt(e2);
  return a * std::sqrt((1.0 - (1.0 - e2) / (2.0 * e) * std::log((1.0 - e) / (1.0 + e))) * 0.5);
}

double pe_rect_r(double a, double e2) {
  if (is_sphere(e2)) return a;
  return a * pe_ellint2(e2) / half_pi;
}

// Signed arc from the equator, negative for southern latitudes. The series keeps a term linear in
// phi.
double pe_q(double a, double e2, double phi) {
  if (e2 >= series_threshold) {
    return a * (pe_iellint2amp(phi, e2) - e2 * 0.5 * std::sin(2.0 * phi) / pe_w(e2, phi));
  }
  double n = third_flattening(e2);
  double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n, n6 = n3 * n3, n7 = n6 * n;
  // These are the forward rectifying coefficients of latitude_series.cpp multiplied by arc_factor
  // and cut at n^7. The n^3 part of q[0], for example, is -3/2 * 1/4 + 9/16 = 3/16. Changing
  // arc_factor therefore means recomputing this table.
  double q[7] = {
      -3.0 / 2.0 * n + 3.0 / 16.0 * n3 + 3.0 / 128.0 * n5 + 15.0 / 2048.0 * n7,
      15.0 / 16.0 * n2 - 15.0 / 64.0 * n4 - 75.0 / 2048.0 * n6,
      -35.0 / 48.0 * n3 + 175.0 / 768.0 * n5 + 245.0 / 6144.0 * n7,
      315.0 / 512.0 * n4 - 441.0 / 2048.0 * n6,
      -693.0 / 1280.0 * n5 + 2079.0 / 10240.0 * n7,
      1001.0 / 2048.0 * n6,
      -6435.0 / 14336.0 * n7,
  };
  // sum q_k sin 2k phi = sin 2phi P(cos 2phi), P in Chebyshev form.
  double p[7] = {
      q[0] - q[2] + q[4] - q[6],
      2.0 * q[1] - 4.0 * q[3] + 6.0 * q[5],
      4.0 * q[2] - 12.0 * q[4] + 24.0 * q[6],
      8.0 * q[3] - 32.0 * q[5],
      16.0 * q[4] - 80.0 * q[6],
      32.0 * q[5],
      64.0 * q[6],
  };
  double s = std::sin(2.0 * phi), c = std::cos(2.0 * phi);
  double sum = s * (p[0] + c * (p[1] + c * (p[2] + c * (p[3] + c * (p[4] + c * (p[5] + c * p[6]))))));
  return a / (1.0 + n) * (arc_factor(n) * phi + sum);
}

// At phi = pi/2 the factor sin 2phi vanishes, so just the linear term of the pe_q series remains.
double pe_q90(double a, double e2) {
  if (e2 < series_threshold) {
    double n = third_flattening(e2);
    return a / (1.0 + n) * arc_factor(n) * half_pi;
  }
  return a * pe_elliptic2_complete(e2);
}

// On the authalic sphere areas are exact: r^2 |dlam| times the difference of the sines. Sorting
// the latitudes and taking |dlam| make the order of the corners irrelevant. dlam is in radians and
// is not wrapped, so 2 pi between the two poles gives 4 pi r^2.
double pe_lune_surface_area(double a, double e2, double phi1, double phi2, double dlam) {
  double r = pe_auth_r(a, e2);
  double low = pe_phi_to_beta(e2, std::fmin(phi1, phi2));
  double high = pe_phi_to_beta(e2, std::fmax(phi1, phi2));
  return (std::sin(high) - std::sin(low)) * r * std::fabs(dlam) * r;
}

}  // extern "C"
