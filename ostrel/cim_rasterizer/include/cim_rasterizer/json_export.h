// Writing layered symbols and text placements as the symbol model's JSON:
// compact text appended to the caller's string, members in a fixed order,
// zero numbers, false flags and empty texts left out. A symbol whose kind
// was never set is written in the form of the first geometry type it can
// draw, which the can_render_type checks decide.
#pragma once

#include "geometry/geometry.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Geometric_effect;
class Marker_placement;
class Symbol;
class Symbol_layer;
class Text_placement;

// Appends the symbol; false, with nothing appended, when it has no JSON
// form (an unset kind that draws no geometry type, a text symbol without
// its text layer).
bool export_symbol_to_JSON(const Symbol& symbol, std::string& out);
bool export_symbol_to_JSON(const std::shared_ptr<Symbol>& symbol, std::string& out);
void export_text_placement_to_JSON(const Text_placement& placement, std::string& out);

// The geometry type each gives for an input type (point, polyline or
// polygon), or unknown when it cannot take it. A null placement places
// markers on anything and texts on points only.
Geometry::Geometry::Geometry_type can_render_type(const Geometric_effect& effect,
                                                  Geometry::Geometry::Geometry_type type);
bool can_render_type(const Marker_placement* placement, Geometry::Geometry::Geometry_type type);
bool can_render_type(const Text_placement* placement, Geometry::Geometry::Geometry_type type);
bool can_render_type(const Symbol_layer& layer, Geometry::Geometry::Geometry_type type);
bool can_render_type(const Symbol& symbol, Geometry::Geometry::Geometry_type type);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
