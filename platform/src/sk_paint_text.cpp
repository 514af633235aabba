// Text through a paint's typeface: decoding the paint's text encoding into
// glyph ids, font metrics and text measures at the paint's text size, and
// the glyph outlines that the canvas fills or strokes. Without a typeface a
// fixed box font answers the measures, so that layouts without fonts still
// have sizes to work with.
#include "platform/sk_paint.h"

#include "platform/sk_path.h"
#include "platform/sk_typeface.h"

#include <algorithm>
#include <cstring>

namespace {

// Code points of UTF-8, UTF-16 or UTF-32 text; malformed sequences give
// U+FFFD one unit at a time, so that nothing reads past the end.
template <typename Emit>
void decode(const void* text, std::size_t bytes, SkPaint::TextEncoding encoding, Emit emit)
{
  // Null text emits nothing, whatever the byte count.
  if (!text)
    return;
  if (encoding == SkPaint::kUTF8_TextEncoding) {
    const auto* s = static_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < bytes) {
      const unsigned c = s[i];
      if (c < 0x80) {
        emit(c);
        ++i;
        continue;
      }
      // The lead byte tells how many continuation bytes follow: 110xxxxx one, 1110xxxx two,
      // 11110xxx three. A stray continuation byte or any other lead gives -1, which fails the test
      // below.
      const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
      bool ok = extra > 0 && i + std::size_t(extra) < bytes;
      // The mask keeps the lead byte's payload: five, four or three bits. E2 82 AC starts as 2,
      // becomes 0x82 and ends as 0x20AC.
      std::uint32_t cp = ok ? c & (0x3Fu >> extra) : 0;
      for (int k = 1; ok && k <= extra; ++k) {
        const unsigned cc = s[i + std::size_t(k)];
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok) {
        emit(0xFFFDu);
        // Only the lead byte is skipped, so the bytes after it are examined afresh: E2 41 gives
        // U+FFFD and then the letter A.
        ++i;
        continue;
      }
      emit(cp);
      i += std::size_t(extra) + 1;
    }
  } else if (encoding == SkPaint::kUTF16_TextEncoding) {
    // An odd last byte is dropped. The copy lets the text start at any address, aligned or not.
    const std::size_t n = bytes / 2;
    std::vector<std::uint16_t> u(n);
    std::memcpy(u.data(), text, n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t c = u[i];
      // A high surrogate joins the low one right after it: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
        emit(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
        ++i;
      } else {
        emit(c);
      }
    }
  } else if (encoding == SkPaint::kUTF32_TextEncoding) {
    const std::size_t n = bytes / 4;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t c;
      std::memcpy(&c, static_cast<const char*>(text) + i * 4, 4);
      emit(c);
    }
  }
}

std::vector<std::uint16_t> glyph_ids(const SkPaint& paint, const void* text, std::size_t bytes)
{
  // The first pass, with no output buffer, only counts; the second fills exactly that many ids.
  std::vector<std::uint16_t> ids(std::size_t(paint.textToGlyphs(text, bytes, nullptr)));
  paint.textToGlyphs(text, bytes, ids.data());
  return ids;
}

// The glyph's outline, scaled and moved, appended to the path.
void append_scaled(SkPath& to, const SkPath& from, float scale, float dx, float dy)
{
  SkPath::Iter it(from);
  SkPoint p[4];
  for (SkPath::Verb v = it.next(p); v != SkPath::kDone_Verb; v = it.next(p)) {
    auto X = [&](int i) { return p[i].fX * scale + dx; };
    auto Y = [&](int i) { return p[i].fY * scale + dy; };
    switch (v) {
    case SkPath::kMove_Verb:
      to.moveTo(X(0), Y(0));
      break;
    case SkPath::kLine_Verb:
      // The iterator reports the closing line and then the close verb; close() already draws that
      // line, so adding both would double the edge.
      if (!it.isCloseLine())
        to.lineTo(X(1), Y(1));
      break;
    case SkPath::kQuad_Verb:
      to.quadTo(X(1), Y(1), X(2), Y(2));
      break;
    case SkPath::kCubic_Verb:
      to.cubicTo(X(1), Y(1), X(2), Y(2), X(3), Y(3));
      break;
    case SkPath::kClose_Verb:
      to.close();
      break;
    default:
      break;
    }
  }
}

} // namespace

