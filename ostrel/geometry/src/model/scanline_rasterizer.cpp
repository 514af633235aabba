// An active-edge-table scan converter: starting edges wait in per-line
// buckets, the active table stays sorted by x (resorted only on lines where
// advancing broke the order) and spans come out under the even-odd or the
// non-zero winding rule.
#include "model/scanline_rasterizer.h"

#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/segment.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Clips a–b to lo ≤ coordinate(axis) ≤ hi; false when nothing is left.
bool clip_to_band(Point_2D& a, Point_2D& b, bool y_axis, double lo, double hi)
{
  // Both ends are measured once, before anything moves, because the interpolation in `at` needs
  // the unclipped values.
  auto c = [y_axis](const Point_2D& p) { return y_axis ? p.y : p.x; };
  double ca = c(a);
  double cb = c(b);
  // After this test an end that lies outside has the other end inside the band or beyond its far
  // side, so cb - ca is not zero whenever `at` divides by it.
  if ((ca < lo && cb < lo) || (ca > hi && cb > hi))
    return false;
  auto at = [&](double v) {
    double t = (v - ca) / (cb - ca);
    Point_2D p(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    // Sets the clipped coordinate to the limit itself, so rounding in the interpolation cannot
    // leave the point slightly outside the band.
    if (y_axis)
      p.y = v;
    else
      p.x = v;
    return p;
  };
  // Results go to copies because `at` still reads a and b; moving a first would bend the line on
  // which b is then clipped.
  Point_2D na = a;
  Point_2D nb = b;
  if (ca < lo)
    na = at(lo);
  else if (ca > hi)
    na = at(hi);
  if (cb < lo)
    nb = at(lo);
  else if (cb > hi)
    nb = at(hi);
  a = na;
  b = nb;
  return true;
}
} // namespace

Scanline_rasterizer::Scanline_rasterizer()
{
  input_transform_.set_identity();
}

void Scanline_rasterizer::set_rendering_surface(int width, int height,
                                                const std::shared_ptr<Scan_callback>& callback)
{
  width_ = width;
  height_ = height;
  callback_ = callback;
  // Pixel centres lie on whole coordinates, so pixel i covers i - 0.5 to i + 0.5; a width of 4
  // spans -0.5 to 3.5.
  surface_ = Envelope_2D(-0.5, -0.5, width - 0.5, height - 0.5);
}

std::int64_t Scanline_rasterizer::to_fixed_(double v)
{
  // Rounds to the nearest fixed-point unit, halves upward: 1.5 becomes 3221225472. The limit of
  // 134217727 on x keeps a position below 2^58, well inside 64 bits.
  return static_cast<std::int64_t>(std::floor(0.5 + v * 2147483648.0));
}

void Scanline_rasterizer::build_edge_list_prepare_()
{
  // An empty line range, first above last, lets the min and max in add_edge_ take the first edge's
  // lines as they are.
  first_line_ = height_ + 1;
  last_line_ = -1;
  // Edges that reach the bottom of the surface are still linked after the last drawn row, so the
  // list must be dropped before edge slots are reused.
  aet_head_ = -1;
  aet_size_ = 0;
  edge_count_ = 0;
}

void Scanline_rasterizer::build_edge_list_(const Point_2D* points, int count)
{
  build_edge_list_prepare_();
  // Two points enclose no area. The edge count stays 0, which makes draw_internal_ return at once.
  if (count <= 2)
    return;
  for (int i = 1; i < count; ++i)
    add_edge_(points[i - 1], points[i]);
  add_edge_(points[count - 1], points[0]);
}

void Scanline_rasterizer::build_edge_list_(const Multi_path_impl& multi_path)
{
  build_edge_list_prepare_();
  Segment_iterator_impl it(&multi_path);
  while (it.next_path()) {
    while (it.has_next_segment()) {
      Segment* segment = it.next_segment();
      // The edge table holds straight edges only, so a curve in the path is an error here rather
      // than being flattened.
      if (segment->get_geometry_type() != Geometry::enum_line)
        throw_internal_error_exception("");
      add_edge_(segment->get_start_xy(), segment->get_end_xy());
    }
  }
}

