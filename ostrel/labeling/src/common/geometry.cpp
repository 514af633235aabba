// Rectangle and footprint tests. Each starts with the cheap envelope check
// where there is one; shifted copies for the wrap-around are made only when
// the two shapes lie on both sides of the central world's left edge, and
// only one shifted comparison is made.
#include "common/geometry.h"

#include "common/math_util.h"
#include "labeling/extent.h"
#include "labeling/text_utils.h"
#include "map_renderer/support.h"

#include <cmath>
#include <ostream>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

// The fourth corner repeats the step from corner 1 to corner 2, starting at corner 0, so opposite
// sides are the same vector and the diagonals share a midpoint.
void Rect::assign(const Point_2D& p0, const Point_2D& p1, double height)
{
  pts[0] = p0;
  pts[1] = p1;
  pts[2] = rect_upper_right(p0, p1, height);
  pts[3] = p0 + (pts[2] - p1);
}

// The direction of the base tells which corner is extreme on each side, given counter-clockwise
// corners. A base from (0,0) to (3,4) with height 5 has corner 2 at (-1,7) and corner 3 at (-4,3);
// the first case gives x from -4 to 3 and y from 0 to 7.
Envelope_2D Rect::bnds() const
{
  const Point_2D& c0 = pts[0];
  const Point_2D& c1 = pts[1];
  const Point_2D& c2 = pts[2];
  const Point_2D& c3 = pts[3];
  Envelope_2D e;
  if (c0.x <= c1.x) {
    if (c0.y <= c1.y) {
      e.xmin = c3.x, e.ymin = c0.y, e.xmax = c1.x, e.ymax = c2.y;
    } else {
      e.xmin = c0.x, e.ymin = c1.y, e.xmax = c2.x, e.ymax = c3.y;
    }
  } else if (c0.y <= c1.y) {
    e.xmin = c2.x, e.ymin = c3.y, e.xmax = c0.x, e.ymax = c1.y;
  } else {
    e.xmin = c1.x, e.ymin = c2.y, e.xmax = c3.x, e.ymax = c0.y;
  }
  e.normalize();
  return e;
}

namespace {

// The edges in the order 3-0, 0-1, 1-2, 2-3.
constexpr int edge_from[4] = {3, 0, 1, 2};
constexpr int edge_to[4] = {0, 1, 2, 3};

// A point on the line gives zero and counts as not left, which keeps Rect::contains strict.
bool left_of(const Point_2D& a, const Point_2D& b, const Point_2D& q)
{
  return (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y) > 0.0;
}

bool separated_by_an_edge_of(const Rect& r, const Rect& s)
{
  for (int e = 0; e < 4; ++e)
    if (points_not_left_of_line(s.pts, s.pts + 4, r.pts[edge_from[e]], r.pts[edge_to[e]]))
      return true;
  return false;
}

} // namespace

// Both rectangles' edges must be tried. A square from (0,0) to (2,2) and a diamond round (3,3)
// reaching 1.5 each way are parted by no edge of the square, only by the diamond's edge along x +
// y = 4.5.
bool Rect::overlaps(const Rect& other) const
{
  return !separated_by_an_edge_of(*this, other) && !separated_by_an_edge_of(other, *this);
}

bool Rect::contains(const Point_2D& p) const
{
  // The diagonal from corner 0 to 2 halves the rectangle, so two edges remain to be tested on the
  // point's side. A point on the diagonal takes the second half.
  if (left_of(pts[0], pts[2], p))
    return left_of(pts[2], pts[3], p) && left_of(pts[3], pts[0], p);
  return left_of(pts[0], pts[1], p) && left_of(pts[1], pts[2], p);
}

namespace {

// Both diagonals are read before a corner moves. Each grows by the factor 1 + 2k about the unmoved
// centre.
void move_along_diagonals(Rect& r, double k)
{
  const Point_2D d02 = r.pts[2] - r.pts[0];
  const Point_2D d13 = r.pts[3] - r.pts[1];
  r.pts[0] -= d02 * k;
  r.pts[2] += d02 * k;
  r.pts[1] -= d13 * k;
  r.pts[3] += d13 * k;
}

} // namespace

