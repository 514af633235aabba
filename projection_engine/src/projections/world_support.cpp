// The Mollweide equations, shared by the Mollweide and Goode homolosine
// modules (the Goode's polar zones are shifted Mollweide zones). The
// auxiliary angle is found by Newton's method, which settles in a few steps
// where a bracketing search takes dozens.
#include "projections/world_support.h"

#include <cstddef>

#include "numerics/bounded_trig.h"

namespace pe_prj {

namespace {

// Newton steps of the root: from the starts below a handful settle it.
constexpr int theta_steps = 40;

// Below this target the root is smooth and starts from the table; above
// it f(theta) = 2 theta + sin 2 theta - target grows like
// 4/3 (pi/2 - theta)^3 short of the pole, where its slope 4 cos^2 theta
// vanishes, and the start is that cubic's root.
constexpr double table_end = 3.0;
constexpr int table_steps = 256;

// Newton's method for 2 theta + sin 2 theta = target from theta. A step
// needs sin and cos of the new theta; a short step turns the last pair by
// its own angle instead (sin(t - d) = s cos d - c sin d, with the
// short-step series of cos d and sin d, exact to the last place below
// 1e-2), so that only long steps and a clamped theta call the sine and
// cosine again. The root is that of the full evaluation within the last
// places, which is all the steps ever settled to.
// s and c are sin and cos of the start theta.
double newton_root(double target, double theta, double s, double c, double *sine, double *cosine) {
  double last = pe_math::inf();
  // Turns (s, c) by -d, or takes them anew after a long step or a clamp.
  auto follow = [&](double d, bool clamped) {
    if (clamped || !(std::fabs(d) < 1e-2)) {
      s = std::sin(theta);
      c = std::cos(theta);
      return;
    }
    double d2 = d * d;
    double sin_d = d * (1.0 - d2 * (1.0 / 6) * (1.0 - d2 * (1.0 / 20) * (1.0 - d2 * (1.0 / 42))));
    double cos_d =
        1.0 - d2 * 0.5 * (1.0 - d2 * (1.0 / 12) * (1.0 - d2 * (1.0 / 30) * (1.0 - d2 * (1.0 / 56))));
    double turned_s = s * cos_d - c * sin_d;
    c = c * cos_d + s * sin_d;
    s = turned_s;
  };
  for (int step = 0; step < theta_steps; ++step) {
    double slope = 4.0 * c * c;
    if (!(slope > 0.0)) break;
    double d = (2.0 * theta + 2.0 * s * c - target) / slope;
    theta -= d;
    bool clamped = false;
    if (theta > pe_math::half_pi) {
      theta = pe_math::half_pi;
      clamped = true;
    }
    if (theta < 0.0) {
      theta = 0.0;
      clamped = true;
    }
    double size = std::fabs(d);
    // Settled: this step was below the last places; or the next one would
    // be (Newton's next step is about tan(theta) d^2); or, where a small
    // slope magnifies the residual's rounding, the steps no longer shrink.
    bool settled = !(size > 1e-15) || (size < 1e-9 && !(size < 0.5 * last)) ||
                   (!clamped && c > 0.0 && size * size * std::fabs(s) < 1e-17 * c);
    follow(d, clamped);
    if (settled) break;
    last = size;
  }
  if (sine) *sine = s;
  if (cosine) *cosine = c;
  return theta;
}

double newton_root(double target, double theta, double *sine, double *cosine) {
  return newton_root(target, theta, std::sin(theta), std::cos(theta), sine, cosine);
}

// The root at table_steps + 1 targets evenly from 0 to table_end, solved
// once from the sine's first term; a start read between two of them lies
// within 1e-4 of the root (1e-6 below a target of 2), which two or three
// turned steps settle.
struct Root_table {
  double theta[table_steps + 1];
  Root_table() {
    for (int i = 0; i <= table_steps; ++i) {
      double target = table_end * i / table_steps;
      theta[i] = newton_root(target, target / 4.0, nullptr, nullptr);
    }
  }
};

double start_of(double target) {
  if (!(target < table_end)) return pe_math::half_pi - std::cbrt(0.75 * (pe_math::pi - target));
  static const Root_table table;
  double at = target * (table_steps / table_end);
  int i = static_cast<int>(at);
  if (i >= table_steps) i = table_steps - 1;
  double f = at - i;
  return table.theta[i] + f * (table.theta[i + 1] - table.theta[i]);
}

// Whether the target has a root inside (0, pi/2); else the root at its end
// (or NaN).
bool inner_target(double target) { return !std::isnan(target) && target < pe_math::pi && target > 0.0; }

double end_root(double target) {
  return std::isnan(target) ? target : (target > 0.0 ? pe_math::half_pi : 0.0);
}

// The root and, where asked for, its sine and cosine.
double root_and_sine(double target, double *sine, double *cosine) {
  if (!inner_target(target)) {
    double theta = end_root(target);
    if (sine) *sine = std::sin(theta);
    if (cosine) *cosine = std::cos(theta);
    return theta;
  }
  return newton_root(target, start_of(target), sine, cosine);
}

}  // namespace

double mollweide_root(double target) { return root_and_sine(target, nullptr, nullptr); }

double mollweide_theta(double phi, double *sine, double *cosine) {
  double theta = root_and_sine(pe_math::pi * std::sin(std::fabs(phi)), sine, cosine);
  if (phi < 0.0) {
    *sine = -*sine;
    return -theta;
  }
  return theta;
}

double mollweide_theta(double phi) {
  double s, c;
  return mollweide_theta(phi, &s, &c);
}

void mollweide_theta_block(const double *phi, double *sine, double *cosine, std::size_t n) {
  constexpr std::size_t block = 64;
  double arg[block], target[block], start_s[block], start_c[block];
  for (std::size_t at = 0; at < n; at += block) {
    std::size_t m = n - at < block ? n - at : block;
    const double *p = phi + at;
    for (std::size_t j = 0; j < m; ++j) arg[j] = std::fabs(p[j]);
    pe_math::sin_block(arg, target, m);
    for (std::size_t j = 0; j < m; ++j) {
      target[j] *= pe_math::pi;
      // The start theta of each inner root, whose sine and cosine are
      // taken together below.
      arg[j] = inner_target(target[j]) ? start_of(target[j]) : end_root(target[j]);
    }
    pe_math::sin_cos_block(arg, start_s, start_c, m);
    for (std::size_t j = 0; j < m; ++j) {
      double s = start_s[j], c = start_c[j];
      if (inner_target(target[j])) newton_root(target[j], arg[j], start_s[j], start_c[j], &s, &c);
      sine[at + j] = p[j] < 0.0 ? -s : s;
      cosine[at + j] = c;
    }
  }
}

void mollweide_latitude(double s, double *phi, double *theta) {
  double c;
  if (std::isnan(s)) {
    // Without this a NaN northing would fall to the south pole as a point.
    *phi = *theta = s;
    return;
  }
  if (s >= -1.0 && s <= 1.0) {
    *theta = std::asin(s);
    c = (2.0 * *theta + std::sin(2.0 * *theta)) / pe_math::pi;
  } else if (s > 0.0) {
    *theta = pe_math::half_pi;
    c = 1.0;
  } else {
    *theta = -pe_math::half_pi;
    c = -1.0;
  }
  if (c < -1.0 || c > 1.0) c = c > 0.0 ? 1.0 : -1.0;
  *phi = std::asin(c);
}

int valid_central_meridian(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  using namespace parameters;
  return check_parameters(parms, name, err,
                          {{False_Easting, warning}, {False_Northing, warning}, {Central_Meridian, error}});
}

int valid_auxiliary_sphere(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {
  using namespace parameters;
  return check_parameters(parms, name, err,
                          {{False_Easting, warning},
                           {False_Northing, warning},
                           {Central_Meridian, error},
                           {Auxiliary_Sphere_Type, error}});
}

}  // namespace pe_prj
