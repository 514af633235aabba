// The area between a projected chord and the curve it stands for, found by
// halving the curve's parameter. Each halving adds the triangle between a
// sub-chord and the curve's midpoint; the sliver a triangle leaves is
// estimated rather than refined away: a parabolic arc's sliver is 4/3 of
// its midpoint triangle (Archimedes), and comparing that estimate over one
// interval with the estimate over its two halves gives the next term
// (Romberg's step, the error of the halves falling 16-fold). An interval
// whose two estimates agree within the tolerance is done, so a smooth curve
// settles after a few halvings instead of the many that the triangles alone
// would need to become negligible. Both area measures on the ellipsoid
// (geodetic curves and the map's own edges) correct the planar area of a
// polygon projected to an equal-area system this way; only how a curve
// point is found differs.
#pragma once

#include "geometry/point_2d.h"
#include "geometry/progress_tracker.h"
#include "numerics/kahan_summator.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

class Chord_area_refiner {
public:
  // tolerance: an interval whose estimates agree within this (in absolute
  // value), or whose triangle is at most this large, is not split further
  // once the forced depth is spent.
  Chord_area_refiner(double tolerance, Progress_tracker* progress)
      : m_tolerance(tolerance), m_progress(progress)
  {
  }

  // Adds to the sum the area between the chord a→b and the curve, positive
  // where the curve bulges to the chord's left. curve_point(t) is the
  // projected point at parameter t ∈ [0, 1]; forced_depth splits that many
  // times more after the estimates settle, so that a caller can check that
  // the result has settled.
  template <class Curve_point>
  void add_correction(const Point_2D& a, const Point_2D& b, int forced_depth,
                      Curve_point&& curve_point)
  {
    Interval current;
    if (!evaluate_(a, 0.0, b, 1.0, forced_depth, curve_point, current))
      return;
    int top = 0;
    for (;;) {
      const double t = current.triangle;
      // A straight curve, a negligible triangle with no forced split left,
      // or a sub-arc that would need more pending halves than the stack
      // holds: the parabolic estimate stands.
      if (t == 0.0 || (current.depth == 0 && std::fabs(t) <= m_tolerance) || top == stack_size) {
        m_sum.add(t * (4.0 / 3.0));
      } else {
        const double tm = 0.5 * (current.ta + current.tb);
        Interval left, right;
        const bool left_ok = evaluate_(current.a, current.ta, current.m, tm, 0, curve_point, left);
        const bool right_ok =
            evaluate_(current.m, tm, current.b, current.tb, 0, curve_point, right);
        if (left_ok && right_ok) {
          const double halves = left.triangle + right.triangle;
          // The halves' estimate less the whole interval's.
          const double change = (4.0 / 3.0) * (halves - 0.25 * t);
          const bool settled = std::fabs(change) <= m_tolerance;
          if (settled && current.depth == 0) {
            m_sum.add(t + (4.0 / 3.0) * halves + change / 15.0);
            if (!pop_(top, current))
              return;
            continue;
          }
          const int depth = settled ? current.depth - 1 : current.depth;
          left.depth = right.depth = depth;
        } else {
          left.depth = right.depth = current.depth;
        }
        // A half whose midpoint does not project is dropped, as is its
        // share of the estimate.
        m_sum.add(t);
        if (left_ok && right_ok) {
          m_stack[top++] = right;
          current = left;
          continue;
        }
        if (left_ok || right_ok) {
          current = left_ok ? left : right;
          continue;
        }
      }
      if (!pop_(top, current))
        return;
    }
  }

  double get_sum() const { return m_sum.get_result(); }
  long long get_evaluation_count() const { return m_evaluations; }

  static constexpr int stack_size = 40;

private:
  // A parameter interval with its ends, its midpoint on the curve and the
  // triangle between them.
  struct Interval {
    Point_2D a, m, b;
    double ta = 0.0, tb = 0.0;
    double triangle = 0.0;
    int depth = 0;
  };

  // Finds the curve's midpoint of [ta, tb] and its triangle; false when the
  // triangle is not finite (the point does not project).
  template <class Curve_point>
  bool evaluate_(const Point_2D& pa, double ta, const Point_2D& pb, double tb, int depth,
                 Curve_point& curve_point, Interval& out)
  {
    // The first evaluation of every call polls too, so that a callback
    // sees a long computation from its start.
    if (m_evaluations % 1000 == 0)
      geometry_progress(m_progress);
    ++m_evaluations;
    out.a = pa;
    out.b = pb;
    out.ta = ta;
    out.tb = tb;
    out.depth = depth;
    out.m = curve_point(0.5 * (ta + tb));
    out.triangle = -0.5 * Point_2D::distance(pa, pb) * out.m.offset(pa, pb);
    return std::isfinite(out.triangle);
  }

  bool pop_(int& top, Interval& current)
  {
    if (top == 0)
      return false;
    current = m_stack[--top];
    return true;
  }

  double m_tolerance;
  Progress_tracker* m_progress;
  Kahan_summator m_sum;
  long long m_evaluations = 0;
  Interval m_stack[stack_size];
};

} // namespace Geometry
} // namespace Wexo_ostrel
