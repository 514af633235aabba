// Paint comparison (equal paints draw alike, shaders compared by identity)
// and the fontless text measure of the stand-in.
#include "platform/sk_paint.h"

#include "platform/sk_shader.h"

bool operator==(const SkPaint& a, const SkPaint& b)
{
  return a.filter_ == b.filter_ && a.mode_ == b.mode_ && a.anti_alias_ == b.anti_alias_ &&
         a.style_ == b.style_ && a.stroke_width_ == b.stroke_width_ && a.cap_ == b.cap_ &&
         a.join_ == b.join_ && a.color_ == b.color_ && a.shader_ == b.shader_ &&
         a.encoding_ == b.encoding_ && a.align_ == b.align_ && a.text_size_ == b.text_size_;
}

float SkPaint::measureText(const void*, std::size_t byteLength, SkRect* bounds) const
{
  std::size_t unit = 1;
  if (encoding_ == kUTF16_TextEncoding || encoding_ == kGlyphID_TextEncoding)
    unit = 2;
  else if (encoding_ == kUTF32_TextEncoding)
    unit = 4;
  const float advance = float(byteLength / unit) * text_size_ * 0.5f;
  if (bounds)
    *bounds = advance > 0 ? SkRect{0, -text_size_, advance, text_size_ * 0.2f} : SkRect{};
  return advance;
}
