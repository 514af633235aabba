// The geometry engine's spatial references as the map core holds them. The
// map, its layers and the public API pass these around, so a reference
// keeps everything it was made with (a custom text's precision, a
// superseded code) from the caller down to the projection engine and back.
#pragma once

#include "map_renderer/spatial_reference.h"

#include "geometry/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

// Null for a null reference. The result carries `sr` itself
// (geometry_reference()); two such references are equal when the geometry
// engine finds theirs equal.
std::shared_ptr<Spatial_reference>
as_map_spatial_reference(const std::shared_ptr<Geometry::Spatial_reference>& sr);

// The geometry engine's reference a map core reference carries; null for a
// null reference and for one that carries none.
std::shared_ptr<Geometry::Spatial_reference>
geometry_reference_of(const std::shared_ptr<Spatial_reference>& sr);

} // namespace Map_renderer
} // namespace Wexo_ostrel
