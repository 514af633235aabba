// The 2D-kit font: typeface by family name and style (the default face when
// the family is missing), metrics and tables from the typeface, and glyph
// runs drawn in a halo pass and a text pass. Every query and drawing works
// on a copy of the font's paint, so one font serves all threads.
#include "skia_font.h"

#include "map_renderer/display_list.h"
#include "map_renderer/renderer_settings.h"

#include "text_chars.h"

#include "common/exception.h"

#include "platform/sk_canvas.h"
#include "platform/sk_typeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Turns glyph ids and pen positions into kit drawing calls, and answers metric and table questions
// from one paint set up in the constructor. A drawing call checks its input, then passes_ prepares
// a paint for the halo and one for the text, and runs_of splits the glyphs into draw calls or
// display list items. Text images take another path: draw_glyph_images_to snaps each glyph to a
// quarter pixel and composites a bitmap from glyph_image_. Those bitmaps are the state that
// changes while drawing, so a mutex guards them.
SkColor kit_color(Cim_rasterizer::Color_RGBA c)
{
  return SkColorSetARGB(c.a, c.r, c.g, c.b);
}

// The kit is handed two bytes per glyph, so the upper half of each id is dropped: 65541 would
// become 5. A negative count gives an empty vector.
std::vector<std::uint16_t> narrow(const std::uint32_t* glyphs, int count)
{
  std::vector<std::uint16_t> ids(std::size_t(count > 0 ? count : 0));
  for (std::size_t i = 0; i < ids.size(); ++i)
    ids[i] = std::uint16_t(glyphs[i]);
  return ids;
}

// Calls `emit(x, y, ids)` for the one run, or for each glyph on its own.
template <typename Emit>
void runs_of(Physical_font::Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
             const float* positions, const float* values, int count, Emit emit)
{
  // A whole run goes out in one call when there are no values and either no positions or the
  // single_run flag. Then just the first pair shifts the origin and the kit spaces the glyphs by
  // its own advances. Otherwise positions must hold two floats per glyph.
  if (!values && (!positions || (flags & Physical_font::single_run))) {
    float x = origin.fX, y = origin.fY;
    if (positions) {
      x += positions[0];
      y += positions[1];
    }
    emit(x, y, narrow(glyphs, count));
    return;
  }
  for (int i = 0; i < count; ++i)
    emit(origin.fX + positions[2 * i], origin.fY + positions[2 * i + 1], narrow(glyphs + i, 1));
}

} // namespace

std::shared_ptr<Skia_font> Skia_font::create(const Descriptor& descriptor)
{
  // make_shared needs a public constructor; the private Key argument is a type that code outside
  // the class cannot name.
  return std::make_shared<Skia_font>(descriptor, Key{});
}

Skia_font::Skia_font(const Descriptor& descriptor, Key) : Layout_engine_font(descriptor)
{
  const int kit_style = (descriptor.style & bold ? SkTypeface::kBold : 0) |
                        (descriptor.style & italic ? SkTypeface::kItalic : 0);
  std::shared_ptr<SkTypeface> typeface =
      SkTypeface::CreateFromName(descriptor.name.c_str(), SkTypeface::Style(kit_style));
  // An unknown family falls back to the default face. That may be null too, in which case
  // units_per_em_ keeps the value the base class gave it.
  if (!typeface)
    typeface = SkTypeface::RefDefault();
  if (typeface)
    units_per_em_ = std::uint16_t(typeface->getUnitsPerEm());
  paint_.setAntiAlias(descriptor.style & anti_aliased);
  paint_.setSubpixelText(true);
  paint_.setUnderlineText(descriptor.style & underline);
  paint_.setStrikeThruText(descriptor.style & strike_through);
  paint_.setTypeface(typeface);
  paint_.setTextSize(descriptor.size);
  SkPaint::FontMetrics m;
  // The metrics are read after typeface and size are set, as they depend on both. The kit's y axis
  // points down, so the signs are turned: an fAscent of -12 and an fDescent of 3 give ascent_ 12
  // and descender_ -3, and the line height is their difference, 15.
  line_spacing_ = paint_.getFontMetrics(&m);
  ascent_ = -m.fAscent;
  descender_ = -m.fDescent;
  vertical_ = paint_.isVerticalText();
}

