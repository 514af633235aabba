// The implementation of the reshape operator.
#pragma once

#include "geometry/operators/operator_reshape.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares a reshape operator that adds no data of its own: the constructor passes the factory to
// the base class, and execute is a const override returning a shared result.
class Operator_reshape_local final : public Operator_reshape {
public:
  explicit Operator_reshape_local(Operator_factory* factory) : Operator_reshape(factory) {}

  std::shared_ptr<Multi_path> execute(const Multi_path& geometry, const Polyline& reshaper,
                                      const std::shared_ptr<Spatial_reference>& sr,
                                      Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
