// The relational operators: relate (1), which tests a DE-9IM pattern, and the
// predicates equals (2), disjoint (3), intersects (4), touches (5), crosses
// (6), within (7), contains (8) and overlaps (9), each answering one named
// relation of two geometries within the tolerance of the spatial reference
// and of the operands' magnitude. A geometry related many times may be
// accelerated first. An empty operand is disjoint from every geometry and
// in no other relation, another empty one included: equals, like the
// other relations, asks for a point the two share (its matrix pattern
// T*F**FFF* needs their interiors to meet).
#pragma once

#include "geometry/operator.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_simple_relation : public Operator {
public:
  // Builds a raster of a polyline or polygon and, at a degree above 0 and
  // for 20 points or more, quad trees of its segments and paths.
  bool accelerate_geometry(Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                           Geometry_acceleration_degree degree) override;
  bool can_accelerate_geometry(const Geometry& geometry) const override;

  // Whether the relation holds between a and b, in that order.
  virtual bool execute(const Geometry& a, const Geometry& b,
                       const std::shared_ptr<Spatial_reference>& sr,
                       Progress_tracker* tracker) const = 0;

protected:
  using Operator::Operator;
};

class Operator_relate : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_relate; }
  static std::shared_ptr<Operator_relate> local();
  static std::shared_ptr<Operator_relate> from_engine(Operator_factory& factory);

  bool accelerate_geometry(Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                           Geometry_acceleration_degree degree) override;
  bool can_accelerate_geometry(const Geometry& geometry) const override;

  // Whether the DE-9IM matrix of a and b matches the pattern: nine of "T",
  // "F", "*", "0", "1", "2", interior of a against interior of b first.
  // Another pattern is Invalid_call_exception.
  virtual bool execute(const Geometry& a, const Geometry& b,
                       const std::shared_ptr<Spatial_reference>& sr, const std::string& pattern,
                       Progress_tracker* tracker) const = 0;

protected:
  using Operator::Operator;
};

// One predicate class per operator type, so that each can be asked for by
// its own accessors.
#define GAVLIN_DECLARE_SIMPLE_RELATION(Name, Type)                                                 \
  class Name : public Operator_simple_relation {                                                   \
  public:                                                                                          \
    Operator_type get_operator_type() const override { return Type; }                              \
    static std::shared_ptr<Name> local();                                                          \
    static std::shared_ptr<Name> from_engine(Operator_factory& factory);                           \
                                                                                                   \
  protected:                                                                                       \
    using Operator_simple_relation::Operator_simple_relation;                                      \
  };

GAVLIN_DECLARE_SIMPLE_RELATION(Operator_equals, Type_equals)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_disjoint, Type_disjoint)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_intersects, Type_intersects)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_touches, Type_touches)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_crosses, Type_crosses)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_within, Type_within)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_contains, Type_contains)
GAVLIN_DECLARE_SIMPLE_RELATION(Operator_overlaps, Type_overlaps)

#undef GAVLIN_DECLARE_SIMPLE_RELATION

} // namespace Geometry
} // namespace Wexo_ostrel