void Rect::expand(double d)
{
  if (d == 0.0)
    return;
  const double l = Point_2D::distance(pts[0], pts[2]);
  // A rectangle shrunk to a point has no diagonal to move along, and the division below would
  // fail.
  if (l == 0.0)
    return;
  move_along_diagonals(*this, d / l);
}

void Rect::apply_scale(double s)
{
  if (s == 1.0)
    return;
  // Half of the growth goes to each end: s = 2 gives k = 0.5 and doubles the diagonals.
  move_along_diagonals(*this, (s - 1.0) * 0.5);
}

void Rect::move_x(double dx)
{
  for (Point_2D& p : pts)
    p.x += dx;
}

namespace {

bool edge_within(const Rect& r, const Point_2D& c, double radius)
{
  const double r2 = radius * radius;
  for (int e = 0; e < 4; ++e) {
    const Point_2D& a = r.pts[edge_from[e]];
    const Point_2D& b = r.pts[edge_to[e]];
    if (r2 > line_closest_pnt_dist_sqr(a.x, a.y, b.x, b.y, c.x, c.y))
      return true;
  }
  return false;
}

} // namespace

bool overlaps_circle(const Rect& r, const Point_2D& centre, double radius)
{
  // The containment test catches a small circle deep inside, which comes near no edge.
  return r.contains(centre) || edge_within(r, centre, radius);
}

