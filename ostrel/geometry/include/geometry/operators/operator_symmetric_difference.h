// The symmetric difference operator (type 10003): what lies in exactly one
// of two geometries; of different dimensions, the higher one itself.
#pragma once

#include "geometry/operators/operator_pairwise.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_symmetric_difference
    : public Operator_pairwise<Operator_symmetric_difference, Operator::Type_symmetric_difference> {
protected:
  using Operator_pairwise::Operator_pairwise;
};

} // namespace Geometry
} // namespace Wexo_ostrel
