// Two equations in two unknowns by Newton's method: the inverse of a
// projection whose forward has no closed-form inverse. The caller's problem
// evaluates the residual (its forward at z minus the target) and the Jacobian;
// the solver takes Newton steps, each from a 2x2 LU solve, shortens steps that
// are too long, backtracks along a step that does not reduce the residual
// (cubic line search), and stops as soon as a further step could only move z
// by rounding.
//
// The 2x2 solve and the stop rules are templates over the computation type,
// so that a module may also run its first step on four points at a time
// (numerics/lanes.h) with bit-identical results.
#ifndef PE_SRC_NUMERICS_NEWTON_2D_H
#define PE_SRC_NUMERICS_NEWTON_2D_H

#include <algorithm>
#include <cmath>

#include "numerics/lanes.h"

namespace pe_math {

// LU decomposition of a 2x2 matrix with partial pivoting and implicit row
// scaling; a zero pivot is replaced by 1e-20. Factor once, solve many.
template <class T>
struct Lu2 {
  mask_t<T> swapped;
  T u01, l10, inv_u00, inv_u11;

  explicit Lu2(const T m[2][2]) {
    const double tiny = 1e-20;
    // Pivot on the row whose first element is larger relative to its row:
    // |m10| / max|row 1| > |m00| / max|row 0|, compared without dividing.
    T big0 = vmax(vabs(m[0][0]), vabs(m[0][1]));
    T big1 = vmax(vabs(m[1][0]), vabs(m[1][1]));
    big0 = select(big0 == 0.0, T(1.0), big0);
    big1 = select(big1 == 0.0, T(1.0), big1);
    swapped = vabs(m[1][0]) * big0 > vabs(m[0][0]) * big1;
    T u00 = select(swapped, m[1][0], m[0][0]);
    u01 = select(swapped, m[1][1], m[0][1]);
    T b0 = select(swapped, m[0][0], m[1][0]);
    T b1 = select(swapped, m[0][1], m[1][1]);
    u00 = select(u00 == 0.0, T(tiny), u00);
    inv_u00 = 1.0 / u00;
    l10 = b0 * inv_u00;
    T u11 = b1 - l10 * u01;
    u11 = select(u11 == 0.0, T(tiny), u11);
    inv_u11 = 1.0 / u11;
  }

