// The local planar distance operator.
#pragma once

#include "geometry/operators/operator_distance.h"

namespace Wexo_ostrel {
namespace Geometry {

// The using-declaration keeps the inherited shorter execute callable on this type; the override
// declared after it would otherwise hide all base overloads of that name.
class Operator_distance_local final : public Operator_distance {
public:
  explicit Operator_distance_local(Operator_factory* factory) : Operator_distance(factory) {}
  using Operator_distance::execute;
  double execute(const Geometry& a, const Geometry& b, Progress_tracker* progress, Output* out_a,
                 Output* out_b, double max_distance) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
