// The zero-dimensional geometry: one vertex with x, y and the further
// attributes its vertex description names. Empty when x or y is NaN.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/envelope_3d.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Keeps x and y in a field of their own and the other attributes in an array of doubles whose
// layout follows the vertex description, so description and array have to change together. The
// coordinate setters touch the state flag before they store. Coordinate reads go through get_xy
// and its emptiness test, while the exact comparisons and is_empty_impl_ look at the raw
// coordinates and so also work on an empty point. Emptiness is no separate flag: storing NaN in a
// coordinate makes the point empty.
class Point final : public Geometry {
public:
  Point();
  // A null description throws Invalid_argument_exception "null argument".
  explicit Point(const Vertex_description* d);
  explicit Point(const Point_2D& p);
  Point(double x, double y);
  Point(double x, double y, double z);
  Point(const Point& other);
  Point(Point&& other) noexcept;
  Point& operator=(const Point& other);
  Point& operator=(Point&& other) noexcept;
  ~Point() override;

  Geometry_type get_geometry_type() const override { return enum_point; }
  int get_dimension() const override { return 0; }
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
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  // One vertex has no cheaper bound, so the loose envelope is the exact one.
  void query_loose_envelope(Envelope_2D& out) const override { query_envelope(out); }
  void query_loose_envelope(Envelope_3D& out) const override { query_envelope(out); }
  bool is_empty() const override { return is_empty_impl_(); }
  void set_empty() override;
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  void copy_to(Geometry& dst) const override;
  double calculate_area_2D() const override { return 0.0; }
  double calculate_length_2D() const override { return 0.0; }
  // Callers must expect null here, not an empty geometry.
  std::unique_ptr<Geometry> get_boundary() const override { return nullptr; }
  std::unique_ptr<Geometry> clone() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  void swap(Geometry& other) override;
  int estimate_memory_size() const override;
  int get_state_flag() const override { return m_state_flag.read(); }
  void modify_state_flag() override { touch_(); }
  int get_hash_code() const override;
  Geometry* get_impl_() override { return nullptr; }
  const Geometry* get_impl_() const override { return nullptr; }

  // Throws Empty_geometry_exception when empty.
  const Point_2D& get_xy() const;
  Point_3D get_xyz() const;
  // Goes through get_xy, so a point of (5, NaN) throws instead of giving 5.
  double get_x() const { return get_xy().x; }
  double get_y() const { return get_xy().y; }
  double get_z() const;
  double get_m() const { return get_attribute_as_dbl(Vertex_description::enum_m, 0); }
  int get_ID() const { return get_attribute_as_int(Vertex_description::enum_id, 0); }
  // The semantics' default value when the description lacks it.
  double get_attribute_as_dbl(Semantics s, int ordinate) const;
  int get_attribute_as_int(Semantics s, int ordinate) const;

  void set_xy(const Point_2D& p)
  {
    touch_();
    m_xy = p;
  }
  void set_xy(double x, double y) { set_xy(Point_2D(x, y)); }
  // When both coordinates are NaN, y stays NaN here, so the point remains empty until set_y has
  // run too.
  void set_x(double x)
  {
    touch_();
    m_xy.x = x;
  }
  void set_y(double y)
  {
    touch_();
    m_xy.y = y;
  }
  void set_xyz(const Point_3D& p);
  void set_xyz(double x, double y, double z) { set_xyz(Point_3D(x, y, z)); }
  void set_z(double v) { set_attribute(Vertex_description::enum_z, 0, v); }
  void set_m(double v) { set_attribute(Vertex_description::enum_m, 0, v); }
  void set_ID(int v) { set_attribute(Vertex_description::enum_id, 0, v); }
  // Adds the attribute when the description lacks it.
  void set_attribute(Semantics s, int ordinate, double v);
  void set_attribute(Semantics s, int ordinate, int v)
  {
    // Attributes are held as doubles; a 32-bit int converts without loss, 2147483647 included.
    set_attribute(s, ordinate, static_cast<double>(v));
  }

  // No emptiness test and no throw: NaN equals nothing, so an empty point answers false even
  // against its own coordinates.
  bool is_equal_xy(const Point_2D& p) const { return m_xy.x == p.x && m_xy.y == p.y; }
  bool is_equal_xy(double x, double y) const { return m_xy.x == x && m_xy.y == y; }
  bool is_equal_xy(const Point_2D& p, double tolerance) const;
  bool is_equal_xy(double x, double y, double tolerance) const
  {
    return is_equal_xy(Point_2D(x, y), tolerance);
  }

  bool is_empty_impl_() const { return std::isnan(m_xy.x) || std::isnan(m_xy.y); }
  // The z value without the emptiness test.
  double getZ_impl() const;
  // Allocates the attribute array when missing and refills it with defaults.
  void set_default_attribute_values();
  bool dbg_default_attribs_() const;
  void touch_() { m_state_flag.touch(); }

private:
  void assign_vertex_description_impl_(const Vertex_description* d);
  void ensure_attributes_();
  void release_attributes_() { m_attributes.reset(); }
  // x and y live in m_xy and take no slot: with x, y, z and m the total is 4 and the array holds 2
  // doubles; with x and y alone it holds none.
  int attribute_count_() const { return m_description->get_total_component_count() - 2; }
  double* attribute_slot_(Semantics s, int ordinate) const;

  // Dereferenced without a null test, by has_attribute and attribute_count_ among others, so it
  // must stay non-null.
  const Vertex_description* m_description;
  // Point_2D starts as (0, 0), which is not empty; a constructor that is to give an empty point
  // has to set NaN.
  Point_2D m_xy;
  // The length is not stored but derived from m_description, so once that pointer is replaced the
  // old array's size can no longer be computed from it.
  std::unique_ptr<double[]> m_attributes;
  State_flag m_state_flag;
};

} // namespace Geometry
} // namespace Wexo_ostrel
