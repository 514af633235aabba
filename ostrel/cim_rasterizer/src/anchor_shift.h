// Where a marker, text or group placed by a text placement sits on the
// placement's anchor: the placement names a side of the box per axis, and
// the box moves so that side lies on the anchor.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

enum class Anchored { marker, text, group };

// Horizontal codes: 0 left, 1 centre, 2 right, 3 justified (a text takes
// it as left, others stay). Vertical codes: 0 top, 1 centre, 2 baseline
// (markers and texts centre on it, groups stay), 3 bottom. Other codes and
// an empty box do not move.
Geometry::Point_2D anchor_shift(Anchored what, int horizontal, int vertical,
                                const Geometry::Envelope_2D& box);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
