// Texts of the canvas draw helper: a text is laid out at the pixel size the
// device and reference scales give its font, aligned about its anchor,
// turned by the placement's angle and drawn glyph run by glyph run, halo
// first, onto the canvas (and into the halo mask of a selected item) or
// recorded into the display list.
#include "map_renderer/canvas_draw_helper.h"

#include "map_renderer/layout_engine_font.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/text_layout.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Halo, then fill, each pass as one run.
constexpr Physical_font::Draw_flags text_draw_flags = 271;

} // namespace

// Makes the font at its device pixel size. The points factor cancels out of that size: with a
// factor of 2, a device scale of 2 and a ratio of 1, text_scale is 1 and a font of size 10 becomes
// 1 * (10 * 2) = 20 pixels. Callers multiply the halo by the same text_scale.
std::shared_ptr<Layout_engine_font>
Canvas_draw_helper::layout_font_(const Cim_rasterizer::Flat::Font_info& font,
                                 float& text_scale) const
{
  const float points = pixels_per_inch() / points_conversion_factor();
  text_scale = float(device_scale_x() * ref_scale_ratio()) / points;
  Layout_engine_font::Descriptor d;
  d.name = font.family_name;
  d.size = text_scale * (font.size * points);
  d.style = Layout_engine_font::style_from_font_info(font);
  // The hash is taken from the name, size and style, so these must be set first.
  d.hash = Layout_engine_font::descriptor_hash(d.name, d.size, d.style);
  return Layout_font_factory::create(d);
}

namespace {

// A fully transparent halo counts as none, so that it takes up no room in the layout or in the
// measured box.
float text_halo(const Cim_rasterizer::Flat::Text_info& info)
{
  return info.halo_size > 0 && info.halo_color.a != 0 ? info.halo_size : 0.0f;
}

} // namespace

void Canvas_draw_helper::draw_text(const std::string& text,
                                   const Cim_rasterizer::Flat::Font_info& font,
                                   const Cim_rasterizer::Flat::Text_info& info,
                                   const Placement& placement)
{
  // The negated test also rejects a NaN size.
  if (!(font.size > 0))
    return;
  float t = 0;
  const std::shared_ptr<Layout_engine_font> layout_font = layout_font_(font, t);
  const float halo = text_halo(info);
  const Text_layout::Glyph_runs runs = Text_layout::create_compatible(text)->layout(
      layout_font, halo * t, text, info.horizontal_alignment, info.vertical_alignment, 2, 0,
      info.right_to_left);
  const float W = runs.width, H = runs.height;
  const Geometry::Point_2D at =
      to_dev_transfo().transform(Geometry::Point_2D(placement.x, placement.y));

  // The distance from the top left corner of the laid out block to its anchor. A block of 40 by
  // 10, centred and in the middle, has a = 20 and b = 5, so at (100, 50) without an offset it
  // starts at (80, 45). Left alignment keeps a at 0.
  double a = 0, b = 0;
  switch (info.horizontal_alignment) {
  case Cim_rasterizer::Flat::Text_info::center:
    a = W * 0.5;
    break;
  case Cim_rasterizer::Flat::Text_info::right:
    a = W;
    break;
  default:
    break;
  }
  switch (info.vertical_alignment) {
  case Cim_rasterizer::Flat::Text_info::bottom:
    b = H;
    break;
  case Cim_rasterizer::Flat::Text_info::middle:
    b = H * 0.5;
    break;
  case Cim_rasterizer::Flat::Text_info::top:
    b = 0;
    break;
  case Cim_rasterizer::Flat::Text_info::baseline:
    b = H + layout_font->descender();
    break;
  default:
    break;
  }
  const float x0 = float((at.x + placement.offset_x) - a);
  const float y0 = float((at.y - placement.offset_y) - b);

  SkMatrix matrix;
  if (placement.angle != 0) {
    // Adding a and b back gives the aligned anchor with its offset, so the text turns about that
    // point and not about the block's corner.
    const float px = float(x0 + a), py = float(y0 + b);
    matrix.setTranslate(-px, -py);
    matrix.postRotate(float(placement.angle * 57.29577951308232));
    matrix.postTranslate(px, py);
  }
  const bool transformed = !matrix.isIdentity();
  const bool highlight = highlighted_(false);

  // The override goes into a copy. It is skipped while rasterising, so that a bitmap kept for
  // reuse holds the text's own colours.
  Cim_rasterizer::Flat::Text_info colours = info;
  if (!m_rasterizing && m_override_color.a != 0) {
    colours.text_color = m_override_color;
    colours.halo_color = m_override_color;
  }
  const Text_layout::Position origin{x0, y0};

  // When recording, the matrix and the highlight go in ahead of the glyph runs, and a default
  // Transform after them ends the rotation for later items.
  if (m_display_list) {
    if (transformed) {
      auto item = std::make_shared<Display_list::Transform>();
      item->m_matrix = matrix;
      add_(item);
    }
    if (highlight)
      add_(std::make_shared<Display_list::Highlight>());
    for (const Text_layout::Glyph_run& run : runs.runs)
      run.draw_to(*m_display_list, colours, origin, text_draw_flags, m_drawing_level);
    if (transformed)
      add_(std::make_shared<Display_list::Transform>());
    return;
  }

  SkCanvas* mask = highlight ? highlight_canvas_() : nullptr;
  push_matrix_(matrix, mask);
  if (mask) {
    const float L = float(2 + (halo * device_scale_x()) * 0.5);
    // Must come after push_matrix_, since the mask's current matrix maps this rectangle.
    join_highlight_bounds_(*mask, SkRect{x0 - L, y0 - L, x0 + W + L, y0 + H + L});
    Cim_rasterizer::Flat::Text_info opaque = colours;
    // The mask records where the text is, not how strongly it shows, so translucent text is drawn
    // into it at full alpha. The halo is made opaque only if there is one, or an invisible halo
    // would widen the mask.
    opaque.text_color.a = 255;
    if (halo > 0)
      opaque.halo_color.a = 255;
    for (const Text_layout::Glyph_run& run : runs.runs)
      run.draw_to(*mask, opaque, origin, text_draw_flags);
  }
  for (const Text_layout::Glyph_run& run : runs.runs)
    run.draw_to(*m_canvas, colours, origin, text_draw_flags);
  pop_matrix_(matrix, mask);
}

// Measures with the same font and halo scale as draw_text and divides the device scale out again:
// 40 pixels at a device scale of 2 give 20. The reference scale ratio stays in the result.
Geometry::Envelope_2D Canvas_draw_helper::get_text_box(const std::string& text,
                                                       const Cim_rasterizer::Flat::Font_info& font,
                                                       const Cim_rasterizer::Flat::Text_info& info)
{
  float t = 0;
  const std::shared_ptr<Layout_engine_font> layout_font = layout_font_(font, t);
  Geometry::Envelope_2D box = Text_layout::create_compatible(text)->measure(
      layout_font, text_halo(info) * t, text, info.horizontal_alignment, info.vertical_alignment,
      0);
  box.scale(1.0 / device_scale_x());
  return box;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
