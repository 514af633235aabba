// The abstract one-dimensional element of a path: a start vertex and an end
// vertex, each with the attributes of the segment's vertex description, and a
// shape between them defined by the concrete class. The parameter t runs from
// 0 at the start to 1 at the end.
#pragma once

#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Point;
class Segment_buffer;

class Segment : public Geometry {
public:
  Segment();
  // A null description throws Invalid_argument_exception.
  explicit Segment(const Vertex_description* d);
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  ~Segment() override;

  // Geometry operations common to every segment.
  int get_dimension() const override { return 1; }
  const Vertex_description* get_description() const override { return m_description; }
  void assign_vertex_description(const Vertex_description* d) override;
  void merge_vertex_description(const Vertex_description* d) override
  {
    merge_vertex_description_impl_(d);
  }
  bool has_attribute(Semantics s) const override { return m_description->has_attribute(s); }
  void add_attribute(Semantics s) override { add_attribute_impl_(s); }
  void drop_attribute(Semantics s) override { drop_attribute_impl_(s); }
  void drop_all_attributes() override { drop_all_attributes_impl_(); }
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  bool is_empty() const override { return false; }
  void set_empty() override {}
  void copy_to(Geometry& dst) const override;
  double calculate_area_2D() const override { return 0.0; }
  std::unique_ptr<Geometry> get_boundary() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  void swap(Geometry& other) override;
  int estimate_memory_size() const override;
  int get_state_flag() const override { return m_state_flag.read(); }
  void modify_state_flag() override { touch_(); }
  int get_hash_code() const override;
  Geometry* get_impl_() override { return nullptr; }
  const Geometry* get_impl_() const override { return nullptr; }

  // Shape-dependent operations.
  virtual void query_coord_2D(double t, Point_2D& out) const = 0;
  virtual double get_coord_x(double t) const = 0;
  virtual double get_coord_y(double t) const = 0;
  virtual std::shared_ptr<Segment> cut(double t1, double t2) const = 0;
  // Cuts into the buffer and returns the buffer's segment.
  virtual Segment* cut(double t1, double t2, Segment_buffer& buffer) const = 0;
  virtual double get_attribute_as_dbl(double t, Semantics s, int ordinate) const = 0;
  virtual double get_closest_coordinate(const Point_2D& p, bool extrapolate) const = 0;
  virtual bool is_monotone_quick_and_dirty() const { return false; }
  virtual double intersection_of_y_monotonic_with_axis_x(double y, double x_parallel) const = 0;
  virtual bool is_curve() const = 0;
  virtual bool is_degenerate(double tolerance) const = 0;
  virtual double calculate_upper_length_2D() const { return calculate_length_2D(); }
  virtual double calculate_lower_length_2D() const { return Point_2D::distance(m_start, m_end); }
  virtual int intersection_with_axis_2D_impl_(bool horizontal, double ordinate, double* values,
                                              double* parameters) const = 0;
  virtual int get_y_monotonic_parts_impl_(Segment_buffer* buffers, unsigned count) const = 0;
  virtual double t_to_length(double t) const = 0;
  virtual double length_to_t(double length) const = 0;
  virtual int estimate_memory_size_impl_() const = 0;
  virtual bool is_intersecting_point_(const Point_2D& p, double tolerance,
                                      bool exclude_exact_ends) const = 0;
  virtual Point_2D get_tangent_(double t) const = 0;
  virtual double calculate_area_2D_helper_() const = 0;
  virtual void copy_to_impl_(Segment& dst) const = 0;
  virtual bool equals_impl_(const Segment& other) const = 0;
  virtual bool equals_impl_(const Segment& other, double tolerance) const = 0;
  virtual void reverse_impl_() = 0;
  virtual int get_hash_code_impl_() const = 0;
  virtual void swap_impl_(Segment& other) = 0;
  virtual int intersect_(const Point_2D& p, std::vector<double>* parameters,
                         double tolerance) const = 0;

  // End points: end index 0 is the start (t = 0), 1 the end (t = 1).
  const Point_2D& get_start_xy() const { return m_start; }
  const Point_2D& get_end_xy() const { return m_end; }
  const Point_2D& get_xy_(int end) const { return end == 0 ? m_start : m_end; }
  // The plain setters leave the state flag alone.
  void set_start_xy(const Point_2D& p) { m_start = p; }
  void set_start_xy(double x, double y) { m_start = Point_2D(x, y); }
  void set_end_xy(const Point_2D& p) { m_end = p; }
  void set_end_xy(double x, double y) { m_end = Point_2D(x, y); }
  void set_start_xy_internal_(const Point_2D& p) { m_start = p; }
  void set_start_xy_internal_(double x, double y) { m_start = Point_2D(x, y); }
  void set_end_xy_internal_(const Point_2D& p) { m_end = p; }
  void set_end_xy_internal_(double x, double y) { m_end = Point_2D(x, y); }
  void set_xy_(int end, const Point_2D& p);
  Point_3D get_xyz_(int end) const;
  Point_3D get_start_xyz() const { return get_xyz_(0); }
  Point_3D get_end_xyz() const { return get_xyz_(1); }
  void set_xyz_(int end, const Point_3D& p);
  void set_start_xyz(const Point_3D& p) { set_xyz_(0, p); }
  void set_start_xyz(double x, double y, double z) { set_xyz_(0, Point_3D(x, y, z)); }
  void set_end_xyz(const Point_3D& p) { set_xyz_(1, p); }
  // The end vertex with all attributes, in the segment's description.
  void get_(int end, Point& p) const;
  void query_start(Point& p) const { get_(0, p); }
  void query_end(Point& p) const { get_(1, p); }
  void set_(int end, const Point& p);
  void set_start(const Point& p) { set_(0, p); }
  void set_end(const Point& p) { set_(1, p); }

