// Canvas drawing: paths and shaded fills through a Cairo context kept over
// the target's pixels for the canvas's life (its clip stack is Cairo's own),
// bitmaps without a clip through pixman, one source-over composite whose
// source is sampled through the inverse of the drawing matrix, pixman's
// destination-to-source convention. Thin round strokes outside any clip
// skip Cairo and are rasterised by the kit itself (sk_thin_stroke), as map
// layers draw them by the thousand; so are solid rectangles that fall on
// whole pixels (sk_rect_fill), which need no scan conversion. Paths and
// clips that reach beyond Cairo's fixed-point range are cut to the target
// (plus what a stroke paints past its line) before Cairo sees them
// (sk_far_paths). Under a clip of lines, a path whose reach keeps clear of
// the clip's outline is not handed to Cairo at all: Cairo would paint
// nothing, but only after building the stroke and a clip mask for it. Nor
// is a straight stroke running across the device close to the edge of a
// single clip when Cairo's own rows of the clip, taken within the stroke's
// pixels, cover none of them (flat_stroke_paints_nothing_). A
// stroke whose reach lies deep inside every clip, each taken without
// antialiasing, is stroked by Cairo into a coverage mask of its own with no
// clip and composited through it by pixman: Cairo clipping the same stroke
// builds the same mask, and composites the same way, but first pays for
// applying a clip that removes nothing.
//
// Cairo reads 32-bit pixels as native-endian ARGB words, that is bytes
// blue, green, red, alpha here, while the kit's bytes are red, green, blue,
// alpha. Compositing treats the channels alike, so only solid colours are
// handed over with red and blue exchanged; bitmaps and shaders keep their
// bytes and come out right.
#include "platform/sk_canvas.h"

#include "platform/sk_shader.h"

#include "sk_far_paths.h"
#include "sk_rect_fill.h"
#include "sk_thin_stroke.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

struct SkCanvas::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Strokes drawn inside the clip: their coverage, 8 bits a pixel over the
  // whole target, the target as pixman sees Cairo's pixels, and the paint's
  // colour as Cairo turns it into pixels. Made at the first such stroke.
  cairo_surface_t* coverage = nullptr;
  cairo_t* coverage_cr = nullptr;
  pixman_image_t* coverage_image = nullptr;
  pixman_image_t* target_image = nullptr;
  pixman_image_t* solid = nullptr;
  SkColor solid_color = 0;
  ~Cairo()
  {
    if (solid)
      pixman_image_unref(solid);
    if (target_image)
      pixman_image_unref(target_image);
    if (coverage_image)
      pixman_image_unref(coverage_image);
    if (coverage_cr)
      cairo_destroy(coverage_cr);
    if (coverage)
      cairo_surface_destroy(coverage);
    if (cr)
      cairo_destroy(cr);
    if (surface)
      cairo_surface_destroy(surface);
  }
};

SkCanvas::SkCanvas(const SkBitmap& bitmap) : target_(bitmap) {}

SkCanvas::~SkCanvas() = default;

SkCanvas::Cairo* SkCanvas::cairo_()
{
  if (cairo_state_)
    return cairo_state_->cr ? cairo_state_.get() : nullptr;
  cairo_state_ = std::make_unique<Cairo>();
  if (target_.isNull() || target_.empty())
    return nullptr;
  const cairo_format_t format =
      target_.config() == SkBitmap::kA8_Config ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(target_.getPixels()), format, target_.width(), target_.height(),
      int(target_.rowBytes()));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_state_->surface = surface;
  cairo_state_->cr = cairo_create(surface);
  // Clips taken before the context existed are replayed by nobody: the
  // context is made at the first call that needs it, before any clip.
  return cairo_state_.get();
}

namespace {

cairo_matrix_t to_cairo(const SkMatrix& m)
{
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.get(SkMatrix::kMScaleX), m.get(SkMatrix::kMSkewY),
                    m.get(SkMatrix::kMSkewX), m.get(SkMatrix::kMScaleY), m.get(SkMatrix::kMTransX),
                    m.get(SkMatrix::kMTransY));
  return c;
}

// Affine and invertible: Cairo's context would go into a lasting error state
// on a singular matrix.
bool usable(const SkMatrix& m)
{
  return !m.hasPerspective() && m.invert(nullptr);
}

