// The normal section: the curve cut from the ellipsoid by the plane that holds
// the ellipsoid normal at the start and the direction (direct problem) or the
// second point (inverse problem). The section ellipse is found on the unit
// ellipsoid x^2 + y^2 + z^2 / K = 1 (K = 1 - e^2), and arcs along it are
// meridian arcs of an ellipse of its own flattening.
#include "geodesy/geodesy_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"

using namespace pe_geo;

namespace {

struct Vec {
  double v[3];
};

Vec cart(double e2, double phi, double lam) {
  Vec p;
  pe_curv_to_cart(1.0, e2, phi, lam, 0.0, &p.v[0], &p.v[1], &p.v[2]);
  return p;
}

// The section ellipse of the plane through q0, p and q (in this order).
struct Section {
  double normal[3];   // unit normal (A, B, C)
  double tilt, turn;  // T = acos C, U = atan2(-B, -A)
  double xc, zc;      // centre in the turned frame
  double a, e2;       // semi-major axis and eccentricity squared of the section
};

Section section(double e2, const Vec &q0, const Vec &p, const Vec &q) {
  const double k = 1.0 - e2;
  Section s;
  double plane[4];
  pe_plane_equation_coefficients(q0.v, p.v, q.v, plane, 1, 0);
  s.normal[0] = plane[0];
  s.normal[1] = plane[1];
  s.normal[2] = plane[2];
  s.tilt = std::acos(clamp_unit(plane[2]));
  s.turn = std::atan2(-plane[1], -plane[0]);
  double z0 = q0.v[2];
  double t = std::tan(s.tilt);
  double pp = 2.0 * t * z0 / k, qq = t * t / k + 1.0, rr = z0 * z0 / k - 1.0;
  double d = std::sqrt(pp * pp - 4.0 * qq * rr);
  double xa = (-pp - d) / (2.0 * qq), xb = (d - pp) / (2.0 * qq);
  double za = z0 + t * xa, zb = z0 + t * xb;
  s.xc = (xa + xb) * 0.5;
  s.zc = (za + zb) * 0.5;
  double b = pe_zabs(xb - s.xc, zb - s.zc);
  // Latitude of the parallel at the centre's height, by Newton's method.
  double phi = s.zc / std::sqrt(k) * half_pi;
  for (int i = 0; i < 100; ++i) {
    double w = pe_w(e2, phi);
    double step = w * w / std::cos(phi) * (std::sin(phi) - s.zc * w / k);
    if (!(std::fabs(step) > eps48)) break;  // also ends on NaN
    phi -= step;
  }
  double nc = pe_n(1.0, e2, phi);
  double rho = std::cos(phi) * nc;
  s.a = std::sqrt((rho - s.xc) * (rho + s.xc));
  double f = 1.0 - b / s.a;
  s.e2 = (2.0 - f) * f;
  return s;
}

// Vector from the centre of the section to p in the turned frame.
Vec relative(const Section &s, const Vec &p) {
  double cu = std::cos(s.turn), su = std::sin(s.turn);
  Vec r;
  r.v[0] = p.v[0] * cu + p.v[1] * su - s.xc;
  r.v[1] = p.v[1] * cu - p.v[0] * su;
  r.v[2] = p.v[2] - s.zc;
  return r;
}

// Central angle of p from the end (0, -a', 0) of the major axis.
double central_angle(const Section &s, const Vec &r) {
  const double m[3] = {0.0, -s.a, 0.0};
  return std::acos(clamp_unit(pe_vector3d_dot_product(m, r.v) / (s.a * pe_vector3d_magnitude(r.v))));
}

double arc(const Section &s, double theta) { return pe_q(s.a, s.e2, pe_phig_to_phi(s.e2, theta)); }

Vec axis_point(double e2, double phi) {
  Vec q0{{0.0, 0.0, -e2 * pe_n(1.0, e2, phi) * std::sin(phi)}};
  return q0;
}

// The section ellipse of a start off the poles and the equator and its
// azimuth (folded, for a distance that is not negative), and the start's
// place on it.
void start_section(pe_geodetic_line_t *line, double lam, double phi, double alpha) {
  const double e2 = line->e2;
  pe_normal_section_line_values_t &n = line->u.normal_section;
  line->method = line_normal_section;
  double n1 = pe_n(1.0, e2, phi);
  double sp = std::sin(phi), cp = std::cos(phi), sa = std::sin(alpha), ca = std::cos(alpha);
  Vec p1{{n1 * cp, 0.0, (1.0 - e2) * n1 * sp}};
  Vec p3{{n1 * cp - sp * ca, sa, (1.0 - e2) * n1 * sp + cp * ca}};
  Vec q0 = axis_point(e2, phi);
  Section sec = alpha >= 0.0 ? section(e2, q0, p1, p3) : section(e2, q0, p3, p1);
  Vec r1 = relative(sec, p1);
  double theta1 = central_angle(sec, r1);
  if (r1.v[0] < 0.0) theta1 = -theta1;
  n.arc0 = arc(sec, theta1);
  n.backward = alpha < 0.0 ? 1.0 : 0.0;
  n.q90 = pe_q90(sec.a, sec.e2);
  n.sa = sec.a;
  n.se2 = sec.e2;
  n.cos_tilt = std::cos(sec.tilt);
  n.sin_tilt = std::sin(sec.tilt);
  n.xc = sec.xc;
  n.zc = sec.zc;
  double w = pe_delta(lam + sec.turn);
  n.cos_w = std::cos(w);
  n.sin_w = std::sin(w);
}

}  // namespace

