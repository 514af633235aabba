// The geometry engine's spatial references as the map core compares and
// holds them, for the feature cache and the layers over its sources.
#pragma once

#include "map_renderer/spatial_reference.h"

#include "geometry/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

// Null for a null reference. Two wrapped references are equal when the
// geometry engine finds them equal.
std::shared_ptr<Spatial_reference>
as_map_spatial_reference(const std::shared_ptr<Geometry::Spatial_reference>& sr);

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
