// Cube: a piecewise-linear unfolding of the sphere of radius a onto the net
// of a cube. Four equatorial faces form a plate carree belt between +-45
// degrees; each polar cap is a square face hung on one of them, on which the
// parallels are concentric squares at their angular distance from the pole.
// Option picks the faces the caps hang on (0..15: north face = k div 4, south
// face = k mod 4), or 901 and 902, the whole sphere around one pole.
#include "internal/numerics.h"
#include "internal/projections.h"
#include "projections/module_support.h"
#include "projections/world_support.h"

using namespace pe_math;
using namespace pe_prj;
using namespace pe_prj::parameters;

namespace {

constexpr int north_layout = 901;
constexpr int south_layout = 902;

struct Layout {
  int option;  // 901, 902, or a general layout 0..15
  int north_face, south_face;
};

Layout layout_of_option(const double parm[PE_PARM_MAX]) {
  int k = static_cast<int>(std::trunc(parm[Option.slot] + 0.001));
  if (k == north_layout || k == south_layout) return {k, 0, 0};
  if (k < 0) k = 0;
  if (k > 15) k = 15;
  return {k, k / 4, k % 4};
}

// The middle longitude of the quadrant that holds the longitude difference.
double quadrant_middle(double d) {
  if (d >= 0.0) return d > half_pi ? 3.0 * quarter_pi : quarter_pi;
  return d < -half_pi ? -3.0 * quarter_pi : -quarter_pi;
}

// The triangle of a quadrant turned into place around the cap's centre.
Point turn_by_quadrant(double middle, double sigma, double p0, double w0) {
  if (middle == quarter_pi) return {p0, w0};
  if (middle == 3.0 * quarter_pi) return {-sigma * w0, sigma * p0};
  if (middle == -quarter_pi) return {sigma * w0, -sigma * p0};
  return {-p0, -w0};
}

Point cap_forward(const Layout &l, double d, double phi) {
  double sigma = phi > 0.0 ? 1.0 : -1.0;
  int f = sigma > 0.0 ? l.north_face : l.south_face;
  double xc = f * half_pi - 3.0 * quarter_pi, yc = sigma * half_pi;
  double middle = quadrant_middle(d);
  double rho = half_pi - std::fabs(phi);
  Point p = turn_by_quadrant(middle, sigma, (d - middle) * rho / quarter_pi, -sigma * rho);
  double u = p.x, v = p.y;
  switch (f) {
    case 3:
      p = {sigma * v, -sigma * u};
      break;
    case 1:
      p = {-sigma * v, sigma * u};
      break;
    case 0:
      p = {-u, -v};
      break;
    default:
      break;
  }
  return {p.x + xc, p.y + yc};
}

struct Pole_layout {
  double sigma, xc, yc, base;
};

Pole_layout pole_layout(int option) {
  if (option == north_layout) return {1.0, -3.0 * quarter_pi, half_pi, 0.0};
  return {-1.0, -quarter_pi, -half_pi, half_pi};
}

Point whole_sphere_forward(const Pole_layout &s, double d, double phi) {
  double middle = quadrant_middle(d);
  double g = std::fabs(s.yc - phi) / quarter_pi;
  Point p = turn_by_quadrant(middle, s.sigma, (d - middle) * g, phi - s.yc);
  Point q = s.sigma > 0.0 ? Point{-p.x, -p.y} : Point{p.y, -p.x};
  return {q.x + s.xc, q.y + s.yc};
}

// Longitude and latitude of a point (in units of a) on a cap square with
// centre (xc, sigma pi/2); base is the angle of the face it hangs on.
Point cap_inverse(double x, double y, double sigma, double xc, double base, double lam0) {
  double v = y - sigma * half_pi, u = x - xc;
  double alpha = std::atan2(v, u);
  double l = pe_delta(base + sigma * alpha - quarter_pi);
  double middle = quadrant_middle(l);
  double beta = std::fabs(std::fmod(alpha, half_pi));
  if (beta > quarter_pi) beta -= half_pi;
  double phi = sigma * (half_pi - std::sqrt(u * u + v * v) * std::cos(beta));
  // A point beyond the outer corner of the whole-sphere square lies past the
  // opposite pole.
  if (!latitude_on_globe(&phi)) return no_point();
  double t = quarter_pi * std::fabs(std::tan(beta));
  if (l < middle) t = -t;
  if (at_pole(phi)) return {pe_delta((pi - lam0) + lam0), phi};
  return {pe_delta(middle + t + lam0), phi};
}

bool within(double x, double lo, double hi) { return (lo < x && x < hi) || eq(x, lo) || eq(x, hi); }

Point inverse(const Layout &l, double x, double y, double lam0) {
  if (l.option == north_layout || l.option == south_layout) {
    Pole_layout s = pole_layout(l.option);
    if (!within(x, s.xc - pi + 2e-7, s.xc + pi - 2e-7)) return no_point();
    return cap_inverse(x, y, s.sigma, s.xc, s.base, lam0);
  }
  if (std::fabs(y) <= quarter_pi || eq(std::fabs(y), quarter_pi))
    return {pe_delta(snap_to_bound(x, pi) + lam0), y};
  double sigma = y < 0.0 ? -1.0 : 1.0;
  int f = y > 0.0 ? l.north_face : l.south_face;
  double left = f * half_pi - pi;
  if (!within(x, left, left + half_pi)) return no_point();
  return cap_inverse(x, y, sigma, left + quarter_pi, f * half_pi, lam0);
}

}  // namespace

extern "C" {

int pe_prj_cube_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                    const int32_t *, const double *) {
  double a = sphere[0];
  Layout l = layout_of_option(parm);
  return forward_points(parm[Central_Meridian.slot], n, coord, [&](double d, double phi) {
    Point p;
    if (l.option == north_layout || l.option == south_layout)
      p = whole_sphere_forward(pole_layout(l.option), d, phi);
    else if (phi >= -quarter_pi && phi <= quarter_pi)
      p = {d, phi};
    else
      p = cap_forward(l, d, phi);
    return Point{a * p.x, a * p.y};
  });
}

int pe_prj_cube_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n, double coord[][2],
                    const int32_t *, const double *) {
  double a = sphere[0], lam0 = parm[Central_Meridian.slot];
  Layout l = layout_of_option(parm);
  return each_point(n, coord, [&](double x, double y) { return inverse(l, x / a, y / a, lam0); });
}

int pe_prj_cube_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  return check_parameters(
      parms, name, err,
      {{False_Easting, warning}, {False_Northing, warning}, {Option, warning}, {Central_Meridian, error}});
}

}  // extern "C"
