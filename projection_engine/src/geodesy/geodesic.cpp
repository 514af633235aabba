// Geodesics on the ellipsoid: Vincenty's inverse formulas with Vincenty's
// method for nearly antipodal points as the fall-back, and Vincenty's direct
// formulas. Poles and meridians go to the great ellipse (exact there), a
// sphere to the great circle.
//
// Every loop is bounded: 5001 passes of the inverse, 71 of the antipodal
// method, 100 of the direct; a NaN anywhere ends them with NaN results.
#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"

using namespace pe_geo;

namespace {

struct Spheroid {
  double a, e2, f, b, ep2;
  explicit Spheroid(double a_, double e2_) : a(a_), e2(e2_) {
    f = 1.0 - std::sqrt(1.0 - e2);
    b = (1.0 - f) * a;
    ep2 = e2 / (1.0 - e2);
  }
};

double series_a(double u2) {
  return 1.0 + u2 / 16384.0 * (4096.0 + u2 * (-768.0 + u2 * (320.0 - 175.0 * u2)));
}
double series_b(double u2) { return u2 / 1024.0 * (256.0 + u2 * (-128.0 + u2 * (74.0 - 47.0 * u2))); }

double delta_sigma(double b, double s, double c, double c2m) {
  return b * s *
         (c2m +
          b / 4.0 *
              (c * (2.0 * c2m * c2m - 1.0) - b / 6.0 * c2m * (4.0 * s * s - 3.0) * (4.0 * c2m * c2m - 3.0)));
}

struct Reduced {
  double s1, c1, s2, c2;  // sin and cos of the reduced latitudes
};

double cos_exact(double u) { return std::fabs(u) == half_pi ? 0.0 : std::cos(u); }

// Vincenty's method for (nearly) antipodal points.
void antipodal(const Spheroid &e, double lam1, double phi1, double lam2, double phi2, double big_l,
               const Reduced &r, double *dist, double *az12, double *az21) {
  const double f = e.f;
  double lam = big_l >= 0.0 ? pi : -pi;
  double cos_sigma = r.s1 * r.s2 - r.c1 * r.c2;
  double sigma = std::acos(clamp_unit(cos_sigma));
  double sin_sigma = std::sin(sigma);
  double sin_alpha = 0.0, prev = 0.0, cos_alpha = 1.0;
  bool symmetric = phi1 == -phi2 || eq(phi1, -phi2);
  for (int pass = 1; pass <= 71; ++pass) {
    double c2 = cos_alpha * cos_alpha;
    double p = f * c2 * (1.0 + f + f * f) / 4.0;
    double q = f * f * c2 * c2 * (1.0 + 2.25 * f);
    double rr = f * f * f * c2 * c2 * c2;
    double ap = 1.0 - p + 3.0 / 16.0 * q - 25.0 / 128.0 * rr;
    double bp = p - q / 4.0 + 75.0 / 256.0 * rr;
    double cp = q / 32.0 - 15.0 / 256.0 * rr;
    double dp = 5.0 / 768.0 * rr;
    double c2m = clamp_unit(cos_sigma - 2.0 * r.s1 * r.s2 / c2);
    double t = std::acos(c2m);
    if (symmetric) {
      sin_alpha = pe_delta(pi - big_l) / (f * pi * ap);
    } else {
      sin_alpha = pe_delta(lam - big_l) /
                  (f * (ap * sigma + bp * sin_sigma * c2m + cp * std::sin(2.0 * sigma) * std::cos(2.0 * t) +
                        dp * std::sin(3.0 * sigma) * std::cos(3.0 * t)));
    }
    double s = clamp_unit(sin_alpha * sin_sigma / (r.c1 * r.c2));
    lam = std::fabs(big_l) > half_pi ? (s >= 0.0 ? pi : -pi) - std::asin(s) : std::asin(s);
    double k = r.c1 * r.s2 - r.s1 * r.c2 * std::cos(lam);
    sin_sigma = std::sqrt(r.c2 * s * r.c2 * s + k * k);
    sigma = pi - std::asin(clamp_unit(std::fabs(sin_sigma)));
    cos_sigma = std::cos(sigma);
    cos_alpha = std::cos(std::asin(clamp_unit(sin_alpha)));
    if (std::isnan(sin_alpha) || sin_alpha == prev || eq(sin_alpha, prev)) break;
    prev = sin_alpha;
  }
  if (dist != nullptr) {
    double u2 = e.ep2 * cos_alpha * cos_alpha;
    double big_a = series_a(u2);
    if (symmetric) {
      *dist = e.b * pi * big_a;
    } else {
      double c2m = clamp_unit(cos_sigma - 2.0 * r.s1 * r.s2 / (cos_alpha * cos_alpha));
      double t = std::acos(c2m);
      double u4 = u2 * u2, u6 = u4 * u2, u8 = u4 * u4;
      double c1 = u2 * (-512.0 + u2 * (128.0 + u2 * (-60.0 + 35.0 * u2))) / 2048.0;
      double c2 = u4 * (-64.0 + u2 * (48.0 - 35.0 * u2)) / 8192.0;
      double c3 = u6 * (5.0 * u2 - 4.0) / 6144.0;
      double c4 = -5.0 * u8 / 65536.0;
      *dist = e.b * (big_a * sigma + c1 * sin_sigma * c2m + c2 * std::sin(2.0 * sigma) * std::cos(2.0 * t) +
                     c3 * std::sin(3.0 * sigma) * std::cos(3.0 * t) +
                     c4 * std::sin(4.0 * sigma) * std::cos(4.0 * t));
    }
  }
  if (az12 == nullptr && az21 == nullptr) return;
  if (near_zero(phi1) && near_zero(phi2)) {
    double v = std::acos(std::sqrt(clamp_unit(1.0 - sin_alpha * sin_alpha)));
    put(az12, big_l < 0.0 ? -v : v);
    put(az21, big_l >= 0.0 ? -v : v);
    return;
  }
  bool turn = std::fabs(pe_delta(lam1 - lam2)) > (1.0 - f * std::cos(phi1)) * pi;
  auto forward_azimuth = [&]() {
    double s1 = clamp_unit(sin_alpha / r.c1);
    double c = std::sqrt(1.0 - s1 * s1);
    if (r.c1 * r.s2 - r.s1 * r.c2 * std::cos(lam) < 0.0) c = -c;
    double az = std::atan2(s1, c);
    if (symmetric && turn &&
        ((phi1 > 0.0 && std::fabs(az) < half_pi) || (phi1 < 0.0 && std::fabs(az) > half_pi)))
      az = (az >= 0.0 ? pi : -pi) - az;
    return az;
  };
  double n12 = forward_azimuth();
  put(az12, n12);
  if (az21 != nullptr) {
    double s2 = clamp_unit(sin_alpha / r.c2);
    double c = std::sqrt(1.0 - s2 * s2);
    double u1 = std::atan2(r.s1, r.c1), u2 = std::atan2(r.s2, r.c2);
    double h = std::sin(lam * 0.5);
    if (std::sin(u2 - u1) - 2.0 * r.c1 * r.s2 * h * h < 0.0) c = -c;
    double az = pe_delta(std::atan2(s2, c) + pi);
    if (symmetric && !near_zero(phi1) && !at_pole(phi1) && turn) {
      if ((std::fabs(n12) <= half_pi && std::fabs(az) > half_pi) ||
          (std::fabs(n12) >= half_pi && std::fabs(az) < half_pi))
        az = -pe_delta(az + pi);
    }
    *az21 = az;
  }
}

// Vincenty's direct formulas, split into what depends on the start and the
// azimuth alone (set up once per line) and the solution for one distance.
//
// Vincenty's equation sigma = s / (b A) + delta_sigma(sigma) is solved by
// Newton's method with the derivative of delta_sigma rather than by plain
// substitution: the substitution gains only about three digits per pass (its
// factor is B, near e'^2 / 4), Newton's method doubles them, so two passes
// usually suffice. The sines and cosines of sigma_1-shifted angles follow from
// those of 2 sigma_1 and sigma by the angle-sum formulas (one sine and cosine
// per pass), and the last, tiny step turns them by its Taylor series.
void vincenty_direct_setup(const Spheroid &e, double phi1, double alpha1, pe_geodesic_line_values_t *g) {
  g->ca1 = std::fabs(alpha1) == half_pi ? 0.0 : std::cos(alpha1);
  g->sa1 = std::sin(alpha1);
  // Reduced latitude u1, tan u1 = (1 - f) tan phi1, by its sine and cosine
  // (cos u1 >= 0 for any phi1, as the latitude folds onto [-pi/2, pi/2]).
  g->one_f = 1.0 - e.f;
  double sp = std::sin(phi1), cp = std::fabs(std::cos(phi1));
  double inv_n = 1.0 / std::sqrt(g->one_f * sp * g->one_f * sp + cp * cp);  // terms at most 1
  g->su1 = g->one_f * sp * inv_n;
  g->cu1 = cp * inv_n;
  // tan sigma1 = tan u1 / cos alpha1; only 2 sigma1 is needed, which a flip of
  // both signs leaves unchanged. Due east or west on the equator sigma1 is 0.
  double m = std::sqrt(g->su1 * g->su1 + g->cu1 * g->ca1 * g->cu1 * g->ca1);
  double ss1 = 0.0, cs1 = 1.0;
  if (m > 0.0) {
    ss1 = g->su1 / m;
    cs1 = g->cu1 * g->ca1 / m;
  }
  g->s2s1 = 2.0 * ss1 * cs1;
  g->c2s1 = (cs1 - ss1) * (cs1 + ss1);
  g->sin_alpha = g->cu1 * g->sa1;
  double u2 = e.ep2 * (1.0 - g->sin_alpha * g->sin_alpha);
  g->big_b = series_b(u2);
  g->b_a = e.b * series_a(u2);
  double cos2_alpha = 1.0 - g->sin_alpha * g->sin_alpha;
  g->c = e.f / 16.0 * cos2_alpha * (4.0 + e.f * (4.0 - 3.0 * cos2_alpha));
  g->f = e.f;
}

// The point at dist along a line of vincenty_direct_setup; also gives the
// forward azimuth at the end point when az2 is not null.
void vincenty_direct_position(const pe_geodesic_line_values_t *g, double lam1, double dist, double *lam2,
                              double *phi2, double *az2) {
  const double sigma0 = dist / g->b_a;
  const double big_b = g->big_b, b4 = big_b / 4.0, b6 = big_b / 6.0;
  const double s2s1 = g->s2s1, c2s1 = g->c2s1;

  double sigma = sigma0, ss = 0.0, cs = 1.0, c2m = 1.0;
  for (int pass = 0; pass < 100; ++pass) {
    // Both taken unconditionally, so that the compiler makes them one
    // sincos call; the exact zeros replace them afterwards.
    const double sin_sigma = std::sin(sigma), cos_sigma = std::cos(sigma);
    ss = std::fabs(sigma) == pi ? 0.0 : sin_sigma;
    cs = std::fabs(sigma) == half_pi ? 0.0 : cos_sigma;
    c2m = c2s1 * cs - s2s1 * ss;        // cos(2 sigma1 + sigma)
    double sm = s2s1 * cs + c2s1 * ss;  // sin(2 sigma1 + sigma), d(c2m)/dsigma = -sm
    // delta_sigma = B s (X + B/4 D), D = c (2X^2 - 1) - B/6 X (4s^2 - 3)(4X^2 - 3),
    // and its derivative in sigma.
    double x2 = c2m * c2m, s2 = ss * ss;
    double p = 4.0 * s2 - 3.0, q = 4.0 * x2 - 3.0;
    double d = cs * (2.0 * x2 - 1.0) - b6 * c2m * p * q;
    double dd = -ss * (2.0 * x2 - 1.0) - 4.0 * cs * c2m * sm -
                b6 * (-sm * p * q + c2m * 8.0 * ss * cs * q - c2m * p * 8.0 * c2m * sm);
    double ds = big_b * ss * (c2m + b4 * d);
    double slope = 1.0 - big_b * (cs * (c2m + b4 * d) + ss * (-sm + b4 * dd));
    double h = -(sigma - sigma0 - ds) / slope;
    if (std::isnan(h)) {
      sigma = h;
      break;
    }
    sigma += h;
    if (std::fabs(h) < 1e-7) {
      // The error left is near B h^2, below rounding; sigma's sines and
      // cosines turn by h (to h^3, whose error is far below rounding too).
      double h2 = 0.5 * h * h;
      double ns = ss + cs * h - ss * h2, nc = cs - ss * h - cs * h2;
      c2m = c2m - sm * h - c2m * h2;
      ss = std::fabs(sigma) == pi ? 0.0 : ns;
      cs = std::fabs(sigma) == half_pi ? 0.0 : nc;
      break;
    }
  }
  if (std::isnan(sigma)) {
    *lam2 = *phi2 = nan();
    if (az2 != nullptr) *az2 = nan();
    return;
  }
  const double su1 = g->su1, cu1 = g->cu1, sa1 = g->sa1, ca1 = g->ca1, sin_alpha = g->sin_alpha, c = g->c;
  double lam = std::atan2(ss * sa1, cu1 * cs - su1 * ss * ca1);
  *lam2 =
      pe_delta(lam1 + lam -
               (1.0 - c) * g->f * sin_alpha * (sigma + c * ss * (c2m + c * cs * (2.0 * c2m * c2m - 1.0))));
  double k = su1 * ss - cu1 * cs * ca1;
  *phi2 = std::atan2(su1 * cs + cu1 * ss * ca1, g->one_f * std::sqrt(sin_alpha * sin_alpha + k * k));
  if (az2 != nullptr) *az2 = std::atan2(sin_alpha, -k);
}

void vincenty_direct(const Spheroid &e, double lam1, double phi1, double dist, double alpha1, double *lam2,
                     double *phi2, double *az2) {
  pe_geodesic_line_values_t g;
  vincenty_direct_setup(e, phi1, alpha1, &g);
  vincenty_direct_position(&g, lam1, dist, lam2, phi2, az2);
}

// End point of the geodesic (any azimuth) and its forward azimuth there.
void shoot(const Spheroid &e, double lam1, double phi1, double dist, double alpha, double *lam2, double *phi2,
           double *az2) {
  alpha = pe_delta(alpha);
  if (near_zero(alpha) || near_pi(alpha)) {
    pe_great_elliptic_coordinate(e.a, e.e2, lam1, phi1, dist, alpha, lam2, phi2);
    double back;
    pe_great_elliptic_distance(e.a, e.e2, lam1, phi1, *lam2, *phi2, nullptr, nullptr, &back);
    *az2 = pe_delta(back + pi);
    return;
  }
  vincenty_direct(e, lam1, phi1, dist, alpha, lam2, phi2, az2);
}

// Miss of the geodesic (alpha, dist) from the target, east and north in meters.
void miss(const Spheroid &e, double lam1, double phi1, double lam2, double phi2, double alpha, double dist,
          double r[2], double *az2) {
  double l, p, z;
  shoot(e, lam1, phi1, dist, alpha, &l, &p, &z);
  r[0] = pe_delta(l - lam2) * pe_n(e.a, e.e2, phi2) * std::cos(phi2);
  r[1] = (p - phi2) * pe_m(e.a, e.e2, phi2);
  if (az2 != nullptr) *az2 = z;
}

// Newton's method on (azimuth, distance) from a start, damped and bounded;
// true when the geodesic found ends on the target.
bool polish(const Spheroid &e, double lam1, double phi1, double lam2, double phi2, double *alpha,
            double *dist) {
  const double tolerance = 1e-11 * e.a;
  double al = *alpha, s = *dist, r[2];
  miss(e, lam1, phi1, lam2, phi2, al, s, r, nullptr);
  double size = std::hypot(r[0], r[1]);
  for (int step = 0; step < 60 && std::isfinite(size); ++step) {
    if (size < tolerance) {
      *alpha = al;
      *dist = s;
      return true;
    }
    const double ha = 1e-7, hs = 1e-3 * e.a * 1e-3;
    double ra[2], rs[2];
    miss(e, lam1, phi1, lam2, phi2, al + ha, s, ra, nullptr);
    miss(e, lam1, phi1, lam2, phi2, al, s + hs, rs, nullptr);
    double j00 = (ra[0] - r[0]) / ha, j10 = (ra[1] - r[1]) / ha;
    double j01 = (rs[0] - r[0]) / hs, j11 = (rs[1] - r[1]) / hs;
    double det = j00 * j11 - j01 * j10;
    if (!(std::fabs(det) > 0.0)) return false;
    double da = -(j11 * r[0] - j01 * r[1]) / det;
    double ds = -(-j10 * r[0] + j00 * r[1]) / det;
    if (std::fabs(da) > 0.2) {
      ds *= 0.2 / std::fabs(da);
      da = da > 0.0 ? 0.2 : -0.2;
    }
    bool improved = false;
    for (int half = 0; half < 30; ++half) {
      double na = al + da, ns = s + ds, nr[2];
      miss(e, lam1, phi1, lam2, phi2, na, ns, nr, nullptr);
      double nsize = std::hypot(nr[0], nr[1]);
      if (nsize < size) {
        al = na;
        s = ns;
        r[0] = nr[0];
        r[1] = nr[1];
        size = nsize;
        improved = true;
        break;
      }
      da *= 0.5;
      ds *= 0.5;
    }
    if (!improved) break;
  }
  if (size < tolerance) {
    *alpha = al;
    *dist = s;
    return true;
  }
  return false;
}

// Result of Vincenty's antipodal method, checked against the direct problem
// and, when it misses the second point, replaced by the shortest geodesic that
// the Newton refinement finds from it or from a fan of start azimuths.
void antipodal_checked(const Spheroid &e, double lam1, double phi1, double lam2, double phi2, double big_l,
                       const Reduced &r, double *dist, double *az12, double *az21) {
  double s = 0.0, a1 = 0.0, a2 = 0.0;
  antipodal(e, lam1, phi1, lam2, phi2, big_l, r, &s, &a1, &a2);
  double check[2];
  if (std::isfinite(s) && std::isfinite(a1)) {
    miss(e, lam1, phi1, lam2, phi2, a1, s, check, nullptr);
    if (std::hypot(check[0], check[1]) < 1e-4) {
      put(dist, s);
      put(az12, a1);
      put(az21, a2);
      return;
    }
  }
  double best_s = inf(), best_a = 0.0;
  double start_s = std::isfinite(s) && s > 0.0 ? s : e.b * pi;
  double tried_a = std::isfinite(a1) ? a1 : 0.0;
  double candidate_a = tried_a, candidate_s = start_s;
  if (polish(e, lam1, phi1, lam2, phi2, &candidate_a, &candidate_s) && candidate_s > 0.0) {
    best_s = candidate_s;
    best_a = candidate_a;
  }
  for (int k = 0; k < 36; ++k) {
    double ca = -pi + (k + 0.5) * two_pi / 36.0, cs = start_s;
    if (polish(e, lam1, phi1, lam2, phi2, &ca, &cs) && cs > 0.0 && cs < best_s - 1e-6) {
      best_s = cs;
      best_a = ca;
    }
  }
  if (!std::isfinite(best_s)) {  // nothing better found: keep the method's answer
    put(dist, s);
    put(az12, a1);
    put(az21, a2);
    return;
  }
  double end_az, rr[2];
  miss(e, lam1, phi1, lam2, phi2, best_a, best_s, rr, &end_az);
  put(dist, best_s);
  put(az12, pe_delta(best_a));
  put(az21, pe_delta(end_az + pi));
}

}  // namespace

