// Geometry: the attribute edits every geometry shares (merging, adding and
// dropping semantics), written once over the virtual description hooks.
#include "geometry/geometry.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

namespace Wexo_ostrel {
namespace Geometry {

// Creates geometries by type and edits which attributes they carry. Each edit compares the current
// description with the wanted one, returns early if nothing would change, and otherwise obtains a
// new description and hands it to the virtual assign_vertex_description, so descriptions are
// replaced rather than altered. The multi-vertex part copies all points into a vector of matching
// size.
Geometry::~Geometry() = default;

std::unique_ptr<Geometry> Geometry::create(Geometry_type type, const Vertex_description* d)
{
  // Declared at function scope so that the default description stays held until the new geometry
  // has been constructed; d is only a plain pointer to it.
  Vertex_description_ref default_2d(
      d == nullptr ? Vertex_description_designer::get_default_description_2D() : nullptr);
  if (d == nullptr)
    d = default_2d.get();
  switch (type) {
  case enum_point:
    return std::make_unique<Point>(d);
  case enum_envelope:
    return std::make_unique<Envelope>(d);
  case enum_line:
    return std::make_unique<Line>(d);
  case enum_multi_point:
    return std::make_unique<Multi_point>(d);
  case enum_polyline:
    return std::make_unique<Polyline>(d);
  case enum_polygon:
    return std::make_unique<Polygon>(d);
  default:
    throw_invalid_argument_exception("");
  }
}

int Geometry::get_dimension_from_type(int type)
{
  // The mask keeps the index between 0 and 15 for any int, so the lookup cannot leave the table.
  static constexpr int dimensions[16] = {0, 0, 1, 1, 1, 2, 0, 1, 2, 2, 0, 0, 0, 0, 0, 0};
  return dimensions[type & 0xF];
}

void Geometry::merge_vertex_description_impl_(const Vertex_description* d)
{
  const Vertex_description* own = get_description();
  // A description that adds nothing new is ignored, which spares the geometry a reassignment.
  if (d == own || own->has_attributes_from(d))
    return;
  Vertex_description_ref merged(Vertex_description_designer::get_merged_vertex_description(own, d));
  assign_vertex_description(merged.get());
}

void Geometry::add_attribute_impl_(Semantics s)
{
  const Vertex_description* own = get_description();
  if (own->has_attribute(s))
    return;
  Vertex_description_ref d(Vertex_description_designer::get_merged_vertex_description(own, s));
  assign_vertex_description(d.get());
}

void Geometry::drop_attribute_impl_(Semantics s)
{
  const Vertex_description* own = get_description();
  if (!own->has_attribute(s))
    return;
  Vertex_description_ref d(
      Vertex_description_designer::remove_semantics_from_vertex_description(own, s));
  assign_vertex_description(d.get());
}

void Geometry::drop_all_attributes_impl_()
{
  Vertex_description_ref d(Vertex_description_designer::get_default_description_2D());
  // Compares pointers, not contents: a geometry already holding the default description object is
  // left alone.
  if (d.get() != get_description())
    assign_vertex_description(d.get());
}

} // namespace Geometry
} // namespace Wexo_ostrel

#include "geometry/multi_vertex_geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

Multi_vertex_geometry::~Multi_vertex_geometry() = default;

std::vector<Point_2D> Multi_vertex_geometry::get_coordinates_2D() const
{
  // The vector gets its full size first, because the query writes into existing elements through a
  // raw pointer and is told how many there are.
  std::vector<Point_2D> xy(static_cast<std::size_t>(get_point_count()));
  query_coordinates(xy.data(), static_cast<int>(xy.size()), 0, -1);
  return xy;
}

std::vector<Point_3D> Multi_vertex_geometry::get_coordinates_3D() const
{
  std::vector<Point_3D> xyz(static_cast<std::size_t>(get_point_count()));
  query_coordinates(xyz.data(), static_cast<int>(xyz.size()), 0, -1);
  return xyz;
}

} // namespace Geometry
} // namespace Wexo_ostrel
