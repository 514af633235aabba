// The glyph rasterizer. Marker images go through the symbol model's own
// marker walk at a device scale chosen to fit the requested size; line
// strips are drawn directly: a base line of alpha 1 keeps a trace of
// coverage along the whole strip (gaps included, so the line sequence's
// selection halo has something to grow from) and the round-capped pattern
// segments are stroked over it at the unrounded width. Failures are logged
// and give an empty image: the textures manager then makes no glyph.
#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"

#include "cim_rasterizer/marker.h"
#include "common/exception.h"
#include "geometry/multi_path.h"
#include "hal/image_argb_32.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/sk_canvas.h"
#include "platform/system_log.h"

#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

// The placement angle is in radians, while SkMatrix::postRotate in draw_image takes degrees.
constexpr double degrees_per_radian = 57.29577951308232;

void log_error(const char* message)
{
  Platform::log_print(Platform::log_error, "Ostrel", "%s", message);
}

SkColor kit_color(Cim_rasterizer::Color_RGBA c)
{
  return SkColorSetARGB(c.a, c.r, c.g, c.b);
}

// The cap goes over by its number, so Cap_type and the kit's caps must keep the same order. A
// value outside 0 to 2 becomes 0, the kit's butt cap.
int kit_cap(Cim_rasterizer::Cap_type cap)
{
  const int value = static_cast<int>(cap);
  return value >= 0 && value <= 2 ? value : 0;
}

// Passed by number as in kit_cap; a value outside 0 to 2 becomes 0, the kit's miter join.
int kit_join(Cim_rasterizer::Join_type join)
{
  const int value = static_cast<int>(join);
  return value >= 0 && value <= 2 ? value : 0;
}

// Every vertex of every part through the transformation, narrowed to floats.
void to_path(SkPath& path, const Geometry::Multi_path& mp, const Geometry::Transformation_2D& t)
{
  // The same SkPath is refilled for each shape; rewind drops the old points but keeps their
  // storage.
  path.rewind();
  for (int part = 0; part < mp.get_path_count(); ++part) {
    const int start = mp.get_path_start(part), end = mp.get_path_end(part);
    // A part without vertices is skipped before its first point is read.
    if (start >= end)
      continue;
    Point_2D p = t.transform(mp.get_xy(start));
    path.moveTo(float(p.x), float(p.y));
    for (int i = start + 1; i < end; ++i) {
      p = t.transform(mp.get_xy(i));
      path.lineTo(float(p.x), float(p.y));
    }
    if (mp.is_closed_path(part))
      path.close();
  }
}

// Hands a finished bitmap over as an image, or logs `failure` and returns null, so the caller has
// only the null to pass on.
std::shared_ptr<HAL::Image_ARGB_32> wrap(const std::shared_ptr<SkBitmap>& bitmap,
                                         const char* failure)
{
  auto image = HAL::Image_ARGB_32::create();
  if (!image || !image->set_from_sk_bitmap(bitmap)) {
    log_error(failure);
    return nullptr;
  }
  return image;
}

} // namespace

Glyph_rasterizer::Glyph_rasterizer() = default;
Glyph_rasterizer::~Glyph_rasterizer() = default;

bool Glyph_rasterizer::new_target_(int width, int height, const char* caller)
{
  // The old target goes first, so after any failure below target_ is null and the drawing
  // callbacks do nothing.
  target_.reset();
  try {
    // A new bitmap each time instead of clearing the last one: an image made earlier was given the
    // same shared pointer and may still hold it.
    target_ = std::make_shared<SkBitmap>();
  } catch (const std::bad_alloc&) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "SymbolDrawHelper::%s FAILED to create_ SkBitmap", caller);
    return false;
  }
  // Both caps apply: 8192 x 2048 is exactly the 16,777,216 pixels allowed, 8192 x 2049 is refused.
  // A refused size leaves the bitmap without pixels, so the test below reports it together with a
  // failed allocation.
  if (width > 0 && height > 0 && width <= max_image_side && height <= max_image_side &&
      std::int64_t(width) * height <= max_image_pixels) {
    target_->setConfig(SkBitmap::kARGB_8888_Config, width, height);
    target_->allocPixels();
  }
  if (target_->isNull() || target_->empty()) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "SymbolDrawHelper::%s FAILED, SkBitmap is NULL or empty", caller);
    target_.reset();
    return false;
  }
  // allocPixels does not clear the memory, and the shapes are blended over what is already there.
  target_->eraseColor(SK_ColorTRANSPARENT);
  return true;
}