  void solve(const T b_in[2], T p[2]) const {
    T b0 = select(swapped, b_in[1], b_in[0]), b1 = select(swapped, b_in[0], b_in[1]);
    p[1] = (b1 - l10 * b0) * inv_u11;
    p[0] = (b0 - u01 * p[1]) * inv_u00;
  }
};

// A step p from z below the smallest useful one: |p_i| < 1e-16 max(|z_i|, 1)
// for both i, so z + p rounds to (nearly) z.
template <class T>
inline mask_t<T> step_below_rounding(const T z[2], const T p[2]) {
  T zs0 = vmax(vabs(z[0]), T(1.0)), zs1 = vmax(vabs(z[1]), T(1.0));
  return both(vabs(p[0]) < 1e-16 * zs0, vabs(p[1]) < 1e-16 * zs1);
}

// max over i of |v_i| / max(|z_i|, 1) is below `limit`, without dividing.
inline bool relatively_below(const double v[2], const double z[2], double limit) {
  return std::fabs(v[0]) < limit * std::max(std::fabs(z[0]), 1.0) &&
         std::fabs(v[1]) < limit * std::max(std::fabs(z[1]), 1.0);
}

inline double half_norm2(const double r[2]) { return 0.5 * (r[0] * r[0] + r[1] * r[1]); }

// The tolerances of a problem, in the units of its residual and unknowns.
struct Newton_2d_rule {
  double start_tolerance;     // a start with max |r_i| below this is the root
  double residual_tolerance;  // after a step: max |r_i| below this ends the search
  double max_turn;            // a step is at most max_turn * max(|z|, 2) long
  int max_steps = 75;
};

// What a problem offers besides its residual and Jacobian; a problem derives
// from this and hides the members it has better answers for.
struct Newton_2d_problem {
  // Called before the line search of each step: the point of the last residual
  // (where the Jacobian was taken) is the base of the trial points that follow,
  // for problems that carry values over from nearby points.
  void rebase() {}
  // True when the step p from z (Jacobian m at z) is known to land on the root
  // to rounding, so that z + p is the result without a confirming residual.
  bool exact_step(const double[2], const double[2], const double[2][2]) const { return false; }
};

// Solves problem.residual(z) = 0 from the start z, where the problem has
//   void residual(const double z[2], double r[2]);  // at z
//   void jacobian(const double z[2], double m[2][2]);  // at the last residual's point
// (m[i][j] = d r_i / d z_j) and the members of Newton_2d_problem. z receives the
// root, or the start again when no step reduces the residual. Returns false
// only when the residual at the start is infinite.
template <class Problem>
bool newton_2d(Problem &problem, const Newton_2d_rule &rule, double z[2]) {
  const double start[2] = {z[0], z[1]};
  double r[2];
  problem.residual(z, r);
  if (std::isinf(r[0]) || std::isinf(r[1])) return false;
  if (std::max(std::fabs(r[0]), std::fabs(r[1])) < rule.start_tolerance) return true;
  double f = half_norm2(r);
  const double max_step2 = rule.max_turn * rule.max_turn * std::max(z[0] * z[0] + z[1] * z[1], 4.0);

  for (int step = 0; step < rule.max_steps; ++step) {
    double m[2][2];
    problem.jacobian(z, m);
    double b[2] = {-r[0], -r[1]};
    double p[2];
    Lu2<double> lu(m);
    lu.solve(b, p);
    double len2 = p[0] * p[0] + p[1] * p[1];
    if (len2 > max_step2) {
      double scale = std::sqrt(max_step2 / len2);
      p[0] *= scale;
      p[1] *= scale;
    }

    const double zold[2] = {z[0], z[1]};
    if (step_below_rounding(zold, p)) return true;
    if (problem.exact_step(zold, p, m)) {
      z[0] = zold[0] + p[0];
      z[1] = zold[1] + p[1];
      return true;
    }

    // Backtracking line search from z_old along p.
    const double fold = f;
    problem.rebase();
    double grad[2] = {m[0][0] * r[0] + m[1][0] * r[1], m[0][1] * r[0] + m[1][1] * r[1]};
    double slope = grad[0] * p[0] + grad[1] * p[1];
    // alpha_min = 1e-16 / test with test = max |p_i| / max(|z_old,i|, 1):
    // alpha < alpha_min exactly when alpha |p_i| < 1e-16 max(|z_old,i|, 1) for
    // both i, which needs no division.
    const double scaled[2] = {1e-16 * std::max(std::fabs(zold[0]), 1.0),
                              1e-16 * std::max(std::fabs(zold[1]), 1.0)};
    auto below_min = [&](double a) {
      return a * std::fabs(p[0]) < scaled[0] && a * std::fabs(p[1]) < scaled[1];
    };
    double alam = 1.0, alam2 = 0.0, f2 = 0.0;
    bool accepted = false;
    for (int back = 0; back <= 201; ++back) {
      // A step below the smallest useful one ends the refinement at z_old
      // whatever the residual there would be, so it is not evaluated.
      if (below_min(alam)) {
        z[0] = zold[0];
        z[1] = zold[1];
        return true;
      }
      z[0] = zold[0] + alam * p[0];
      z[1] = zold[1] + alam * p[1];
      problem.residual(z, r);
      f = half_norm2(r);
      if (f <= fold + 1e-10 * alam * slope) {
        accepted = true;
        break;
      }
      double tmplam;
      if (back == 0) {
        tmplam = -slope / (2.0 * (f - fold - slope));
      } else {
        double rhs1 = f - fold - alam * slope;
        double rhs2 = f2 - fold - alam2 * slope;
        double ca = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
        double cb = (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
        if (ca == 0.0) {
          tmplam = -slope / (2.0 * cb);
        } else {
          double disc = cb * cb - 3.0 * ca * slope;
          if (disc < 0.0) break;
          tmplam = (std::sqrt(disc) - cb) / (3.0 * ca);
        }
        if (tmplam > 0.5 * alam) tmplam = 0.5 * alam;
      }
      alam2 = alam;
      f2 = f;
      alam = std::fmax(tmplam, 0.1 * alam);
    }
    if (!accepted) {
      z[0] = start[0];
      z[1] = start[1];
      return true;
    }
    if (std::max(std::fabs(r[0]), std::fabs(r[1])) < rule.residual_tolerance) return true;
    const double moved[2] = {z[0] - zold[0], z[1] - zold[1]};
    if (relatively_below(moved, z, 1e-16)) return true;
    // The next Newton step, estimated with this step's Jacobian: when it is
    // within a few units in the last place of z, the residual is at the
    // rounding floor of the target and a further pass could only move z by
    // rounding noise, so z is the result now (this saves a Jacobian and one or
    // two residuals per point).
    double bn[2] = {-r[0], -r[1]}, pn[2];
    lu.solve(bn, pn);
    if (relatively_below(pn, z, 4e-16)) return true;
  }
  return true;
}

}  // namespace pe_math

#endif
