// The geometry class of an axis-aligned rectangle that also carries, for
// every further attribute of its vertex description, a closed interval per
// component. Empty exactly when its rectangle is empty.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/envelope_3d.h"
#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Joins a rectangle and a set of attribute intervals into one geometry: m_envelope holds x and y,
// and m_attributes holds the values of the other components, with a block size taken from the
// vertex description. The inline position queries read the rectangle alone, while attribute
// queries start from m_description. Description and array belong together, so a change to one that
// ignores the other leaves later accesses working with the wrong block size. get_state_flag reads
// the change marker that touch_ updates.
class Point;

class Envelope final : public Geometry {
public:
  Envelope();
  explicit Envelope(const Envelope_2D& e);
  Envelope(double xmin, double ymin, double xmax, double ymax);
  explicit Envelope(const Vertex_description* d);
  Envelope(const Vertex_description* d, const Envelope_2D& e);
  // Centred on the point, with the point's attributes as degenerate intervals.
  Envelope(const Point& p, double width, double height);
  Envelope(const Envelope& other);
  Envelope(Envelope&& other) noexcept;
  Envelope& operator=(const Envelope& other);
  Envelope& operator=(Envelope&& other) noexcept;
  ~Envelope() override;

  Geometry_type get_geometry_type() const override { return enum_envelope; }
  // Constant, so an empty envelope and one of zero width or height also report 2.
  int get_dimension() const override { return 2; }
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
  // Goes through copy_to, so the output receives this geometry as a whole, whereas the Envelope_2D
  // overload below hands over the rectangle only.
  void query_envelope(Envelope& out) const override { copy_to(out); }
  void query_envelope(Envelope_2D& out) const override { out = m_envelope; }
  void query_envelope(Envelope_3D& out) const override;
  // The rectangle is already the exact bound and costs only a copy, so the loose forms give the
  // same answer as query_envelope.
  void query_loose_envelope(Envelope_2D& out) const override { out = m_envelope; }
  void query_loose_envelope(Envelope_3D& out) const override { query_envelope(out); }
  bool is_empty() const override { return m_envelope.is_empty(); }
  void set_empty() override;
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  void copy_to(Geometry& dst) const override;
  double calculate_area_2D() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> get_boundary() const override;
  std::unique_ptr<Geometry> clone() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  void swap(Geometry& other) override;
  int estimate_memory_size() const override;
  int get_state_flag() const override { return m_state_flag.read(); }
  void modify_state_flag() override { touch_(); }
  int get_hash_code() const override;
  // Both overloads give null, so code that works on a Geometry must test the result before using
  // it.
  Geometry* get_impl_() override { return nullptr; }
  const Geometry* get_impl_() const override { return nullptr; }

  // The four ends are returned unchecked: xmin is NaN for an empty envelope, and the width is then
  // NaN too, so test is_empty() before calculating with them.
  double get_xmin() const { return m_envelope.xmin; }
  double get_ymin() const { return m_envelope.ymin; }
  double get_xmax() const { return m_envelope.xmax; }
  double get_ymax() const { return m_envelope.ymax; }
  double get_width() const { return m_envelope.get_width(); }
  double get_height() const { return m_envelope.get_height(); }

  bool contains(const Point& p) const;
  bool contains(double x, double y) const { return m_envelope.contains(x, y); }
  bool contains(const Point_2D& p) const { return m_envelope.contains(p); }
  // Compares the rectangles only; the attribute intervals of the two envelopes play no part in the
  // answer.
  bool contains(const Envelope& other) const { return m_envelope.contains(other.m_envelope); }
  // The corners clockwise from (xmin, ymin); an empty envelope is invalid.
  void query_coordinates(Point_2D out[4]) const;
  void query_corner(int index, Point_2D& out) const { out = m_envelope.query_corner(index); }
  // Corner 0 to 3 with attributes: corners 0 and 2 take the lower ends of the
  // intervals, corners 1 and 3 the upper ends.
  void query_corner_by_val(int index, Point& out) const;
  void get_center(Point& out) const;
  // end_point 0 is the lower end, 1 the upper end.
  double get_attribute_as_dbl_impl_(int end_point, Semantics s, int ordinate) const;

  void set_coords(double xmin, double ymin, double xmax, double ymax);
  void set_envelope(const Envelope_2D& e);
  void set_envelope(const Envelope_3D& e);
  void set_interval(Semantics s, int ordinate, const Envelope_1D& interval);
  void set_interval(Semantics s, int ordinate, double low, double high);
  void move(double dx, double dy);
  void center_at(double x, double y);
  void center_at(const Point_2D& c) { center_at(c.x, c.y); }
  void reaspect(double a, double b);
  void inflate(double dx, double dy);
  void merge(const Point_2D& p);
  void merge(const Envelope_2D& e);
  void merge(const Envelope& other);
  void merge(const Point& p);

  // Marks the geometry as changed and does nothing else. The public modify_state_flag ends here as
  // well, so both routes have the same effect on what get_state_flag returns.
  void touch_() { m_state_flag.touch(); }

private:
  void assign_vertex_description_impl_(const Vertex_description* d);
  void ensure_attributes_();
  // Leaves m_attributes null, so code that reads the array afterwards must test it or allocate it
  // again first.
  void release_attributes_() { m_attributes.reset(); }
  // The number of components besides x and y, which live in m_envelope and are therefore
  // subtracted. A description with 4 components in total gives 2, and one with only x and y gives
  // 0. It counts components, not interval ends, and each component has a lower and an upper end.
  int attribute_block_() const { return m_description->get_total_component_count() - 2; }
  void set_attribute_as_dbl_impl_(int end_point, Semantics s, int ordinate, double value);
  void set_from_point_(const Point& p);
  void set_from_point_(const Point& p, double width, double height);
  void reset_attributes_to_defaults_();

  // Has no initializer, so every constructor must set it. has_attribute and attribute_block_
  // dereference it without a null test.
  const Vertex_description* m_description;
  Envelope_2D m_envelope;
  // The unique_ptr rules out a memberwise copy, so the copy constructor and copy assignment have
  // to be written by hand and give each envelope an array of its own.
  std::unique_ptr<double[]> m_attributes;
  State_flag m_state_flag;
};

} // namespace Geometry
} // namespace Wexo_ostrel
