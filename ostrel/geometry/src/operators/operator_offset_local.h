// The local offset operator and its cursor.
#pragma once

#include "geometry/operators/operator_cursor.h"
#include "geometry/operators/operator_offset.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the offset operator and the cursor that does its work. The operator adds no fields of
// its own: the parameters of a call live in the cursor made for that call, so calls with different
// distances or joins do not share them.
class Operator_offset_local final : public Operator_offset {
public:
  explicit Operator_offset_local(Operator_factory* factory) : Operator_offset(factory) {}
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           double distance, Join_type join, double bevel_ratio,
                                           double flatten_error,
                                           Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    const std::shared_ptr<Spatial_reference>& sr, double distance,
                                    Join_type join, double bevel_ratio, double flatten_error,
                                    Progress_tracker* progress) const override;
};

// Carries the parameters of one call, fixed at construction, across all geometries of its input.
class OperatorOffsetCursor final : public Operator_geometry_cursor {
public:
  OperatorOffsetCursor(std::shared_ptr<Geometry_cursor> input,
                       std::shared_ptr<Spatial_reference> sr, double distance,
                       Operator_offset::Join_type join, double bevel_ratio, double flatten_error,
                       const Progress_tracker* progress);
  // Public so that the single-geometry execute can use it without iterating the cursor. Throws on
  // a null geometry.
  std::shared_ptr<Geometry> offset(const std::shared_ptr<Geometry>& geometry);

protected:
  std::shared_ptr<Geometry> process_geometry(const std::shared_ptr<Geometry>& geometry) override;

private:
  // Used only to derive a tolerance when no flatten error is given; the construction itself does
  // not receive it.
  std::shared_ptr<Spatial_reference> m_sr;
  double m_distance;
  double m_bevel_ratio;
  Operator_offset::Join_type m_join;
  // Zero or less stands for the tolerance, taken afresh for each geometry.
  double m_flatten_error;
};

} // namespace Geometry
} // namespace Wexo_ostrel
