// Paths the 2D kit's tests draw again and again, and the same path handed to
// Cairo as the kit's canvas would hand it, so that a test can compare the
// canvas's picture with Cairo drawing the path itself.
#pragma once

#include "platform/sk_canvas.h"

#include <cairo.h>

namespace sk_test {

inline SkPath line(float x0, float y0, float x1, float y1)
{
  SkPath p;
  p.moveTo(x0, y0);
  p.lineTo(x1, y1);
  return p;
}

// Moves, lines, curves and closes, as the iterator reports them; the
// closing line it adds is left to cairo_close_path, and a quad becomes the
// cubic with the same curve (its control points two thirds of the way to
// the quad's).
inline void append_to_cairo(cairo_t* cr, const SkPath& path)
{
  SkPath::Iter it(path);
  SkPoint p[4];
  for (SkPath::Verb v; (v = it.next(p)) != SkPath::kDone_Verb;) {
    if (v == SkPath::kMove_Verb) {
      cairo_move_to(cr, p[0].fX, p[0].fY);
    } else if (v == SkPath::kLine_Verb && !it.isCloseLine()) {
      cairo_line_to(cr, p[1].fX, p[1].fY);
    } else if (v == SkPath::kQuad_Verb || v == SkPath::kConic_Verb) {
      cairo_curve_to(cr, p[0].fX + 2.0 / 3 * (p[1].fX - p[0].fX),
                     p[0].fY + 2.0 / 3 * (p[1].fY - p[0].fY),
                     p[2].fX + 2.0 / 3 * (p[1].fX - p[2].fX),
                     p[2].fY + 2.0 / 3 * (p[1].fY - p[2].fY), p[2].fX, p[2].fY);
    } else if (v == SkPath::kCubic_Verb) {
      cairo_curve_to(cr, p[1].fX, p[1].fY, p[2].fX, p[2].fY, p[3].fX, p[3].fY);
    } else if (v == SkPath::kClose_Verb) {
      cairo_close_path(cr);
    }
  }
}

} // namespace sk_test
