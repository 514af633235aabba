// The append operator (type 1000): one cursor that yields every geometry of
// a first cursor, then every geometry of a second, with the identifiers
// each input cursor reports (they may repeat).
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_append_cursors
    : public Operator_with_accessors<Operator_append_cursors, Operator::Type_append_cursors> {
public:
  // After both are exhausted, next() returns null with identifier -1. A
  // null cursor raises Invalid_argument_exception; the tracker is not used.
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& first,
                                                   const std::shared_ptr<Geometry_cursor>& second,
                                                   Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
