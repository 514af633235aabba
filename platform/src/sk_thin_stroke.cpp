// Distance-based coverage of thin round strokes. Each pixel is sampled in
// four quarters; a quarter's coverage is that of a band of the stroke's
// width at the quarter centre's distance from the nearest segment (exact
// for edges along the axes, close across them), taken as the largest over
// all segments so that joins and crossings of one path are covered once,
// as a stroker's outline is. Quarters keep the error small where two
// strands or a cap's curve pass through one pixel. The coverage goes into a
// scratch mask over the path's device bounds, then is composited row span
// by row span, as pixman composites a solid colour through an 8-bit mask.
#include "sk_thin_stroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sk_thin_stroke {

namespace {

struct Segment {
  double x0, y0, x1, y1;
};

// Kept per thread between strokes: the mask is all zero between calls.
struct Scratch {
  std::vector<Segment> segments;
  std::vector<std::uint8_t> mask;
  std::vector<int> span_lo, span_hi;
};

Scratch& scratch()
{
  thread_local Scratch s;
  return s;
}

inline double clamp(double v, double lo, double hi)
{
  return std::min(hi, std::max(lo, v));
}

// Device scale of a similarity matrix, 0 for any other.
float similarity_scale(const SkMatrix& m)
{
  if (m.hasPerspective())
    return 0;
  const double a = m.get(SkMatrix::kMScaleX), b = m.get(SkMatrix::kMSkewY);
  const double c = m.get(SkMatrix::kMSkewX), d = m.get(SkMatrix::kMScaleY);
  const double l1 = a * a + b * b, l2 = c * c + d * d;
  if (!(l1 > 0) || !std::isfinite(l1 + l2))
    return 0;
  if (std::fabs(l1 - l2) > 1e-6 * l1 || std::fabs(a * c + b * d) > 1e-6 * l1)
    return 0;
  return float(std::sqrt(l1));
}

// The stroke's width on the device: a hairline (width 0) is one pixel.
float device_width(const SkPaint& paint, float scale)
{
  const float w = paint.getStrokeWidth();
  return w > 0 ? w * scale : 1.0f;
}

} // namespace

bool accepts(const SkPaint& paint, const SkMatrix& matrix)
{
  if (paint.getStyle() != SkPaint::kStroke_Style || !paint.isAntiAlias() || paint.getShader() ||
      paint.getXfermodeMode() != SkPaint::kSrcOver_Mode ||
      paint.getStrokeCap() != SkPaint::kRound_Cap || paint.getStrokeJoin() != SkPaint::kRound_Join)
    return false;
  const float scale = similarity_scale(matrix);
  if (!(scale > 0))
    return false;
  const float w = device_width(paint, scale);
  return w > 0 && w <= max_device_width;
}

