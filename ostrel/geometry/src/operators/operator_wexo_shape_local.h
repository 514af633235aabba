// The implementations of the binary shape record writer and reader.
#pragma once

#include "geometry/operators/operator_wexo_shape.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_export_to_wexo_shape_local final : public Operator_export_to_wexo_shape {
public:
  explicit Operator_export_to_wexo_shape_local(Operator_factory* factory)
      : Operator_export_to_wexo_shape(factory)
  {
  }
  int execute(int flags, const Geometry* geometry, Byte_buffer* buffer,
              Progress_tracker* progress) const override;
  std::shared_ptr<Byte_buffer> execute(int flags, const Geometry* geometry,
                                       Progress_tracker* progress) const override;
};

class Operator_import_from_wexo_shape_local final : public Operator_import_from_wexo_shape {
public:
  explicit Operator_import_from_wexo_shape_local(Operator_factory* factory)
      : Operator_import_from_wexo_shape(factory)
  {
  }
  std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type requested,
                                    Byte_buffer& buffer, Progress_tracker* progress) const override;
};

// Shape kinds and attribute bits of the record's type code.
namespace Wexo_shape {
enum Code : int {
  null_shape = 0,
  point = 1,
  polyline = 3,
  polygon = 5,
  multi_point = 8,
  point_z = 9,
  polyline_z = 10,
  point_zm = 11,
  polyline_zm = 13,
  polygon_zm = 15,
  multi_point_zm = 18,
  polygon_z = 19,
  multi_point_z = 20,
  point_m = 21,
  polyline_m = 23,
  polygon_m = 25,
  multi_point_m = 28,
  general_polyline = 50,
  general_polygon = 51,
  general_point = 52,
  general_multi_point = 53,
};
constexpr unsigned has_z = 0x80000000u, has_m = 0x40000000u, has_curves = 0x20000000u,
                   has_ids = 0x10000000u;
// Curve record types.
enum Curve_type : int { circular_arc = 1, cubic_bezier = 4, elliptic_arc = 5 };
// Below this a stored z or m means "no data".
constexpr double no_data_limit = -1.0e38;
} // namespace Wexo_shape

} // namespace Geometry
} // namespace Wexo_ostrel
