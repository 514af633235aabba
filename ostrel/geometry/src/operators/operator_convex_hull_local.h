// The local convex hull operator and its cursor.
#pragma once

#include "geometry/operators/operator_convex_hull.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

// Offers the hull as a lazy stream and as a direct call, with the shared logic in two static
// methods. The cursor calls calculate_convex_hull_ without needing an operator object, and that
// method relies on is_convex_ to return convex inputs unchanged.
class Operator_convex_hull_local final : public Operator_convex_hull {
public:
  explicit Operator_convex_hull_local(Operator_factory* factory) : Operator_convex_hull(factory) {}
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           bool merge, Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    Progress_tracker* progress) const override;
  bool is_convex(const Geometry& geometry, Progress_tracker* progress) const override;

  static bool is_convex_(const Geometry& geometry, Progress_tracker* progress);
  static std::shared_ptr<Geometry> calculate_convex_hull_(const std::shared_ptr<Geometry>& geometry,
                                                          Progress_tracker* progress);
};

// Works in one of two modes fixed at construction: one hull per input geometry, or a single hull
// for them all.
class Operator_convex_hull_cursor final : public Geometry_cursor {
public:
  Operator_convex_hull_cursor(bool merge, std::shared_ptr<Geometry_cursor> input,
                              Progress_tracker* progress);
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

private:
  Progress_tracker m_progress;
  bool m_merge;
  std::shared_ptr<Geometry_cursor> m_input;
  // Once set, next() returns null without touching the input again.
  bool m_done = false;
  // The ID of the last geometry read in unmerged mode, and -1 otherwise.
  int m_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