bool draw(const SkBitmap& target, const SkMatrix& matrix, const SkPath& path, const SkPaint& paint,
          Dirty& dirty)
{
  dirty = Dirty{};
  Scratch& s = scratch();
  s.segments.clear();

  // Segments on the device, and their bounds.
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  const auto to_device = [&matrix](SkPoint p, double& x, double& y) {
    x = double(matrix.get(SkMatrix::kMScaleX)) * p.fX +
        double(matrix.get(SkMatrix::kMSkewX)) * p.fY + matrix.get(SkMatrix::kMTransX);
    y = double(matrix.get(SkMatrix::kMSkewY)) * p.fX +
        double(matrix.get(SkMatrix::kMScaleY)) * p.fY + matrix.get(SkMatrix::kMTransY);
    return std::isfinite(x) && std::isfinite(y);
  };
  SkPath::Iter iter(path);
  SkPoint p[4];
  bool contour_has_line = false;
  for (SkPath::Verb verb; (verb = iter.next(p)) != SkPath::kDone_Verb;) {
    if (verb == SkPath::kMove_Verb) {
      double x, y;
      if (!to_device(p[0], x, y))
        return false;
      contour_has_line = false;
    } else if (verb == SkPath::kLine_Verb) {
      Segment g;
      if (!to_device(p[0], g.x0, g.y0) || !to_device(p[1], g.x1, g.y1))
        return false;
      s.segments.push_back(g);
      min_x = std::min({min_x, g.x0, g.x1}), max_x = std::max({max_x, g.x0, g.x1});
      min_y = std::min({min_y, g.y0, g.y1}), max_y = std::max({max_y, g.y0, g.y1});
      contour_has_line = true;
    } else if (verb == SkPath::kClose_Verb) {
      // A closed contour of one point is left to the stroker's own rule.
      if (!contour_has_line)
        return false;
    } else {
      return false;
    }
  }
  if (s.segments.empty())
    return true;

  const float scale = similarity_scale(matrix);
  const double w = device_width(paint, scale), half = w / 2;
  // Each pixel is sampled in four quarters of side 0.5, whose centres lie
  // within 0.3536 of the pixel's: a quarter is reached within `reach` of
  // the centre line, and fully covered when all of it lies within the band.
  constexpr double quarter = 0.5, to_quarter = 0.35355339059327379;
  const double quarter_full = std::min(w, quarter) / quarter;
  const double reach = half + quarter / 2 + to_quarter;
  const double core = half - quarter / 2 - to_quarter; // all four quarters full within

  const int width = target.width(), height = target.height();
  const double bx0 = std::max(0.0, std::floor(min_x - reach));
  const double by0 = std::max(0.0, std::floor(min_y - reach));
  const double bx1 = std::min(double(width), std::ceil(max_x + reach));
  const double by1 = std::min(double(height), std::ceil(max_y + reach));
  if (!(bx0 < bx1 && by0 < by1))
    return true;
  const int x0 = int(bx0), y0 = int(by0), mw = int(bx1) - x0, mh = int(by1) - y0;
  // A long line across a large target would keep a mask of its bounds
  // alive in every drawing thread; Cairo's cost follows the line instead.
  if (std::size_t(mw) * std::size_t(mh) > max_mask_pixels)
    return false;
  const std::size_t cells = std::size_t(mw) * std::size_t(mh) * 4;
  if (s.mask.size() < cells)
    s.mask.resize(cells, 0);
  s.span_lo.assign(std::size_t(mh), INT_MAX);
  s.span_hi.assign(std::size_t(mh), -1);

  // Coverage of a quarter whose centre lies at distance d from the segment:
  // the band's share of a square of the quarter's side, as for an edge
  // along the axes.
  const auto quarter_cover = [half](double d) {
    return std::max(0.0, std::min(half, d + quarter / 2) - std::max(-half, d - quarter / 2)) /
           quarter;
  };
  // A quarter whose centre lies this far or farther is left empty, and
  // one this near or nearer is covered whole (the stroke is never thinner
  // than a quarter).
  const double outside2 = (half + quarter / 2) * (half + quarter / 2);
  const double inside2 = half >= quarter ? (half - quarter / 2) * (half - quarter / 2) : -1.0;
  constexpr double offsets[4][2] = {{-0.25, -0.25}, {0.25, -0.25}, {-0.25, 0.25}, {0.25, 0.25}};
  const auto full_mark = std::uint8_t(quarter_full * 255 + 0.5);

  for (const Segment& g : s.segments) {
    const double dx = g.x1 - g.x0, dy = g.y1 - g.y0, len2 = dx * dx + dy * dy;
    const double inv_len2 = len2 > 0 ? 1 / len2 : 0;
    const double gy0 = std::min(g.y0, g.y1), gy1 = std::max(g.y0, g.y1);
    const auto distance2 = [&](double px, double py) {
      const double t = std::min(1.0, std::max(0.0, (px * dx + py * dy) * inv_len2));
      const double ex = px - t * dx, ey = py - t * dy;
      return ex * ex + ey * ey;
    };
    // Rows whose centres lie within reach of the segment.
    const int r0 = int(clamp(std::ceil(gy0 - reach - 0.5), by0, by1)) - y0;
    const int r1 = int(clamp(std::floor(gy1 + reach - 0.5), by0 - 1, by1 - 1)) - y0;
    for (int r = r0; r <= r1; ++r) {
      const double yc = y0 + r + 0.5;
      // The part of the segment within reach of this row, widened by reach.
      double xa = std::min(g.x0, g.x1), xb = std::max(g.x0, g.x1);
      if (dy != 0) {
        double ta = (yc - reach - g.y0) / dy, tb = (yc + reach - g.y0) / dy;
        if (ta > tb)
          std::swap(ta, tb);
        ta = std::max(ta, 0.0), tb = std::min(tb, 1.0);
        xa = g.x0 + ta * dx, xb = g.x0 + tb * dx;
        if (xa > xb)
          std::swap(xa, xb);
      }
      const int c0 = int(clamp(std::ceil(xa - reach - 0.5), bx0, bx1)) - x0;
      const int c1 = int(clamp(std::floor(xb + reach - 0.5), bx0 - 1, bx1 - 1)) - x0;
      if (c0 > c1)
        continue;
      std::uint8_t* row = s.mask.data() + std::size_t(r) * std::size_t(mw) * 4;
      const double py = yc - g.y0;
      int lo = INT_MAX, hi = -1;
      for (int c = c0; c <= c1; ++c) {
        const double px = x0 + c + 0.5 - g.x0;
        const double d2 = distance2(px, py);
        if (d2 >= reach * reach)
          continue;
        std::uint8_t* q = row + std::size_t(c) * 4;
        // Dense lines cross their own pixels many times: a pixel already
        // fully covered takes nothing more.
        if ((q[0] & q[1] & q[2] & q[3]) == 255) {
          lo = std::min(lo, c), hi = c;
          continue;
        }
        if (core > 0 && d2 <= core * core) {
          for (int i = 0; i < 4; ++i)
            q[i] = std::max(q[i], full_mark);
        } else {
          bool any = false;
          for (int i = 0; i < 4; ++i) {
            // Quarters wholly inside or outside the band need no root.
            const double qd2 = distance2(px + offsets[i][0], py + offsets[i][1]);
            std::uint8_t v;
            if (qd2 >= outside2)
              v = 0;
            else if (qd2 <= inside2)
              v = 255;
            else
              v = std::uint8_t(std::min(255.0, quarter_cover(std::sqrt(qd2)) * 255 + 0.5));
            q[i] = std::max(q[i], v);
            any |= v != 0;
          }
          if (!any)
            continue;
        }
        lo = std::min(lo, c), hi = c;
      }
      if (hi >= 0) {
        s.span_lo[std::size_t(r)] = std::min(s.span_lo[std::size_t(r)], lo);
        s.span_hi[std::size_t(r)] = std::max(s.span_hi[std::size_t(r)], hi);
      }
    }
  }

  // Source over through the mask, bytes red, green, blue, alpha,
  // premultiplied; the mask is cleared as it is read.
  const SkColor color = paint.getColor();
  const std::uint32_t sa = SkColorGetA(color);
  const std::uint32_t sr = mul_un8(SkColorGetR(color), sa), sg = mul_un8(SkColorGetG(color), sa),
                      sb = mul_un8(SkColorGetB(color), sa);
  auto* pixels = static_cast<std::uint8_t*>(target.getPixels());
  const std::size_t row_bytes = target.rowBytes();
  Dirty out{INT_MAX, INT_MAX, -1, -1};
  for (int r = 0; r < mh; ++r) {
    const int lo = s.span_lo[std::size_t(r)], hi = s.span_hi[std::size_t(r)];
    if (hi < 0)
      continue;
    std::uint8_t* row = s.mask.data() + std::size_t(r) * std::size_t(mw) * 4;
    std::uint8_t* d = pixels + std::size_t(y0 + r) * row_bytes + std::size_t(x0 + lo) * 4;
    for (int c = lo; c <= hi; ++c, d += 4) {
      std::uint8_t* q = row + std::size_t(c) * 4;
      const std::uint32_t m = (std::uint32_t(q[0]) + q[1] + q[2] + q[3] + 2) / 4;
      q[0] = q[1] = q[2] = q[3] = 0;
      if (m == 0)
        continue;
      const std::uint32_t a = mul_un8(sa, m), inv = 255 - a;
      d[0] = std::uint8_t(mul_un8(sr, m) + mul_un8(d[0], inv));
      d[1] = std::uint8_t(mul_un8(sg, m) + mul_un8(d[1], inv));
      d[2] = std::uint8_t(mul_un8(sb, m) + mul_un8(d[2], inv));
      d[3] = std::uint8_t(a + mul_un8(d[3], inv));
    }
    out.x0 = std::min(out.x0, x0 + lo), out.x1 = std::max(out.x1, x0 + hi + 1);
    out.y0 = std::min(out.y0, y0 + r), out.y1 = y0 + r + 1;
  }
  if (out.x1 >= 0)
    dirty = out;
  return true;
}

} // namespace sk_thin_stroke
