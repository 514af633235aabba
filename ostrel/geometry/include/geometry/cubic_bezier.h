// The cubic Bezier segment B(t) = (1−t)³S + 3t(1−t)²C1 + 3t²(1−t)C2 + t³E of
// paths. Lengths, parameters at lengths and closest points are numerical and
// live in Cubic_bezier::Helper, which keeps the curve's expensive constants
// (its monotone pieces and whole length) in data shared between copies and
// dropped by every change of shape.
#pragma once

#include "geometry/segment.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Cubic_bezier final : public Segment {
public:
  class Helper;

  Cubic_bezier();
  explicit Cubic_bezier(const Vertex_description* d);
  Cubic_bezier(const Point_2D& s, const Point_2D& c1, const Point_2D& c2, const Point_2D& e);
  explicit Cubic_bezier(const Point_2D* points);
  Cubic_bezier(const Cubic_bezier& other);
  Cubic_bezier& operator=(const Cubic_bezier& other);
  ~Cubic_bezier() override;

  void construct(const Point_2D& s, const Point_2D& c1, const Point_2D& c2, const Point_2D& e);
  void construct(const Point_2D* points);
  const Point_2D& get_control_point_1() const { return m_control_point_1; }
  const Point_2D& get_control_point_2() const { return m_control_point_2; }

  Geometry_type get_geometry_type() const override { return enum_bezier; }
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  void query_loose_envelope(Envelope_2D& out) const override;
  void query_loose_envelope(Envelope_3D& out) const override;
  void apply_transformation(const Transformation_2D& t) override;
  // Not available for curves: Not_implemented_exception.
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> clone() const override;

  // Outside [0, 1] the point lies on the end tangent, at the excess
  // parameter as a distance.
  void query_coord_2D(double t, Point_2D& out) const override { query_coord_2D_(t, out, true); }
  void query_coord_2D_(double t, Point_2D& out, bool extend) const;
  double get_coord_x(double t) const override;
  double get_coord_y(double t) const override;
  // The piece between t1 ≤ t2 in [0, 1], attributes interpolated by length.
  std::shared_ptr<Segment> cut(double t1, double t2) const override;
  Segment* cut(double t1, double t2, Segment_buffer& buffer) const override;
  double get_attribute_as_dbl(double t, Semantics s, int ordinate) const override;
  double get_closest_coordinate(const Point_2D& p, bool extend) const override;
  // The crossing inside the segment, NaN when there is none.
  double intersection_of_y_monotonic_with_axis_x(double y, double x_default) const override;
  bool is_curve() const override { return true; }
  bool is_degenerate(double tolerance) const override
  {
    return tolerance >= calculate_upper_length_2D();
  }
  // The length of the control polygon.
  double calculate_upper_length_2D() const override;
  int intersection_with_axis_2D_impl_(bool horizontal, double ordinate, double* values,
                                      double* parameters) const override;
  // Splits at the y-extremes: up to 3 parts, 0 when already y-monotone.
  int get_y_monotonic_parts_impl_(Segment_buffer* parts, unsigned count) const override;
  double t_to_length(double t) const override;
  double length_to_t(double length) const override;
  int estimate_memory_size_impl_() const override;
  bool is_intersecting_point_(const Point_2D& p, double tolerance,
                              bool exclude_exact_ends) const override;
  Point_2D get_tangent_(double t) const override;
  double calculate_area_2D_helper_() const override;
  void copy_to_impl_(Segment& dst) const override;
  bool equals_impl_(const Segment& other) const override;
  bool equals_impl_(const Segment& other, double tolerance) const override;
  void reverse_impl_() override;
  int get_hash_code_impl_() const override;
  void swap_impl_(Segment& other) override;
  // Parameters at which p lies within the tolerance, one per monotone piece;
  // the vector grows to fit and a hit at a shared piece end is stored once.
  int intersect_(const Point_2D& p, std::vector<double>* parameters,
                 double tolerance) const override;
  using Segment::intersect_;

  // Derivatives 0 to 3 as polynomials for any t (order 0 unextended).
  Point_2D get_derivative_(int order, double t) const;
  // The unit direction of travel at an end (0 start, 1 end); where the first
  // derivative vanishes the first non-zero higher one gives it.
  Point_2D get_end_direction_(int end) const;
  // Either output may be null; neither may be this curve.
  void split_bezier_ignore_attributes(double t, Cubic_bezier* left, Cubic_bezier* right) const;
  void cut_bezier_ignore_attributes(double t1, double t2, Cubic_bezier& out) const;
  void orient_bottom_up_();
  bool is_degenerate_to_line() const;

private:
  friend class Helper;

  void set_controls_(const Point_2D& c1, const Point_2D& c2);

  Point_2D m_control_point_1;
  Point_2D m_control_point_2;
  mutable std::shared_ptr<void> m_cached_values;
};

} // namespace Geometry
} // namespace Wexo_ostrel
