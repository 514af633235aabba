// A transformation made once for many points between two references.
#include "qt_api/internal/point_projection.h"

#include "geometry_engine_support.h"

#include "geometry/operators/operator_project.h"
#include "geometry/projection_transformation.h"

#include <exception>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

// What project() needs for each point, worked out once by the constructor. A null state_ is the
// sign that the pair cannot be projected.
struct Point_projection::State {
  std::shared_ptr<core::Projection_transformation> transformation;
  engine::Named_edges edges;
};

Point_projection::Point_projection() = default;

Point_projection::Point_projection(const SpatialReference& from, const SpatialReference& to) : target_(to)
{
  // The same checks GeometryEngine::project makes before projecting.
  if (from.isEmpty() || to.isEmpty() || to.text().isEmpty() || !from.core() || !to.core())
    return;
  // Filled in a local and handed to state_ only when complete. A set state_ thus always has a
  // transformation, which project() relies on without testing.
  auto state = std::make_shared<State>();
  try {
    state->transformation = core::Projection_transformation::create(from.core(), to.core());
    state->edges = engine::named_edges(from, to);
  } catch (const std::exception&) {
    return; // no transformation for the pair: projects nothing, as documented
  }
  if (state->transformation)
    state_ = std::move(state);
}

Point_projection::~Point_projection() = default;

Point Point_projection::project(const Point& point) const
{
  if (!state_)
    return Point();
  // A null Geometry stands for every way the projection can fail and is turned into an empty point
  // at the end.
  const Geometry projected = engine::guarded(Geometry(), [&] {
    const core::Geometry* source = engine::core_of_handle(point);
    if (!source)
      return Geometry();
    const std::shared_ptr<core::Geometry> result =
        core::Operator_project::local()->execute(point.core(), state_->transformation, nullptr);
    // The core may hand back the input object itself. That one belongs to the caller's point and
    // must not be altered, so the named edge is restored only on a separate result.
    if (result && result.get() != source)
      engine::keep_named_edge(*source, *result, state_->edges);
    return engine::wrap(result, target_);
  });
  return projected.isNull() ? Point() : Point(projected);
}

} // namespace Gavlin
