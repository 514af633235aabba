// The zero-dimensional collection geometry: an ordered list of points that
// share one vertex description.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/multi_vertex_geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Gives a list of points the common multi-vertex interface while keeping the storage behind a
// single owning pointer, so that includers never see its layout. Apart from a few constant answers
// written inline, the methods are only declared here and need the storage class's full definition
// where they are implemented. Callers build the list with the add and insert methods, then read or
// change vertices by index or through attribute streams. After writing through a stream they must
// call notify_modified, as the base interface requires.
class Multi_point_impl;
class Point;

class Multi_point final : public Multi_vertex_geometry {
public:
  Multi_point();
  explicit Multi_point(const Vertex_description* d);
  Multi_point(const Point_2D* points, int count);
  Multi_point(const Multi_point& other);
  Multi_point(Multi_point&& other) noexcept;
  Multi_point& operator=(const Multi_point& other);
  Multi_point& operator=(Multi_point&& other) noexcept;
  ~Multi_point() override;

  Geometry_type get_geometry_type() const override { return enum_multi_point; }
  int get_dimension() const override { return 0; }
  const Vertex_description* get_description() const override;
  void assign_vertex_description(const Vertex_description* d) override;
  void merge_vertex_description(const Vertex_description* d) override;
  bool has_attribute(Semantics s) const override;
  void add_attribute(Semantics s) override;
  void drop_attribute(Semantics s) override;
  void drop_all_attributes() override;
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  void query_loose_envelope(Envelope_2D& out) const override;
  void query_loose_envelope(Envelope_3D& out) const override;
  bool is_empty() const override;
  void set_empty() override;
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  void copy_to(Geometry& dst) const override;
  // Area and length are constants for this type: they hold for an empty list as well as a full one
  // and never touch the storage.
  double calculate_area_2D() const override { return 0.0; }
  double calculate_length_2D() const override { return 0.0; }
  // Points have no boundary, so callers must be ready for a null result, not an empty geometry.
  std::unique_ptr<Geometry> get_boundary() const override { return nullptr; }
  std::unique_ptr<Geometry> clone() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  void swap(Geometry& other) override;
  int estimate_memory_size() const override;
  int get_state_flag() const override;
  void modify_state_flag() override;
  int get_hash_code() const override;
  Geometry* get_impl_() override;
  const Geometry* get_impl_() const override;
  void prefetch_storage(int level) const noexcept override;

  int get_point_count() const override;
  void get_point_by_val(int index, Point& out) const override;
  void set_point_by_val(int index, const Point& point) override;
  Point_2D get_xy(int index) const override;
  // Both set_xy forms are pure in the base, and declaring one here hides the other by name, so the
  // two have to stay together.
  void set_xy(int index, const Point_2D& p) override;
  void set_xy(int index, double x, double y) override;
  Point_3D get_xyz(int index) const override;
  void set_xyz(int index, const Point_3D& p) override;
  // With 10 vertices, start 2, dst_size 5 and end −1, vertices 2 to 6 are copied and 7 is
  // returned, which serves as the start of the next call.
  int query_coordinates(Point_2D* dst, int dst_size, int start, int end) const override;
  int query_coordinates(Point_3D* dst, int dst_size, int start, int end) const override;
  double get_attribute_as_dbl(Semantics s, int index, int ordinate) const override;
  int get_attribute_as_int(Semantics s, int index, int ordinate) const override;
  // The type of value picks the overload: 1.0 goes here, a plain 1 to the int form.
  void set_attribute(Semantics s, int index, int ordinate, double value) override;
  void set_attribute(Semantics s, int index, int ordinate, int value) override;
  std::shared_ptr<const Attribute_stream_base> get_attribute_stream_ref(Semantics s) const override;
  // Overload choice follows the constness of the object, so a non-const Multi_point yields the
  // writable stream even when the caller only reads.
  std::shared_ptr<Attribute_stream_base> get_attribute_stream_ref(Semantics s) override;
  void notify_modified() override;
  void reserve(int point_count) override;

  void add(const Point& p);
  void add(double x, double y);
  void add(double x, double y, double z);
  void add(const Point_2D& p);
  void add(const Point_3D& p);
  // Appends vertices from..to−1 (to −1: all) of any multi-vertex geometry.
  void add(const Multi_vertex_geometry& src, int from, int to);
  void add_points(const Point_2D* points, int count, int from, int to);
  void add_points(const Point_3D* points, int count, int from, int to);
  void insert_point(int index, const Point_2D& p);
  void insert_point(int index, const Point& p);
  void remove_point(int index);
  Envelope_2D calculate_envelope_2D() const;

private:
  // Sole owner of the storage. The type is incomplete in this header, so the destructor cannot be
  // defaulted inline here.
  std::unique_ptr<Multi_point_impl> m_impl;
};

} // namespace Geometry
} // namespace Wexo_ostrel
