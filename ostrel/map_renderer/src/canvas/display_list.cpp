// Recording and level-ordered replay of canvas drawing, and the selection
// halo: the mask of selected shapes, coloured, dilated, blurred and cut out
// where the shapes lie. Saves are counted per key during the replay so that
// a key can neither restore more than it saved nor leave the caller's
// canvas clipped or transformed.
#include "map_renderer/display_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Wexo_ostrel {
namespace Map_renderer {

// Drawing steps are kept under integer keys and played back later onto a canvas, lowest key first.
// Replay treats each key as a small state machine: a style holds for what follows, a highlight
// mark applies to the next shape, image or text, and transforms and clips nest as saves. Marked
// things are also drawn into a padded mask held by a Highlighter, while a rectangle gathers where
// they landed. After the last key, output turns the mask into the halo and uses it up, so a
// Highlighter serves one replay.
int halo_pad(float width)
{
  if (!std::isfinite(width))
    return 0;
  // Clamped before the cast, since a double beyond int's range has no defined conversion. Positive
  // widths round up and negative ones towards zero: 2.3 gives 3, -2.7 gives -2.
  const double w = std::clamp(double(width), -1e6, 1e6);
  return int(w >= 0 ? std::ceil(w) : std::trunc(w));
}

void Display_list::add_item(int key, const std::shared_ptr<Item>& item)
{
  if (!item)
    return;
  if (auto style = std::dynamic_pointer_cast<Style>(item)) {
    // A repeated style can be dropped because the paint in replay lasts until the key's next
    // style, and restores do not touch it. The comparison is per key, as each key starts from a
    // default paint.
    auto& last = m_styles[key];
    if (last && last->m_paint == style->m_paint)
      return;
    last = style;
  } else if (dynamic_cast<const Highlight*>(item.get())) {
    m_has_highlights = true;
  }
  m_items[key].push_back(item);
}

void Display_list::clear()
{
  // The remembered styles must go with the items: if one stayed, an equal style recorded next
  // would be dropped and its shapes drawn with a default paint.
  m_styles.clear();
  m_items.clear();
}

const std::deque<std::shared_ptr<Display_list::Item>>& Display_list::items(int key) const
{
  // Unknown keys share this empty deque, so asking adds no entry. For a known key the reference is
  // to the live deque and is no longer valid after clear.
  static const std::deque<std::shared_ptr<Item>> none;
  auto it = m_items.find(key);
  return it == m_items.end() ? none : it->second;
}

namespace {

SkPaint opaque_white_like(const SkPaint& paint)
{
  SkPaint white;
  // Colour, alpha and shader are not copied, so a half-transparent selected shape still gets full
  // alpha in the mask, the one channel output reads.
  white.setColor(0xFFFFFFFF);
  white.setStyle(paint.getStyle());
  if (paint.getStyle() == SkPaint::kStroke_Style) {
    white.setStrokeCap(paint.getStrokeCap());
    white.setStrokeJoin(paint.getStrokeJoin());
    white.setStrokeWidth(paint.getStrokeWidth());
  }
  return white;
}

// The rectangle in mask coordinates, back in the target's.
SkRect to_target(const SkCanvas& mask_canvas, const SkRect& r, int pad)
{
  // The mask's matrix includes the pad shift made in create. With a pad of 3 and no other
  // transform, a left edge of 10 maps to 13 and comes back as 10.
  SkRect m = mask_canvas.getTotalMatrix().mapRect(r);
  m.fLeft -= float(pad), m.fRight -= float(pad);
  m.fTop -= float(pad), m.fBottom -= float(pad);
  return m;
}

// Draws a shape; a shaded paint fills the path's bounds under a clip to
// the path, so that one shader covers the whole shape.
void draw_shape(SkCanvas& canvas, const SkPath& path, const SkPaint& paint)
{
  if (!paint.getShader()) {
    canvas.drawPath(path, paint);
    return;
  }
  canvas.save(SkCanvas::kClip_SaveFlag);
  canvas.clipPath(path, SkRegion::kIntersect_Op, false);
  canvas.drawRect(path.getBounds(), paint);
  canvas.restore();
}

} // namespace

void Display_list::replay(SkCanvas& canvas, Cim_rasterizer::Color_RGBA highlight_color,
                          float halo_width, const Cancelable& cancelable) const
{
  // Sorted so that higher keys cover lower ones. The map points at the deques themselves, so the
  // list must not change during a replay.
  const std::map<int, const std::deque<std::shared_ptr<Item>>*> ordered = [this] {
    std::map<int, const std::deque<std::shared_ptr<Item>>*> m;
    for (const auto& [key, items] : m_items)
      m.emplace(key, &items);
    return m;
  }();
  std::shared_ptr<Highlighter> highlighter;
  // If create gives null, the mask is null too and highlight marks have no effect: everything is
  // drawn, without a halo.
  if (m_has_highlights)
    highlighter = Highlighter::create(canvas.getDeviceSize(), highlight_color, halo_width);
  SkCanvas* mask = highlighter ? highlighter->canvas() : nullptr;
  const int p = halo_pad(halo_width);
  SkRect dirty;

  for (const auto& [key, items] : ordered) {
    // Tested between keys, where the saves are balanced, so returning here leaves no clip or
    // transform behind.
    if (cancelable.canceled())
      return;
    SkPaint paint;
    bool highlight = false;
    int saves = 0;
    // One counter serves transforms and clips, so a closing mark undoes the latest open save of
    // either kind, on the mask in step with the canvas.
    auto restore = [&] {
      if (saves == 0)
        return; // a restore without its save
      --saves;
      canvas.restore();
      if (mask)
        mask->restore();
    };
    for (const auto& item : *items) {
      const Item* raw = item.get();
      if (auto* style = dynamic_cast<const Style*>(raw)) {
        paint = style->m_paint;
      } else if (dynamic_cast<const Highlight*>(raw)) {
        highlight = mask != nullptr;
      } else if (auto* shape = dynamic_cast<const Shape*>(raw)) {
        if (highlight) {
          SkRect b = shape->m_path.getBounds();
          const float w = paint.getStrokeWidth();
          b.outset(w, w);
          dirty.join(b);
          mask->drawPath(shape->m_path, opaque_white_like(paint));
        }
        draw_shape(canvas, shape->m_path, paint);
        highlight = false;
      } else if (auto* image = dynamic_cast<const Image*>(raw)) {
        if (image->m_bitmap) {
          if (highlight) {
            const SkRect r =
                SkRect::MakeXYWH(image->m_x, image->m_y, float(image->m_bitmap->width()),
                                 float(image->m_bitmap->height()));
            dirty.join(to_target(*mask, r, p));
            mask->drawBitmap(*image->m_bitmap, image->m_x, image->m_y, &paint);
          }
          canvas.drawBitmap(*image->m_bitmap, image->m_x, image->m_y, &paint);
        }
        highlight = false;
      } else if (auto* text = dynamic_cast<const Text*>(raw)) {
        const std::size_t bytes = text->m_glyphs.size() * 2;
        if (highlight) {
          SkRect b;
          paint.measureText(text->m_glyphs.data(), bytes, &b);
          const float w = b.fRight - b.fLeft;
          // The measured bounds take no account of alignment, so it is applied here: centred text
          // measuring 0 to 40 and placed at 100 gets a shift of 80 and covers 80 to 120.
          float shift = text->m_x;
          if (paint.getTextAlign() == SkPaint::kCenter_Align)
            shift = text->m_x - w * 0.5f;
          else if (paint.getTextAlign() == SkPaint::kRight_Align)
            shift = text->m_x - w;
          SkRect r{b.fLeft + shift, text->m_y + b.fTop, b.fRight + shift, text->m_y + b.fBottom};
          const float grow = 2 + paint.getStrokeWidth() * 0.5f;
          r.outset(grow, grow);
          dirty.join(to_target(*mask, r, p));
          SkPaint opaque = paint;
          opaque.setAlpha(255);
          mask->drawText(text->m_glyphs.data(), bytes, text->m_x, text->m_y, opaque);
        }
        canvas.drawText(text->m_glyphs.data(), bytes, text->m_x, text->m_y, paint);
        highlight = false;
      } else if (auto* transform = dynamic_cast<const Transform*>(raw)) {
        // An identity matrix is the closing mark of a transform, as an empty path is for a clip
        // below.
        if (transform->m_matrix.isIdentity()) {
          restore();
        } else {
          canvas.save(SkCanvas::kMatrix_SaveFlag);
          canvas.setMatrix(transform->m_matrix);
          if (mask) {
            mask->save(SkCanvas::kMatrix_SaveFlag);
            // Concatenated, not set: setting the matrix would wipe out the mask's pad shift.
            mask->concat(transform->m_matrix);
          }
          ++saves;
        }
      } else if (auto* clip = dynamic_cast<const Clip*>(raw)) {
        if (clip->m_path.isEmpty()) {
          restore();
        } else {
          canvas.save(SkCanvas::kClip_SaveFlag);
          canvas.clipPath(clip->m_path, clip->m_op, false);
          if (mask) {
            mask->save(SkCanvas::kClip_SaveFlag);
            mask->clipPath(clip->m_path, clip->m_op, false);
          }
          ++saves;
        }
      }
    }
    // What the key left open is closed here, so the next key and the
    // caller start from the canvas as it was.
    while (saves > 0)
      restore();
  }
  if (highlighter)
    highlighter->output(canvas, dirty, cancelable);
}

std::shared_ptr<Display_list::Highlighter>
Display_list::Highlighter::create(const SkISize& size, Cim_rasterizer::Color_RGBA color,
                                  float width)
{
  const int pad = std::max(0, halo_pad(width));
  // Summed in 64 bits and checked against the bitmap limit before the casts to int. A 100 by 50
  // canvas with width 2.5 has a pad of 3 and a mask of 106 by 56.
  const long long w = (long long)size.width() + 2LL * pad;
  const long long h = (long long)size.height() + 2LL * pad;
  if (size.width() <= 0 || size.height() <= 0 || w > SkBitmap::kMaxDimension ||
      h > SkBitmap::kMaxDimension)
    return {};
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, int(w), int(h));
  if (!bitmap->allocPixels())
    return {};
  // Fresh pixels are not cleared by the allocation, and stray alpha would count as a selected
  // shape.
  bitmap->eraseColor(SK_ColorTRANSPARENT);
  std::shared_ptr<Highlighter> result(new Highlighter());
  result->m_canvas = std::make_shared<SkCanvas>(*bitmap);
  result->m_canvas->translate(float(pad), float(pad));
  result->m_bitmap = std::move(bitmap);
  result->m_color = color;
  result->m_width = width;
  result->pad_ = pad;
  return result;
}