void Glyph_rasterizer::paint_path_(const SkPaint& paint)
{
  // A new canvas has the identity matrix, which is what is wanted: to_path has already put path_
  // and clip_ in device pixels. An empty clip_ means no clipping, the state that pop_clip_path
  // leaves.
  SkCanvas canvas(*target_);
  if (!clip_.isEmpty())
    canvas.clipPath(clip_, SkRegion::kIntersect_Op, false);
  canvas.drawPath(path_, paint);
}

void Glyph_rasterizer::draw_solid_fill(const Geometry::Multi_path& path,
                                       Cim_rasterizer::Color_RGBA color)
{
  if (!target_ || target_->isNull()) {
    log_error("SymbolDrawHelper::draw_solid_fill FAILED, Bitmap null or empty");
    return;
  }
  to_path(path_, path, to_dev_transfo());
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kFill_Style);
  paint.setColor(kit_color(color));
  paint_path_(paint);
}

void Glyph_rasterizer::draw_stroke(const Geometry::Multi_path& path, double width,
                                   Cim_rasterizer::Cap_type cap, Cim_rasterizer::Join_type join,
                                   Cim_rasterizer::Color_RGBA color)
{
  // Written as a negation so that NaN is turned away along with zero and negative widths. It comes
  // before the target check, so such a stroke is not logged.
  if (!(width > 0))
    return;
  if (!target_ || target_->isNull()) {
    log_error("SymbolDrawHelper::draw_stroke FAILED, Bitmap null or empty");
    return;
  }
  to_path(path_, path, to_dev_transfo());
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  // At least one pixel wide: a width of 0.3 is drawn as 1. The kit would otherwise draw thin lines
  // fainter and fainter.
  paint.setStrokeWidth(float(std::max(width, 1.0)));
  paint.setStrokeCap(kit_cap(cap));
  paint.setStrokeJoin(kit_join(join));
  paint.setColor(kit_color(color));
  paint_path_(paint);
}

void Glyph_rasterizer::push_clip_path(const Geometry::Multi_path& path)
{
  // Transformed now, not when it is used: a later change of device scale or anchor does not move a
  // clip already set.
  to_path(clip_, path, to_dev_transfo());
}

void Glyph_rasterizer::pop_clip_path()
{
  clip_.rewind();
}

void Glyph_rasterizer::draw_image(const std::shared_ptr<Cim_rasterizer::Flat::Image>& image,
                                  const Placement& placement)
{
  if (!image || !image->image || !target_ || target_->isNull())
    return;
  const std::shared_ptr<SkBitmap>& raster = image->image->sk_bitmap();
  if (!raster || raster->isNull() || raster->width() <= 0 || raster->height() <= 0)
    return;
  // p is the placement's origin in device pixels, and g the number of pixels to one unit of the
  // image's size and offsets.
  const Point_2D p = to_dev_transfo().transform(Point_2D(placement.x, placement.y));
  const double g = device_scale_x() * ref_scale_ratio();
  const double w = raster->width(), h = raster->height();
  // The pivot is the origin moved by the offset. Offsets count y upwards and the device counts it
  // downwards, hence the minus.
  const float pivot_x = float(p.x + g * placement.offset_x),
              pivot_y = float(p.y - g * placement.offset_y);
  SkMatrix matrix;
  // The pivot is moved to zero, scaled and turned about, then moved back, so it stays fixed. In
  // another order the image would drift as its size or angle changes.
  matrix.setTranslate(-pivot_x, -pivot_y);
  // Takes raster pixels to the wanted size: a raster 64 wide for an image of width 16 with g = 2
  // is scaled by 2 * 16 / 64 = 0.5 and covers 32 pixels.
  matrix.postScale(float(g * image->width / w), float(g * image->height / h));
  if (placement.angle != 0)
    matrix.postRotate(float(placement.angle * degrees_per_radian));
  matrix.postTranslate(pivot_x, pivot_y);
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setFilterBitmap(true);
  SkCanvas canvas(*target_);
  if (!clip_.isEmpty())
    canvas.clipPath(clip_, SkRegion::kIntersect_Op, false);
  canvas.setMatrix(matrix);
  // The position is given before the matrix applies. Relative to the pivot the raster's centre is
  // at (anchor_x, -anchor_y), so the anchor shift is in raster pixels and is scaled and turned
  // with the image.
  canvas.drawBitmap(*raster, float(p.x - w / 2 + image->anchor_x + g * placement.offset_x),
                    float(p.y - h / 2 - image->anchor_y - g * placement.offset_y), &paint);
}