// The path in user space; false when it holds a point that is not finite.
bool append_path(cairo_t* cr, const SkPath& path)
{
  cairo_new_path(cr);
  // The stored verbs read in place: Cairo closes a contour with its own
  // line, so the iterator's implicit closing lines are not needed here.
  const SkPoint* p = path.points().data();
  for (const SkPath::Verb verb : path.verbs()) {
    switch (verb) {
    case SkPath::kMove_Verb:
      if (!std::isfinite(p[0].fX) || !std::isfinite(p[0].fY))
        return false;
      cairo_move_to(cr, p[0].fX, p[0].fY);
      ++p;
      break;
    case SkPath::kLine_Verb:
      if (!std::isfinite(p[0].fX) || !std::isfinite(p[0].fY))
        return false;
      cairo_line_to(cr, p[0].fX, p[0].fY);
      ++p;
      break;
    case SkPath::kQuad_Verb:
    case SkPath::kConic_Verb: {
      // Cairo's current point is the quad's start, p[-1].
      const SkPoint s = p[-1];
      const double c1x = s.fX + 2.0 / 3 * (p[0].fX - s.fX);
      const double c1y = s.fY + 2.0 / 3 * (p[0].fY - s.fY);
      const double c2x = p[1].fX + 2.0 / 3 * (p[0].fX - p[1].fX);
      const double c2y = p[1].fY + 2.0 / 3 * (p[0].fY - p[1].fY);
      if (!std::isfinite(c1x + c1y + c2x + c2y + p[1].fX + p[1].fY))
        return false;
      cairo_curve_to(cr, c1x, c1y, c2x, c2y, p[1].fX, p[1].fY);
      p += 2;
      break;
    }
    case SkPath::kCubic_Verb:
      if (!std::isfinite(p[0].fX + p[0].fY + p[1].fX + p[1].fY + p[2].fX + p[2].fY))
        return false;
      cairo_curve_to(cr, p[0].fX, p[0].fY, p[1].fX, p[1].fY, p[2].fX, p[2].fY);
      p += 3;
      break;
    case SkPath::kClose_Verb:
      cairo_close_path(cr);
      break;
    default:
      break;
    }
  }
  return true;
}

cairo_surface_t* surface_of(const SkBitmap& bitmap)
{
  if (bitmap.isNull() || bitmap.empty() || bitmap.config() != SkBitmap::kARGB_8888_Config)
    return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(bitmap.getPixels()), CAIRO_FORMAT_ARGB32, bitmap.width(),
      bitmap.height(), int(bitmap.rowBytes()));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

cairo_extend_t extend_of(SkShader::TileMode mode)
{
  switch (mode) {
  case SkShader::kRepeat_TileMode:
    return CAIRO_EXTEND_REPEAT;
  case SkShader::kMirror_TileMode:
    return CAIRO_EXTEND_REFLECT;
  default:
    return CAIRO_EXTEND_PAD;
  }
}

// Contours already in device space, appended under the identity matrix:
// the caller sets the drawing matrix again before the source and the
// stroke, which keep following the user space.
void append_device_contours(cairo_t* cr, const std::vector<sk_far_paths::Contour>& contours)
{
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (const sk_far_paths::Contour& c : contours) {
    if (c.points.empty())
      continue;
    cairo_move_to(cr, c.points[0].x, c.points[0].y);
    for (std::size_t i = 1; i < c.points.size(); ++i)
      cairo_line_to(cr, c.points[i].x, c.points[i].y);
    if (c.closed)
      cairo_close_path(cr);
  }
}

// How far past its line, in device pixels, a stroke of the paint can paint
// under the matrix: half its width (one pixel for a hairline) stretched by
// the matrix's largest scale, times what a miter or a square cap adds.
double stroke_reach(const SkPaint& paint, const SkMatrix& m)
{
  const double a = m.get(SkMatrix::kMScaleX), b = m.get(SkMatrix::kMSkewY);
  const double c = m.get(SkMatrix::kMSkewX), d = m.get(SkMatrix::kMScaleY);
  const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  const double scale = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  const double width = paint.getStrokeWidth();
  const double half = width > 0 ? width * 0.5 * scale : 0.5;
  const double miter = paint.getStrokeJoin() == SkPaint::kMiter_Join
                           ? std::max(double(paint.getStrokeMiter()), 1.0)
                           : 1.0;
  // Beyond the fixed-point range itself no margin helps: cut at its edge.
  return std::min(half * std::max(miter, std::sqrt(2.0)), sk_far_paths::near_limit);
}