void Scanline_rasterizer::init_edge_struct_()
{
  if (x_.capacity() < 256) {
    x_.reserve(256);
    step_.reserve(256);
    prev_.reserve(256);
    next_.reserve(256);
    count_.reserve(256);
  }
  // Runs before the first edge of a build goes into a bucket, so the reset loses nothing; later
  // edges find the table large enough. It never shrinks for a lower surface.
  if (static_cast<int>(buckets_.size()) < height_)
    buckets_.assign(static_cast<std::size_t>(height_), -1);
}

void Scanline_rasterizer::add_edge_(Point_2D p0, Point_2D p1)
{
  if (!input_transform_is_identity_) {
    input_transform_.transform(p0);
    input_transform_.transform(p1);
  }
  const double top = height_ - 0.5;
  if ((p0.y < -0.5 && p1.y < -0.5) || (p0.y > top && p1.y > top))
    return;
  // Parts above or below the surface can go entirely, as they cross no drawn row. Parts beside it
  // cannot, since they decide whether pixels to their right are inside.
  if (!clip_to_band(p0, p1, true, -0.5, top))
    return;
  // Rows run from iy0 up to but not including iy1: an edge from y 1.2 to 3.4 gets 1 and 3 and is
  // active on rows 1 and 2. Edges that meet at a vertex therefore never both count on its row when
  // one ends and the other begins there.
  int iy0 = static_cast<int>(std::floor(p0.y + 0.5));
  int iy1 = static_cast<int>(std::floor(p1.y + 0.5));
  // Drops horizontal edges and those that round to no row, which also keeps the slope's divisor
  // away from zero.
  if (iy0 == iy1)
    return;
  // The swap makes every edge run towards larger y; this flag keeps the original direction, which
  // the non-zero rule needs.
  bool reversed = false;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    std::swap(iy0, iy1);
    reversed = true;
  }
  // Edges wholly beside the surface still count for parity and winding but
  // become vertical edges that never yield pixels.
  if (p0.x < -0.5 && p1.x < -0.5) {
    p0.x = p1.x = -1.5;
  } else if (p0.x > width_ - 0.5 && p1.x > width_ - 0.5) {
    p0.x = p1.x = width_ + 0.5;
  }
  const double limit = max_coordinate;
  if (std::fabs(p0.x) > limit || std::fabs(p1.x) > limit) {
    if (!clip_to_band(p0, p1, false, -limit, limit))
      return;
  }
  init_edge_struct_();
  first_line_ = std::clamp(std::min(first_line_, iy0), 0, height_ - 1);
  last_line_ = std::clamp(std::max(last_line_, iy1), 0, height_ - 1);
  // Only an edge that covers more than one scan line ever applies its step.
  std::int64_t step = iy1 - iy0 > 1 ? to_fixed_((p1.x - p0.x) / (p1.y - p0.y)) : 0;
  // An edge from (1, 0) to (5, 4) has step 1 and 4 lines, giving x = 1, 2, 3 and 4 on rows 0 to 3.
  add_edge_to_scanline_(iy0, to_fixed_(p0.x), step, iy1 - iy0, reversed);
}

void Scanline_rasterizer::add_edge_to_scanline_(int iy0, std::int64_t x, std::int64_t step,
                                                int lines, bool reversed)
{
  // An edge is an index into five parallel arrays. They keep their size between fills, so slots
  // are reused and every field must be written here.
  const int e = edge_count_++;
  const std::size_t k = static_cast<std::size_t>(e);
  if (x_.size() <= k) {
    x_.resize(k + 1);
    step_.resize(k + 1);
    prev_.resize(k + 1);
    next_.resize(k + 1);
    count_.resize(k + 1);
  }
  int& head = buckets_[static_cast<std::size_t>(iy0)];
  x_[k] = x;
  step_[k] = step;
  prev_[k] = -1;
  // Pushes onto the front of the bucket's list; the order does not matter, as
  // add_new_edges_to_AET_ sorts it. The same links later serve the active list, so an edge can be
  // in only one of the two.
  next_[k] = head;
  if (head != -1)
    prev_[static_cast<std::size_t>(head)] = e;
  head = e;
  // Packs the remaining rows and the direction into one word: 3 rows of a reversed edge are stored
  // as 3 with bit 30 set.
  count_[k] = static_cast<std::uint32_t>(lines) | (reversed ? reversed_bit : 0u);
}