std::uint32_t Skia_font::codepoint_to_glyph_(std::uint32_t code_point)
{
  SkPaint p = paint_;
  p.setTextEncoding(SkPaint::kUTF32_TextEncoding);
  std::uint16_t glyph = 0;
  // The length is in bytes, 4 for one UTF-32 unit. Anything but exactly one glyph back is reported
  // as glyph 0, the missing glyph.
  if (p.textToGlyphs(&code_point, 4, &glyph) != 1)
    return 0;
  return glyph;
}

Layout_engine_font::Glyph_metrics Skia_font::get_glyph_metrics_(std::uint32_t glyph)
{
  // The kit measures horizontal text only.
  if (vertical_)
    throw Common::Not_implemented_exception("Vertical metrics NIY", 11);
  SkPaint p = paint_;
  p.setTextEncoding(SkPaint::kGlyphID_TextEncoding);
  const std::uint16_t id = std::uint16_t(glyph);
  SkRect bounds;
  // The bounds are relative to the pen on the baseline with y down, so an fTop of -10 becomes a
  // bearing_y of 10. The length of 2 is again in bytes.
  const float advance = p.measureText(&id, 2, &bounds);
  Glyph_metrics m;
  if (advance < 0)
    return m;
  m.width = bounds.fRight - bounds.fLeft;
  m.height = bounds.fBottom - bounds.fTop;
  m.bearing_x = bounds.fLeft;
  m.bearing_y = -bounds.fTop;
  m.advance = advance;
  return m;
}

std::vector<std::uint8_t> Skia_font::get_font_table_(std::uint32_t tag)
{
  std::vector<std::uint8_t> bytes;
  const std::shared_ptr<SkTypeface>& typeface = paint_.getTypeface();
  if (!typeface)
    return bytes;
  const std::size_t size = typeface->getTableSize(tag);
  if (size == 0)
    return bytes;
  bytes.resize(size);
  // A short read counts as a failure and empties the result, so a caller gets either the whole
  // table or nothing. An empty vector also stands for no typeface and for a table the face lacks.
  if (typeface->getTableData(tag, 0, size, bytes.data()) != size) {
    Platform::log_print(Platform::log_error, "Ostrel", "Failed to fetch font table data");
    bytes.clear();
  }
  return bytes;
}

// Calls draw at most twice, halo first, so that the text's fill covers the inner half of the
// halo's stroke. The same paint object is changed between the calls, so a draw that keeps the
// paint must copy it.
template <typename Draw>
void Skia_font::passes_(const Cim_rasterizer::Flat::Text_info& info, Draw_flags flags,
                        Draw draw) const
{
  SkPaint p = paint_;
  p.setTextEncoding(SkPaint::kGlyphID_TextEncoding);
  if ((flags & halo) && info.halo_size > 0 && info.halo_color.a != 0) {
    const float width = p.getStrokeWidth();
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeJoin(SkPaint::kRound_Join);
    p.setStrokeCap(SkPaint::kRound_Cap);
    // The stroke is centred on the outline and half of it falls outside, hence the doubling. With
    // 96 pixels per inch and a conversion factor of 72, a halo of 3 points is 4 pixels and the
    // stroke is 8 wide.
    p.setStrokeWidth(info.halo_size * pixels_per_inch() / points_conversion_factor() * 2);
    p.setColor(kit_color(info.halo_color));
    draw(p);
    p.setStrokeWidth(width);
  }
  if ((flags & text) && info.text_color.a != 0) {
    p.setStyle(SkPaint::kFill_Style);
    p.setColor(kit_color(info.text_color));
    draw(p);
  }
}

void Skia_font::draw_glyphs_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                               Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                               const float* positions, const float* values, int count)
{
  if (!glyphs || count <= 0)
    return;
  passes_(info, flags, [&](const SkPaint& p) {
    runs_of(flags, origin, glyphs, positions, values, count,
            [&](float x, float y, const std::vector<std::uint16_t>& ids) {
              canvas.drawText(ids.data(), ids.size() * 2, x, y, p);
            });
  });
}

