// Paths the 2D kit's tests draw again and again, and the same path, matrix
// and pen handed to Cairo as the kit's canvas would hand them, so that a
// test can compare the canvas's picture with Cairo drawing the path itself.
#pragma once

#include "platform/sk_canvas.h"

#include <cairo.h>

#include <cmath>
#include <initializer_list>

namespace sk_test {

inline SkPath line(float x0, float y0, float x1, float y1)
{
  SkPath p;
  p.moveTo(x0, y0);
  p.lineTo(x1, y1);
  return p;
}

// A closed contour through the corners.
inline SkPath polygon(std::initializer_list<SkPoint> corners)
{
  SkPath p;
  bool first = true;
  for (const SkPoint& c : corners) {
    if (first)
      p.moveTo(c.fX, c.fY);
    else
      p.lineTo(c.fX, c.fY);
    first = false;
  }
  p.close();
  return p;
}

inline cairo_matrix_t cairo_matrix_of(const SkMatrix& m)
{
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.get(SkMatrix::kMScaleX), m.get(SkMatrix::kMSkewY),
                    m.get(SkMatrix::kMSkewX), m.get(SkMatrix::kMScaleY), m.get(SkMatrix::kMTransX),
                    m.get(SkMatrix::kMTransY));
  return c;
}

// The paint's pen as the canvas hands it to Cairo, under the matrix already
// set: a width of 0 is one device pixel.
inline void set_cairo_pen(cairo_t* cr, const SkPaint& paint)
{
  if (paint.getStrokeWidth() > 0) {
    cairo_set_line_width(cr, paint.getStrokeWidth());
  } else {
    double w = 1, h = 0;
    cairo_device_to_user_distance(cr, &w, &h);
    cairo_set_line_width(cr, std::hypot(w, h));
  }
  cairo_set_line_cap(cr, paint.getStrokeCap() == SkPaint::kRound_Cap    ? CAIRO_LINE_CAP_ROUND
                         : paint.getStrokeCap() == SkPaint::kSquare_Cap ? CAIRO_LINE_CAP_SQUARE
                                                                        : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, paint.getStrokeJoin() == SkPaint::kRound_Join   ? CAIRO_LINE_JOIN_ROUND
                          : paint.getStrokeJoin() == SkPaint::kBevel_Join ? CAIRO_LINE_JOIN_BEVEL
                                                                          : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, paint.getStrokeMiter());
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