void Scanline_rasterizer::fill_multi_path(const Multi_path_impl& multi_path, bool winding)
{
  edge_count_ = 0;
  build_edge_list_(multi_path);
  draw_internal_(winding);
}

void Scanline_rasterizer::fill_convex_polygon(const Point_2D* points, int count)
{
  edge_count_ = 0;
  build_edge_list_(points, count);
  draw_internal_(false);
}

void Scanline_rasterizer::fill_points(const Multi_point_impl&, double)
{
  throw_internal_error_exception("");
}

void Scanline_rasterizer::draw_internal_(bool winding)
{
  if (edge_count_ == 0)
    return;
  for (int y = first_line_; y <= last_line_; ++y) {
    // Old edges advance before new ones join. In the other order a new edge would lose a row and
    // move by one step before its first drawing.
    if (next_scanline_())
      sort_AET_();
    if (buckets_[static_cast<std::size_t>(y)] != -1)
      add_new_edges_to_AET_(y);
    if (aet_head_ != -1)
      draw_AET_(y, winding);
  }
}

bool Scanline_rasterizer::next_scanline_()
{
  bool disorder = false;
  for (int e = aet_head_; e != -1;) {
    const std::size_t k = static_cast<std::size_t>(e);
    const int next = next_[k];
    // An edge with count 2 that joins on row 5 is drawn on rows 5 and 6 and unlinked on reaching
    // row 7.
    std::uint32_t lines = (count_[k] & count_mask) - 1;
    count_[k] = (count_[k] & reversed_bit) | lines;
    if (lines == 0) {
      if (prev_[k] != -1)
        next_[static_cast<std::size_t>(prev_[k])] = next;
      else
        aet_head_ = next;
      if (next != -1)
        prev_[static_cast<std::size_t>(next)] = prev_[k];
      --aet_size_;
    } else {
      x_[k] += step_[k];
      // The predecessor has already advanced, and unlinking repaired prev_, so this compares
      // neighbours that are both valid for the new row.
      if (!disorder && prev_[k] != -1 && x_[k] < x_[static_cast<std::size_t>(prev_[k])])
        disorder = true;
    }
    e = next;
  }
  return disorder;
}

void Scanline_rasterizer::sort_AET_()
{
  scratch_.clear();
  for (int e = aet_head_; e != -1; e = next_[static_cast<std::size_t>(e)])
    scratch_.push_back(e);
  // Edges of equal x may come out in any order; a span between them has no width and draw_AET_
  // drops it.
  std::sort(scratch_.begin(), scratch_.end(), [this](int a, int b) {
    return x_[static_cast<std::size_t>(a)] < x_[static_cast<std::size_t>(b)];
  });
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(scratch_[i]);
    prev_[k] = i == 0 ? -1 : scratch_[i - 1];
    next_[k] = i + 1 == scratch_.size() ? -1 : scratch_[i + 1];
  }
  aet_head_ = scratch_.empty() ? -1 : scratch_[0];
}