extern "C" {

void pe_geodesic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                          double *dist, double *az12, double *az21) {
  if (dist == nullptr && az12 == nullptr && az21 == nullptr) return;
  if (std::isnan(a) || std::isnan(e2) || std::isnan(lam1) || std::isnan(phi1) || std::isnan(lam2) ||
      std::isnan(phi2)) {
    put(dist, nan());
    put(az12, nan());
    put(az21, nan());
    return;
  }
  if (is_sphere(e2)) {
    pe_great_circle_distance(a, lam1, phi1, lam2, phi2, dist, az12, az21);
    return;
  }
  double big_l = pe_delta(lam2 - lam1);
  if (put_inverse_shortcut(a, e2, phi1, phi2, near_zero(big_l), pe_delta(lam2), big_l, dist, az12, az21))
    return;
  if (!eq(phi1, -phi2) && (at_pole(phi1) || at_pole(phi2) || near_zero(big_l) || near_pi(big_l))) {
    pe_great_elliptic_distance(a, e2, lam1, phi1, lam2, phi2, dist, az12, az21);
    return;
  }

  Spheroid e(a, e2);
  double u1 = pe_phi_to_eta(e2, phi1), u2 = pe_phi_to_eta(e2, phi2);
  Reduced r{std::sin(u1), cos_exact(u1), std::sin(u2), cos_exact(u2)};
  double lam = big_l;
  double sin_lam = std::sin(lam), cos_lam = std::cos(lam);
  double sin_sigma = 0.0, cos_sigma = 0.0, sigma = 0.0, cos2_alpha = 0.0, c2m = 0.0;
  for (int k = 1; k <= 5001; ++k) {
    double p = r.c1 * r.s2 - r.s1 * r.c2 * cos_lam;
    sin_sigma = std::sqrt(r.c2 * sin_lam * r.c2 * sin_lam + p * p);
    cos_sigma = r.s1 * r.s2 + r.c1 * r.c2 * cos_lam;
    sigma = std::atan2(sin_sigma, cos_sigma);
    if (sin_sigma == 0.0) {
      antipodal_checked(e, lam1, phi1, lam2, phi2, big_l, r, dist, az12, az21);
      return;
    }
    double sin_alpha = r.c1 * r.c2 * sin_lam / sin_sigma;
    double ca = std::cos(std::asin(clamp_unit(sin_alpha)));
    cos2_alpha = ca * ca;
    // An equatorial line has cos^2 alpha = 0; its sigma_m term vanishes.
    c2m = cos2_alpha == 0.0 ? 0.0 : cos_sigma - 2.0 * r.s1 * r.s2 / cos2_alpha;
    double c = e.f / 16.0 * cos2_alpha * (4.0 + e.f * (4.0 - 3.0 * cos2_alpha));
    double next = big_l + (1.0 - c) * e.f * sin_alpha *
                              (sigma + c * sin_sigma * (c2m + c * cos_sigma * (2.0 * c2m * c2m - 1.0)));
    if (std::isnan(next)) {
      put(dist, nan());
      put(az12, nan());
      put(az21, nan());
      return;
    }
    sin_lam = std::sin(next);
    cos_lam = std::cos(next);
    if (std::fabs(next) > pi && k > 30) {
      antipodal_checked(e, lam1, phi1, lam2, phi2, big_l, r, dist, az12, az21);
      return;
    }
    bool converged = eq(next, lam);
    lam = next;
    if (converged) break;
    if (k == 5001) {
      // Nearly antipodal points can make lambda oscillate between two values
      // for ever; the last pass is then no solution at all, so the antipodal
      // method answers instead.
      antipodal_checked(e, lam1, phi1, lam2, phi2, big_l, r, dist, az12, az21);
      return;
    }
  }
  if (dist != nullptr) {
    double u2s = e.ep2 * cos2_alpha;
    double big_b = series_b(u2s);
    *dist = e.b * series_a(u2s) * (sigma - delta_sigma(big_b, sin_sigma, cos_sigma, c2m));
  }
  // A caller measuring distances alone pays for no azimuth.
  if (az12 != nullptr) *az12 = std::atan2(r.c2 * sin_lam, r.c1 * r.s2 - r.s1 * r.c2 * cos_lam);
  if (az21 != nullptr) *az21 = pe_delta(std::atan2(r.c1 * sin_lam, r.c1 * r.s2 * cos_lam - r.s1 * r.c2) + pi);
}