bool overlap(const Rects& a, const Rects& b)
{
  for (const Rect& r : a) {
    const bool r_aligned = r.is_axis_aligned();
    const Envelope_2D e = r_aligned ? r.bnds() : Envelope_2D();
    for (const Rect& s : b) {
      // One tilted rectangle is enough to send the pair to the edge test, where touching does not
      // count.
      if (r_aligned && s.is_axis_aligned()) {
        const Envelope_2D f = s.bnds();
        if (!(e.xmin > f.xmax || e.xmax < f.xmin || e.ymin > f.ymax || e.ymax < f.ymin))
          return true;
      } else if (r.overlaps(s)) {
        return true;
      }
    }
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
  return out << "[" << r.pts[0] << "," << r.pts[1] << "," << r.pts[2] << "]";
}

namespace {

bool any_shifted_overlap(const Rects& shifted_side, double W, const Rects& other)
{
  // Taken by value, so the footprint's own rectangles stay where they are.
  for (Rect r : shifted_side) {
    r.move_x(W);
    for (const Rect& s : other)
      if (r.overlaps(s))
        return true;
  }
  return false;
}

} // namespace

bool Footprint::overlaps(const Footprint& other, double W) const
{
  // Once the envelopes meet, the rectangles decide and no shifted copy is tried.
  if (envelope.is_intersecting(other.envelope))
    return overlap(rects, other.rects);
  if (W <= 0.0)
    return false;
  const double h = -W / 2.0;
  const bool a = envelope.xmin < h;
  const bool b = other.envelope.xmin < h;
  if (a == b)
    return false;
  const Envelope_2D& t = other.envelope;
  // The shape past the left edge moves right by W. With W = 360, an envelope from -190 to -170
  // becomes 170 to 190 and can meet one from 175 to 185.
  if (a) {
    if (!(envelope.xmin + W < t.xmax && t.xmin < envelope.xmax + W && envelope.ymin < t.ymax &&
          envelope.ymax > t.ymin))
      return false;
    return any_shifted_overlap(rects, W, other.rects);
  }
  if (!(envelope.xmin < t.xmax + W && envelope.xmax > t.xmin + W && envelope.ymin < t.ymax &&
        envelope.ymax > t.ymin))
    return false;
  return any_shifted_overlap(other.rects, W, rects);
}

bool Footprint::overlaps(const Envelope_2D& e, double W) const
{
  if (envelope.is_intersecting(e)) {
    Rect box;
    // Counter-clockwise from the lower left, as the edge tests need the inside on the left.
    box.pts[0] = Point_2D(e.xmin, e.ymin);
    box.pts[1] = Point_2D(e.xmax, e.ymin);
    box.pts[2] = Point_2D(e.xmax, e.ymax);
    box.pts[3] = Point_2D(e.xmin, e.ymax);
    for (const Rect& r : rects)
      if (r.overlaps(box))
        return true;
    return false;
  }
  if (W <= 0.0)
    return false;
  const double h = -W / 2.0;
  if ((e.xmin < h) == (envelope.xmin < h))
    return false;
  Envelope_2D shifted = e;
  const double dx = e.xmin < h ? W : -W;
  shifted.xmin += dx;
  shifted.xmax += dx;
  // Passing W = 0 ends the recursion after this one shift.
  return overlaps(shifted, 0.0);
}

bool Footprint::overlaps_circle(const Point_2D& centre, double radius, double W) const
{
  for (const Rect& r : rects)
    if (r.contains(centre))
      return true;
  for (const Rect& r : rects)
    if (edge_within(r, centre, radius))
      return true;
  if (W <= 0.0)
    return false;
  const double h = -W / 2.0;
  // The circle's leftmost point stands in for an envelope's xmin.
  if ((centre.x - radius < h) == (envelope.xmin < h))
    return false;
  const double dx = centre.x - radius < h ? W : -W;
  return overlaps_circle(Point_2D(centre.x + dx, centre.y), radius, 0.0);
}

void Footprint::normalize_for_wrap_around(double W)
{
  if (W <= 0.0)
    return;
  const double m = envelope.xmax;
  // With W = 360, an xmax of 190 becomes -170, so delta is -360. An xmin of 175 then becomes -185,
  // past the left edge, which is the case the overlap tests shift back.
  const double delta = reduce_by_wrap(m, W) - m;
  if (delta == 0.0 || !std::isfinite(delta))
    return;
  for (Rect& r : rects)
    r.move_x(delta);
  envelope.xmin += delta;
  envelope.xmax += delta;
}

bool Footprint::is_contained_in(const Extent& extent) const
{
  return extent.contains(envelope);
}

bool Footprint::is_contained_in(const Envelope_2D& e) const
{
  return envelope.xmin >= e.xmin && envelope.xmax <= e.xmax && envelope.ymin >= e.ymin &&
         envelope.ymax <= e.ymax;
}

bool Footprint::is_contained_in(const Map_renderer::Normalized_extent_2D& extent, double W) const
{
  return extent_contains_envelope(extent, envelope, W);
}

// Must run after rects change, since the overlap and containment tests read the stored envelope.
// Without rectangles it stays empty.
void Footprint::update_envelope()
{
  envelope.set_empty();
  for (const Rect& r : rects)
    envelope.merge(r.bnds());
}

namespace {

bool within(const Envelope_2D& e, const Envelope_2D& part)
{
  return e.xmin >= part.xmin && e.xmax <= part.xmax && e.ymin >= part.ymin && e.ymax <= part.ymax;
}

} // namespace

bool extent_contains_envelope(const Map_renderer::Normalized_extent_2D& extent,
                              const Envelope_2D& e, double W)
{
  const Envelope_2D& a = extent.part_one;
  const Envelope_2D& b = extent.part_two;
  const bool two = extent.number_of_parts == 2;
  if (W <= 0.0)
    return within(e, a) || (two && within(e, b));
  if (e.ymin < a.ymin || e.ymax > a.ymax)
    return false;
  double lo = a.xmin;
  if (two) {
    if (b.xmin <= e.xmin && e.xmax <= b.xmax)
      return true;
    // Part two moved one world left joins part one across the seam. With W = 360, parts -180 to
    // -100 and 100 to 180 give the range -260 to -100, which holds a label from -190 to -170 that
    // fits neither part alone.
    lo = b.xmin - W;
  }
  // A view at least one world wide shows every x, so only the y check above matters.
  if (a.xmax - lo >= W)
    return true;
  return lo <= e.xmin && e.xmax <= a.xmax;
}

} // namespace Labeling
} // namespace Wexo_ostrel
