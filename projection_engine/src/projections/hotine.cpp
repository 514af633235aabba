// The per-point Hotine oblique Mercator and the centre quantities shared by
// the azimuth and two-point modules (Snyder's formulas with B, A and E, on the
// engine's conformal latitude).
#include "projections/hotine.h"

#include <cmath>
#include <cstddef>

#include "ellipsoid/latitude_from_sine.h"
#include "internal/ellipsoid.h"
#include "internal/numerics.h"
#include "numerics/block_exp_log.h"
#include "numerics/bounded_trig.h"

namespace pe_prj {

using namespace pe_math;

namespace {

// The centre latitude used for a centre at a pole: 2e-7 short of it, with its
// cosine and sine as the module has always taken them.
constexpr double polar_centre = 1.5707961267948967;
constexpr double polar_centre_cos = 1.9999999995595984e-7;
constexpr double polar_centre_sin = 0.99999999999998;

double sgn(double x) { return x >= 0.0 ? 1.0 : -1.0; }

}  // namespace

double cos_exact_at_right_angle(double angle) {
  return (angle == half_pi || angle == -half_pi) ? 0.0 : std::cos(angle);
}

double hotine_psi(double e2, double phi, const double conformal[latitude_series]) {
  if (phi == 0.0) return 0.0;
  return std::log(std::tan(quarter_pi + pe_phi_to_chi_wconst(e2, phi, conformal) * 0.5));
}

Hotine_centre hotine_centre(double a, double e2, double phic, double conformal[latitude_series]) {
  Hotine_centre h;
  if (at_pole(phic)) {
    h.phic = std::copysign(polar_centre, phic);
    h.cos_phic = polar_centre_cos;
    h.sin_phic = std::copysign(polar_centre_sin, phic);
  } else {
    h.phic = phic;
    h.cos_phic = std::cos(phic);
    h.sin_phic = std::sin(phic);
  }
  double c2 = h.cos_phic * h.cos_phic;
  h.b = std::sqrt(1.0 + e2 * c2 * c2 / (1.0 - e2));
  h.a = h.b * a * std::sqrt(1.0 - e2) / (1.0 - e2 * h.sin_phic * h.sin_phic);
  pe_chi_conformal_constants(e2, conformal, 0);
  h.psic = hotine_psi(e2, h.phic, conformal);
  h.d = h.a / (a * h.cos_phic / pe_w(e2, h.phic));
  if (h.d < 1.0) h.d = 1.0;
  h.ln_e = sgn(h.phic) * std::log(h.d + std::sqrt(h.d * h.d - 1.0)) - h.b * h.psic;
  return h;
}

double hotine_uc(const Hotine_constants &c, double a_k0, double g, double delta) {
  if (c.cos_alpha == 0.0 || std::fabs(c.cos_alpha) <= eps48) return a_k0 * delta;
  return c.a_over_b *
         std::atan2(std::sin(c.b * delta) * c.sin_gamma0 + c.cos_gamma0 * g, std::cos(c.b * delta));
}

namespace {

// The forward of every point, each result handed to out(point, v, u), which
// stores it and returns 1 when the point counts as converted.
//
// A block of points at a time, in stages: the sines and cosines of its
// latitudes and of its angles b (lambda - lambda0), the logarithms of the
// isometric latitudes, the exponentials Q, the logarithms of v, each stage
// evaluated over the whole block four points at a time. A point at a pole
// goes through the stages with values it does not use.
template <class Out>
int forward_each(double e2, const Hotine_constants &c, int n, double coord[][2], Out out) {
  return for_each_block(n, coord, [=](double(*p)[2], std::size_t m) {
    double arg[block_points], value[block_points], sin_phi[block_points], cos_phi[block_points],
        sin_bdl[block_points], cos_bdl[block_points];
    double q_of[block_points], u_of[block_points];
    int converted = 0;
    for (std::size_t j = 0; j < m; ++j) {
      arg[j] = p[j][1];
      value[j] = c.b * fold_angle(p[j][0] - c.lam0);
    }
    sin_cos_block(arg, sin_phi, cos_phi, m);
    sin_cos_block(value, sin_bdl, cos_bdl, m);
    // The isometric latitude straight from sin and cos phi.
    pe_lat::isometric_latitude_block(e2, sin_phi, cos_phi, value, arg, m);
    for (std::size_t j = 0; j < m; ++j) arg[j] = c.ln_e + c.b * value[j];  // ln Q
    // sinh and cosh of ln Q from the one exponential Q.
    exp_block(arg, q_of, m);
    for (std::size_t j = 0; j < m; ++j) {
      // S = (Q - 1/Q) / 2 and T = (Q + 1/Q) / 2 enter only as ratios, so
      // each is taken times 2Q: (Q^2 - 1) and (Q^2 + 1), with no division
      // by Q or T.
      double q = q_of[j], q2 = q * q, two_q = 2.0 * q;
      double s2q = q2 - 1.0, t2q = q2 + 1.0, vv = sin_bdl[j], cb = cos_bdl[j];
      // Right of the axis atan(y / x) is atan2's angle, and quicker.
      double along = s2q * c.cos_gamma0 + two_q * vv * c.sin_gamma0;
      double across = two_q * cb;
      u_of[j] = c.a_over_b * (cb > 0.0 ? std::atan(along / across) : std::atan2(along, across));
      // U' = up / T; on U' = +-1 (a quarter circle from the central line)
      // v is infinite: the point has no image.
      double up = two_q * vv * c.cos_gamma0 - s2q * c.sin_gamma0;
      arg[j] = (t2q + up) / (t2q - up);
    }
    log_block(arg, value, m);
    for (std::size_t j = 0; j < m; ++j) {
      double phi = p[j][1];
      double u = u_of[j], v = c.a_over_b * 0.5 * value[j];
      if (at_pole(phi)) {
        u = c.a_over_b * phi;
        v = c.half_gamma0 == 0.0 ? 0.0
                                 : c.a_over_b * std::log(std::tan(quarter_pi - sgn(phi) * c.half_gamma0));
      }
      converted += out(p[j], v, u);
    }
    return converted;
  });
}

}  // namespace

int hotine_forward_points(double e2, const Hotine_constants &c, int n, double coord[][2]) {
  return forward_each(e2, c, n, coord, store);
}

int hotine_inverse_points(double e2, const Hotine_constants &c, int n, double coord[][2]) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    double v = coord[i][0], u = coord[i][1];
    double bv = c.b_over_a * v, bu = c.b_over_a * u;
    double sh = std::sinh(bv), su = std::sin(bu), cu = std::cos(bu);
    double lam = fold_angle(c.lam0 + std::atan2(sh * c.cos_gamma0 + su * c.sin_gamma0, cu) / c.b);
    double up = (su * c.cos_gamma0 - sh * c.sin_gamma0) / std::cosh(bv);
    double phi;
    if (std::fabs(up) >= 1.0) {
      phi = up >= 0.0 ? half_pi : -half_pi;
    } else {
      double t = std::pow(2.718281828459045, (0.5 * std::log((1.0 + up) / (1.0 - up)) - c.ln_e) / c.b);
      phi = pe_chi_to_phi_wconst(e2, 2.0 * std::atan(t) - half_pi, c.conformal);
    }
    count += store(coord[i], lam, phi);
  }
  return count;
}

