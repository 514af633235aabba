// Simple symbol settings as layered symbols. Hatches are one 7.5-point tile
// of lines that the fill repeats; the single diagonals carry short corner
// pieces on the neighbouring tiles' diagonals so that the tiles join into
// unbroken lines. Dashed strokes get a dash effect whose template scales
// with the width, except for the dots, which stay 1.035 points long (the
// round caps grow them by the width).
#include "map_renderer/graphics_pipeline/symbol_conversion.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "geometry/polyline.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;

namespace {

// Translates simple styles, widths and colours into layers of rasterizer symbols. add_fill_layer
// and add_stroke_layer append to a symbol the caller owns and add nothing when there is nothing to
// draw. build_fill_symbol uses them on an area, while create_symbol_sms uses them on the outline
// from simple_marker_shape and wraps the result in a marker layer. Pictures go into a marker or a
// repeating fill by a separate route. The functions keep no state between calls.
constexpr double hatch_half = 3.75;

struct Segment {
  double x0, y0, x1, y1;
};

// An empty result means the style has no hatch, and add_fill_layer then adds no layer.
std::vector<Segment> hatch_segments(Simple_fill_symbol::Style style)
{
  using S = Simple_fill_symbol::Style;
  const double h = hatch_half;
  switch (style) {
  case S::backward_diagonal:
    // The main line joins two corners of the tile and the short pieces cross the other two. The
    // piece from (-4.25, 3.25) to (-3.25, 4.25) has its middle at (-3.75, 3.75), on the diagonal
    // of the tile next to it. Without them the stroke would have notches where four tiles meet.
    return {{-h, -h, h, h}, {-4.25, 3.25, -3.25, 4.25}, {3.25, -4.25, 4.25, -3.25}};
  case S::forward_diagonal:
    return {{-h, h, h, -h}, {-4.25, -3.25, -3.25, -4.25}, {3.25, 4.25, 4.25, 3.25}};
  case S::cross:
    return {{-h, 0, h, 0}, {0, -h, 0, h}};
  case S::diagonal_cross:
    // No corner pieces are needed here, since the two diagonals already reach all four corners.
    return {{-h, h, h, -h}, {-h, -h, h, h}};
  case S::horizontal:
    return {{-h, 0, h, 0}};
  case S::vertical:
    return {{0, -h, 0, h}};
  default:
    return {};
  }
}

std::shared_ptr<cim::Stroke_layer> stroke_layer(double width, const cim::Color_RGBA& color,
                                                cim::Cap_type cap)
{
  auto layer = std::make_shared<cim::Stroke_layer>();
  layer->m_stroke = std::make_shared<cim::Stroke>(width, color, cap, cim::Join_type::Round);
  return layer;
}

} // namespace

void add_fill_layer(const std::shared_ptr<cim::Symbol>& symbol, const cim::Color_RGBA& color,
                    Simple_fill_symbol::Style style)
{
  // Nothing is added for a null symbol, a fully transparent colour or the null style, so callers
  // cannot count on one more layer.
  if (!symbol || color.a == 0 || style == Simple_fill_symbol::Style::null)
    return;
  if (style == Simple_fill_symbol::Style::solid) {
    symbol->add_layer(
        std::make_shared<cim::Fill_layer>(std::make_shared<cim::Solid_pattern>(color)));
    return;
  }
  const auto segments = hatch_segments(style);
  if (segments.empty())
    return;
  auto lines = std::make_shared<Geometry::Polyline>();
  for (const auto& s : segments) {
    lines->start_path(s.x0, s.y0);
    lines->line_to(s.x1, s.y1);
  }
  auto line_symbol = std::make_shared<cim::Symbol>();
  // The hatch lines are one unit wide in the fill's colour, whatever the style.
  line_symbol->add_layer(stroke_layer(1.0, color, cim::Cap_type::Round));
  auto tile = std::make_shared<cim::Vector_marker>();
  tile->add_graphic(lines, line_symbol);
  tile->m_frame = Geometry::Envelope_2D(-hatch_half, -hatch_half, hatch_half, hatch_half);
  // Tiles repeat by the frame, not by the reach of the lines' caps (which
  // would space horizontal lines one width apart).
  tile->set_envelope(tile->m_frame);
  symbol->add_layer(
      std::make_shared<cim::Fill_layer>(std::make_shared<cim::Texture_pattern>(tile, 0.0)));
}

// Lengths alternate between dash and gap. For a width of 2, dash_dot gives {4, 4, 1.035, 3.99};
// round caps add 2 to each dash and take 2 from each gap, so the dot shows about 3 long and its
// gap about 2. An empty result means an unbroken line.
std::vector<double> dash_template(Simple_line_symbol::Style style, double width)
{
  using S = Simple_line_symbol::Style;
  const double d = 2 * width;
  const double dot = 1.035, gap = d - 0.01;
  switch (style) {
  case S::dash:
    return {d, d};
  case S::dash_dot:
    return {d, d, dot, gap};
  case S::dash_dot_dot:
    return {d, d, dot, gap, dot, gap};
  case S::dot:
    return {dot, gap};
  default:
    return {};
  }
}

