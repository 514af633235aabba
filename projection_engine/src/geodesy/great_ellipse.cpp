// The great ellipse: the section of the ellipsoid by a plane through its
// centre. It is solved on the auxiliary sphere of geocentric latitude (onto
// which it projects as a great circle) and measured with the meridian arc of
// an ellipse of its own flattening.
#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"

namespace pe_geo {

double great_ellipse_e2(double e2, double inclination) {
  double phiv = pe_phig_to_phi(e2, inclination);
  double w = pe_w(e2, pe_phi_to_eta(e2, phiv));
  double f = 1.0 - w;
  return (2.0 - f) * f;
}

}  // namespace pe_geo

using namespace pe_geo;

namespace {

// What the direct problem needs of a start off the poles and its azimuth
// (folded, for a distance that is not negative): the start itself when it
// is a node of the great ellipse, else the node behind it and the arc from
// there.
void start_great_ellipse(pe_geodetic_line_t *line, double lam, double phi, double alpha) {
  const double a = line->a, e2 = line->e2;
  pe_great_elliptic_line_values_t &g = line->u.great_ellipse;
  g.lam = lam;
  g.phi = phi;
  g.alpha = alpha;
  if (near_zero(phi)) {
    line->method = line_great_ellipse_node;
    g.ep2 = great_ellipse_e2(e2, std::fabs(half_pi - std::fabs(alpha)));
    g.q90 = pe_q90(a, g.ep2);
    return;
  }
  line->method = line_great_ellipse;
  double psi = pe_phi_to_phig(e2, phi);
  double alpha_g = std::atan2(std::sin(alpha), std::cos(alpha) * std::cos(phi - psi));
  double h = psi >= 0.0 ? 1.0 : -1.0;
  double v = std::fabs(alpha_g) <= half_pi ? 1.0 : -1.0;
  g.node = pe_delta(lam + std::atan(-std::sin(psi) * std::tan(alpha_g)));
  pe_great_circle_distance(a, g.node, 0.0, lam, psi, nullptr, &g.alpha0, nullptr);
  g.ep2 = great_ellipse_e2(e2, std::fabs(half_pi - std::fabs(g.alpha0)));
  double px[3], ps[3];
  pe_curv_to_cart(1.0, e2, 0.0, g.node, 0.0, &px[0], &px[1], &px[2]);
  pe_curv_to_cart(1.0, e2, phi, lam, 0.0, &ps[0], &ps[1], &ps[2]);
  double theta = std::acos(clamp_unit(pe_vector3d_dot_product(px, ps) / pe_vector3d_magnitude(ps)));
  g.q = pe_q(a, g.ep2, pe_phig_to_phi(g.ep2, theta));
  g.hv = h * v;
  g.q90 = pe_q90(a, g.ep2);
}

}  // namespace

// The point at distance s >= 0 from a start of start_great_ellipse.
void pe_geo::great_elliptic_line_position(const pe_geodetic_line_t *line, double s, double *lam2,
                                          double *phi2) {
  const pe_great_elliptic_line_values_t &g = line->u.great_ellipse;
  double l2, g2;
  if (line->method == line_great_ellipse_node) {
    double mu = s / g.q90 * half_pi;
    double theta = pe_phi_to_phig(g.ep2, pe_mu_to_phi(g.ep2, mu));
    pe_great_circle_coordinate(1.0, g.lam, g.phi, theta, g.alpha, &l2, &g2);
  } else {
    double r = g.hv * s + g.q;
    double az_node = r > 0.0 ? g.alpha0 : pe_delta(g.alpha0 + pi);
    double mu = std::fabs(r) / g.q90 * half_pi;
    double theta2 = pe_phi_to_phig(g.ep2, pe_mu_to_phi(g.ep2, mu));
    pe_great_circle_coordinate(1.0, g.node, 0.0, theta2, az_node, &l2, &g2);
  }
  put(lam2, l2);
  put(phi2, pe_phig_to_phi(line->e2, g2));
}