void pe_geodesic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                            double *lam2, double *phi2) {
  if (lam2 == nullptr && phi2 == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_coordinate(a, lam1, phi1, dist, az, lam2, phi2);
    return;
  }
  double alpha1 = pe_delta(az);
  if (at_pole(phi1) || near_zero(alpha1) || near_pi(alpha1)) {
    pe_great_elliptic_coordinate(a, e2, lam1, phi1, dist, alpha1, lam2, phi2);
    return;
  }
  double l2, p2;
  vincenty_direct(Spheroid(a, e2), lam1, phi1, dist, alpha1, &l2, &p2, nullptr);
  put(lam2, l2);
  put(phi2, p2);
}

}  // extern "C"

namespace pe_geo {

// The cases that pe_geodesic_coordinate hands elsewhere stay with it.
void geodesic_line_setup(pe_geodetic_line_t *line) {
  line->method = line_direct;
  if (is_sphere(line->e2)) return;
  double alpha1 = pe_delta(line->az);
  if (at_pole(line->phi1) || near_zero(alpha1) || near_pi(alpha1)) return;
  line->method = line_vincenty;
  vincenty_direct_setup(Spheroid(line->a, line->e2), line->phi1, alpha1, &line->u.geodesic);
}

void geodesic_line_position(const pe_geodetic_line_t *line, double dist, double *lam2, double *phi2) {
  double l2, p2;
  vincenty_direct_position(&line->u.geodesic, line->lam1, dist, &l2, &p2, nullptr);
  put(lam2, l2);
  put(phi2, p2);
}

}  // namespace pe_geo
