// Which geometries may be accelerated, and the bundle's memory estimate.
#include "model/geometry_accelerators.h"
#include "model/rasterized_geometry_2d.h"

#include "geometry/multi_vertex_geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

// Owns up to three search structures, each of which may be absent, and decides which geometries
// may have them. The rules build on one another: the quad tree rule starts from the raster rule
// and adds a minimum point count.
Geometry_accelerators::Geometry_accelerators() = default;
Geometry_accelerators::~Geometry_accelerators() = default;

void Geometry_accelerators::remove_accelerators()
{
  m_quad_tree.reset();
  m_quad_tree_for_paths.reset();
  m_rasterized_geometry.reset();
}

int Geometry_accelerators::estimate_memory_size() const
{
  // sizeof covers only the three pointers; what they point to is added below.
  int size = static_cast<int>(sizeof(Geometry_accelerators));
  if (m_quad_tree)
    size += m_quad_tree->estimate_memory_size();
  if (m_quad_tree_for_paths)
    size += m_quad_tree_for_paths->estimate_memory_size();
  if (m_rasterized_geometry)
    size += m_rasterized_geometry->estimate_memory_size();
  return size;
}

bool Geometry_accelerators::can_use_rasterized_geometry(const Geometry& g)
{
  if (g.is_empty())
    return false;
  const int type = g.get_geometry_type();
  return type == Geometry::enum_polyline || type == Geometry::enum_polygon;
}

bool Geometry_accelerators::can_use_quad_tree(const Geometry& g)
{
  if (!can_use_rasterized_geometry(g))
    return false;
  // The cast holds because the check above lets through only polylines and polygons.
  return static_cast<const Multi_vertex_geometry&>(g).get_point_count() > 19;
}

bool Geometry_accelerators::can_use_quad_tree_for_paths(const Geometry& g)
{
  // The limit counts points here too, not paths.
  return can_use_quad_tree(g);
}

} // namespace Geometry
} // namespace Wexo_ostrel