// Each pass adds a style item and then its text items under the same key, so the style comes
// before the text it belongs to. The paint is copied into the style because passes_ goes on to
// change its own.
void Skia_font::draw_glyphs_to(Display_list& list, const Cim_rasterizer::Flat::Text_info& info,
                               Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                               const float* positions, const float* values, int count, int key)
{
  if (!glyphs || count <= 0)
    return;
  passes_(info, flags, [&](const SkPaint& p) {
    auto style = std::make_shared<Display_list::Style>();
    style->m_paint = p;
    list.add_item(key, style);
    runs_of(flags, origin, glyphs, positions, values, count,
            [&](float x, float y, std::vector<std::uint16_t> ids) {
              auto item = std::make_shared<Display_list::Text>();
              item->m_x = x;
              item->m_y = y;
              item->m_glyphs = std::move(ids);
              list.add_item(key, item);
            });
  });
}

std::shared_ptr<SkBitmap> Skia_font::draw_glyph(const Cim_rasterizer::Flat::Text_info& info,
                                                Draw_flags flags, SkSize padding,
                                                std::uint32_t glyph)
{
  const Glyph_metrics m = glyph_metrics(glyph);
  // The margin depends on the halo colour and size but not on the flags, so a glyph's bitmap has
  // the same size for a halo pass and a text pass.
  const float h = info.halo_color.a != 0
                      ? info.halo_size * pixels_per_inch() / points_conversion_factor()
                      : 0.0f;
  const float ex = h + padding.fWidth, ey = h + padding.fHeight;
  // With an advance of 10, ascent_ 12, descender_ -3, a 2-pixel halo and padding of 1, ex and ey
  // are 3, the bitmap is 16 by 21 and the pen lands at (3, 15).
  const SkSize size{m.advance + 2 * ex, ascent_ - descender_ + 2 * ey};
  const float position[2] = {0, ascent_};
  return draw_glyphs(info, flags & ~single_run, size, SkPoint{ex, ey}, &glyph, position, nullptr,
                     1);
}

std::size_t Skia_font::Image_key_hash::operator()(const Image_key& k) const
{
  std::uint64_t h = k.glyph;
  h = h * 1000003u ^ k.color;
  h = h * 1000003u ^ k.halo_bits;
  // Pass and quarters take a byte each, so they cannot overlap: pass 1 with quarters 2 and 3 packs
  // to 0x10203. The last step folds the high bits into the low ones. A collision costs time only,
  // since operator== compares every field.
  h = h * 1000003u ^ (std::uint32_t(k.pass) << 16 | std::uint32_t(k.x_quarter) << 8 | k.y_quarter);
  return std::size_t(h ^ (h >> 29));
}

// The key must describe pass_paint and reach completely, because a hit returns the stored image
// without looking at either. The result is a copy that shares the bitmap, so it stays valid when
// another thread empties the cache.
Skia_font::Glyph_image Skia_font::glyph_image_(const SkPaint& pass_paint, const Image_key& key,
                                               float reach)
{
  // Misses are drawn under the lock too: they are rare once a font's few
  // glyphs are made, and the kit's rasteriser is then never entered for the
  // same font by two threads at once.
  std::lock_guard<std::mutex> lock(images_mutex_);
  const auto it = images_.find(key);
  if (it != images_.end())
    return it->second;
  const Glyph_metrics m = glyph_metrics(key.glyph);
  Glyph_image made;
  // The spare pixels leave room for the rounding, the quarter offset and soft edges. A bearing_x
  // of 0.6, a width of 7.2 and no reach give left -1 and width 11, so the bitmap spans -1 to 10
  // while the ink at offset 0.75 ends at 8.55.
  made.left = int(std::floor(m.bearing_x - reach)) - 1;
  made.top = int(std::floor(-m.bearing_y - reach)) - 1;
  const int width = int(std::ceil(m.width + 2 * reach)) + 3,
            height = int(std::ceil(m.height + 2 * reach)) + 3;
  // A glyph without ink, such as a space, is stored with a null bitmap, so it is not measured
  // again at its next use.
  if (m.width > 0 && m.height > 0) {
    auto bitmap = std::make_shared<SkBitmap>();
    bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
    if (bitmap->allocPixels()) {
      bitmap->eraseColor(0);
      SkCanvas canvas(*bitmap);
      const std::uint16_t id = std::uint16_t(key.glyph);
      // The pen sits at -left and -top, so placing the bitmap at the pen plus left and top puts
      // the ink back where it belongs.
      canvas.drawText(&id, 2, float(-made.left) + key.x_quarter / 4.0f,
                      float(-made.top) + key.y_quarter / 4.0f, pass_paint);
      made.bitmap = std::move(bitmap);
    }
  }
  // The cache is emptied as a whole once full, before the insertion, so the new image survives.
  if (images_.size() >= max_glyph_images)
    images_.clear();
  return images_.emplace(key, made).first->second;
}

