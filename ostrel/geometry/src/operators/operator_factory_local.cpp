// The local operator factory: one shared instance of each built operator,
// looked up by code, so that operators are created once per process.
#include "operator_factory_local_impl.h"

#include "geometry/geometry_exception.h"
#include "operator_append_cursors_local.h"
#include "operator_auto_complete_local.h"
#include "operator_boundary_local.h"
#include "operator_buffer_local.h"
#include "operator_clip_local.h"
#include "operator_convex_hull_local.h"
#include "operator_cut_local.h"
#include "operator_densify_local.h"
#include "operator_difference_local.h"
#include "operator_distance_local.h"
#include "operator_extend_local.h"
#include "operator_generalize_local.h"
#include "operator_geodesic_buffer_local.h"
#include "operator_geodetic_area_local.h"
#include "operator_geodetic_densify_by_length_local.h"
#include "operator_geodetic_distance_local.h"
#include "operator_geodetic_length_local.h"
#include "operator_label_point_local.h"
#include "operator_multi_part_to_single_part_local.h"
#include "operator_offset_local.h"
#include "operator_proximity_2d_local.h"
#include "operator_export_to_json_local.h"
#include "operator_geojson_local.h"
#include "operator_import_from_json_local.h"
#include "operator_intersection_local.h"
#include "operator_project_local.h"
#include "operator_reshape_local.h"
#include "operator_shape_preserving_densify_local.h"
#include "operator_shape_preserving_length_local.h"
#include "operator_simple_relation_local.h"
#include "operator_shape_preserving_area_local.h"
#include "operator_simplify_local.h"
#include "operator_symmetric_difference_local.h"
#include "operator_union_local.h"
#include "operator_wkb_local.h"
#include "operator_wkt_local.h"
#include "operator_vm_shape_local.h"
#include "operator_wexo_shape_local.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Creator = std::shared_ptr<Operator> (*)(Operator_factory*);

template <class T>
std::shared_ptr<Operator> create(Operator_factory* factory)
{
  return std::make_shared<T>(factory);
}

// The operators registered with the local factory. An operator joins this
// table when its implementation is built; codes missing here are reported as
// unsupported by get_operator.
struct Registration {
  Operator::Operator_type type;
  Creator creator;
};

