// The straight segment P(t) = start + t·(end − start), with the engine's
// robust straight-line predicates: the side of a point, a point on a line
// within a tolerance, and line–line intersection with end-point snapping.
#pragma once

#include "geometry/segment.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

class Line final : public Segment {
public:
  Line();
  explicit Line(const Vertex_description* d);
  Line(double x1, double y1, double x2, double y2);
  Line(const Point_2D& start, const Point_2D& end);
  Line(const Line& other);
  Line& operator=(const Line& other);
  ~Line() override;

  Geometry_type get_geometry_type() const override { return enum_line; }
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  void query_loose_envelope(Envelope_2D& out) const override { query_envelope(out); }
  void query_loose_envelope(Envelope_3D& out) const override { query_envelope(out); }
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> clone() const override;

  void query_coord_2D(double t, Point_2D& out) const override
  {
    query_coord_2D_(t, m_start, m_end, out);
  }
  double get_coord_x(double t) const override { return get_coord_x_(t); }
  double get_coord_y(double t) const override { return get_coord_y_(t); }
  std::shared_ptr<Segment> cut(double t1, double t2) const override;
  Segment* cut(double t1, double t2, Segment_buffer& buffer) const override;
  double get_attribute_as_dbl(double t, Semantics s, int ordinate) const override;
  double get_closest_coordinate(const Point_2D& p, bool extrapolate) const override;
  bool is_monotone_quick_and_dirty() const override { return true; }
  double intersection_of_y_monotonic_with_axis_x(double y, double x_parallel) const override;
  bool is_curve() const override { return false; }
  bool is_degenerate(double tolerance) const override { return calculate_length_2D() <= tolerance; }
  int intersection_with_axis_2D_impl_(bool horizontal, double ordinate, double* values,
                                      double* parameters) const override;
  int get_y_monotonic_parts_impl_(Segment_buffer*, unsigned) const override { return 0; }
  double t_to_length(double t) const override { return calculate_length_2D() * t; }
  double length_to_t(double length) const override { return length / calculate_length_2D(); }
  int estimate_memory_size_impl_() const override { return 0; }
  bool is_intersecting_point_(const Point_2D& p, double tolerance,
                              bool exclude_exact_ends) const override;
  Point_2D get_tangent_(double) const override { return m_end - m_start; }
  double calculate_area_2D_helper_() const override
  {
    return (m_end.x - m_start.x) * (m_end.y - m_start.y) * 0.5;
  }
  void copy_to_impl_(Segment&) const override {}
  bool equals_impl_(const Segment&) const override { return true; }
  bool equals_impl_(const Segment&, double) const override { return true; }
  void reverse_impl_() override {}
  int get_hash_code_impl_() const override { return 962078803; }
  void swap_impl_(Segment&) override {}
  int intersect_(const Point_2D& p, std::vector<double>* parameters,
                 double tolerance) const override;
  using Segment::intersect_;

  // The two-sided evaluation: t = 0 and t = 1 give the end points exactly.
  double get_coord_x_(double t) const { return eval_(t, m_start.x, m_end.x); }
  double get_coord_y_(double t) const { return eval_(t, m_start.y, m_end.y); }
  static void query_coord_2D_(double t, const Point_2D& s, const Point_2D& e, Point_2D& out)
  {
    out.x = eval_(t, s.x, e.x);
    out.y = eval_(t, s.y, e.y);
  }
  void query_coord_2D_(double t, Point_2D& out) const { query_coord_2D_(t, m_start, m_end, out); }
  // The parameter of the point nearest p on the line from s to e (0.5 for
  // a zero-length line), clamped to [0, 1] unless extrapolated.
  static double closest_coordinate_(const Point_2D& s, const Point_2D& e, const Point_2D& p,
                                    bool extrapolate)
  {
    const Point_2D d = e - s;
    const double dd = d.dot_product(d);
    if (dd == 0.0)
      return 0.5;
    const double t = (p - s).dot_product(d) / dd;
    if (extrapolate)
      return t;
    return std::min(1.0, std::max(0.0, t));
  }

  // Swaps the ends (with their attributes) so that the line runs upwards, or
  // to the right when horizontal. The state flag is not touched.
  void orient_bottom_up_();

  // −1 left of the directed line, 1 right, 0 on it within the error bound.
  int side_(double x, double y) const;
  int side_(const Point_2D& p) const { return side_(p.x, p.y); }
  // The parameter at which p lies on the line within the tolerance, or NaN.
  double intersection_(const Point_2D& p, double tolerance, bool exclude_exact_ends) const;
  // The same without first dismissing a point far outside the line's box.
  double intersection_near_(const Point_2D& p, double tolerance, bool exclude_exact_ends) const;

  // 0 none, 1 an exactly shared end point, 2 both end points shared exactly,
  // 4 any other contact or crossing.
  static int is_intersecting_line_line_(const Line& l1, const Line& l2, double tolerance,
                                        bool exclude_exact_ends);
  // 0, 1 or 2 intersections with their points and parameters on each line.
  // Each given vector must hold at least two elements.
  static int intersect_line_line_(const Line& l1, const Line& l2, std::vector<Point_2D>* points,
                                  std::vector<double>* t1s, std::vector<double>* t2s,
                                  double tolerance);
  static int intersect_line_line_exact_(const Line& l1, const Line& l2,
                                        std::vector<Point_2D>* points, std::vector<double>* t1s,
                                        std::vector<double>* t2s);
  static bool intersect_infinite_lines(const Line& a, const Line& b, double* ta, double* tb);
  static bool is_intersecting_helper_(const Line& l1, const Line& l2);
  bool projection_intersect_(const Line& other) const;
  bool projection_intersect_helper_(const Line& other, const Point_2D& direction,
                                    bool at_start) const;

private:
  static double eval_(double t, double s, double e)
  {
    if (t <= 0.5)
      return s + t * (e - s);
    return e - (e - s) * (1.0 - t);
  }
};

} // namespace Geometry
} // namespace Wexo_ostrel