void add_stroke_layer(const std::shared_ptr<cim::Symbol>& symbol, const cim::Color_RGBA& color,
                      double width, Simple_line_symbol::Style style, cim::Cap_type cap)
{
  // Written as !(width > 0) so that a NaN width is turned away together with zero and negative
  // ones.
  if (!symbol || color.a == 0 || !(width > 0) || style == Simple_line_symbol::Style::null)
    return;
  auto layer = stroke_layer(width, color, cap);
  auto dashes = dash_template(style, width);
  if (!dashes.empty()) {
    // The effect goes on this layer and not on the symbol, so a fill or another stroke in the same
    // symbol is not dashed.
    auto effect = std::make_shared<cim::Geometric_effect>();
    effect->set_type(cim::effect_dashes);
    effect->set_as_double_array(0, std::move(dashes)); // dash template
    effect->set_as_integer(1, 1);                      // line dash ending: half pattern
    effect->set_as_double(2, 0.0);                     // offset along the line
    effect->set_as_double(3, 0.0);                     // custom ending offset
    layer->add_effect(effect);
  }
  symbol->add_layer(layer);
}

// The result is never null, but has no layers if both colours are transparent. The fill is added
// before the outline.
std::shared_ptr<cim::Symbol> build_fill_symbol(const cim::Color_RGBA& fill_color,
                                               const cim::Color_RGBA& outline_color,
                                               double outline_width)
{
  auto symbol = std::make_shared<cim::Symbol>();
  add_fill_layer(symbol, fill_color, Simple_fill_symbol::Style::solid);
  add_stroke_layer(symbol, outline_color, outline_width, Simple_line_symbol::Style::solid,
                   cim::Cap_type::Round);
  return symbol;
}

// Gives the outline centred on the origin in a box about s wide, or null for a style without a
// shape. The size must be positive and finite, which create_symbol_sms checks first.
std::shared_ptr<Geometry::Polygon> simple_marker_shape(Simple_marker_symbol::Style style, double s)
{
  using S = Simple_marker_symbol::Style;
  const double r = s / 2;
  std::vector<std::pair<double, double>> v;
  switch (style) {
  case S::circle: {
    // Chords leave the circle by at most a quarter point.
    double g = M_PI / 2;
    int n = 4;
    // Up to size 1 the circle is a plain four-cornered shape. The formula must not see much
    // smaller sizes: below 0.25 the argument of acos would fall under -1.
    if (s > 1) {
      // A chord over the angle g leaves a circle of radius s / 2 by s / 2 * (1 - cos(g / 2)),
      // which this g makes 0.25. For s = 10, g is about 0.635 and 2 * pi / g about 9.89, so 10
      // points are used.
      g = 2 * std::acos(1 - 0.5 / s);
      n = static_cast<int>(std::lround(2 * M_PI / g));
    }
    for (int i = 0; i < n; ++i)
      v.emplace_back(r * std::cos(i * g), -r * std::sin(i * g));
    break;
  }
  case S::cross: {
    // h is half the arm's width, which is a fifth of the size but at least 1.5. Size 10 gives h =
    // 1, while size 5 would give 0.5 and gets 0.75.
    const double h = 0.2 * s > 1.5 ? 0.1 * s : 0.75;
    v = {{h, r},   {h, h},   {r, h},   {r, -h}, {h, -h}, {h, -r},
         {-h, -r}, {-h, -h}, {-r, -h}, {-r, h}, {-h, h}, {-h, r}};
    break;
  }
  case S::diamond:
    v = {{-r, 0}, {0, r}, {r, 0}, {0, -r}};
    break;
  case S::square:
    v = {{-r, -r}, {-r, r}, {r, r}, {r, -r}};
    break;
  case S::x: {
    // Arms as wide as the cross's.
    const double h = 0.2 * s > 1.5 ? 0.2 * s * 0.7071067811865476 : 1.0606601717798214;
    // The sides of an arm lie on y = x + h and y = x - h, which are h times the root of 2 apart.
    // For size 10, h is 1.414 and the arm 2 wide, the same as the cross's.
    v = {{0, h},  {r - h, r},  {r, r - h},  {h, 0},  {r, h - r},  {r - h, -r},
         {0, -h}, {h - r, -r}, {-r, h - r}, {-h, 0}, {-r, r - h}, {h - r, r}};
    break;
  }
  case S::triangle: {
    // Height s, centroid on the origin.
    const double f = s * 0.5773502691896257;
    // The constant is one over the root of 3, which makes the sides equal. For size 9 the corners
    // are at heights -3, 6 and -3, which add up to zero.
    v = {{-f, -s / 3}, {0, 2 * s / 3}, {f, -s / 3}};
    break;
  }
  default:
    return nullptr;
  }
  auto shape = std::make_shared<Geometry::Polygon>();
  // The first corner is not repeated at the end, since a polygon's path closes itself.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0)
      shape->start_path(v[i].first, v[i].second);
    else
      shape->line_to(v[i].first, v[i].second);
  }
  if (style != S::circle) {
    shape->add_attribute(Geometry::Vertex_description::enum_id);
    // The loop starts at 1, so the first vertex keeps the attribute's default id. Circles do not
    // get the attribute at all.
    for (int i = 1; i < static_cast<int>(v.size()); ++i)
      shape->set_attribute(Geometry::Vertex_description::enum_id, i, 0, 1);
  }
  return shape;
}

