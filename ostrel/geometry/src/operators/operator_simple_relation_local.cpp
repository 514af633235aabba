// The relational operators and their accessors.
#include "operator_simple_relation_local.h"

#include "accelerate_helper.h"
#include "relate/relational_operations.h"
#include "relate/relational_operations_matrix.h"

namespace Wexo_ostrel {
namespace Geometry {

// Binds the spatial predicates to the shared relation code. A predicate's execute passes its
// relation code to one general entry and may invert the answer, while the pattern-based relate
// goes to the matrix code, which is handed that same general entry as a function argument.
// Acceleration requests from both operator bases end in one helper. The accessors fetch an
// operator from a factory by its type tag, either from the local singleton or from a factory the
// caller supplies.
bool Operator_simple_relation::accelerate_geometry(Geometry& geometry,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Geometry_acceleration_degree degree)
{
  return Accelerate_helper::accelerate_geometry(geometry, sr, degree);
}

bool Operator_simple_relation::can_accelerate_geometry(const Geometry& geometry) const
{
  return Accelerate_helper::can_accelerate_geometry(geometry);
}

// Forwards to the same helper as the simple relations, so a geometry is prepared the same way
// whichever of the two operator bases asked for it.
bool Operator_relate::accelerate_geometry(Geometry& geometry,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          Geometry_acceleration_degree degree)
{
  return Accelerate_helper::accelerate_geometry(geometry, sr, degree);
}

bool Operator_relate::can_accelerate_geometry(const Geometry& geometry) const
{
  return Accelerate_helper::can_accelerate_geometry(geometry);
}

bool Operator_relate_local::execute(const Geometry& a, const Geometry& b,
                                    const std::shared_ptr<Spatial_reference>& sr,
                                    const std::string& pattern, Progress_tracker* tracker) const
{
  // A pattern that is one of the named relations for these dimensions is
  // answered by that relation.
  return Relational_operations_matrix::relate(a, b, sr, pattern, tracker,
                                              &Relational_operations::relate);
}

// The body lives here and not in the header, so other translation units can link only against the
// argument combinations instantiated below.
template <class Base, int Relation, bool Negated>
bool Operator_simple_relation_local<Base, Relation, Negated>::execute(
    const Geometry& a, const Geometry& b, const std::shared_ptr<Spatial_reference>& sr,
    Progress_tracker* tracker) const
{
  // Comparing with Negated flips the answer only when Negated is true. For two geometries that are
  // apart, code 4 yields true: disjoint returns true != false, which is true, and intersects
  // returns true != true, which is false.
  return Relational_operations::relate(a, b, sr, Relation, tracker) != Negated;
}

// These arguments must match the aliases in the header exactly, because a different code or flag
// names a different type. A new alias needs its own line here, or its execute stays undefined at
// link time.
template class Operator_simple_relation_local<Operator_equals, 3, false>;
template class Operator_simple_relation_local<Operator_disjoint, 4, false>;
template class Operator_simple_relation_local<Operator_intersects, 4, true>;
template class Operator_simple_relation_local<Operator_touches, 8, false>;
template class Operator_simple_relation_local<Operator_crosses, 16, false>;
template class Operator_simple_relation_local<Operator_within, 2, false>;
template class Operator_simple_relation_local<Operator_contains, 1, false>;
template class Operator_simple_relation_local<Operator_overlaps, 32, false>;

// Name##_type pastes the class name into a function name, so Operator_equals calls
// Operator_equals_type(). Each class passed to this macro therefore needs such a function,
// declared before the macro is expanded.
#define GAVLIN_DEFINE_ACCESSORS(Name)                                                              \
  std::shared_ptr<Name> Name::local()                                                              \
  {                                                                                                \
    return operator_from_factory<Name>(*Operator_factory_local::get_instance(), Name##_type());    \
  }                                                                                                \
  std::shared_ptr<Name> Name::from_engine(Operator_factory& factory)                               \
  {                                                                                                \
    return operator_from_factory<Name>(factory, Name##_type());                                    \
  }

namespace {
// The tag functions sit in an unnamed namespace, so their names stay private to this translation
// unit. They differ only in the enumerator returned, and a wrong one would make the accessor ask
// the factory for another operator.
constexpr Operator::Operator_type Operator_relate_type()
{
  return Operator::Type_relate;
}
constexpr Operator::Operator_type Operator_equals_type()
{
  return Operator::Type_equals;
}
constexpr Operator::Operator_type Operator_disjoint_type()
{
  return Operator::Type_disjoint;
}
constexpr Operator::Operator_type Operator_intersects_type()
{
  return Operator::Type_intersects;
}
constexpr Operator::Operator_type Operator_touches_type()
{
  return Operator::Type_touches;
}
constexpr Operator::Operator_type Operator_crosses_type()
{
  return Operator::Type_crosses;
}
constexpr Operator::Operator_type Operator_within_type()
{
  return Operator::Type_within;
}
constexpr Operator::Operator_type Operator_contains_type()
{
  return Operator::Type_contains;
}
constexpr Operator::Operator_type Operator_overlaps_type()
{
  return Operator::Type_overlaps;
}
} // namespace

// Each expansion defines both local and from_engine for its class.
GAVLIN_DEFINE_ACCESSORS(Operator_relate)
GAVLIN_DEFINE_ACCESSORS(Operator_equals)
GAVLIN_DEFINE_ACCESSORS(Operator_disjoint)
GAVLIN_DEFINE_ACCESSORS(Operator_intersects)
GAVLIN_DEFINE_ACCESSORS(Operator_touches)
GAVLIN_DEFINE_ACCESSORS(Operator_crosses)
GAVLIN_DEFINE_ACCESSORS(Operator_within)
GAVLIN_DEFINE_ACCESSORS(Operator_contains)
GAVLIN_DEFINE_ACCESSORS(Operator_overlaps)

#undef GAVLIN_DEFINE_ACCESSORS

} // namespace Geometry
} // namespace Wexo_ostrel
