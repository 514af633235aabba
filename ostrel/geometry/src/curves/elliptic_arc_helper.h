// The numerical side of elliptic arcs: the general construction, the map
// between parametric angles and t, the cached elliptic-integral constants
// (shared between copies and, through the curve data cache, between equal
// arcs), lengths, closest points, axis crossings and the conic algebra of
// affine transformations.
#pragma once

#include "numerics/e_coordinate.h"
#include "geometry/elliptic_arc.h"
#include "numerics/root_finder.h"

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Geometry {

// The constants of a non-circular arc; they depend on its ratio alone.
struct Ellipse_cached_value {
  double m_eccentricity_squared;       // m = 1 − ratio²
  double m_complete_elliptic_integral; // E(m)
};

// Half the derivative of the squared distance from (X, Y) to the
// first-quadrant ellipse point (a·√(1 − σ²), b·σ), times √(1 − σ²).
class Get_closest_coordinate_function final : public Root_finder_function {
public:
  Get_closest_coordinate_function(double a, double b, double x, double y)
      : a_(a), b_(b), x_(x), y_(y)
  {
  }
  int get_max_derivative() const override { return 2; }
  double get_value(int order, double sigma) const override;

private:
  double a_, b_, x_, y_;
};

class Elliptic_arc::Helper {
public:
  static std::mutex& mutex_build_cache();

  static bool construct_elliptic_arc_(Elliptic_arc& arc, const Point_2D& start, const Point_2D& end,
                                      double semi_major, double ratio, double rotation, bool major,
                                      bool counter_clockwise, const Point_2D& center);
  // The interior point P(0.5) and the major flag from the sweep; the chord
  // midpoint for a degenerate arc.
  static void update_interior_and_major_(Elliptic_arc& arc);

  static Point_2D convert_to_canonic_coordinate_system(const Elliptic_arc& arc, const Point_2D& p);
  static Point_2D convert_from_canonic_coordinate_system(const Elliptic_arc& arc,
                                                         const Point_2D& q);
  static Point_2D get_coord_by_parametric_angle_(const Elliptic_arc& arc, double theta);

  // The representative of angle (mod 2π) inside the swept range, or the one
  // nearest to it.
  static double normalize_parametric_angle_(const Elliptic_arc& arc, double angle);
  static double parametric_angle_to_t_(const Elliptic_arc& arc, double angle);
  // Whether angle (mod 2π) lies in the swept range, either direction.
  static bool parametric_angle_inside_(const Elliptic_arc& arc, double angle);

  static std::shared_ptr<void> get_cache_no_build(const Elliptic_arc& arc);
  static void set_cached_values(const Elliptic_arc& arc, const std::shared_ptr<void>& value);
  static void reset_cached_values(const Elliptic_arc& arc) { arc.m_cached_values.reset(); }
  static void swap_cached_values(Elliptic_arc& a, Elliptic_arc& b)
  {
    a.m_cached_values.swap(b.m_cached_values);
  }
  static std::shared_ptr<Ellipse_cached_value> build_arc_cache(const Elliptic_arc& arc);

  static double calculate_arc_startE(const Elliptic_arc& arc);
  static double calculate_sub_length(const Elliptic_arc& arc, double t);
  static double calculate_length(const Elliptic_arc& arc, double t1, double t2);
  static double calculate_t_from_length(const Elliptic_arc& arc, double length);

  // Kxx·x² + Kxy·x·y + Kyy·y² + K0 = 0 for the ellipse moved to the origin.
  static void get_implicit_equation_coefficients_at_origin_(const Elliptic_arc& arc,
                                                            E_coordinate* out);
  // Semi-axes (major first) and major-axis angle of a centered conic.
  static void implicit_to_canonic_(const E_coordinate* conic, Point_2D& axes, double& angle);
};

} // namespace Geometry
} // namespace Wexo_ostrel
