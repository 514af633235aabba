// The circular and elliptic arc segment of paths. The arc lies on the ellipse
// P(θ) = center + R(rotation)·(a·cos θ, b·sin θ) and covers the parametric
// angles start … start + sweep, mapped linearly onto t in [0, 1]; a positive
// sweep runs counter-clockwise. An arc whose ellipse collapsed (ratio 0, or
// equal ends without a center) is degenerate: its center is NaN and it
// behaves as the straight segment between its ends. Lengths, areas, closest
// points, axis crossings and transformations live in Elliptic_arc::Helper,
// which keeps the elliptic-integral constants of non-circular arcs in data
// shared between copies and dropped by every change of shape.
#pragma once

#include "geometry/segment.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Curve_segment_helper;

class Elliptic_arc final : public Segment {
public:
  class Helper;

  // Flag bits of get_flags().
  enum Arc_flags : int { enum_counter_clockwise = 1, enum_major = 2, enum_elliptic_record = 4 };

  Elliptic_arc();
  explicit Elliptic_arc(const Vertex_description* d);
  Elliptic_arc(const Elliptic_arc& other);
  // The circular arc through three points.
  Elliptic_arc(const Point_2D& start, const Point_2D& end, const Point_2D& interior);
  Elliptic_arc(const Point_2D& center, double radius, bool counter_clockwise);
  Elliptic_arc(const Point_2D& start, const Point_2D& end, double semi_major,
               double minor_major_ratio, double axis_rotation, bool major, bool counter_clockwise);
  Elliptic_arc& operator=(const Elliptic_arc& other);
  ~Elliptic_arc() override;

  // Each construction overwrites the whole arc, ends included. The general
  // forms answer true when the arc degenerated to a line or its axes had to
  // be scaled to reach the ends; the center is derived from the chord when
  // it is NaN or neither end lies on the ellipse around it.
  bool construct_elliptic_arc(const Point_2D& start, const Point_2D& end, double semi_major,
                              double ratio, double rotation, bool major, bool counter_clockwise);
  bool construct_elliptic_arc(const Point_2D& start, const Point_2D& end, double semi_major,
                              double ratio, double rotation, bool major, bool counter_clockwise,
                              const Point_2D& center);
  void construct_circular_arc(const Point_2D& start, const Point_2D& end, const Point_2D& interior);
  bool construct_elliptic_arc(double semi_major, double ratio, const Point_2D& center,
                              double start_angle, double sweep_angle, double rotation);
  void construct_circular_arc(double radius, const Point_2D& center, double start_angle,
                              double sweep_angle);
  // Closed arcs starting at parametric angle π/2, sweep ±2π.
  void construct_ellipse(double semi_major, double ratio, const Point_2D& center, double rotation,
                         bool counter_clockwise);
  void construct_circle(double radius, const Point_2D& center, bool counter_clockwise);

  double get_semi_major_axis() const { return m_semi_major_axis; }
  double get_minor_major_ratio() const { return m_minor_major_ratio; }
  double get_semi_minor_axis() const { return m_semi_major_axis * m_minor_major_ratio; }
  double get_axis_rotation() const { return m_axis_rotation; }
  double get_cos_rotation() const { return m_cos_rotation; }
  double get_sin_rotation() const { return m_sin_rotation; }
  const Point_2D& get_center() const { return m_center; }
  double get_start_angle() const { return m_start_angle; }
  double get_sweep_angle() const { return m_sweep_angle; }
  const Point_2D& get_interior_point() const { return m_interior_point; }
  int get_flags() const { return m_flags; }
  bool is_major() const { return (m_flags & enum_major) != 0; }
  bool is_clockwise() const { return (m_flags & enum_counter_clockwise) == 0; }
  bool is_degenerate_to_line() const;

  Geometry_type get_geometry_type() const override { return enum_elliptic_arc; }
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  // The square center ± a.
  void query_loose_envelope(Envelope_2D& out) const override;
  void query_loose_envelope(Envelope_3D& out) const override;
  void apply_transformation(const Transformation_2D& t) override;
  // Not available for curves: Not_implemented_exception.
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> clone() const override;

  // t = 0 and t = 1 give the stored ends exactly; outside [0, 1] the point
  // lies on the ellipse.
  void query_coord_2D(double t, Point_2D& out) const override;
  double get_coord_x(double t) const override;
  double get_coord_y(double t) const override;
  // The piece between t1 and t2, with its own interior point and major flag;
  // attributes interpolated by length.
  std::shared_ptr<Segment> cut(double t1, double t2) const override;
  Segment* cut(double t1, double t2, Segment_buffer& buffer) const override;
  double get_attribute_as_dbl(double t, Semantics s, int ordinate) const override;
  double get_closest_coordinate(const Point_2D& p, bool extrapolate) const override;
  // The crossing inside the segment, NaN when there is none.
  double intersection_of_y_monotonic_with_axis_x(double y, double x_default) const override;
  bool is_curve() const override { return true; }
  bool is_degenerate(double tolerance) const override;
  // Crossings with the segment itself (t in [0, 1]), ascending by the other
  // coordinate.
  int intersection_with_axis_2D_impl_(bool horizontal, double ordinate, double* values,
                                      double* parameters) const override;
  // Splits at the y-extremes: up to 3 parts, 0 when already y-monotone.
  int get_y_monotonic_parts_impl_(Segment_buffer* parts, unsigned count) const override;
  double t_to_length(double t) const override;
  double length_to_t(double length) const override;
  int estimate_memory_size_impl_() const override { return 104; }
  bool is_intersecting_point_(const Point_2D& p, double tolerance,
                              bool exclude_exact_ends) const override;
  Point_2D get_tangent_(double t) const override;
  // ∫(y − y_start) dx from start to end.
  double calculate_area_2D_helper_() const override;
  void copy_to_impl_(Segment& dst) const override;
  bool equals_impl_(const Segment& other) const override;
  bool equals_impl_(const Segment& other, double tolerance) const override;
  void reverse_impl_() override;
  int get_hash_code_impl_() const override;
  void swap_impl_(Segment& other) override;
  int intersect_(const Point_2D& p, std::vector<double>* parameters,
                 double tolerance) const override;
  using Segment::intersect_;

  // Turns the arc to run upwards (or rightwards when level); flags stay.
  void orient_bottom_up_();

private:
  friend class Helper;
  friend class Curve_segment_helper;

  void set_rotation_(double rotation);

  double m_semi_major_axis = 0.0;
  double m_minor_major_ratio = 1.0;
  double m_axis_rotation = 0.0;
  double m_cos_rotation = 1.0;
  double m_sin_rotation = 0.0;
  Point_2D m_center{0.0, 0.0};
  double m_sweep_angle = 0.0;
  double m_start_angle = 0.0;
  Point_2D m_interior_point{0.0, 0.0};
  int m_flags = 0;
  mutable std::shared_ptr<void> m_cached_values;
};

} // namespace Geometry
} // namespace Wexo_ostrel
