// The step of the military grid's labelling that names 100 km squares and
// gives full references: the map reference's grid notation of probe points,
// shortened by label type and added at the positions beside them. The square
// levels' label code calls it; it stands alone so that a failing conversion
// can be shown without a level.
#pragma once

#include <vector>

#include "geometry/point_2d.h"
#include "map_renderer/grids/grid_renderer.h"

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
namespace Map_renderer {
namespace Mgrs_labels {

// The reference of probes[k] (precision 0) at positions[k]: type 1 the whole
// reference, 2 the square letters without zone and band, 3 without the polar
// band letter. A geometry exception from the conversion is logged (error,
// "Ostrel") and adds nothing of this call; the caller's pass goes on.
void add_references(const Geometry::Spatial_reference& reference,
                    const std::vector<Geometry::Point_2D>& positions,
                    const std::vector<Geometry::Point_2D>& probes, int type,
                    const Grid_renderer::Style& style, int horizontal, int vertical,
                    bool screen_aligned, Grid_renderer::Grid_sequences& sequences);

} // namespace Mgrs_labels
} // namespace Map_renderer
} // namespace Wexo_ostrel
