// The local extend operator: the extend engine behind the operator registry.
#pragma once

#include "geometry/operators/operator_extend.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_extend_local final : public Operator_extend {
public:
  explicit Operator_extend_local(Operator_factory* factory) : Operator_extend(factory) {}
  std::shared_ptr<Polyline> execute(const Polyline& polyline, const Polyline& extender,
                                    const std::shared_ptr<Spatial_reference>& sr, int options,
                                    Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
