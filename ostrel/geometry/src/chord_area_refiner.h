// The area between a projected chord and the curve it stands for, found by
// halving the curve's parameter until each little triangle between a
// sub-chord and the curve's midpoint is negligible. Both area measures on
// the ellipsoid (geodetic curves and the map's own edges) correct the
// planar area of a polygon projected to an equal-area system this way;
// only how a curve point is found differs.
#pragma once

#include "geometry/point_2d.h"
#include "geometry/progress_tracker.h"
#include "kahan_summator.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

class Chord_area_refiner {
public:
  // tolerance: a triangle at most this large (in absolute value) is not
  // split further once the forced depth is spent.
  Chord_area_refiner(double tolerance, Progress_tracker* progress)
      : m_tolerance(tolerance), m_progress(progress)
  {
  }

  // Adds to the sum the area between the chord a→b and the curve, positive
  // where the curve bulges to the chord's left. curve_point(t) is the
  // projected point at parameter t ∈ [0, 1]; forced_depth splits that many
  // times more after the triangles fall under the tolerance, so that a
  // caller can check that the result has settled.
  template <class Curve_point>
  void add_correction(const Point_2D& a, const Point_2D& b, int forced_depth,
                      Curve_point&& curve_point)
  {
    double ta = 0.0, tb = 1.0;
    Point_2D pa = a, pb = b;
    int depth = forced_depth;
    int top = 0;
    for (;;) {
      // The first evaluation of every call polls too, so that a callback
      // sees a long computation from its start.
      if (m_evaluations % 1000 == 0)
        geometry_progress(m_progress);
      ++m_evaluations;
      const double tm = 0.5 * (ta + tb);
      const Point_2D m = curve_point(tm);
      const double correction = -0.5 * Point_2D::distance(pa, pb) * m.offset(pa, pb);
      int next_depth = -1;
      if (std::isfinite(correction)) {
        m_sum.add(correction);
        if (std::fabs(correction) > m_tolerance)
          next_depth = depth;
        else if (correction != 0.0 && depth > 0)
          next_depth = depth - 1;
      }
      // A sub-arc that would need more pending halves than the stack holds
      // is taken as it stands: its triangle is already counted, and the
      // deeper ones are smaller still.
      if (next_depth >= 0 && top < stack_size) {
        m_stack[top++] = Pending{pb, tb, next_depth};
        tb = tm;
        pb = m;
        depth = next_depth;
        continue;
      }
      if (top == 0)
        return;
      const Pending& next = m_stack[--top];
      ta = tb;
      pa = pb;
      tb = next.t;
      pb = next.end;
      depth = next.depth;
    }
  }

  double get_sum() const { return m_sum.get_result(); }
  long long get_evaluation_count() const { return m_evaluations; }

  static constexpr int stack_size = 40;

private:
  struct Pending {
    Point_2D end;
    double t;
    int depth;
  };
  double m_tolerance;
  Progress_tracker* m_progress;
  Kahan_summator m_sum;
  long long m_evaluations = 0;
  Pending m_stack[stack_size];
};

} // namespace Geometry
} // namespace Wexo_ostrel