// Text images are made by create_text_image through Text_layout, which does not use these
// callbacks.
Geometry::Envelope_2D Glyph_rasterizer::get_text_box(const std::string&,
                                                     const Cim_rasterizer::Flat::Font_info&,
                                                     const Cim_rasterizer::Flat::Text_info&)
{
  throw Common::Not_implemented_exception("Symbol_draw_helper_cpp::get_text_box",
                                          Common::component_map_renderer);
}

void Glyph_rasterizer::draw_text(const std::string&, const Cim_rasterizer::Flat::Font_info&,
                                 const Cim_rasterizer::Flat::Text_info&, const Placement&)
{
  throw Common::Not_implemented_exception("Symbol_draw_helper_cpp::draw_text",
                                          Common::component_map_renderer);
}

Geometry::Envelope_2D Glyph_rasterizer::get_text_box(const std::string&,
                                                     const Cim_rasterizer::Font_info&,
                                                     const Cim_rasterizer::Text_info&)
{
  throw Common::Not_implemented_exception("Symbol_draw_helper_cpp::get_text_box",
                                          Common::component_map_renderer);
}

void Glyph_rasterizer::draw_text(const std::string&, const Cim_rasterizer::Font_info&,
                                 const Cim_rasterizer::Text_info&, const Placement&)
{
  throw Common::Not_implemented_exception("Symbol_draw_helper_cpp::draw_text",
                                          Common::component_map_renderer);
}

// The order matters: the target gives the height the device anchor is computed from, and scale and
// anchor must be set before the origin is transformed and before draw_marker calls back into the
// draw methods.
std::shared_ptr<HAL::Image_ARGB_32> Glyph_rasterizer::create_symbol_image(
    const std::shared_ptr<Cim_rasterizer::Marker>& marker, float width, float height,
    Point_2D& anchor, Point_2D& top_left, Point_2D& bottom_right, int padding_x, int padding_y)
{
  // Checked before the sizes become ints (and the target checks the cap).
  if (!marker || !(width >= 0 && width <= max_image_side) ||
      !(height >= 0 && height <= max_image_side))
    return nullptr;
  // Fractions round up before the padding is added: a width of 20.3 with padding 4 gives 25
  // pixels.
  if (!new_target_(int(std::ceil(width)) + padding_x, int(std::ceil(height)) + padding_y,
                   "create_symbol_image"))
    return nullptr;
  Geometry::Envelope_2D envelope = marker->get_envelope();
  if (envelope.is_empty())
    envelope.set_coords(0, 0, 0, 0);
  const double dx = envelope.get_width(), dy = envelope.get_height();
  // The smaller ratio keeps the whole marker in the box: an envelope of 10 x 20 in 40 x 40 gives
  // min(4, 2) = 2, so it covers 20 x 40 and the spare width stays on the right. An envelope flat
  // in either direction would divide by zero and is drawn at scale 1.
  const double s = dx > 0 && dy > 0 ? std::min(width / dx, height / dy) : 1.0;
  const double H = target_->height();
  // The negative y scale turns the symbol's upward y into the bitmap's downward y.
  set_device_scale(s, -s);
  // Chosen so that xmin lands at half the padding: with xmin = -5, s = 2 and padding 4 the anchor
  // is 2 + 10 = 12, and xmin goes to 12 - 10 = 2. Likewise ymin lands half a padding above the
  // bottom edge.
  set_device_anchor(padding_x / 2.0 - s * envelope.xmin, H + s * envelope.ymin - padding_y / 2.0);
  anchor = to_dev_transfo().transform(Point_2D(0, 0));
  // A clip left from earlier drawing would cut this marker.
  clip_.rewind();
  draw_marker(marker);
  // The glyph's corners lie one pixel inside the bitmap on each side.
  top_left = Point_2D(1, 1);
  bottom_right = Point_2D(target_->width() - 1, target_->height() - 1);
  auto image = HAL::Image_ARGB_32::create(target_);
  if (!image || !image->has_data()) {
    log_error("SymbolDrawHelper::create_symbol_image FAILED, could not create_ Image_ARGB_32");
    return nullptr;
  }
  return image;
}

