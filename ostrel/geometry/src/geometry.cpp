// Geometry: the attribute edits every geometry shares (merging, adding and
// dropping semantics), written once over the virtual description hooks.
#include "geometry/geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

Geometry::~Geometry() = default;

// Only ever adds: the new description is the union of the geometry's own and d, so attributes that
// d lacks stay.
void Geometry::merge_vertex_description_impl_(const Vertex_description* d)
{
  const Vertex_description* own = get_description();
  // The pointer test is a cheap way out; either test passing means d brings nothing new, and
  // assign_vertex_description is not called.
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
  Vertex_description_ref d(Vertex_description_designer::remove_semantics_from_vertex_description(own, s));
  // The new description is built in full from own before this call replaces it; own is not read
  // afterwards.
  assign_vertex_description(d.get());
}

void Geometry::drop_all_attributes_impl_()
{
  Vertex_description_ref d(Vertex_description_designer::get_default_description_2D());
  // Compared by address, not by content: a geometry already on the default 2D description object
  // is left alone.
  if (d.get() != get_description())
    assign_vertex_description(d.get());
}

}  // namespace Geometry
}  // namespace Wexo_ostrel

#include "geometry/multi_vertex_geometry.h"

namespace Wexo_ostrel {
namespace Geometry {

Multi_vertex_geometry::~Multi_vertex_geometry() = default;

}  // namespace Geometry
}  // namespace Wexo_ostrel