void Scanline_rasterizer::add_new_edges_to_AET_(int y)
{
  scratch_.clear();
  int& bucket = buckets_[static_cast<std::size_t>(y)];
  // The indices are copied out first because the insertion below overwrites the next_ links that
  // chain the bucket. Emptying the bucket leaves it ready for the next fill.
  for (int e = bucket; e != -1; e = next_[static_cast<std::size_t>(e)])
    scratch_.push_back(e);
  bucket = -1;
  std::sort(scratch_.begin(), scratch_.end(), [this](int a, int b) {
    return x_[static_cast<std::size_t>(a)] < x_[static_cast<std::size_t>(b)];
  });
  // Merges in one forward pass, which works because both lists are sorted. With active x of 2 and
  // 5, a new 3 goes in before the 5 and a new 9 is appended after it.
  int before = aet_head_;
  int last = -1;
  for (int e = aet_head_; e != -1; e = next_[static_cast<std::size_t>(e)])
    last = e;
  for (int e : scratch_) {
    const std::size_t k = static_cast<std::size_t>(e);
    // After every active edge of the same x.
    while (before != -1 && !(x_[static_cast<std::size_t>(before)] > x_[k])) {
      last = before;
      before = next_[static_cast<std::size_t>(before)];
    }
    int prev = before != -1 ? prev_[static_cast<std::size_t>(before)] : last;
    prev_[k] = prev;
    next_[k] = before;
    if (prev != -1)
      next_[static_cast<std::size_t>(prev)] = e;
    else
      aet_head_ = e;
    if (before != -1)
      prev_[static_cast<std::size_t>(before)] = e;
    last = before == -1 ? e : last;
  }
  aet_size_ += static_cast<int>(scratch_.size());
}

void Scanline_rasterizer::emit_(int b, int e, int y)
{
  if (spans_.size() < 3 * span_batch)
    spans_.resize(3 * span_batch);
  const std::size_t at = static_cast<std::size_t>(3 * pending_);
  spans_[at] = b;
  spans_[at + 1] = e;
  spans_[at + 2] = y;
  if (++pending_ == span_batch) {
    // The callback gets the working buffer itself. Later spans overwrite it from the start, so the
    // callback must finish with the data before it returns.
    callback_->flush(spans_, span_batch);
    pending_ = 0;
  }
}

void Scanline_rasterizer::draw_AET_(int y, bool winding)
{
  int s = 0;
  bool inside = false;
  int start = 0;
  for (int e = aet_head_; e != -1; e = next_[static_cast<std::size_t>(e)]) {
    const std::size_t k = static_cast<std::size_t>(e);
    int px = from_fixed_to_int_(x_[k]);
    if (winding)
      s += (count_[k] & reversed_bit) ? -1 : 1;
    else
      s ^= 1;
    // A span opens when s leaves 0 and closes when it returns. Two nested contours of the same
    // direction give s = 1, 2, 1, 0 and one span under non-zero, but 1, 0, 1, 0 and two spans
    // under even-odd.
    if (s != 0 && !inside) {
      start = px;
      inside = true;
    } else if (s == 0 && inside) {
      inside = false;
      int b = std::clamp(start, 0, width_);
      int en = std::clamp(px, 0, width_);
      if (b < width_ && b < en)
        emit_(b, en, y);
    }
  }
}

void Scanline_rasterizer::fill_envelope(const Envelope_2D& envelope)
{
  // A transformed rectangle need not stay parallel to the axes, so its corners go through the edge
  // table, where add_edge_ applies the transform.
  if (!input_transform_is_identity_) {
    Point_2D corners[4];
    envelope.query_corners(corners);
    fill_convex_polygon(corners, 4);
    return;
  }
  Envelope_2D clipped = envelope;
  if (!clipped.intersect(surface_))
    return;
  // Uses the same rounding as the edges, with exclusive ends: x from 1.2 to 4.6 fills pixels 1 to
  // 4.
  int x_begin = static_cast<int>(std::floor(clipped.xmin + 0.5));
  int x_end = static_cast<int>(std::floor(clipped.xmax + 0.5));
  if (x_begin >= width_)
    return;
  x_begin = std::clamp(x_begin, 0, width_);
  x_end = std::clamp(x_end, 0, width_);
  if (x_begin >= x_end)
    return;
  int row = std::clamp(static_cast<int>(std::floor(clipped.ymin + 0.5)), 0, height_);
  int row_end = std::clamp(static_cast<int>(std::floor(clipped.ymax + 0.5)), 0, height_);
  if (row >= height_)
    return;
  for (; row < row_end; ++row)
    emit_(x_begin, x_end, row);
}

} // namespace Geometry
} // namespace Wexo_ostrel