std::shared_ptr<HAL::Image_ARGB_32>
Glyph_rasterizer::create_line_image(float width, Simple_line_symbol::Style style, Point_2D& anchor,
                                    Point_2D& top_left, Point_2D& bottom_right)
{
  using Style = Simple_line_symbol::Style;
  const float S = float(Vector_pipeline::selection_size_in_pixels());
  // Without a width: the null style's faint strip with unit 2 (dot length
  // half a unit).
  float base_width = 1, u = 2, H = 2 * S + 3, d = 1;
  // Also true for NaN. The style becomes null whatever was asked for, so only the base line is
  // drawn.
  if (!(width > 0)) {
    style = Style::null;
  } else {
    const float c = std::ceil(width);
    base_width = c;
    // Pattern lengths are multiples of u, a whole number of at least 2, so a one-pixel line still
    // has gaps that can be seen.
    u = std::max(c, 2.0f);
    H = c + 2 * S + 2;
    // Only the dot's length between its caps; the round caps add the line width. At width 5 it is
    // 0.5, drawn 5.5 long; at width 1 it is 1, drawn 2 long.
    d = c <= 1 ? 0.5f * u : 0.1f * u;
  }
  const float y = H / 2;

  // Pattern segments along the centre line and the strip's width.
  struct Segment {
    float from, to;
  };
  Segment segments[3];
  int count = 0;
  float strip = 2;
  switch (style) {
  case Style::dash:
    // Starting at half a unit leaves room for the round cap. For width 4, u is 4: the segment runs
    // from 2 to 10, its caps reach 0 and 12, and the gap from 12 to 16 ends the strip, so copies
    // laid end to end repeat evenly.
    segments[count++] = {0.5f * u, 2.5f * u};
    strip = 4 * u;
    break;
  case Style::dash_dot:
    segments[count++] = {0.5f * u, 2.5f * u};
    segments[count++] = {4.5f * u, 4.5f * u + d};
    strip = 6 * u;
    break;
  case Style::dash_dot_dot:
    segments[count++] = {0.5f * u, 2.5f * u};
    segments[count++] = {4.5f * u, 4.5f * u + d};
    segments[count++] = {6.5f * u, 6.5f * u + d};
    strip = 8 * u;
    break;
  case Style::dot:
    segments[count++] = {0.5f * u, 0.5f * u + d};
    strip = 2 * u;
    break;
  // Solid and null come here, and any other value. The segment spans the whole two-pixel strip, so
  // a solid line has no gap; for null it is not drawn.
  default:
    segments[count++] = {0, 2};
    strip = 2;
    break;
  }
  // Nothing is cut off, as u is whole and each strip is a whole multiple of it, or 2.
  const int strip_width = int(strip);
  const int strip_height = int(H);
  // Long patterns meet the side cap first: dash_dot_dot at width 1025 needs 8200 pixels, more than
  // 8192, and gives no image.
  if (!new_target_(strip_width, strip_height, "create_line_image"))
    return nullptr;

  SkCanvas canvas(*target_);
  SkPaint paint;
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeCap(SkPaint::kRound_Cap);
  paint.setStrokeJoin(SkPaint::kMiter_Join);
  // A solid line covers its strip without gaps and needs no base.
  if (style != Style::solid) {
    SkPath base;
    base.moveTo(0, y);
    base.lineTo(float(strip_width), y);
    // With antialiasing a partly covered pixel would get a share of alpha 1, which can round to
    // nothing. The round caps at both ends fall outside the bitmap, so the base reaches its edges
    // at full height.
    paint.setAntiAlias(false);
    paint.setColor(SkColorSetARGB(1, 255, 255, 255));
    paint.setStrokeWidth(base_width);
    canvas.drawPath(base, paint);
  }
  if (style != Style::null) {
    SkPath pattern;
    for (int i = 0; i < count; ++i) {
      pattern.moveTo(segments[i].from, y);
      pattern.lineTo(segments[i].to, y);
    }
    paint.setAntiAlias(true);
    paint.setColor(SkColorSetARGB(255, 255, 255, 255));
    paint.setStrokeWidth(width);
    canvas.drawPath(pattern, paint);
  }
  auto image = wrap(
      target_,
      "SymbolDrawHelper::create_line_image FAILED, could not set Image_ARGB_32 from SkBitmap*");
  if (!image)
    return nullptr;
  anchor = Point_2D(0, y);
  top_left = Point_2D(0, 0);
  bottom_right = Point_2D(strip_width, H);
  return image;
}