// Source and operator of the paint. False when it has nothing to draw with.
bool set_source(cairo_t* cr, const SkPaint& paint)
{
  cairo_set_operator(cr, paint.getXfermodeMode() == SkPaint::kSrc_Mode ? CAIRO_OPERATOR_SOURCE
                                                                       : CAIRO_OPERATOR_OVER);
  cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (const auto& shader = paint.getShader()) {
    cairo_surface_t* s = surface_of(shader->bitmap());
    if (!s)
      return false;
    SkMatrix inverse;
    if (!shader->getLocalMatrix().invert(&inverse)) {
      cairo_surface_destroy(s);
      return false;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    const cairo_matrix_t m = to_cairo(inverse);
    cairo_pattern_set_matrix(pattern, &m);
    // Cairo has one extend for both directions: the x mode decides.
    cairo_pattern_set_extend(pattern, extend_of(shader->tile_x()));
    cairo_pattern_set_filter(pattern,
                             paint.isFilterBitmap() ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
  }
  const SkColor c = paint.getColor();
  cairo_set_source_rgba(cr, SkColorGetB(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetR(c) / 255.0,
                        SkColorGetA(c) / 255.0);
  return true;
}

cairo_line_cap_t cap_of(SkPaint::Cap cap)
{
  return cap == SkPaint::kRound_Cap    ? CAIRO_LINE_CAP_ROUND
         : cap == SkPaint::kSquare_Cap ? CAIRO_LINE_CAP_SQUARE
                                       : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t join_of(SkPaint::Join join)
{
  return join == SkPaint::kRound_Join   ? CAIRO_LINE_JOIN_ROUND
         : join == SkPaint::kBevel_Join ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER;
}

// The paint's width, caps, joins and miter limit, under the matrix already
// set on the context.
void set_pen(cairo_t* cr, const SkPaint& paint)
{
  const float width = paint.getStrokeWidth();
  if (width > 0) {
    cairo_set_line_width(cr, width);
  } else {
    // A hairline is one device pixel whatever the matrix.
    double w = 1, h = 0;
    cairo_device_to_user_distance(cr, &w, &h);
    cairo_set_line_width(cr, std::hypot(w, h));
  }
  cairo_set_line_cap(cr, cap_of(paint.getStrokeCap()));
  cairo_set_line_join(cr, join_of(paint.getStrokeJoin()));
  cairo_set_miter_limit(cr, paint.getStrokeMiter());
}

// Whether the segment from (ax, ay) to (bx, by) meets the box.
bool segment_meets_box(double ax, double ay, double bx, double by, double x0, double y0, double x1,
                       double y1)
{
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1)
      return false;
  }
  return true;
}

} // namespace

void SkCanvas::record_outline_(const SkPath& path)
{
  // Every drawing under the clip walks the outline's edges: a clip of
  // more points is left to Cairo alone rather than walked each time.
  constexpr int max_outline_points = 1024;
  if (path.countPoints() > max_outline_points)
    return;
  if (outlines_.size() <= outline_count_)
    outlines_.resize(outline_count_ + 1);
  Clip_outline& o = outlines_[outline_count_];
  o.xy.clear();
  o.starts.clear();
  o.x0 = o.y0 = INFINITY;
  o.x1 = o.y1 = -INFINITY;
  const double a = matrix_.get(SkMatrix::kMScaleX), b = matrix_.get(SkMatrix::kMSkewX);
  const double c = matrix_.get(SkMatrix::kMTransX), d = matrix_.get(SkMatrix::kMSkewY);
  const double e = matrix_.get(SkMatrix::kMScaleY), f = matrix_.get(SkMatrix::kMTransY);
  SkPath::Iter iter(path);
  SkPoint p[4];
  for (SkPath::Verb verb; (verb = iter.next(p)) != SkPath::kDone_Verb;) {
    const SkPoint* to = nullptr;
    if (verb == SkPath::kMove_Verb) {
      o.starts.push_back(o.xy.size() / 2);
      to = &p[0];
    } else if (verb == SkPath::kLine_Verb) {
      to = &p[1];
    } else if (verb != SkPath::kClose_Verb) {
      return; // curves: no outline, the clip is left to Cairo alone
    }
    if (!to)
      continue;
    const double x = a * to->fX + b * to->fY + c, y = d * to->fX + e * to->fY + f;
    if (!std::isfinite(x) || !std::isfinite(y))
      return;
    o.xy.push_back(x);
    o.xy.push_back(y);
    o.x0 = std::min(o.x0, x), o.x1 = std::max(o.x1, x);
    o.y0 = std::min(o.y0, y), o.y1 = std::max(o.y1, y);
  }
  // Slanted by more than Cairo's rounding to 1/256 of a pixel could undo.
  constexpr double clearly = 1.0 / 64;
  o.slanted = false;
  const std::size_t points = o.xy.size() / 2;
  for (std::size_t k = 0; k < o.starts.size() && !o.slanted; ++k) {
    const std::size_t first = o.starts[k];
    const std::size_t end = k + 1 < o.starts.size() ? o.starts[k + 1] : points;
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t j = i + 1 < end ? i + 1 : first;
      if (std::abs(o.xy[2 * j] - o.xy[2 * i]) >= clearly &&
          std::abs(o.xy[2 * j + 1] - o.xy[2 * i + 1]) >= clearly) {
        o.slanted = true;
        break;
      }
    }
  }
  ++outline_count_;
}

SkCanvas::Box_place SkCanvas::place_of_(const Clip_outline& o, double x0, double y0, double x1,
                                        double y1)
{
  if (x1 < o.x0 || x0 > o.x1 || y1 < o.y0 || y0 > o.y1)
    return Box_place::outside;
  // Any edge (closing edges included) meeting the box puts it across the
  // outline. When none does, the box lies wholly inside the clip or wholly
  // outside it; the clip fills by winding, so its centre's winding number
  // tells.
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const std::size_t points = o.xy.size() / 2;
  int winding = 0;
  for (std::size_t k = 0; k < o.starts.size(); ++k) {
    const std::size_t first = o.starts[k];
    const std::size_t end = k + 1 < o.starts.size() ? o.starts[k + 1] : points;
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t j = i + 1 < end ? i + 1 : first;
      const double ax = o.xy[2 * i], ay = o.xy[2 * i + 1], bx = o.xy[2 * j], by = o.xy[2 * j + 1];
      if (segment_meets_box(ax, ay, bx, by, x0, y0, x1, y1))
        return Box_place::across;
      const double side = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
      if (ay <= cy && by > cy && side > 0)
        ++winding;
      else if (ay > cy && by <= cy && side < 0)
        --winding;
    }
  }
  return winding == 0 ? Box_place::outside : Box_place::inside;
}

