// The operator interface classes whose implementations are still to come,
// each with its accessors: C::local() asks the local factory for the one
// registered instance of C's type, C::from_engine(factory) asks the given
// factory. Until an implementation is registered, local() reports
// "Unsupported operator.". An operator that gains its execute operations
// moves into a header of its own, keeping its accessors.
#pragma once

#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_relate : public Operator_with_accessors<Operator_relate, Operator::Type_relate> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_equals : public Operator_with_accessors<Operator_equals, Operator::Type_equals> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_disjoint : public Operator_with_accessors<Operator_disjoint, Operator::Type_disjoint> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_intersects : public Operator_with_accessors<Operator_intersects, Operator::Type_intersects> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_touches : public Operator_with_accessors<Operator_touches, Operator::Type_touches> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_crosses : public Operator_with_accessors<Operator_crosses, Operator::Type_crosses> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_within : public Operator_with_accessors<Operator_within, Operator::Type_within> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_contains : public Operator_with_accessors<Operator_contains, Operator::Type_contains> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_overlaps : public Operator_with_accessors<Operator_overlaps, Operator::Type_overlaps> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_append_cursors : public Operator_with_accessors<Operator_append_cursors, Operator::Type_append_cursors> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_extend : public Operator_with_accessors<Operator_extend, Operator::Type_extend> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_distance : public Operator_with_accessors<Operator_distance, Operator::Type_distance> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_buffer : public Operator_with_accessors<Operator_buffer, Operator::Type_buffer> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_convex_hull : public Operator_with_accessors<Operator_convex_hull, Operator::Type_convex_hull> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_offset : public Operator_with_accessors<Operator_offset, Operator::Type_offset> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_geodetic_distance : public Operator_with_accessors<Operator_geodetic_distance, Operator::Type_geodetic_distance> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_geodesic_buffer : public Operator_with_accessors<Operator_geodesic_buffer, Operator::Type_geodesic_buffer> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_shape_preserving_densify : public Operator_with_accessors<Operator_shape_preserving_densify, Operator::Type_shape_preserving_densify> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_densify_by_length : public Operator_with_accessors<Operator_densify_by_length, Operator::Type_densify_by_length> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_densify : public Operator_with_accessors<Operator_densify, Operator::Type_densify> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_label_point : public Operator_with_accessors<Operator_label_point, Operator::Type_label_point> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_generalize : public Operator_with_accessors<Operator_generalize, Operator::Type_generalize> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_geodetic_densify_by_length : public Operator_with_accessors<Operator_geodetic_densify_by_length, Operator::Type_geodetic_densify_by_length> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_geodetic_length : public Operator_with_accessors<Operator_geodetic_length, Operator::Type_geodetic_length> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_geodetic_area : public Operator_with_accessors<Operator_geodetic_area, Operator::Type_geodetic_area> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_shape_preserving_area : public Operator_with_accessors<Operator_shape_preserving_area, Operator::Type_shape_preserving_area> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_shape_preserving_length : public Operator_with_accessors<Operator_shape_preserving_length, Operator::Type_shape_preserving_length> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_import_from_vm_shape : public Operator_with_accessors<Operator_import_from_vm_shape, Operator::Type_import_from_vm_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_export_to_vm_shape : public Operator_with_accessors<Operator_export_to_vm_shape, Operator::Type_export_to_vm_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_import_from_wexo_shape : public Operator_with_accessors<Operator_import_from_wexo_shape, Operator::Type_import_from_wexo_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_export_to_wexo_shape : public Operator_with_accessors<Operator_export_to_wexo_shape, Operator::Type_export_to_wexo_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_multi_part_to_single_part : public Operator_with_accessors<Operator_multi_part_to_single_part, Operator::Type_multi_part_to_single_part> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_proximity_2D : public Operator_with_accessors<Operator_proximity_2D, Operator::Type_proximity_2D> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_sub_curve : public Operator_with_accessors<Operator_sub_curve, Operator::Type_sub_curve> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
