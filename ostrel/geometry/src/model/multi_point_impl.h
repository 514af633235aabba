// The storage of a multipoint: an ordered list of points sharing one vertex
// description, kept in the base's attribute streams.
#pragma once

#include "model/multi_vertex_geometry_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

// Adds no structure of its own to the base's streams, which is why the hash, equality and copy
// hooks below have almost nothing to do.
class Multi_point_impl final : public Multi_vertex_geometry_impl {
public:
  Multi_point_impl() = default;
  explicit Multi_point_impl(const Vertex_description* d) : Multi_vertex_geometry_impl(d) {}
  Multi_point_impl(const Point_2D* points, int count);

  Geometry_type get_geometry_type() const override { return enum_multi_point; }
  int get_dimension() const override { return 0; }
  // Drops the streams and the reserve but keeps the vertex description; copy_to_unsafe also calls
  // this on the destination when copy_to_impl_ throws.
  void set_empty() override { set_empty_impl_(); }
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  double calculate_area_2D() const override { return 0.0; }
  double calculate_length_2D() const override { return 0.0; }
  // The result is a null pointer, not an empty geometry, so test it before dereferencing.
  std::unique_ptr<Geometry> get_boundary() const override { return nullptr; }
  // The owning Multi_point does these.
  std::unique_ptr<Geometry> clone() const override;
  void swap(Geometry& other) override;
  // The base's copy_to_unsafe and equals_ static_cast what this returns to
  // Multi_vertex_geometry_impl.
  Geometry* get_impl_() override { return this; }
  const Geometry* get_impl_() const override { return this; }
  void prefetch_storage(int level) const noexcept override
  {
    prefetch_vertex_storage_<sizeof(Multi_point_impl)>(level);
  }

  bool build_rasterized_geometry_accelerator_(double, Geometry_acceleration_degree) override
  {
    return false;
  }
  bool build_quad_tree_accelerator_(Geometry_acceleration_degree) override { return false; }
  // XORed into the base's hash of semantics and streams; being constant, it never separates two
  // multipoints.
  int get_hash_code_impl_() const override { return 534326; }
  bool equals_impl_(const Multi_vertex_geometry_impl&) const override { return true; }
  // The tolerance has already been applied, stream by stream, in equals_ before this is reached.
  bool equals_impl_tol_(const Multi_vertex_geometry_impl&, double) const override { return true; }
  // By now copy_to_unsafe has cloned the streams and copied the flags and envelope.
  void copy_to_impl_(Multi_vertex_geometry_impl&) const override {}

  // With 10 vertices reserved, resizing from 5 to 8 raises dirty_coordinates, while resizing to 11
  // raises dirty_all_internal.
  void resize(int n) { resize_impl_(n); }
  // Never shrinks and leaves the vertex count alone; reserve(100) sizes the position stream to 200
  // elements.
  void reserve(int n) { reserve_impl_(n); }
  void reserve_rounded(int n) { reserve_rounded_(n); }
  Envelope_2D calculate_envelope_2D() const;

  void add(const Point& p);
  void add(double x, double y);
  void add(double x, double y, double z);
  // Appends src's vertices from..to−1 (to −1: all), merging src's attributes.
  void add(const Multi_vertex_geometry_impl& src, int from, int to);
  void add_points(const Point_2D* points, int count, int from, int to);
  void add_points(const Point_3D* points, int count, int from, int to);
  // A negative index appends.
  void insert_point(int index, const Point_2D& p);
  void insert_point(int index, const Point& p);
  void remove_point(int index);

private:
  void grow_(int k);
};

} // namespace Geometry
} // namespace Wexo_ostrel