const Registration registrations[] = {
    {Operator::Type_relate, &create<Operator_relate_local>},
    {Operator::Type_equals, &create<Operator_equals_local>},
    {Operator::Type_disjoint, &create<Operator_disjoint_local>},
    {Operator::Type_intersects, &create<Operator_intersects_local>},
    {Operator::Type_touches, &create<Operator_touches_local>},
    {Operator::Type_crosses, &create<Operator_crosses_local>},
    {Operator::Type_within, &create<Operator_within_local>},
    {Operator::Type_contains, &create<Operator_contains_local>},
    {Operator::Type_overlaps, &create<Operator_overlaps_local>},
    {Operator::Type_boundary, &create<Operator_boundary_local>},
    {Operator::Type_cut, &create<Operator_cut_local>},
    {Operator::Type_auto_complete, &create<Operator_auto_complete_local>},
    {Operator::Type_project, &create<Operator_project_local>},
    {Operator::Type_reshape, &create<Operator_reshape_local>},
    {Operator::Type_import_from_JSON, &create<Operator_import_from_JSON_local>},
    {Operator::Type_export_to_JSON, &create<Operator_export_to_JSON_local>},
    {Operator::Type_import_from_WKT, &create<Operator_import_from_WKT_local>},
    {Operator::Type_export_to_WKT, &create<Operator_export_to_WKT_local>},
    {Operator::Type_import_from_WKB, &create<Operator_import_from_WKB_local>},
    {Operator::Type_export_to_WKB, &create<Operator_export_to_WKB_local>},
    {Operator::Type_import_from_GeoJSON, &create<Operator_import_from_GeoJSON_local>},
    {Operator::Type_export_to_GeoJSON, &create<Operator_export_to_GeoJSON_local>},
    {Operator::Type_import_from_wexo_shape, &create<Operator_import_from_wexo_shape_local>},
    {Operator::Type_export_to_wexo_shape, &create<Operator_export_to_wexo_shape_local>},
    {Operator::Type_import_from_vm_shape, &create<Operator_import_from_vm_shape_local>},
    {Operator::Type_export_to_vm_shape, &create<Operator_export_to_vm_shape_local>},
    {Operator::Type_simplify, &create<Operator_simplify_local>},
    {Operator::Type_simplify_OGC, &create<Operator_simplify_OGC_local>},
    {Operator::Type_intersection, &create<Operator_intersection_local>},
    {Operator::Type_union, &create<Operator_union_local>},
    {Operator::Type_difference, &create<Operator_difference_local>},
    {Operator::Type_symmetric_difference, &create<Operator_symmetric_difference_local>},
    {Operator::Type_clip, &create<Operator_clip_local>},
    {Operator::Type_densify, &create<Operator_densify_local>},
    {Operator::Type_densify_by_length, &create<Operator_densify_by_length_local>},
    {Operator::Type_sub_curve, &create<Operator_sub_curve_local>},
    {Operator::Type_generalize, &create<Operator_generalize_local>},
    {Operator::Type_distance, &create<Operator_distance_local>},
    {Operator::Type_proximity_2D, &create<Operator_proximity_2D_local>},
    {Operator::Type_label_point, &create<Operator_label_point_local>},
    {Operator::Type_convex_hull, &create<Operator_convex_hull_local>},
    {Operator::Type_offset, &create<Operator_offset_local>},
    {Operator::Type_extend, &create<Operator_extend_local>},
    {Operator::Type_multi_part_to_single_part, &create<Operator_multi_part_to_single_part_local>},
    {Operator::Type_append_cursors, &create<Operator_append_cursors_local>},
    {Operator::Type_geodesic_buffer, &create<Operator_geodesic_buffer_local>},
    {Operator::Type_geodetic_densify_by_length, &create<Operator_geodetic_densify_by_length_local>},
    {Operator::Type_shape_preserving_densify, &create<Operator_shape_preserving_densify_local>},
    {Operator::Type_shape_preserving_length, &create<Operator_shape_preserving_length_local>},
    {Operator::Type_geodetic_length, &create<Operator_geodetic_length_local>},
    {Operator::Type_geodetic_distance, &create<Operator_geodetic_distance_local>},
    {Operator::Type_buffer, &create<Operator_buffer_local>},
    {Operator::Type_geodetic_area, &create<Operator_geodetic_area_local>},
    {Operator::Type_shape_preserving_area, &create<Operator_shape_preserving_area_local>},
};

} // namespace

std::shared_ptr<Operator_factory_local>& Operator_factory_local::get_instance()
{
  // Thread-safe one-time initialisation; a throwing construction leaves no
  // instance, and the next call tries again.
  static std::shared_ptr<Operator_factory_local> instance =
      std::make_shared<OperatorFactoryLocalImpl>();
  return instance;
}

OperatorFactoryLocalImpl::OperatorFactoryLocalImpl()
{
  m_registry.max_load_factor(1.0f);
  m_registry.reserve(80);
  for (const Registration& r : registrations)
    m_registry.emplace(r.type, r.creator(this));
}

OperatorFactoryLocalImpl::~OperatorFactoryLocalImpl()
{
  m_registry.clear();
}

bool OperatorFactoryLocalImpl::is_operator_supported(Operator::Operator_type type) const
{
  return m_registry.find(type) != m_registry.end();
}

std::shared_ptr<Operator> OperatorFactoryLocalImpl::get_operator(Operator::Operator_type type)
{
  auto it = m_registry.find(type);
  if (it == m_registry.end())
    throw_invalid_argument_exception("Unsupported operator.");
  return it->second;
}

} // namespace Geometry
} // namespace Wexo_ostrel
