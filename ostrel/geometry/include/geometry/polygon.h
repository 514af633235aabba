// The two-dimensional multi-path geometry; every path is a closed ring.
#pragma once

#include "geometry/multi_path.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon final : public Multi_path {
public:
  using Fill_rule = Polygon_fill_rule;

  Polygon();
  explicit Polygon(const Vertex_description* d);
  Polygon(const Polygon& other);
  Polygon(Polygon&& other) noexcept;
  Polygon& operator=(const Polygon& other);
  Polygon& operator=(Polygon&& other) noexcept;
  ~Polygon() override;

  // A polygon of the rings through the points, each ring from its start
  // (the first 0, none before the one ahead of it, none past count) to the
  // next, made in one allocation with its storage and, where they fit, the
  // rings' vertices, for readers that make polygons by the thousand. The
  // block's memory lasts while the polygon or its storage does. Throws as
  // a polygon's paths set whole do for bad starts.
  static std::shared_ptr<Polygon> make_shared_polygon(const Point_2D* points, int count,
                                                      const int* starts, int ring_count);
  // What write is handed to put a one-ring polygon's vertices in place:
  // room for the ring's count x, y pairs, which it fills, and a box, which
  // it may fill too; it answers whether it did (the least and greatest x
  // and y, as merging every vertex into a box in their order gives them).
  using Ring_writer = bool (*)(void* context, double* xy, Envelope_2D& box);
  // A polygon of one ring of count vertices (1 <= count, 2 * count within
  // one block of the position stream), the same as make_shared_polygon
  // makes from them, with the vertices written straight into its block by
  // write: a reader then copies a ring once, not into a run of points first.
  // Without a box from write the envelope is taken from the vertices.
  // Nothing is left of the polygon when write throws.
  static std::shared_ptr<Polygon> make_shared_ring(int count, Ring_writer write, void* context);

  Geometry_type get_geometry_type() const override { return enum_polygon; }
  int get_dimension() const override { return 2; }
  std::unique_ptr<Geometry> create_instance() const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  int estimate_memory_size() const override;

  // The same within ring p, from_vertex and to_vertex counted from the ring's
  // first vertex; wraps from the end of the ring to its start when to_vertex
  // is smaller than from_vertex.
  void interpolate_attributes(int p, int from_vertex, int to_vertex);
  void interpolate_attributes(Semantics s, int p, int from_vertex, int to_vertex);

  // The signed area of the ring: positive for clockwise rings.
  double calculate_ring_area_2D(int path) const;
  void set_fill_rule(Fill_rule rule);
  Fill_rule get_fill_rule() const;

private:
  // Only the makers of one-block geometries name it.
  class Block_tag {
    friend class Polygon;
    Block_tag() {}
  };

public:
  // The geometry of a block made by its maker: the storage is made in the
  // room after the head *home (a Home_block) and bound to it.
  Polygon(const Block_tag& tag, void* const* home);
};

} // namespace Geometry
} // namespace Wexo_ostrel
