// The operator framework: the base of every operator and of the factories
// that hand them out, so that callers reach any operator by its code.
#include "geometry/operator.h"

#include "model/geometry_accelerators.h"
#include "model/multi_vertex_geometry_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

// Holds the table of operator codes and the base behaviour: acceleration is declined, the engine
// is reached through m_factory, and deaccelerating a geometry calls remove_accelerators on what
// its storage object holds. A geometry passes from the public object to its implementation object
// and from there to the shared accelerators, with a quiet return wherever a link is absent. The
// table's length is fixed by operator_type_count: a longer list does not compile, and a shorter
// one leaves zero-valued codes at its end, so the two change together.
const Operator::Operator_type Operator::all_operator_types[Operator::operator_type_count] = {
    Type_relate,
    Type_equals,
    Type_disjoint,
    Type_intersects,
    Type_touches,
    Type_crosses,
    Type_within,
    Type_contains,
    Type_overlaps,
    Type_append_cursors,
    Type_intersection,
    Type_union,
    Type_difference,
    Type_symmetric_difference,
    Type_clip,
    Type_cut,
    Type_reshape,
    Type_extend,
    Type_auto_complete,
    Type_distance,
    Type_buffer,
    Type_convex_hull,
    Type_simplify,
    Type_simplify_OGC,
    Type_offset,
    Type_boundary,
    Type_geodesic_buffer,
    Type_densify_by_length,
    Type_densify,
    Type_label_point,
    Type_generalize,
    Type_project,
    Type_geodetic_densify_by_length,
    Type_geodetic_length,
    Type_geodetic_area,
    Type_shape_preserving_area,
    Type_shape_preserving_length,
    Type_geodetic_distance,
    Type_shape_preserving_densify,
    Type_import_from_wexo_shape,
    Type_export_to_wexo_shape,
    Type_import_from_WKB,
    Type_export_to_WKB,
    Type_import_from_JSON,
    Type_export_to_JSON,
    Type_import_from_WKT,
    Type_export_to_WKT,
    Type_import_from_vm_shape,
    Type_export_to_vm_shape,
    Type_import_from_GeoJSON,
    Type_export_to_GeoJSON,
    Type_proximity_2D,
    Type_sub_curve,
    Type_multi_part_to_single_part};

Operator::~Operator() = default;

// Declines without looking at its arguments; can_accelerate_geometry gives the same answer, so the
// pair stays consistent.
bool Operator::accelerate_geometry(Geometry&, const std::shared_ptr<Spatial_reference>&,
                                   Geometry_acceleration_degree)
{
  return false;
}

bool Operator::can_accelerate_geometry(const Geometry&) const
{
  return false;
}

std::shared_ptr<Operator_factory> Operator::get_engine() const
{
  // weak_from_this yields an empty pointer for a factory that no shared_ptr owns, and a null
  // m_factory is mapped to the same. Both then fail alike in the constructor below, where lock()
  // would return a null engine.
  std::weak_ptr<Operator_factory> self =
      m_factory != nullptr ? m_factory->weak_from_this() : std::weak_ptr<Operator_factory>();
  return std::shared_ptr<Operator_factory>(self); // throws std::bad_weak_ptr when empty or expired
}

void Operator::deaccelerate_geometry(Geometry& geometry)
{
  const int type = geometry.get_geometry_type();
  // Guards the static_cast below, which is valid just for storage derived from
  // Multi_vertex_geometry_impl.
  if (type != Geometry::enum_polyline && type != Geometry::enum_polygon &&
      type != Geometry::enum_multi_point)
    return;
  auto* impl = static_cast<Multi_vertex_geometry_impl*>(geometry.get_impl_());
  if (impl == nullptr)
    return;
  // The local shared_ptr keeps the accelerators alive during the call; the storage's own pointer
  // to them is not reset.
  std::shared_ptr<Geometry_accelerators> accelerators = impl->get_accelerators_();
  if (accelerators)
    accelerators->remove_accelerators();
}

Operator_factory::~Operator_factory() = default;

} // namespace Geometry
} // namespace Wexo_ostrel
