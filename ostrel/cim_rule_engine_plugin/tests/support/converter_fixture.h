// What the converter tests share: a converter over a 3857 map, the
// geometry's vertices and measurements read back, and control point text
// read as numbers.
#pragma once

#include "cim_rule_engine_plugin/geometry_converter.h"

#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/vertex_description.h"

#include <memory>
#include <vector>

namespace converter_test {

namespace geo = Wexo_ostrel::Geometry;
namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;

// Members are built in the order they stand: cache takes reference and converter takes cache, so
// moving one above the member it uses would hand on a pointer not yet constructed.
struct Map {
  std::shared_ptr<geo::Spatial_reference> reference = geo::Spatial_reference::create(3857);
  std::shared_ptr<plugin::Projection_cache> cache = plugin::Projection_cache::create(reference);
  std::shared_ptr<plugin::Geometry_converter> converter = plugin::Geometry_converter::create(cache);
};

inline std::vector<geo::Point_2D> vertices_of(const geo::Geometry& geometry)
{
  // A point is answered here with its one coordinate pair, before the cast below.
  if (const auto* point = dynamic_cast<const geo::Point*>(&geometry))
    return {point->get_xy()};
  std::vector<geo::Point_2D> out;
  // A cast to a reference cannot yield null: a geometry that is neither a point nor multi-vertex
  // throws std::bad_cast, which fails the test.
  const auto& vertices = dynamic_cast<const geo::Multi_vertex_geometry&>(geometry);
  for (int i = 0; i < vertices.get_point_count(); ++i)
    out.push_back(vertices.get_xy(i));
  return out;
}

inline std::vector<int> path_sizes_of(const geo::Geometry& geometry)
{
  const auto* paths = dynamic_cast<const geo::Multi_path*>(&geometry);
  // Whatever is not a multi-path counts as one path of size 1, even a multipoint of three
  // vertices.
  if (!paths)
    return {1};
  std::vector<int> sizes;
  for (int i = 0; i < paths->get_path_count(); ++i)
    sizes.push_back(paths->get_path_size(i));
  return sizes;
}

inline double texture_of(const geo::Geometry& geometry,
                         geo::Vertex_description::Semantics semantics)
{
  const auto* vertices = dynamic_cast<const geo::Multi_vertex_geometry*>(&geometry);
  // Reads the first vertex only; a point gives 0.0, the same as a stored zero.
  return vertices ? vertices->get_attribute_as_dbl(semantics, 0, 0) : 0.0;
}

inline std::vector<geo::Point_2D> points_of(const std::string& text)
{
  std::vector<geo::Point_2D> points;
  plugin::Geometry_converter::control_points_string_to_points(text, points);
  return points;
}

} // namespace converter_test
