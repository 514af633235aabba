// Great circles on a sphere of radius a: inverse and direct problems and the
// crossings with a meridian and with the equator.
#include "geodesy/geodesy_support.h"
#include "pe/geodesy.h"

using namespace pe_geo;

extern "C" {

// Both points are folded into range first, because the shortcut and the azimuth formulas compare
// longitudes and latitudes directly. Coincident, pole-to-pole and opposite points leave at the
// shortcut, as their azimuths are fixed by convention.
void pe_great_circle_distance(double a, double lam1, double phi1, double lam2, double phi2, double *dist,
                              double *az12, double *az21) {
  if (dist == nullptr && az12 == nullptr && az21 == nullptr) return;
  normalize_point(lam1, phi1);
  normalize_point(lam2, phi2);
  double d = pe_delta(lam2 - lam1);
  if (put_inverse_shortcut(a, 0.0, phi1, phi2, eq(lam1, lam2), lam2, d, dist, az12, az21)) return;
  // The cosine of the double nearest pi/2 is about 6e-17, so an exact zero is put in its place.
  double c1 = std::fabs(phi1) == half_pi ? 0.0 : std::cos(phi1);
  double c2 = std::fabs(phi2) == half_pi ? 0.0 : std::cos(phi2);
  double s1 = std::sin(phi1), s2 = std::sin(phi2);
  double cd = std::fabs(d) == half_pi ? 0.0 : std::cos(d);
  double sd = std::fabs(d) == pi ? 0.0 : std::sin(d);
  if (dist != nullptr) {
    // The haversine form keeps its digits for close points, where an arc cosine would lose them. A
    // quarter of the equator gives h = 0 and k * k = 0.5, so the distance is 2a * pi/4.
    double h = std::sin((phi2 - phi1) * 0.5), k = std::sin(d * 0.5);
    *dist = 2.0 * a * std::asin(std::sqrt(clamp_unit(h * h + c1 * c2 * k * k)));
  }
  if (az12 != nullptr) {
    // At a pole the azimuth names the meridian to follow: pi - lam2 from the north pole, lam2 from
    // the south pole.
    if (at_pole(phi1))
      *az12 = phi1 >= 0.0 ? pe_delta(pi - lam2) : lam2;
    else
      *az12 = std::atan2(c2 * sd, c1 * s2 - s1 * c2 * cd);
  }
  if (az21 != nullptr) {
    if (at_pole(phi2))
      *az21 = phi2 >= 0.0 ? pe_delta(pi - lam1) : lam1;
    else
      *az21 = pe_delta(std::atan2(c1 * sd, c1 * s2 * cd - s1 * c2) + pi);
  }
}

void pe_great_circle_coordinate(double a, double lam1, double phi1, double dist, double az, double *lam2,
                                double *phi2) {
  if (lam2 == nullptr && phi2 == nullptr) return;
  double lam = lam1, phi = phi1;
  normalize_point(lam, phi);
  bool from_pole = at_pole(phi);
  double cphi = std::cos(phi);
  // From a pole the azimuth alone selects the meridian, so the given longitude is dropped; the
  // general formula then yields pi - alpha in the north and alpha in the south, matching the
  // inverse problem.
  if (from_pole) {
    lam = 0.0;
    cphi = 0.0;
  }
  double sphi = std::sin(phi);
  double alpha = pe_delta(az);
  double ca = near_half_pi(alpha) ? 0.0 : std::cos(alpha);
  double sa = near_pi(alpha) ? 0.0 : std::sin(alpha);
  double delta = dist / a;
  double cd = near_half_pi(delta) ? 0.0 : std::cos(delta);
  double sd = near_pi(delta) ? 0.0 : std::sin(delta);
  double p2 = std::asin(clamp_unit(sphi * cd + cphi * sd * ca));
  double l2;
  if (!at_pole(p2)) {
    if (from_pole && eq(delta, pi))
      l2 = phi >= 0.0 ? pe_delta(pi - alpha) : alpha;
    else
      l2 = pe_delta(lam + std::atan2(sd * sa, cphi * cd - sphi * sd * ca));
  } else if (eq(phi, -p2)) {
    // Pole to pole, the longitude reported is that of the meridian travelled.
    l2 = p2 < 0.0 ? pe_delta(pi - alpha) : alpha;
  } else {
    l2 = lam;
  }
  put(lam2, l2);
  put(phi2, p2);
}

void pe_great_circle_longitude_intersect(double a, double lam1, double phi1, double az, double lam,
                                         double *phix, double *dist, double *az_start, double *az_reverse) {
  if (phix == nullptr && dist == nullptr && az_start == nullptr && az_reverse == nullptr) return;
  double d = pe_delta(lam - lam1);
  // The azimuth may be turned round here, so az_start can differ from az by pi.
  double alpha = toward_meridian(az, d);
  if (put_meridian_crossing_shortcut(a, 0.0, lam1, phi1, alpha, d, phix, dist, az_start, az_reverse)) return;
  double s1 = std::sin(phi1), c1 = std::cos(phi1);
  double sa = std::sin(alpha), ca = std::cos(alpha);
  double sd = std::sin(d), cd = std::cos(d);
  // The absolute value loses the quadrant for a westward crossing, hence the second candidate.
  // From the equator with d = alpha = -45 degrees, sigma0 is 125.3 degrees and reaches longitude
  // -135; its supplement, 54.7, reaches -45 and is taken.
  double sigma0 = std::atan2(std::fabs(sd * c1), cd * sa + sd * s1 * ca);
  double candidates[2] = {sigma0, pi - sigma0};
  double sigma = candidates[0];
  double best = -1.0;
  bool found = false;
  for (double s : candidates) {
    double ds = std::atan2(std::sin(s) * sa, std::cos(s) * c1 - std::sin(s) * s1 * ca);
    if (eq(ds, d)) {
      sigma = s;
      found = true;
      break;
    }
    // If neither arc matches within tolerance, the one ending nearest in longitude is used.
    double miss = std::fabs(d - ds);
    if (best < 0.0 || miss < best) {
      best = miss;
      sigma = s;
    }
  }
  (void)found;
  double px = std::asin(clamp_unit(std::cos(sigma) * s1 + c1 * ca * std::sin(sigma)));
  put(phix, px);
  put(dist, a * sigma);
  put(az_start, alpha);
  put(az_reverse, pe_delta(std::atan2(sd * c1, std::sin(px) * c1 * cd - std::cos(px) * s1) + pi));
}

void pe_great_circle_equator_intersect(double a, double lam1, double phi1, double az, double *lamx,
                                       double *dist, double *az_start, double *az_reverse) {
  if (lamx == nullptr && dist == nullptr && az_start == nullptr && az_reverse == nullptr) return;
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
    put(dist, a * half_pi);
    put(az_start, alpha);
    put(az_reverse, phi1 >= 0.0 ? 0.0 : pi);
    return;
  }
  // The route runs straight to the equator, whichever way along the meridian az pointed.
  if (near_zero(alpha) || near_pi(alpha)) {
    put(lamx, l1);
    put(dist, a * std::fabs(phi1));
    put(az_start, phi1 >= 0.0 ? pi : 0.0);
    put(az_reverse, phi1 >= 0.0 ? 0.0 : pi);
    return;
  }
  // Heading due east or west, the start is the circle's point farthest from the equator, so the
  // crossing lies a quarter turn away; the tangent below would blow up here.
  if (near_half_pi(alpha)) {
    put(lamx, alpha >= 0.0 ? pe_delta(l1 + half_pi) : pe_delta(l1 - half_pi));
    put(dist, a * half_pi);
    put(az_start, alpha);
    double r = half_pi - phi1;
    put(az_reverse, alpha > 0.0 ? -r : r);
    return;
  }
  // A heading away from the equator is reversed, which makes the crossing less than a quarter turn
  // off and keeps d within the range of atan.
  if ((phi1 > 0.0 && std::fabs(alpha) < half_pi) || (phi1 < 0.0 && std::fabs(alpha) > half_pi))
    alpha = pe_delta(alpha + pi);
  // From latitude 30 at azimuth 135 degrees, d is atan(0.5) = 26.6 degrees and sigma 39.2 degrees.
  double d = std::atan(-std::tan(alpha) * std::sin(phi1));
  double sigma = std::acos(clamp_unit(std::cos(phi1) * std::cos(d)));
  put(lamx, pe_delta(l1 + d));
  put(dist, a * sigma);
  put(az_start, alpha);
  // sin(azimuth) * cos(latitude) is constant along a great circle, so at the equator it is the
  // sine of the azimuth itself, negated to look back. A southern start needs the supplement, since
  // its way back points south.
  double x = -std::sin(alpha) * std::cos(phi1);
  put(az_reverse, phi1 > 0.0 ? std::asin(x) : (x >= 0.0 ? pi : -pi) - std::asin(x));
}

}  // extern "C"
