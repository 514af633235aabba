// The local append operator and its cursor.
#pragma once

#include "geometry/operators/operator_append_cursors.h"

namespace Wexo_ostrel {
namespace Geometry {

// Joins two geometry streams into one: execute() wraps both cursors in an Operator_append_cursor,
// whose next() serves m_first until it returns null, then clears m_reading_first for good and
// serves m_second.
class Operator_append_cursors_local final : public Operator_append_cursors {
public:
  explicit Operator_append_cursors_local(Operator_factory* factory)
      : Operator_append_cursors(factory)
  {
  }
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& first,
                                           const std::shared_ptr<Geometry_cursor>& second,
                                           Progress_tracker* progress) const override;
};

class Operator_append_cursor final : public Geometry_cursor {
public:
  Operator_append_cursor(std::shared_ptr<Geometry_cursor> first,
                         std::shared_ptr<Geometry_cursor> second);
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  std::shared_ptr<Geometry_cursor> m_first;
  std::shared_ptr<Geometry_cursor> m_second;
  // ID of the geometry next() returned last, copied from whichever cursor produced it; -1 before
  // the first geometry and again once both are exhausted.
  int m_index = -1;
  bool m_reading_first = true;
};

} // namespace Geometry
} // namespace Wexo_ostrel
