// The fill rule of polygons, in its own header so that the storage and the
// facade share it without including each other.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

// How a polygon's rings decide the inside: 0 odd-even (the default), 1 winding.
enum Polygon_fill_rule : int { enum_fill_rule_odd_even = 0, enum_fill_rule_winding = 1 };

} // namespace Geometry
} // namespace Wexo_ostrel