std::shared_ptr<HAL::Image_ARGB_32> Glyph_rasterizer::create_text_image(
    float& width, float& height, const std::shared_ptr<Layout_engine_font>& font,
    const std::shared_ptr<Text_layout>& layout, const Cim_rasterizer::Text_info& info,
    const std::string& text, Text_layout::Trim_flags trim, Point_2D& anchor, Point_2D& top_left,
    Point_2D& bottom_right, int padding_x, int padding_y)
{
  // The negated test refuses a NaN font size too.
  if (!font || !layout || !(font->descriptor().size > 0))
    return nullptr;
  const Cim_rasterizer::Flat::Text_info flat = Cim_rasterizer::to_flat_text_info(info);
  // A fully transparent outline counts as no halo, so the layout is given a halo width of 0.
  const float halo = info.outline_color.a != 0 ? info.outline_width : 0.0f;
  const Text_layout::Glyph_runs runs =
      layout->layout(font, halo, text, flat.horizontal_alignment, flat.vertical_alignment, 2, trim,
                     info.right_to_left);
  // Set before the bitmap is drawn, so the caller gets the block's size, without padding, even
  // when the image then fails.
  width = runs.width;
  height = runs.height;
  std::shared_ptr<SkBitmap> bitmap =
      runs.draw(flat, float(padding_x), float(padding_y),
                Physical_font::background | Physical_font::halo | Physical_font::text);
  auto image = HAL::Image_ARGB_32::create(bitmap);
  if (!image || !image->has_data()) {
    log_error("SymbolDrawHelper::create_text_image FAILED, could not create_ Image_ARGB_32");
    return nullptr;
  }
  top_left = Point_2D(0, 0);
  bottom_right = Point_2D(image->width(), image->height());
  // With padding 4 and a block 60 wide, x is 4 for left and justify, 34 for center and 64 for
  // right. The padding is on both sides, so only the left one counts here.
  switch (info.horizontal_alignment) {
  case Cim_rasterizer::Text_info::left:
  case Cim_rasterizer::Text_info::justify:
    anchor.x = padding_x;
    break;
  case Cim_rasterizer::Text_info::center:
    anchor.x = padding_x + runs.width / 2;
    break;
  case Cim_rasterizer::Text_info::right:
    anchor.x = padding_x + runs.width;
    break;
  }
  switch (info.vertical_alignment) {
  case Cim_rasterizer::Text_info::bottom:
    anchor.y = padding_y + runs.height;
    break;
  case Cim_rasterizer::Text_info::middle:
    anchor.y = padding_y + runs.height / 2;
    break;
  case Cim_rasterizer::Text_info::top:
    anchor.y = padding_y;
    break;
  case Cim_rasterizer::Text_info::baseline:
    // Measured from the block's bottom edge, so a negative descender puts it higher: with padding
    // 4, height 20 and descender -5, y is 19, against 24 for bottom.
    anchor.y = padding_y + runs.height + font->descender();
    break;
  }
  return image;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
