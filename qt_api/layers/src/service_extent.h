// The initial extent of a service description in the service's own
// spatial reference: services publish it in whatever reference it was
// drawn in, and the map wants it where the service's data is.
#pragma once

#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// Projected to the service's reference when that is set and differs from
// the extent's own; with no service reference, the full extent's reference
// stands in. Unchanged otherwise.
Envelope initial_extent_in_service_reference(const Envelope& initial, const SpatialReference& service,
                                             const Envelope& full);

} // namespace Gavlin