  // Attribute values at the ends; the semantics' default when absent.
  double get_attribute_as_dbl_(int end, Semantics s, int ordinate) const;
  int get_attribute_as_int_(int end, Semantics s, int ordinate) const;
  void set_attribute_(int end, Semantics s, int ordinate, double v);
  void set_attribute_(int end, Semantics s, int ordinate, int v)
  {
    set_attribute_(end, s, ordinate, static_cast<double>(v));
  }
  void set_start_attribute(Semantics s, int ordinate, double v)
  {
    set_attribute_(0, s, ordinate, v);
  }
  void set_start_attribute(Semantics s, int ordinate, int v) { set_attribute_(0, s, ordinate, v); }
  void set_end_attribute(Semantics s, int ordinate, double v) { set_attribute_(1, s, ordinate, v); }
  void set_end_attribute(Semantics s, int ordinate, int v) { set_attribute_(1, s, ordinate, v); }

  Point_2D get_coord_2D(double t) const
  {
    Point_2D p;
    query_coord_2D(t, p);
    return p;
  }
  // The point at t with every attribute interpolated by the concrete class.
  void query_coord(double t, Point& p) const;
  // Resizes each given vector to 9 elements; returns the number of crossings
  // with the axis line, or −1 when the segment lies on it.
  int intersection_with_axis_2D(bool horizontal, double ordinate, std::vector<double>* values,
                                std::vector<double>* parameters) const;
  // Resizes parts to 3 buffers; returns the number of parts written.
  int get_y_monotonic_parts(std::vector<Segment_buffer>& parts) const;
  std::unique_ptr<Segment> get_reversed() const;
  void reverse();

  // Pairs of segments; both must be lines for now (curve pairs are
  // rejected with Internal_error_exception).
  int is_intersecting_(const Segment& other, double tolerance, bool exclude_exact_ends) const;
  int intersect_(const Segment& other, std::vector<Point_2D>* points,
                 std::vector<double>* parameters, std::vector<double>* other_parameters,
                 double tolerance) const;
  double distance(const Segment& other, bool skip_intersection_test, double* t_this,
                  double* t_other) const;
  double distance(const Segment& other, bool skip_intersection_test) const
  {
    return distance(other, skip_intersection_test, nullptr, nullptr);
  }

  void touch_() { m_state_flag.touch(); }

protected:
  void assign_vertex_description_impl_(const Vertex_description* d);
  // The envelope with the 2D box given and every other attribute's interval.
  void query_envelope_with_intervals_(const Envelope_2D& box, Envelope& out) const;
  // The attribute values at t1 and t2 of a cut, read before the piece (which
  // may be this segment) is written, then given to the piece.
  void read_cut_attributes_(double t1, double t2, std::vector<double>& starts,
                            std::vector<double>& ends) const;
  void write_cut_attributes_(Segment& piece, const std::vector<double>& starts,
                             const std::vector<double>& ends) const;
  int attribute_block_() const { return m_description->get_total_component_count() - 2; }
  double* attribute_slot_(int end, Semantics s, int ordinate) const;
  // An attribute other than x and y at t of a curve, placed by the fraction
  // of the curve's length up to t: linear or stepwise as its semantics say.
  double attribute_by_length_(double t, Semantics s, int ordinate) const;
  // The 3D box of a curve: its 2D box with the z range of its two ends.
  void with_end_z_(const Envelope_2D& box, Envelope_3D& out) const;
  // The x where a y-monotone curve crosses y: an exact end, x_default when
  // the curve is level at y, NaN when it does not reach y.
  double y_monotonic_crossing_x_(double y, double x_default) const;
  // The n + 1 pieces between the n ascending parameters ts in (0, 1);
  // returns n + 1, or 0 when n is 0.
  int cut_into_parts_(const double* ts, int n, Segment_buffer* parts, unsigned count) const;

  Point_2D m_start;
  Point_2D m_end;
  std::unique_ptr<double[]> m_attributes;
  const Vertex_description* m_description;
  State_flag m_state_flag;
};

} // namespace Geometry
} // namespace Wexo_ostrel
