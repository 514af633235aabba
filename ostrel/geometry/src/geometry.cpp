#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

Geometry::~Geometry() = default;

void Geometry::merge_vertex_description_impl_(const Vertex_description* d)
{
  Vertex_description_ref merged(
      Vertex_description_designer::get_merged_vertex_description(get_description(), d));
  assign_vertex_description(merged.get());
}

}  // namespace Geometry
}  // namespace Wexo_ostrel

#include "geometry/multi_vertex_geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

Multi_vertex_geometry::~Multi_vertex_geometry() = default;

}  // namespace Geometry
}  // namespace Wexo_ostrel
