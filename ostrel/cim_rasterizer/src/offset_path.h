// Sideways copies of one path through the geometry engine's offset
// operator, with the settings every carto effect uses for them. Positive
// distances lie to the right of the direction of travel.
#pragma once

#include "geometry/multi_path.h"
#include "geometry/operators/operator_offset.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// The offset of the geometry (bevel ratio 4, flattening 0.03), or null
// when it collapses or the operator refuses the input.
std::shared_ptr<Geometry::Multi_path>
offset_path(const std::shared_ptr<Geometry::Multi_path>& geometry, double distance,
            Geometry::Operator_offset::Join_type join);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
