// Rewrites of symbol layers into layers that draw one repeating tile, for
// back ends that draw textured strokes and fills: dashed and wavy strokes,
// markers along lines and inside polygons, hatch and marker fills. Each
// function leaves its input alone and returns a new layer, or null when the
// layer has no tiled form. Tiles are vector markers whose frame, and
// envelope, is one period; their identifier is the layer index, an
// underscore and 0.
#pragma once

#include "geometry/envelope_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Fill_layer;
class Geometric_effect;
class Marker;
class Marker_layer;
class Marker_placement;
class Stroke_layer;
class Symbol_layer;
class Vector_marker;

std::shared_ptr<Fill_layer> convert_fill_layer(const Fill_layer* layer, unsigned index);
std::shared_ptr<Stroke_layer> convert_stroke_layer(const Stroke_layer* layer, unsigned index);
// A stroke layer for markers along a line, a fill layer for markers
// inside a polygon.
std::shared_ptr<Symbol_layer> convert_marker_layer(const Marker_layer* layer, unsigned index);
// The dash at `effect` with the effects after it drawn in the tile; the
// effects before it stay on the result.
std::shared_ptr<Stroke_layer> convert_dash(unsigned effect, const Symbol_layer* layer,
                                           unsigned index);
std::shared_ptr<Stroke_layer> convert_stroke_dash(const std::shared_ptr<Geometric_effect>& dash,
                                                  const Stroke_layer* layer, unsigned index);
std::shared_ptr<Stroke_layer> convert_stroke_wave(const std::shared_ptr<Geometric_effect>& wave,
                                                  const Stroke_layer* layer, unsigned index);
std::shared_ptr<Stroke_layer> convert_along_line(const std::shared_ptr<Marker_placement>& placement,
                                                 const Marker_layer* layer, unsigned index);
std::shared_ptr<Fill_layer>
convert_inside_polygon(const std::shared_ptr<Marker_placement>& placement,
                       const Marker_layer* layer, unsigned index);
std::shared_ptr<Vector_marker>
create_marker_inside_polygon_texture(const std::shared_ptr<Marker_placement>& placement,
                                     const std::shared_ptr<Marker>& marker);
// How far the layer's drawing reaches below (ymin) and above (ymax) its line.
void get_layer_width(const Symbol_layer* layer, Geometry::Envelope_2D& box);
void set_new_identifier(Marker& marker, unsigned a, int b);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
