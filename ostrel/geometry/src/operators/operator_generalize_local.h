// The local generalize operator; its cursor is construct/generalizer.h.
#pragma once

#include "construct/generalizer.h"

#include "geometry/operators/operator_generalize.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_generalize_local final : public Operator_generalize {
public:
  explicit Operator_generalize_local(Operator_factory* factory) : Operator_generalize(factory) {}
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           double max_deviation, bool remove_degenerate_parts,
                                           Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry, double max_deviation,
                                    bool remove_degenerate_parts,
                                    Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