int SkPaint::textToGlyphs(const void* text, std::size_t byteLength, std::uint16_t* glyphs) const
{
  // Ids pass through unchanged and are counted even when there is nowhere to write them.
  if (encoding_ == kGlyphID_TextEncoding) {
    const std::size_t n = byteLength / 2;
    if (glyphs && text)
      std::memcpy(glyphs, text, n * 2);
    return int(n);
  }
  int count = 0;
  decode(text, byteLength, encoding_, [&](std::uint32_t cp) {
    // One id per code point, not per byte. Without a typeface the code point itself serves as the
    // id, and those above 0xFFFF become 0.
    if (glyphs)
      glyphs[count] = typeface_ ? typeface_->charToGlyph(cp) : std::uint16_t(cp > 0xFFFF ? 0 : cp);
    ++count;
  });
  return count;
}

float SkPaint::getFontMetrics(FontMetrics* metrics) const
{
  FontMetrics m;
  if (typeface_) {
    // Font units to text size: at size 16 with 1024 units per em, s is 1/64 and an ascender of 960
    // gives an ascent of -15, since y grows downwards.
    const float s = text_size_ / float(typeface_->getUnitsPerEm());
    const SkTypeface::Unit_metrics& u = typeface_->unit_metrics();
    m.fAscent = -u.ascender * s;
    m.fDescent = -u.descender * s;
    m.fLeading = u.line_gap * s;
  } else {
    m.fAscent = -text_size_;
    m.fDescent = text_size_ * 0.2f;
  }
  m.fTop = m.fAscent;
  m.fBottom = m.fDescent;
  if (metrics)
    *metrics = m;
  return m.fDescent - m.fAscent + m.fLeading;
}

float SkPaint::measureText(const void* text, std::size_t byteLength, SkRect* bounds) const
{
  if (!typeface_) {
    std::size_t unit = 1;
    if (encoding_ == kUTF16_TextEncoding || encoding_ == kGlyphID_TextEncoding)
      unit = 2;
    else if (encoding_ == kUTF32_TextEncoding)
      unit = 4;
    // Counts encoding units, not characters: a two-byte UTF-8 letter at size 10 measures 10, not
    // 5.
    const float advance = float(byteLength / unit) * text_size_ * 0.5f;
    if (bounds)
      *bounds = advance > 0 ? SkRect{0, -text_size_, advance, text_size_ * 0.2f} : SkRect{};
    return advance;
  }
  const float s = text_size_ / float(typeface_->getUnitsPerEm());
  float pen = 0;
  SkRect box{};
  bool any = false;
  for (std::uint16_t id : glyph_ids(*this, text, byteLength)) {
    const SkTypeface::Glyph* g = typeface_->glyph(id);
    if (!g)
      continue;
    // A glyph without an outline, such as a space, moves the pen but leaves the bounds alone.
    if (!g->outline.isEmpty()) {
      const SkRect r{pen + g->bounds.fLeft * s, g->bounds.fTop * s, pen + g->bounds.fRight * s,
                     g->bounds.fBottom * s};
      // The first outline replaces the zero box, which would otherwise take part in the union.
      if (any)
        box.join(r);
      else
        box = r;
      any = true;
    }
    pen += g->advance * s;
  }
  if (bounds)
    *bounds = box;
  return pen;
}

void SkPaint::getTextPath(const void* text, std::size_t byteLength, float x, float y,
                          SkPath* path) const
{
  if (!path || !typeface_)
    return;
  const float s = text_size_ / float(typeface_->getUnitsPerEm());
  const std::vector<std::uint16_t> ids = glyph_ids(*this, text, byteLength);
  float width = 0;
  // Alignment needs the whole width before the first glyph is placed. Ids without a glyph are
  // skipped here and below alike, so width and pen agree.
  for (std::uint16_t id : ids)
    if (const SkTypeface::Glyph* g = typeface_->glyph(id))
      width += g->advance * s;
  // With x at 100 and a width of 40, centred text starts at 80 and right-aligned text at 60. The
  // bars below start from this shifted x too.
  if (align_ == kCenter_Align)
    x -= width * 0.5f;
  else if (align_ == kRight_Align)
    x -= width;
  float pen = x;
  for (std::uint16_t id : ids) {
    const SkTypeface::Glyph* g = typeface_->glyph(id);
    if (!g)
      continue;
    append_scaled(*path, g->outline, s, pen, y);
    pen += g->advance * s;
  }
  const SkTypeface::Unit_metrics& u = typeface_->unit_metrics();
  // Positions count upwards from the baseline, and the bar is centred on them: with s 1/64, y 100,
  // position -128 and thickness 64 it spans 101.5 to 102.5.
  auto bar = [&](float position, float thickness) {
    const float top = y - position * s - thickness * s * 0.5f;
    path->addRect(SkRect{x, top, x + width, top + thickness * s});
  };
  if (underline_ && width > 0)
    bar(u.underline_position, u.underline_thickness);
  if (strike_ && width > 0)
    bar(u.strikeout_position, u.strikeout_thickness);
}
