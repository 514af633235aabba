// The implementation of the boundary operator.
#pragma once

#include "geometry/operators/operator_boundary.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the boundary operator with its two entry points, and the cursor that does the work for
// both. The cursor owns its input jointly with the caller and carries its own Progress_tracker.
class Operator_boundary_local final : public Operator_boundary {
public:
  explicit Operator_boundary_local(Operator_factory* factory) : Operator_boundary(factory) {}

  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geoms,
                                           Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geom,
                                    Progress_tracker* progress) const override;
};

// Hands out the boundary of each geometry of the input cursor.
class Operator_boundary_cursor final : public Geometry_cursor {
public:
  Operator_boundary_cursor(const std::shared_ptr<Geometry_cursor>& input,
                           Progress_tracker* progress);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }
  // Static, so the single-geometry execute() can use it without building a cursor. Throws on a
  // null geometry and never returns null.
  static std::shared_ptr<Geometry> calculate_boundary(const std::shared_ptr<Geometry>& geom,
                                                      Progress_tracker* progress);

private:
  Progress_tracker m_progress;
  bool m_b_done = false;
  std::shared_ptr<Geometry_cursor> m_input_cursor;
  // Input ID of the last geometry read; -1 before the first, and unchanged when the input ends.
  int m_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
