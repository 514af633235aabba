// Paint comparison: equal paints draw alike; shaders and typefaces are
// compared by identity.
#include "platform/sk_paint.h"

#include "platform/sk_shader.h"

bool operator==(const SkPaint& a, const SkPaint& b)
{
  return a.filter_ == b.filter_ && a.mode_ == b.mode_ && a.anti_alias_ == b.anti_alias_ &&
         a.style_ == b.style_ && a.stroke_width_ == b.stroke_width_ && a.cap_ == b.cap_ &&
         a.join_ == b.join_ && a.color_ == b.color_ && a.shader_ == b.shader_ &&
         a.encoding_ == b.encoding_ && a.align_ == b.align_ && a.text_size_ == b.text_size_ &&
         a.typeface_ == b.typeface_ && a.subpixel_ == b.subpixel_ && a.underline_ == b.underline_ &&
         a.strike_ == b.strike_ && a.vertical_ == b.vertical_;
}