extern "C" {

void pe_great_elliptic_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double *dist, double *az12, double *az21) {
  if (dist == nullptr && az12 == nullptr && az21 == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_distance(a, lam1, phi1, lam2, phi2, dist, az12, az21);
    return;
  }
  lam1 = pe_delta(lam1);
  lam2 = pe_delta(lam2);
  double d = pe_delta(lam2 - lam1);
  if (put_inverse_shortcut(a, e2, phi1, phi2, eq(lam1, lam2), lam2, d, dist, az12, az21)) return;
  // A pole lies on every meridian: take the other point's.
  if (!eq(phi1, -phi2)) {
    if (at_pole(phi1))
      lam1 = lam2;
    else if (at_pole(phi2))
      lam2 = lam1;
  }

  // A and B in increasing longitude; the azimuths are exchanged back.
  bool swapped = d < 0.0;
  double la = swapped ? lam2 : lam1, pa = swapped ? phi2 : phi1;
  double lb = swapped ? lam1 : lam2, pb = swapped ? phi1 : phi2;
  double ga = pe_phi_to_phig(e2, pa), gb = pe_phi_to_phig(e2, pb);

  if (az12 != nullptr || az21 != nullptr) {
    double aa, ab;
    pe_great_circle_distance(a, la, ga, lb, gb, nullptr, &aa, &ab);
    aa = std::atan2(std::sin(aa) * std::cos(pa - ga), std::cos(aa));
    ab = std::atan2(std::sin(ab) * std::cos(pb - gb), std::cos(ab));
    put(az12, swapped ? ab : aa);
    put(az21, swapped ? aa : ab);
  }
  if (dist == nullptr) return;

  // Two points on the equator: the plane is the equator itself and the
  // latitudes cannot tell on which side of a node each point lies, so the arc
  // is measured along the equator directly.
  if (near_zero(pa) && near_zero(pb)) {
    *dist = a * std::fabs(d);
    return;
  }
  double pA[3], pB[3], n[3];
  pe_curv_to_cart(1.0, e2, pa, la, 0.0, &pA[0], &pA[1], &pA[2]);
  pe_curv_to_cart(1.0, e2, pb, lb, 0.0, &pB[0], &pB[1], &pB[2]);
  pe_vector3d_cross_product(pA, pB, n);
  double inclination = std::acos(clamp_unit(n[2] / pe_vector3d_magnitude(n)));
  double ep2 = great_ellipse_e2(e2, inclination);
  double nu = std::atan2(-n[1], -n[0]);
  double south = pe_delta(nu - half_pi), north = pe_delta(nu + half_pi);
  double node = std::fabs(pe_delta(la - north)) >= std::fabs(pe_delta(la - south)) ? south : north;
  double ta, tb;
  pe_great_circle_distance(1.0, node, 0.0, la, ga, &ta, nullptr, nullptr);
  pe_great_circle_distance(1.0, node, 0.0, lb, gb, &tb, nullptr, nullptr);
  if (ta + tb > pi) {
    node = pe_delta(node + pi);
    pe_great_circle_distance(1.0, node, 0.0, la, ga, &ta, nullptr, nullptr);
    pe_great_circle_distance(1.0, node, 0.0, lb, gb, &tb, nullptr, nullptr);
  }
  if (pa < 0.0) ta = -ta;
  if (pb < 0.0) tb = -tb;
  double qa = pe_q(a, ep2, pe_phig_to_phi(ep2, ta));
  double qb = pe_q(a, ep2, pe_phig_to_phi(ep2, tb));
  *dist = std::fabs(qb - qa);
}

void pe_great_elliptic_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
                                  double *lam2, double *phi2) {
  if (lam2 == nullptr && phi2 == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_coordinate(a, lam1, phi1, dist, az, lam2, phi2);
    return;
  }
  if (near_zero(dist)) {
    put(lam2, lam1);
    put(phi2, phi1);
    return;
  }
  double alpha = pe_delta(az), s = dist;
  fold_direction(s, alpha);
  double lam = lam1, phi = phi1;
  normalize_point(lam, phi);

  if (at_pole(phi)) {
    // Along the meridian, over as many half meridians as the distance spans.
    double m = pe_q90(a, e2);
    double pole = phi >= 0.0 ? half_pi : -half_pi;
    double t = pole > 0.0 ? pe_delta(pi - alpha) : alpha;
    if (std::fabs(m - s) <= m) {
      put(lam2, t);
      put(phi2, pe_mu_to_phi(e2, (m - s) / m * pole));
      return;
    }
    double k = std::floor(s / (2.0 * m));
    if (std::fmod(k, 2.0) == 0.0) {
      put(lam2, t);
      put(phi2, pe_mu_to_phi(e2, (m - (s - 2.0 * k * m)) / m * pole));
    } else {
      put(lam2, pe_delta(t + pi));
      put(phi2, pe_mu_to_phi(e2, (m - (2.0 * (k + 1.0) * m - s)) / m * pole));
    }
    return;
  }

  pe_geodetic_line_t line;
  line.a = a;
  line.e2 = e2;
  start_great_ellipse(&line, lam, phi, alpha);
  great_elliptic_line_position(&line, s, lam2, phi2);
}

}  // extern "C"

namespace pe_geo {

void great_elliptic_line_setup(pe_geodetic_line_t *line, double lam, double phi, double alpha) {
  if (!at_pole(phi)) start_great_ellipse(line, lam, phi, alpha);
}

}  // namespace pe_geo