namespace {

struct Grid {
  double sin_r, cos_r;
  double u_shift;
};

Grid grid_of(const Hotine_record &r, const Hotine_constants &c, const double parm[PE_PARM_MAX]) {
  Grid g{c.sin_alpha, c.cos_alpha, r.centre ? c.uc : 0.0};
  if (r.rso) {
    double gamma = parm[parameters::XY_Plane_Rotation.slot];
    constexpr double full_turns = 12.566370614359172;  // +-720 degrees: rectify by gamma0
    if (eq(gamma, full_turns) || eq(gamma, -full_turns)) {
      g.sin_r = c.sin_gamma0;
      g.cos_r = c.cos_gamma0;
    } else {
      g.sin_r = std::sin(gamma);
      g.cos_r = cos_exact_at_right_angle(gamma);
    }
  }
  return g;
}

}  // namespace

int hotine_record_forward(const Hotine_record &r, const double sphere[2], const double parm[PE_PARM_MAX],
                          int n, double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(r.constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Hotine_constants &c = layout_of<Hotine_constants>(k.dvals());
  Grid g = grid_of(r, c, parm);
  // Each point turns onto the grid as soon as it is stored, in the same pass.
  return forward_each(sphere[1], c, n, coord, [&g](double point[2], double v, double u) {
    int converted = store(point, v, u);
    double sv = point[0], su = point[1] - g.u_shift;
    point[0] = sv * g.cos_r + su * g.sin_r;
    point[1] = su * g.cos_r - sv * g.sin_r;
    return converted;
  });
}

int hotine_record_inverse(const Hotine_record &r, const double sphere[2], const double parm[PE_PARM_MAX],
                          int n, double coord[][2], const int32_t *ivals, const double *dvals) {
  if (n <= 0) return 0;
  Call_constants k(r.constants, sphere, parm, ivals, dvals);
  if (!k.ok()) return 0;
  const Hotine_constants &c = layout_of<Hotine_constants>(k.dvals());
  Grid g = grid_of(r, c, parm);
  for (int i = 0; i < n; ++i) {
    double x = coord[i][0], y = coord[i][1];
    coord[i][0] = x * g.cos_r - y * g.sin_r;
    coord[i][1] = x * g.sin_r + y * g.cos_r + g.u_shift;
  }
  return hotine_inverse_points(sphere[1], c, n, coord);
}

}  // namespace pe_prj