namespace {

// Within 2/256 of a pixel: Cairo's rounding to 1/256 could tip it either way.
constexpr double undecided = 1.0 / 128;

bool near_whole(double v)
{
  return std::abs(v - std::round(v)) < undecided;
}

} // namespace

bool SkCanvas::flat_stroke_paints_nothing_(const SkPath& path, const SkPaint& paint) const
{
  // Cairo strokes into a mask over the stroke's pixels, E: the stroke's
  // extents within the clip's bounds and the target, rounded out. It then
  // clips that mask by filling the clip without antialiasing, the clip's
  // edges cut to E: a part of an edge beside E stands on E's nearer side.
  // The fill takes each row of E in turn, its edges where they cross the
  // row 127/256 of a pixel below its top (each edge counting in rows
  // whose centre it spans), a pixel inside from the first whose centre
  // lies right of where the winding turns nonzero, and runs on across a
  // gap of no more than one pixel to the next run. When those runs meet
  // no pixel within the stroke's reach, nothing is painted. Where a
  // rounding of Cairo's could decide (a corner or a crossing close to a
  // sample, E's sides close to a whole pixel), the stroke goes to Cairo.
  if (clips_ != 1 || outline_count_ != 1 || !outlines_[0].exact ||
      paint.getStrokeCap() != SkPaint::kRound_Cap ||
      paint.getXfermodeMode() != SkPaint::kSrcOver_Mode || path.verbs().size() != 2 ||
      path.verbs()[0] != SkPath::kMove_Verb || path.verbs()[1] != SkPath::kLine_Verb ||
      path.points().size() != 2)
    return false;
  // A pen that stays round on the device: no turn, the same scale across
  // and down.
  const double a = matrix_.get(SkMatrix::kMScaleX), e = matrix_.get(SkMatrix::kMScaleY);
  if (matrix_.get(SkMatrix::kMSkewX) != 0 || matrix_.get(SkMatrix::kMSkewY) != 0 ||
      std::abs(a) != std::abs(e) || a == 0)
    return false;
  const double c = matrix_.get(SkMatrix::kMTransX), f = matrix_.get(SkMatrix::kMTransY);
  const SkPoint p = path.points()[0], q = path.points()[1];
  const double y = e * p.fY + f;
  double xa = a * p.fX + c, xb = a * q.fX + c;
  if (e * q.fY + f != y || !(xa != xb) || !std::isfinite(xa + xb + y))
    return false;
  if (xa > xb)
    std::swap(xa, xb);
  const double width = paint.getStrokeWidth();
  const double h = width > 0 ? width * 0.5 * std::abs(a) : 0.5;
  const Clip_outline& o = outlines_[0];
  // Pixels are counted in ints below: a stroke or clip reaching far past
  // any target goes to Cairo.
  constexpr double reach_limit = 1 << 24;
  for (const double v : {std::abs(xa) + h, std::abs(xb) + h, std::abs(y) + h, std::abs(o.x0),
                         std::abs(o.x1), std::abs(o.y0), std::abs(o.y1)})
    if (!(v < reach_limit))
      return false;
  const int tw = target_.width(), th = target_.height();
  // The rows of E, and how far the caps reach across within the clip's
  // bounds (rounded out, or not: either may be Cairo's), the reach of the
  // cap's polygon (up to Cairo's tolerance short of the circle) too.
  const double f0 = y - h, f1 = y + h;
  if (near_whole(f0) || near_whole(f1) || near_whole(o.x0) || near_whole(o.x1) ||
      near_whole(o.y0) || near_whole(o.y1))
    return false;
  const int y0 = std::max({int(std::floor(f0)), int(std::floor(o.y0)), 0});
  const int y1 = std::min({int(std::ceil(f1)), int(std::ceil(o.y1)), th});
  if (y1 <= y0)
    return true;
  // The model depends on E's sides alone: each pair of them is tried once.
  const double bounds_top[2] = {std::floor(o.y0), o.y0};
  const double bounds_bottom[2] = {std::ceil(o.y1), o.y1};
  std::pair<int, int> sides[8];
  std::size_t side_count = 0;
  for (const double top : bounds_top)
    for (const double bottom : bounds_bottom) {
      const double off = y < top ? top - y : y > bottom ? y - bottom : 0;
      const double across = off < h ? std::sqrt(h * h - off * off) : 0;
      const double cairo_tolerance = 0.1;
      for (const double w : {across, std::max(0.0, across - cairo_tolerance - undecided)}) {
        const double e0 = xa - w, e1 = xb + w;
        if (near_whole(e0) || near_whole(e1))
          return false;
        const std::pair<int, int> s{std::max({int(std::floor(e0)), int(std::floor(o.x0)), 0}),
                                    std::min({int(std::ceil(e1)), int(std::ceil(o.x1)), tw})};
        if (s.second > s.first && std::find(sides, sides + side_count, s) == sides + side_count)
          sides[side_count++] = s;
      }
    }
  const std::size_t points = o.xy.size() / 2;
  for (std::size_t n = 0; n < side_count; ++n) {
    const int x0 = sides[n].first, x1 = sides[n].second;
    const auto left = double(x0), right = double(x1);
    std::vector<std::pair<double, int>>& crossings = crossings_;
    for (int r = y0; r < y1; ++r) {
      const double centre = r + 0.5, sample = r + 127.0 / 256;
      crossings.clear();
      for (std::size_t k = 0; k < o.starts.size(); ++k) {
        const std::size_t first = o.starts[k];
        const std::size_t end = k + 1 < o.starts.size() ? o.starts[k + 1] : points;
        for (std::size_t i = first; i < end; ++i) {
          const std::size_t j = i + 1 < end ? i + 1 : first;
          const double ax = o.xy[2 * i], ay = o.xy[2 * i + 1];
          const double bx = o.xy[2 * j], by = o.xy[2 * j + 1];
          if (ay == by)
            continue;
          const double lo = std::min(ay, by), hi = std::max(ay, by);
          if (std::abs(lo - centre) < undecided || std::abs(hi - centre) < undecided ||
              std::abs(lo - sample) < undecided || std::abs(hi - sample) < undecided)
            return false;
          if (!(lo <= centre && centre < hi))
            continue;
          const double slope = (bx - ax) / (by - ay);
          const double at_sample = ax + (sample - ay) * slope;
          const double at_centre = ax + (centre - ay) * slope;
          // Cairo splits an edge where it meets a side of E; a shallow
          // edge doing so within the row leaves the crossing in doubt.
          for (const double side : {left, right})
            if (((at_sample - side) * (at_centre - side) <= 0 ||
                 std::abs(at_sample - side) < undecided ||
                 std::abs(at_centre - side) < undecided) &&
                std::abs(slope) > 0.25)
              return false;
          const double x = std::min(std::max(at_sample, left), right);
          if (x > left && x < right &&
              std::abs(x - 0.5 - std::round(x - 0.5)) < undecided * (1 + std::abs(slope)))
            return false;
          crossings.emplace_back(x, by > ay ? 1 : -1);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      bool open = false;
      long start = 0;
      for (std::size_t k = 0; k < crossings.size(); ++k) {
        const auto pixel = [&crossings](std::size_t m) {
          return long(std::ceil(crossings[m].first - 0.5));
        };
        const long at = pixel(k);
        winding += crossings[k].second;
        if (winding != 0) {
          if (!open)
            start = at, open = true;
          continue;
        }
        if (k + 1 < crossings.size() && pixel(k + 1) <= at + 1)
          continue; // runs on into the next run
        for (long x = std::max(start, long(x0)); x < std::min(at, long(x1)); ++x) {
          // A pixel the stroke may touch: within its reach of the line.
          const double dx = std::max({0.0, xa - double(x + 1), double(x) - xb});
          const double dy = std::max({0.0, double(r) - y, y - double(r + 1)});
          if (std::hypot(dx, dy) < h + undecided)
            return false;
        }
        open = false;
      }
    }
  }
  return true;
}

bool SkCanvas::inside_every_clip_(double x0, double y0, double x1, double y1) const
{
  // A clip without an outline (curves, too many points, nothing drawable)
  // leaves the count of outlines short of the count of clips. Under pixel
  // boxes alone (no outline slanted) Cairo drops the clip for a drawing
  // inside one and blends as it does unclipped, which rounds otherwise.
  if (clips_ <= 0 || std::size_t(clips_) != outline_count_ || !(x0 >= 0 && y0 >= 0) ||
      !(x1 <= target_.width() && y1 <= target_.height()))
    return false;
  // The innermost outline, which holds the box, is checked first; the
  // others are walked only when every clip can be trusted.
  bool slanted = false;
  for (std::size_t k = 0; k < outline_count_; ++k) {
    if (!outlines_[k].exact)
      return false;
    slanted = slanted || outlines_[k].slanted;
  }
  if (!slanted)
    return false;
  for (std::size_t k = outline_count_ - 1; k-- > 0;)
    if (place_of_(outlines_[k], x0, y0, x1, y1) != Box_place::inside)
      return false;
  return true;
}

bool SkCanvas::stroke_inside_clip_(const SkPath& path, const SkPaint& paint, double x0, double y0,
                                   double x1, double y1)
{
  // With other caps or joins, Cairo strokes lines that run straight across
  // or down the device as pixel boxes, which it composites otherwise:
  // those strokes stay with it.
  if (target_.config() != SkBitmap::kARGB_8888_Config || !paint.isAntiAlias() ||
      paint.getShader() || paint.getXfermodeMode() != SkPaint::kSrcOver_Mode ||
      paint.getStrokeCap() != SkPaint::kRound_Cap || paint.getStrokeJoin() != SkPaint::kRound_Join)
    return false;
  Cairo* c = cairo_();
  if (!c)
    return false;
  const int w = target_.width(), h = target_.height();
  if (!c->coverage) {
    c->coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    c->coverage_cr = cairo_create(c->coverage);
    c->coverage_image = pixman_image_create_bits(
        PIXMAN_a8, w, h,
        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(c->coverage)),
        cairo_image_surface_get_stride(c->coverage));
    // Cairo's own view of the pixels: its words are a8r8g8b8.
    c->target_image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h,
                                               static_cast<std::uint32_t*>(target_.getPixels()),
                                               int(target_.rowBytes()));
  }
  if (cairo_surface_status(c->coverage) != CAIRO_STATUS_SUCCESS || !c->coverage_image ||
      !c->target_image)
    return false;
  const SkColor color = paint.getColor();
  if (!c->solid || c->solid_color != color) {
    // The colour as Cairo composites it: painted into one pixel, so that
    // its rounding to 8 bits is Cairo's own.
    std::uint32_t word = 0;
    cairo_surface_t* one = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(&word), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* o = cairo_create(one);
    cairo_set_operator(o, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(o, SkColorGetB(color) / 255.0, SkColorGetG(color) / 255.0,
                          SkColorGetR(color) / 255.0, SkColorGetA(color) / 255.0);
    cairo_paint(o);
    cairo_destroy(o);
    cairo_surface_destroy(one);
    const auto channel = [word](int shift) {
      return static_cast<std::uint16_t>(((word >> shift) & 0xFF) * 0x101);
    };
    const pixman_color_t solid{channel(16), channel(8), channel(0), channel(24)};
    if (c->solid)
      pixman_image_unref(c->solid);
    c->solid = pixman_image_create_solid_fill(&solid);
    c->solid_color = color;
    if (!c->solid)
      return false;
  }

  // The box's whole pixels, cleared; the stroke paints nowhere else.
  const int bx0 = int(std::floor(x0)), by0 = int(std::floor(y0));
  const int bx1 = int(std::ceil(x1)), by1 = int(std::ceil(y1));
  cairo_surface_flush(c->coverage);
  unsigned char* rows = cairo_image_surface_get_data(c->coverage);
  const auto stride = std::size_t(cairo_image_surface_get_stride(c->coverage));
  for (int y = by0; y < by1; ++y)
    std::fill_n(rows + std::size_t(y) * stride + std::size_t(bx0), std::size_t(bx1 - bx0), 0);
  cairo_surface_mark_dirty_rectangle(c->coverage, bx0, by0, bx1 - bx0, by1 - by0);

  cairo_t* cr = c->coverage_cr;
  const cairo_matrix_t m = to_cairo(matrix_);
  cairo_set_matrix(cr, &m);
  if (!append_path(cr, path)) {
    cairo_new_path(cr);
    return true; // Cairo is handed nothing either
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  set_pen(cr, paint);
  cairo_stroke(cr);
  cairo_surface_flush(c->coverage);

  cairo_surface_flush(c->surface);
  pixman_image_composite32(PIXMAN_OP_OVER, c->solid, c->coverage_image, c->target_image, 0, 0, bx0,
                           by0, bx0, by0, bx1 - bx0, by1 - by0);
  cairo_surface_mark_dirty_rectangle(c->surface, bx0, by0, bx1 - bx0, by1 - by0);
  return true;
}

int SkCanvas::save(SaveFlags)
{
  const int count = getSaveCount();
  stack_.push_back({matrix_, clips_, outline_count_});
  if (Cairo* c = cairo_())
    cairo_save(c->cr);
  return count;
}

void SkCanvas::restore()
{
  if (stack_.empty())
    return;
  matrix_ = stack_.back().matrix;
  clips_ = stack_.back().clips;
  outline_count_ = stack_.back().outlines;
  stack_.pop_back();
  if (Cairo* c = cairo_())
    cairo_restore(c->cr);
}

bool SkCanvas::clipPath(const SkPath& path, SkRegion::Op op, bool antialias)
{
  if (op != SkRegion::kIntersect_Op)
    return true;
  Cairo* c = cairo_();
  if (!c)
    return false;
  ++clips_;
  const bool drawable = usable(matrix_);
  const std::size_t outlines = outline_count_;
  if (drawable)
    record_outline_(path);
  cairo_t* cr = c->cr;
  std::vector<sk_far_paths::Contour> far;
  const sk_far_paths::Box target = sk_far_paths::grown_target(target_.width(), target_.height(), 1);
  const bool cut = drawable && sk_far_paths::far_contours(path, matrix_, target, far);
  if (outline_count_ > outlines)
    outlines_[outlines].exact = !cut && !antialias;
  if (cut) {
    append_device_contours(cr, sk_far_paths::clip_area(far, target));
  } else {
    // The path is taken to the device by the matrix in force when it is
    // appended: the canvas's, not whichever the last drawing left.
    if (drawable) {
      const cairo_matrix_t m = to_cairo(matrix_);
      cairo_set_matrix(cr, &m);
    }
    if (!drawable || !append_path(cr, path)) {
      // Nothing drawable is left: clip to nothing.
      cairo_new_path(cr);
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, 0, 0, 0, 0);
    }
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  double x0, y0, x1, y1;
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  return x0 < x1 && y0 < y1;
}

void SkCanvas::setMatrix(const SkMatrix& matrix)
{
  matrix_ = matrix;
}

bool SkCanvas::concat(const SkMatrix& matrix)
{
  matrix_.preConcat(matrix);
  return true;
}

bool SkCanvas::translate(float dx, float dy)
{
  matrix_.preTranslate(dx, dy);
  return true;
}

void SkCanvas::clear(SkColor color)
{
  if (cairo_state_ && cairo_state_->surface)
    cairo_surface_flush(cairo_state_->surface);
  target_.eraseColor(color);
  if (cairo_state_ && cairo_state_->surface)
    cairo_surface_mark_dirty(cairo_state_->surface);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint)
{
  if (path.isEmpty() || !usable(matrix_))
    return;
  if (clips_ == 0 && target_.config() == SkBitmap::kARGB_8888_Config && !target_.isNull() &&
      !target_.empty()) {
    sk_thin_stroke::Dirty dirty;
    if ((sk_thin_stroke::accepts(paint, matrix_) &&
         sk_thin_stroke::draw(target_, matrix_, path, paint, dirty)) ||
        sk_rect_fill::draw(target_, matrix_, path, paint, dirty)) {
      if (!dirty.empty() && cairo_state_ && cairo_state_->surface)
        cairo_surface_mark_dirty_rectangle(cairo_state_->surface, dirty.x0, dirty.y0,
                                           dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
      return;
    }
  }
  const SkPaint::Style style = paint.getStyle();
  if (outline_count_ > 0) {
    // What the path paints lies within its reach (and a pixel of
    // antialiasing) of its device bounds; two more pixels keep the test
    // clear of how the clip's own edge is rasterised.
    const SkRect b = matrix_.mapRect(path.getBounds());
    const double x0 = b.fLeft, y0 = b.fTop, x1 = b.fRight, y1 = b.fBottom;
    const double margin = (style == SkPaint::kFill_Style ? 0.0 : stroke_reach(paint, matrix_)) + 3;
    if (std::isfinite(x0 + y0 + x1 + y1)) {
      const double bx0 = x0 - margin, by0 = y0 - margin, bx1 = x1 + margin, by1 = y1 + margin;
      const Box_place place = place_of_(outlines_[outline_count_ - 1], bx0, by0, bx1, by1);
      if (place == Box_place::outside)
        return;
      if (place == Box_place::across && style == SkPaint::kStroke_Style && paint.isAntiAlias() &&
          flat_stroke_paints_nothing_(path, paint))
        return;
      if (place == Box_place::inside && style == SkPaint::kStroke_Style &&
          inside_every_clip_(bx0, by0, bx1, by1) &&
          stroke_inside_clip_(path, paint, bx0, by0, bx1, by1))
        return;
    }
  }
  Cairo* c = cairo_();
  if (!c)
    return;
  cairo_t* cr = c->cr;
  const cairo_matrix_t m = to_cairo(matrix_);
  // A far path is cut in device space, a pixel beyond the target for the
  // fill and beyond what the stroke paints past its line for the stroke;
  // the source and the stroke's pen still follow the user space.
  const int w = target_.width(), h = target_.height();
  const double reach = style == SkPaint::kFill_Style ? 0.0 : stroke_reach(paint, matrix_);
  const sk_far_paths::Box fill_box = sk_far_paths::grown_target(w, h, 1);
  const sk_far_paths::Box stroke_box = sk_far_paths::grown_target(w, h, reach + 2);
  std::vector<sk_far_paths::Contour> far_path;
  const bool far = sk_far_paths::far_contours(path, matrix_, stroke_box, far_path);
  if (far && style != SkPaint::kStroke_Style)
    append_device_contours(cr, sk_far_paths::clip_area(far_path, fill_box));
  cairo_set_matrix(cr, &m);
  if ((!far && !append_path(cr, path)) || !set_source(cr, paint)) {
    cairo_new_path(cr);
    return;
  }
  if (style != SkPaint::kStroke_Style) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (style == SkPaint::kStrokeAndFill_Style && !far)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (style != SkPaint::kFill_Style) {
    if (far) {
      append_device_contours(cr, sk_far_paths::clip_lines(far_path, stroke_box));
      cairo_set_matrix(cr, &m);
    }
    set_pen(cr, paint);
    cairo_stroke(cr);
  }
  cairo_surface_flush(c->surface);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint)
{
  SkPath path;
  path.addRect(rect);
  drawPath(path, paint);
}

void SkCanvas::drawText(const void* text, std::size_t byteLength, float x, float y,
                        const SkPaint& paint)
{
  // Glyphs are outlines, filled or stroked (a halo) like any path.
  SkPath path;
  paint.getTextPath(text, byteLength, x, y, &path);
  if (!path.isEmpty())
    SkCanvas::drawPath(path, paint);
}

void SkCanvas::drawBitmap(const SkBitmap& bitmap, float left, float top, const SkPaint* paint)
{
  SkMatrix matrix;
  matrix.setTranslate(left, top);
  matrix.setConcat(matrix_, matrix);
  drawBitmapMatrix(bitmap, matrix, paint);
}

void SkCanvas::drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& matrix,
                                const SkPaint* paint)
{
  if (clips_ == 0) {
    composite_(bitmap, matrix, paint);
    if (cairo_state_ && cairo_state_->surface)
      cairo_surface_mark_dirty(cairo_state_->surface);
    return;
  }
  if (!usable(matrix))
    return;
  Cairo* c = cairo_();
  cairo_surface_t* s = surface_of(bitmap);
  if (!c || !s) {
    if (s)
      cairo_surface_destroy(s);
    return;
  }
  cairo_t* cr = c->cr;
  const cairo_matrix_t m = to_cairo(matrix);
  cairo_set_matrix(cr, &m);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), paint && paint->isFilterBitmap()
                                                     ? CAIRO_FILTER_BILINEAR
                                                     : CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, paint && paint->getXfermodeMode() == SkPaint::kSrc_Mode
                             ? CAIRO_OPERATOR_SOURCE
                             : CAIRO_OPERATOR_OVER);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
  cairo_fill(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(c->surface);
}

namespace {

// The destination pixels, clipped to the target, whose centres lie inside
// the bounds of the transformed source. False when there are none.
bool covered_pixels(const SkMatrix& matrix, int source_width, int source_height, int target_width,
                    int target_height, int& x0, int& y0, int& x1, int& y1)
{
  const float xs[2] = {0, float(source_width)}, ys[2] = {0, float(source_height)};
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (float x : xs)
    for (float y : ys) {
      SkPoint p;
      matrix.mapXY(x, y, &p);
      min_x = std::min(min_x, p.fX), max_x = std::max(max_x, p.fX);
      min_y = std::min(min_y, p.fY), max_y = std::max(max_y, p.fY);
    }
  if (!(std::isfinite(min_x) && std::isfinite(min_y) && std::isfinite(max_x) &&
        std::isfinite(max_y)))
    return false;
  auto first = [](double edge, int limit) {
    return int(std::clamp(std::ceil(edge - 0.5), 0.0, double(limit)));
  };
  x0 = first(min_x, target_width), x1 = first(max_x, target_width);
  y0 = first(min_y, target_height), y1 = first(max_y, target_height);
  return x0 < x1 && y0 < y1;
}

} // namespace

void SkCanvas::composite_(const SkBitmap& bitmap, const SkMatrix& matrix, const SkPaint* paint)
{
  pixman_image_t* target = target_.pixman_image_();
  if (cairo_state_ && cairo_state_->surface)
    cairo_surface_flush(cairo_state_->surface);
  if (!target || bitmap.isNull() || bitmap.empty() ||
      bitmap.config() != SkBitmap::kARGB_8888_Config || matrix.hasPerspective())
    return;
  SkMatrix inverse;
  if (!matrix.invert(&inverse))
    return;
  int x0, y0, x1, y1;
  if (!covered_pixels(matrix, bitmap.width(), bitmap.height(), target_.width(), target_.height(),
                      x0, y0, x1, y1))
    return;

  // A source image of its own for each draw: the bitmap may be drawn by
  // other canvases at the same time, and the transform lives on the image.
  pixman_image_t* source = pixman_image_create_bits(
      PIXMAN_a8b8g8r8, bitmap.width(), bitmap.height(),
      static_cast<std::uint32_t*>(bitmap.getPixels()), int(bitmap.rowBytes()));
  if (!source)
    return;
  const pixman_op_t op =
      paint && paint->getXfermodeMode() == SkPaint::kSrc_Mode ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
  const float sy = matrix.get(SkMatrix::kMScaleY);
  const bool whole_rows = matrix.get(SkMatrix::kMScaleX) == 1 && (sy == 1 || sy == -1) &&
                          matrix.get(SkMatrix::kMSkewX) == 0 && matrix.get(SkMatrix::kMSkewY) == 0;
  const float tx = matrix.getTranslateX(), ty = matrix.getTranslateY();
  if (whole_rows && tx == std::floor(tx) && ty == std::floor(ty)) {
    // Whole-pixel offsets, upright or mirrored, sample exactly: rows are
    // composited untransformed, pixman's plainest path.
    if (sy == 1) {
      pixman_image_composite32(op, source, nullptr, target, x0 - int(tx), y0 - int(ty), 0, 0, x0,
                               y0, x1 - x0, y1 - y0);
    } else {
      // Destination row y shows source row ty - 1 - y.
      for (int y = y0; y < y1; ++y)
        pixman_image_composite32(op, source, nullptr, target, x0 - int(tx), int(ty) - 1 - y, 0, 0,
                                 x0, y, x1 - x0, 1);
    }
    pixman_image_unref(source);
    return;
  }

  pixman_f_transform f;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      f.m[row][col] = inverse.get(row * 3 + col);
  pixman_transform_t transform;
  if (!pixman_transform_from_pixman_f_transform(&transform, &f)) {
    pixman_image_unref(source);
    return;
  }
  pixman_image_set_transform(source, &transform);
  const bool filter = paint && paint->isFilterBitmap();
  pixman_image_set_filter(source, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                          0);
  // Axis-aligned draws clamp at the source's edge (solid borders when
  // filtering); rotated ones fade to transparent outside it.
  const bool stays_rect = matrix.get(SkMatrix::kMSkewX) == 0 && matrix.get(SkMatrix::kMSkewY) == 0;
  pixman_image_set_repeat(source, stays_rect ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
  // Source coordinates equal to the destination's make pixman sample at
  // inverse x (destination pixel centre).
  pixman_image_composite32(op, source, nullptr, target, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  pixman_image_unref(source);
}