// Returns a point symbol with exactly one marker layer in every case, so callers need no null
// check, even for a size or style that draws nothing.
std::shared_ptr<cim::Symbol> create_symbol_sms(Simple_marker_symbol::Style style, double size,
                                               const cim::Color_RGBA& color,
                                               Simple_line_symbol::Style outline_style,
                                               double outline_width,
                                               const cim::Color_RGBA& outline_color, double angle,
                                               double x_offset, double y_offset)
{
  std::shared_ptr<cim::Marker> marker;
  // A size of NaN or infinity has no shape (an infinite circle has no
  // chord angle), so such a marker draws nothing, as one of size 0.
  if (!(size > 0) || size == std::numeric_limits<double>::infinity()) {
    marker = std::make_shared<cim::Simple_marker>();
  } else {
    auto shape = simple_marker_shape(style, size);
    auto shape_symbol = std::make_shared<cim::Symbol>();
    if (shape)
      add_fill_layer(shape_symbol, color, Simple_fill_symbol::Style::solid);
    // The outline is held to a third of the size, so that it cannot swallow a small marker: at
    // size 9 an outline of 5 is drawn 3 wide. Size is known to be positive here.
    if (outline_width > 0 && outline_style != Simple_line_symbol::Style::null)
      add_stroke_layer(shape_symbol, outline_color, std::min(outline_width, size / 3),
                       outline_style, cim::Cap_type::Round);
    auto vector_marker = std::make_shared<cim::Vector_marker>();
    vector_marker->m_size = size;
    // A style without a shape leaves the marker in place but without graphics.
    if (shape)
      vector_marker->add_graphic(shape, shape_symbol);
    vector_marker->m_rotation = angle;
    vector_marker->m_offset_x = x_offset;
    vector_marker->m_offset_y = y_offset;
    marker = vector_marker;
  }
  auto layer = std::make_shared<cim::Marker_layer>();
  layer->m_marker = marker;
  auto symbol = std::make_shared<cim::Symbol>();
  symbol->m_symbol_type = cim::Symbol::symbol_point;
  symbol->add_layer(layer);
  return symbol;
}

std::shared_ptr<cim::Picture_marker>
create_picture_marker(float w, float h, double angle, double x_offset, double y_offset, int opacity,
                      const std::shared_ptr<HAL::Image_ARGB_32>& image, float x_anchor,
                      float y_anchor)
{
  // No picture, a picture without data, or a side that is zero, negative or NaN gives null. This
  // also keeps the division by h below from meeting a zero.
  if (!image || !image->has_data() || !(w > 0) || !(h > 0))
    return nullptr;
  auto marker = std::make_shared<cim::Picture_marker>();
  // The marker's size is its height; the width comes from the horizontal scale. A 40 by 20 picture
  // shown at 30 by 30 would be 60 wide at that height, and the scale of 20 * 30 / (40 * 30) = 0.5
  // brings it to 30.
  marker->m_size = h;
  marker->m_rotation = angle;
  marker->set_image_data(image);
  // Stretches the picture's own aspect to w by h.
  marker->m_scale_x =
      static_cast<float>(image->height()) * w / (static_cast<float>(image->width()) * h);
  marker->m_offset_x = x_offset;
  marker->m_offset_y = y_offset;
  marker->m_opacity = opacity;
  marker->m_anchor_point = {x_anchor, y_anchor};
  return marker;
}

std::shared_ptr<cim::Symbol> create_symbol_pms(float w, float h, double angle, double x_offset,
                                               double y_offset, int opacity,
                                               const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                               float x_anchor, float y_anchor)
{
  // The layer is added even when it ends up without a marker, so the symbol has one layer whether
  // or not the picture can be used.
  auto layer = std::make_shared<cim::Marker_layer>();
  if (image)
    layer->m_marker =
        create_picture_marker(w, h, angle, x_offset, y_offset, opacity, image, x_anchor, y_anchor);
  auto symbol = std::make_shared<cim::Symbol>();
  symbol->m_symbol_type = cim::Symbol::symbol_point;
  symbol->add_layer(layer);
  return symbol;
}

// Repeats the marker with the same kind of pattern as the hatches, but at the caller's angle
// instead of 0. The marker is shared, not copied, and a null symbol is ignored.
void add_picture_fill_layer(const std::shared_ptr<cim::Symbol>& symbol,
                            const std::shared_ptr<cim::Marker>& marker, double angle)
{
  if (symbol)
    symbol->add_layer(
        std::make_shared<cim::Fill_layer>(std::make_shared<cim::Texture_pattern>(marker, angle)));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
