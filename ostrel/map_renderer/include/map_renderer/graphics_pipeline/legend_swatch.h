// A legend swatch drawn into a bitmap the caller owns. Callers that keep
// the pixels in an image of their own (the public API's QImages) draw there
// directly instead of copying a swatch bitmap over.
#pragma once

#include "map_renderer/symbol.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// The swatch Symbol_2D::get_legend_swatch gives for the geometry type, at
// the target's width and height, drawn into the target's pixels (rows
// rowBytes apart; the bytes past each row's width are left alone) after
// erasing them to the background. The bytes stay red, green, blue, alpha
// whatever the export byte order. Throws Invalid_argument_exception for a
// target without 32-bit pixels, for sizes outside 1 to max_swatch_side and
// for geometry types without a sample shape.
void draw_legend_swatch(const Symbol_2D& symbol, const SkBitmap& target,
                        Geometry::Geometry::Geometry_type type,
                        const Cim_rasterizer::Color_RGBA& background, float dpi);

} // namespace Map_renderer
} // namespace Wexo_ostrel
