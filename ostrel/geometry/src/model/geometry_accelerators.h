// The optional search structures that path storage attaches to a polyline or
// polygon when an operator asks for acceleration: a rasterized image for fast
// point classification and quad trees over the segments and over the paths.
// The static rules say which geometries may carry them at all.
#pragma once

#include "index/quad_tree_impl.h"

#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Built by accelerate_geometry of the relational operators.
class Rasterized_geometry_2D;

class Geometry_accelerators {
public:
  Geometry_accelerators();
  ~Geometry_accelerators();
  Geometry_accelerators(const Geometry_accelerators&) = delete;
  Geometry_accelerators& operator=(const Geometry_accelerators&) = delete;

  // Drops the segment tree, the path tree and the raster, in this order.
  void remove_accelerators();
  // The bundle itself plus each present quad tree and raster.
  int estimate_memory_size() const;

  const Rasterized_geometry_2D* get_rasterized_geometry() const
  {
    return m_rasterized_geometry.get();
  }
  const Quad_tree_impl* get_quad_tree() const { return m_quad_tree.get(); }
  const Quad_tree_impl* get_quad_tree_for_paths() const { return m_quad_tree_for_paths.get(); }
  void set_rasterized_geometry_(std::shared_ptr<Rasterized_geometry_2D> raster)
  {
    m_rasterized_geometry = std::move(raster);
  }
  void set_quad_tree_(std::unique_ptr<Quad_tree_impl> tree) { m_quad_tree = std::move(tree); }
  void set_quad_tree_for_paths_(std::unique_ptr<Quad_tree_impl> tree)
  {
    m_quad_tree_for_paths = std::move(tree);
  }

  // A non-empty polyline or polygon.
  static bool can_use_rasterized_geometry(const Geometry& g);
  // A non-empty polyline or polygon of at least 20 points: below that a scan
  // of the segments is as fast as the tree.
  static bool can_use_quad_tree(const Geometry& g);
  static bool can_use_quad_tree_for_paths(const Geometry& g);

private:
  // Shared ownership lets the bundle hold a raster whose class it does not
  // see: the deleter comes with the pointer.
  std::shared_ptr<Rasterized_geometry_2D> m_rasterized_geometry;
  std::unique_ptr<Quad_tree_impl> m_quad_tree;
  std::unique_ptr<Quad_tree_impl> m_quad_tree_for_paths;
};

} // namespace Geometry
} // namespace Wexo_ostrel
