// Turning the settings of the simple symbols into layered symbols: solid
// and hatched fills, strokes with their dash templates, and the six marker
// shapes. Sizes and widths are in points; shapes are centred on the
// marker's origin, y up. The "add" functions append to the symbol given and
// do nothing for an empty pointer.
#pragma once

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/stroke_style.h"
#include "cim_rasterizer/symbol.h"
#include "geometry/polygon.h"
#include "hal/image_argb_32.h"
#include "map_renderer/symbol.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

void add_fill_layer(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol,
                    const Cim_rasterizer::Color_RGBA& color, Simple_fill_symbol::Style style);
void add_stroke_layer(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol,
                      const Cim_rasterizer::Color_RGBA& color, double width,
                      Simple_line_symbol::Style style, Cim_rasterizer::Cap_type cap);
// A solid fill with a solid outline, as text fills and halos use.
std::shared_ptr<Cim_rasterizer::Symbol>
build_fill_symbol(const Cim_rasterizer::Color_RGBA& fill_color,
                  const Cim_rasterizer::Color_RGBA& outline_color, double outline_width);
// The shape of a simple marker of the style and size; null for a style
// outside the table. Vertices after the first are control points (ID 1),
// except on the circle.
std::shared_ptr<Geometry::Polygon> simple_marker_shape(Simple_marker_symbol::Style style,
                                                       double size);
// A point symbol: one marker layer with a vector marker of the shape, filled
// with the colour and outlined (at most a third of the size wide).
std::shared_ptr<Cim_rasterizer::Symbol>
create_symbol_sms(Simple_marker_symbol::Style style, double size,
                  const Cim_rasterizer::Color_RGBA& color, Simple_line_symbol::Style outline_style,
                  double outline_width, const Cim_rasterizer::Color_RGBA& outline_color,
                  double angle, double x_offset, double y_offset);
// A picture of w by h points (the picture's own aspect stretched to it),
// or null without an image with pixels or without a size.
std::shared_ptr<Cim_rasterizer::Picture_marker>
create_picture_marker(float width, float height, double angle, double x_offset, double y_offset,
                      int opacity, const std::shared_ptr<HAL::Image_ARGB_32>& image, float x_anchor,
                      float y_anchor);
// A point symbol of one marker layer holding that picture.
std::shared_ptr<Cim_rasterizer::Symbol>
create_symbol_pms(float width, float height, double angle, double x_offset, double y_offset,
                  int opacity, const std::shared_ptr<HAL::Image_ARGB_32>& image, float x_anchor,
                  float y_anchor);

// A fill layer repeating the marker, appended to the symbol.
void add_picture_fill_layer(const std::shared_ptr<Cim_rasterizer::Symbol>& symbol,
                            const std::shared_ptr<Cim_rasterizer::Marker>& marker, double angle);

// The dash template (points) of a dashed style for a line of the width;
// empty for the solid and null styles.
std::vector<double> dash_template(Simple_line_symbol::Style style, double width);

} // namespace Map_renderer
} // namespace Wexo_ostrel
