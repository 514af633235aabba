// The local relational operators: each predicate asks the general relation
// entry for its one relation (intersects is the negation of disjoint);
// relate hands its pattern to the matrix code.
#pragma once

#include "geometry/operators/operator_simple_relation.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_relate_local final : public Operator_relate {
public:
  explicit Operator_relate_local(Operator_factory* factory) : Operator_relate(factory) {}
  bool execute(const Geometry& a, const Geometry& b, const std::shared_ptr<Spatial_reference>& sr,
               const std::string& pattern, Progress_tracker* tracker) const override;
};

template <class Base, int Relation, bool Negated>
class Operator_simple_relation_local final : public Base {
public:
  explicit Operator_simple_relation_local(Operator_factory* factory) : Base(factory) {}
  bool execute(const Geometry& a, const Geometry& b, const std::shared_ptr<Spatial_reference>& sr,
               Progress_tracker* tracker) const override;
};

// Relation codes as the general entry takes them.
using Operator_equals_local = Operator_simple_relation_local<Operator_equals, 3, false>;
using Operator_disjoint_local = Operator_simple_relation_local<Operator_disjoint, 4, false>;
using Operator_intersects_local = Operator_simple_relation_local<Operator_intersects, 4, true>;
using Operator_touches_local = Operator_simple_relation_local<Operator_touches, 8, false>;
using Operator_crosses_local = Operator_simple_relation_local<Operator_crosses, 16, false>;
using Operator_within_local = Operator_simple_relation_local<Operator_within, 2, false>;
using Operator_contains_local = Operator_simple_relation_local<Operator_contains, 1, false>;
using Operator_overlaps_local = Operator_simple_relation_local<Operator_overlaps, 32, false>;

} // namespace Geometry
} // namespace Wexo_ostrel