bool Skia_font::draw_glyph_images_to(SkCanvas& canvas, const Cim_rasterizer::Flat::Text_info& info,
                                     Draw_flags flags, SkPoint origin, const std::uint32_t* glyphs,
                                     const float* positions, int count)
{
  // Decorations run under whole runs, not glyph by glyph.
  if (!glyphs || !positions || count <= 0 || paint_.isUnderlineText() || paint_.isStrikeThruText())
    return false;
  passes_(info, flags, [&](const SkPaint& p) {
    // Passes come halo first: a stroked paint is the halo's.
    const bool halo_pass = p.getStyle() == SkPaint::kStroke_Style;
    const float reach = halo_pass ? p.getStrokeWidth() / 2 : 0.0f;
    std::uint32_t halo_bits = 0;
    // The float's bits go into the key, so that equality and hash agree exactly on the halo's
    // size.
    std::memcpy(&halo_bits, &reach, sizeof halo_bits);
    for (int i = 0; i < count; ++i) {
      const float x = origin.fX + positions[2 * i], y = origin.fY + positions[2 * i + 1];
      // Floor, unlike a cast, also works left of zero: -0.3 gives -1 and a fraction of 0.7, which
      // is quarter 2. The min with 3 is for a tiny negative x, whose fraction rounds to 1 and
      // would give quarter 4.
      const float fx = std::floor(x), fy = std::floor(y);
      Image_key key{glyphs[i],
                    p.getColor(),
                    halo_bits,
                    std::uint8_t(halo_pass ? 1 : 0),
                    std::uint8_t(std::min(3, int((x - fx) * 4))),
                    std::uint8_t(std::min(3, int((y - fy) * 4)))};
      const Glyph_image image = glyph_image_(p, key, reach);
      // The bitmap lands on whole pixels, the fraction being already drawn into it, so no
      // resampling is needed.
      if (image.bitmap)
        canvas.drawBitmap(*image.bitmap, fx + float(image.left), fy + float(image.top));
    }
  });
  return true;
}

std::shared_ptr<SkBitmap> Physical_font::draw_glyphs(const Cim_rasterizer::Flat::Text_info& info,
                                                     Draw_flags flags, SkSize size, SkPoint origin,
                                                     const std::uint32_t* glyphs,
                                                     const float* positions, const float* values,
                                                     int count)
{
  // The symbol text info carries no background colour: flag 1 clears to
  // transparent black as the plain case does.
  std::shared_ptr<SkBitmap> bitmap = new_text_bitmap(
      size.fWidth, size.fHeight, "Physical_font::draw_glyphs FAILED, SkBitmap is NULL or empty");
  // A bitmap without pixels goes back as it is, with nothing drawn, so callers test isNull rather
  // than the pointer.
  if (bitmap->isNull())
    return bitmap;
  SkCanvas canvas(*bitmap);
  draw_glyphs_to(canvas, info, flags, origin, glyphs, positions, values, count);
  return bitmap;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
