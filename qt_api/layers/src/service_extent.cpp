// Bringing a service's initial extent into the service's reference.
#include "service_extent.h"

#include "qt_api/geometry_engine.h"

namespace Gavlin {

// Hands the extent back untouched when there is nothing to convert, and otherwise lets the
// geometry engine project it.
Envelope initial_extent_in_service_reference(const Envelope& initial, const SpatialReference& service,
                                             const Envelope& full)
{
  if (initial.isEmpty())
    return initial;
  const SpatialReference target = service.isEmpty() ? full.spatialReference() : service;
  const SpatialReference own = initial.spatialReference();
  if (target.isEmpty() || own.isEmpty() || own == target)
    return initial;
  // The projected shape need not be a rectangle, so its envelope is returned.
  return GeometryEngine::project(initial, target).queryEnvelope();
}

} // namespace Gavlin