// The point at distance s >= 0 from a start of start_section.
void pe_geo::normal_section_line_position(const pe_geodetic_line_t *line, double s, double *lam2,
                                          double *phi2) {
  const pe_normal_section_line_values_t &n = line->u.normal_section;
  const double a = line->a;
  double u = n.arc0 + (n.backward != 0.0 ? -s / a : s / a);
  double mu = pe_delta(u / n.q90 * half_pi);
  double p = pe_mu_to_phi(n.se2, mu);
  double np = pe_n(n.sa, n.se2, p);
  double zz = np * (1.0 - n.se2) * std::sin(p);
  double xt = n.xc + zz * n.cos_tilt;
  double yt = -np * std::cos(p);
  double z = n.zc + zz * n.sin_tilt;
  double x = xt * n.cos_w - yt * n.sin_w;
  double y = yt * n.cos_w + xt * n.sin_w;
  double rp, rl, rh;
  pe_cart_to_curv(1.0, line->e2, x, y, z, &rp, &rl, &rh);
  put(lam2, rl);
  put(phi2, rp);
}

extern "C" {

void pe_normal_section_coordinate(double a, double e2, double lam1, double phi1, double dist, double az,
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
  if (at_pole(phi) || near_zero(phi) || near_zero(alpha) || near_pi(alpha)) {
    pe_great_elliptic_coordinate(a, e2, lam, phi, s, alpha, lam2, phi2);
    return;
  }
  pe_geodetic_line_t line;
  line.a = a;
  line.e2 = e2;
  start_section(&line, lam, phi, alpha);
  normal_section_line_position(&line, s, lam2, phi2);
}

void pe_normal_section_distance(double a, double e2, double lam1, double phi1, double lam2, double phi2,
                                double *dist, double *az12, double *az21) {
  if (dist == nullptr && az12 == nullptr && az21 == nullptr) return;
  if (is_sphere(e2)) {
    pe_great_circle_distance(a, lam1, phi1, lam2, phi2, dist, az12, az21);
    return;
  }
  double l1 = pe_delta(lam1), l2 = pe_delta(lam2);
  double d = pe_delta(l2 - l1);
  if (put_inverse_shortcut(a, e2, phi1, phi2, eq(l1, l2), l2, d, dist, az12, az21)) return;
  if (!eq(phi1, -phi2) && (at_pole(phi1) || at_pole(phi2) || eq(l1, l2) || near_pi(d) || near_zero(phi1))) {
    pe_great_elliptic_distance(a, e2, l1, phi1, l2, phi2, dist, az12, az21);
    return;
  }

  Vec p1 = cart(e2, phi1, 0.0), p2 = cart(e2, phi2, d);
  Vec q0 = axis_point(e2, phi1);
  Section sec = d >= 0.0 ? section(e2, q0, p1, p2) : section(e2, q0, p2, p1);
  Vec r1 = relative(sec, p1), r2 = relative(sec, p2);
  double t1 = central_angle(sec, r1), t2 = central_angle(sec, r2);
  const double m[3] = {0.0, -sec.a, 0.0};
  double c1[3], c2[3];
  pe_vector3d_cross_product(m, r1.v, c1);
  pe_vector3d_cross_product(m, r2.v, c2);
  if (pe_vector3d_dot_product(c1, c2) < 0.0) t2 = -t2;
  if ((std::fabs(t1) >= half_pi && std::fabs(t2) >= half_pi) || std::fabs(t1 - t2) > pi) {
    t1 = (t1 >= 0.0 ? pi : -pi) - t1;
    t2 = (t2 >= 0.0 ? pi : -pi) - t2;
  }
  double distance = a * std::fabs(arc(sec, t2) - arc(sec, t1));
  put(dist, distance);
  if (az12 == nullptr && az21 == nullptr) return;

  double forward = d >= 0.0 ? std::acos(clamp_unit(-sec.normal[1])) : -std::acos(clamp_unit(sec.normal[1]));
  double lx, px;
  pe_normal_section_coordinate(a, e2, 0.0, phi1, distance, forward, &lx, &px);
  if (!(eq(lx, d) && eq(px, phi2))) {
    double miss = pe_zabs(pe_delta(d - lx), phi2 - px);
    double turned = pe_delta(forward + pi);
    pe_normal_section_coordinate(a, e2, 0.0, phi1, distance, turned, &lx, &px);
    if (pe_zabs(pe_delta(d - lx), phi2 - px) < miss) forward = turned;
  }
  put(az12, forward);
  if (az21 == nullptr) return;

  // The reverse azimuth from the geometry at the second point.
  double merid[4], tangent[4];
  const double origin[3] = {0.0, 0.0, 0.0};
  const double pole[3] = {0.0, 0.0, std::sqrt(1.0 - e2)};
  pe_plane_equation_coefficients(origin, pole, p2.v, merid, 1, 0);
  double rho2 = pe_n(1.0, e2, phi2) * std::cos(phi2);
  double z2 = p2.v[2];
  double cd = std::cos(d), sd = std::sin(d);
  Vec up, east;
  if (near_zero(phi2)) {
    up = Vec{{p2.v[0], p2.v[1], 1.0}};
    east = Vec{{cd - sd, cd + sd, z2}};
  } else {
    double h = std::tan(half_pi - std::fabs(phi2)) * rho2;
    up = Vec{{0.0, 0.0, z2 + (phi2 < 0.0 ? -h : h)}};
    east = Vec{{rho2 * (cd - sd), rho2 * (cd + sd), z2}};
  }
  pe_plane_equation_coefficients(p2.v, east.v, up.v, tangent, 1, 1);
  double north_dir[3], section_dir[3];
  pe_vector3d_cross_product(tangent, merid, north_dir);
  pe_vector3d_cross_product(tangent, sec.normal, section_dir);
  double g = pe_vector3d_dot_product(north_dir, section_dir) /
             (pe_vector3d_magnitude(north_dir) * pe_vector3d_magnitude(section_dir));
  g = clamp_unit(g);
  double back = d >= 0.0 ? -std::acos(g) : std::acos(-g);
  if ((forward > 0.0 && back > 0.0) || (forward < 0.0 && back < 0.0)) back = pe_delta(back + pi);
  *az21 = back;
}

}  // extern "C"

namespace pe_geo {

// Starts that the direct problem hands to the great ellipse stay with it.
void normal_section_line_setup(pe_geodetic_line_t *line, double lam, double phi, double alpha) {
  if (at_pole(phi) || near_zero(phi) || near_zero(alpha) || near_pi(alpha)) return;
  start_section(line, lam, phi, alpha);
}

}  // namespace pe_geo
