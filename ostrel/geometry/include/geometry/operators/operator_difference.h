// The difference operator (type 10002): what lies in the minuend but not
// in the subtrahend; the minuend itself where nothing is removed.
#pragma once

#include "geometry/operators/operator_pairwise.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_difference
    : public Operator_pairwise<Operator_difference, Operator::Type_difference> {
protected:
  using Operator_pairwise::Operator_pairwise;
};

} // namespace Geometry
} // namespace Wexo_ostrel
