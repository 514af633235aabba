// The numerical side of cubic Beziers: the per-curve cached constants (the
// parameters that bound the monotone pieces, the whole length) behind one
// process-wide lock, arc length by Romberg integration split at those
// parameters, the parameter at a length, and the closest point.
#pragma once

#include "numerics/e_coordinate.h"
#include "geometry/cubic_bezier.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

struct Cubic_bezier_cache {
  // Ascending, first exactly 0, last exactly 1; in between the parameters of
  // axis-parallel tangents.
  std::vector<double> m_special_points;
  // The whole length, NaN until computed; read and written under the lock.
  double m_length;
  Cubic_bezier_cache();
};

class Cubic_bezier::Helper {
public:
  static std::mutex& mutex_build_cache();

  static void reset_cached_values(const Cubic_bezier& c) { c.m_cached_values.reset(); }
  static void swap_cached_values(Cubic_bezier& a, Cubic_bezier& b)
  {
    a.m_cached_values.swap(b.m_cached_values);
  }
  static void set_cached_values(const Cubic_bezier& c, const std::shared_ptr<void>& data);
  static std::shared_ptr<void> get_bezier_cache_no_build(const Cubic_bezier& c);
  static int estimate_cached_data_size(const Cubic_bezier& c);
  static std::shared_ptr<Cubic_bezier_cache> build_bezier_cache(const Cubic_bezier& c);
  static void build_bezier_special_points_(const Cubic_bezier& c, std::vector<double>& out);
  // The power-basis coefficients c1, c2, c3 of one coordinate (B = S + c1·t
  // + c2·t² + c3·t³) with the rounding of forming them.
  static void power_coefficients_(double s, double p1, double p2, double e, E_coordinate& c1,
                                  E_coordinate& c2, E_coordinate& c3);
  // The parameters where y' vanishes strictly inside (0, 1), ascending.
  static int y_extreme_parameters_(const Cubic_bezier& c, double* out);

  // NaN outside [0, 1]; t1 < t0 raises "calculate_sub_length".
  static double calculate_sub_length(const Cubic_bezier& c, double t0, double t1);
  static double calculate_sub_length(const Cubic_bezier& c, double t, bool extend);
  static double calculate_t_from_length(const Cubic_bezier& c, double length, bool extend);
  static double calculate_sub_length_internal_(const Cubic_bezier& c, double t0, double t1,
                                               double rel_tol, double abs_tol);
  static double length_tolerance(double upper_length)
  {
    return upper_length * 5.684341886080802e-14;
  }
  static bool is_line_(const Cubic_bezier& c);
  static void calculate_closest_on_monotone(const Cubic_bezier& c, const Point_2D& p, double t0,
                                            double t1, double& t, double& distance,
                                            Point_2D& point);
  static double get_closest_coordinate(const Cubic_bezier& c, const Point_2D& p, bool extend);
};

} // namespace Geometry
} // namespace Wexo_ostrel