bool Display_list::Highlighter::output(SkCanvas& canvas, const SkRect& bounds,
                                       const Cancelable& cancelable)
{
  if (bounds.isEmpty())
    return false;
  // Taking the bitmap makes this a one-time call: a second one finds no mask and returns false.
  std::shared_ptr<SkBitmap> mask = std::move(m_bitmap);
  m_canvas.reset();
  m_bitmap.reset();
  if (!mask || m_color.a == 0)
    return false;

  // The region in mask pixels, clamped in double first: bounds may be huge
  // or not finite.
  const double width = std::isfinite(m_width) ? m_width : 0.0;
  const double mw = mask->width(), mh = mask->height();
  double fx0 = pad_ + std::floor(double(bounds.fLeft) - width);
  double fy0 = pad_ + std::floor(double(bounds.fTop) - width);
  double fx1 = pad_ + std::ceil(double(bounds.fRight) + width);
  double fy1 = pad_ + std::ceil(double(bounds.fBottom) + width);
  // Written as a negated test so that NaN bounds fail it too. What passes overlaps the mask by at
  // least one pixel, so the work bitmap is never empty.
  if (!(fx0 < fx1 && fy0 < fy1) || fx1 <= 0 || fy1 <= 0 || fx0 >= mw || fy0 >= mh)
    return false;
  const int x0 = int(std::max(fx0, 0.0)), y0 = int(std::max(fy0, 0.0));
  const int x1 = int(std::min(fx1, mw)), y1 = int(std::min(fy1, mh));

  SkBitmap work;
  work.setConfig(SkBitmap::kARGB_8888_Config, x1 - x0, y1 - y0);
  if (!work.allocPixels())
    return false;
  if (cancelable.canceled())
    return false;

  const unsigned r = m_color.r, g = m_color.g, b = m_color.b, a = m_color.a;
  for (int y = y0; y < y1; ++y) {
    const auto* m = reinterpret_cast<const std::uint8_t*>(mask->getAddr32(x0, y));
    auto* out = reinterpret_cast<std::uint8_t*>(work.getAddr32(0, y - y0));
    for (int x = 0; x < x1 - x0; ++x, m += 4, out += 4) {
      // Colours are stored premultiplied. With a = 128, r = 200 and mask alpha 255, v is 32640,
      // giving alpha 127 and red 99. Pixels without coverage are zeroed explicitly, because the
      // work bitmap was not erased.
      const unsigned v = a * m[3];
      if (v / 256 == 0) {
        std::memset(out, 0, 4);
        continue;
      }
      out[0] = std::uint8_t(r * v / 65536), out[1] = std::uint8_t(g * v / 65536);
      out[2] = std::uint8_t(b * v / 65536), out[3] = std::uint8_t(v / 256);
    }
  }
  if (!halo_(work, &cancelable))
    return false;
  for (int y = y0; y < y1; ++y) {
    const auto* m = reinterpret_cast<const std::uint8_t*>(mask->getAddr32(x0, y));
    auto* out = reinterpret_cast<std::uint8_t*>(work.getAddr32(0, y - y0));
    for (int x = 0; x < x1 - x0; ++x, m += 4, out += 4) {
      if (m[3] == 0)
        continue;
      // The halo fades by the shape's coverage: full mask alpha clears the pixel, while halo alpha
      // 200 under mask alpha 128 gives 200 * 127 / 256 = 99. Colour is rebuilt from m_color to
      // stay premultiplied.
      const unsigned u = unsigned(out[3]) * (255u - m[3]);
      if (u / 256 == 0) {
        std::memset(out, 0, 4);
        continue;
      }
      out[0] = std::uint8_t(r * u / 65536), out[1] = std::uint8_t(g * u / 65536);
      out[2] = std::uint8_t(b * u / 65536), out[3] = std::uint8_t(u / 256);
    }
  }
  if (cancelable.canceled())
    return false;
  // Taking off the pad returns to canvas coordinates: bounds from 10 to 20 with width and pad 3
  // cover mask columns 10 to 26 and are drawn from 7 to 23.
  canvas.drawBitmap(work, float(x0 - pad_), float(y0 - pad_));
  return true;
}

bool Display_list::Highlighter::halo_(SkBitmap& bitmap, const Cancelable* cancelable) const
{
  SkBitmap second;
  second.setConfig(SkBitmap::kARGB_8888_Config, bitmap.width(), bitmap.height());
  if (!second.allocPixels())
    return false;
  const float r = m_width * 0.5f;
  // The dilation needs whole pixels while the blur takes the fraction: width 5 dilates by 3 and
  // blurs with 2.5.
  const int radius = int(std::round(std::clamp(double(r), -1e4, 1e4)));
  Image_filter_proxy proxy;
  if (cancelable && cancelable->canceled())
    return false;
  SkDilateImageFilter dilate(radius, radius);
  dilate.filterImage(&proxy, bitmap, SkMatrix(), &second, nullptr);
  if (cancelable && cancelable->canceled())
    return false;
  SkBlurImageFilter blur(r, r);
  // The second bitmap is only the stage between the filters; the blurred result lands back in the
  // caller's bitmap.
  blur.filterImage(&proxy, second, SkMatrix(), &bitmap, nullptr);
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
