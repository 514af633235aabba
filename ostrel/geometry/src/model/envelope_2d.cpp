// Envelope_2D: the x, y box every spatial test starts from; an empty box is
// NaN, so it drops out of comparisons instead of posing as a degenerate one.
#include "geometry/envelope_2d.h"

#include <algorithm>
#include <cfloat>
#include <ostream>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Holds one box as four doubles and treats NaN coordinates as the empty state. The setters write
// raw coordinates and hand them to normalize, which puts each pair in order or empties the box;
// merging, inflating and clipping then rely on min <= max. Queries either test for emptiness first
// or let NaN fail their comparisons. Corners, boundary distances and side numbers share one walk
// round the box: up the left side, along the top, down the right side and back along the bottom.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
}

void Envelope_2D::set_empty()
{
  xmin = ymin = xmax = ymax = nan_value;
}

void Envelope_2D::set_infinite()
{
  xmin = ymin = -std::numeric_limits<double>::infinity();
  xmax = ymax = std::numeric_limits<double>::infinity();
}

void Envelope_2D::set_coords(double x1, double y1, double x2, double y2)
{
  xmin = x1;
  ymin = y1;
  xmax = x2;
  ymax = y2;
  normalize();
}

// A negative width or height gives xmin > xmax at first; normalize swaps the pair, so the sign has
// no effect on the result.
void Envelope_2D::set_coords(const Point_2D& center, double width, double height)
{
  xmin = center.x - width * 0.5;
  xmax = xmin + width;
  ymin = center.y - height * 0.5;
  ymax = ymin + height;
  normalize();
}

// A box needs both extents, so one empty interval empties the whole box.
void Envelope_2D::set_coords(const Envelope_1D& xi, const Envelope_1D& yi)
{
  if (xi.is_empty() || yi.is_empty()) {
    set_empty();
    return;
  }
  xmin = xi.vmin;
  xmax = xi.vmax;
  ymin = yi.vmin;
  ymax = yi.vmax;
  normalize();
}

void Envelope_2D::set_from_points(const Point_2D* points, int count)
{
  if (count <= 0) {
    set_empty();
    return;
  }
  int i = 0;
  // Each pass restarts the box on the next point while it is still empty, so leading NaN points
  // are skipped. The i == 0 test makes the first point replace whatever the box held before.
  for (; i < count && (i == 0 || is_empty()); ++i) {
    xmin = xmax = points[i].x;
    ymin = ymax = points[i].y;
  }
  // The box is now non-empty, or the points have run out, which is what merge_ne needs.
  for (; i < count; ++i)
    merge_ne(points[i]);
}

void Envelope_2D::merge(double x, double y)
{
  if (is_empty()) {
    xmin = xmax = x;
    ymin = ymax = y;
    return;
  }
  merge_ne(x, y);
}

void Envelope_2D::merge(const Point_3D& p)
{
  merge(p.x, p.y);
}

// Two opposite corners carry all four extremes, so merging them covers the whole other box.
void Envelope_2D::merge(const Envelope_2D& other)
{
  if (other.is_empty())
    return;
  merge(other.xmin, other.ymin);
  merge(other.xmax, other.ymax);
}

// Negative amounts shrink the box. A box shrunk past its own middle becomes empty instead of being
// swapped back: x from 0 to 4 with dx = -3 gives 3 and 1, hence empty.
void Envelope_2D::inflate(double dx, double dy)
{
  if (is_empty())
    return;
  xmin -= dx;
  xmax += dx;
  ymin -= dy;
  ymax += dy;
  if (xmin > xmax || ymin > ymax)
    set_empty();
}

Envelope_2D Envelope_2D::get_inflated(double dx, double dy) const
{
  Envelope_2D e = *this;
  e.inflate(dx, dy);
  return e;
}

void Envelope_2D::move(double dx, double dy)
{
  if (is_empty())
    return;
  xmin += dx;
  xmax += dx;
  ymin += dy;
  ymax += dy;
}

// Multiplies the coordinates, so the box moves away from or towards the origin as well: x from 2
// to 4 with f = 2 becomes 4 to 8. zoom is the one that keeps the centre. An empty box needs no
// test, since NaN times f stays NaN.
void Envelope_2D::scale(double f)
{
  if (f < 0.0) {
    set_empty();
    return;
  }
  xmin *= f;
  xmax *= f;
  ymin *= f;
  ymax *= f;
}

void Envelope_2D::zoom(double fx, double fy)
{
  if (is_empty())
    return;
  set_coords(get_center(), fx * get_width(), fy * get_height());
}

// Grows one dimension about the centre until width / height equals a / b; for a positive ratio the
// box never shrinks. With a / b = 2, a 4 by 4 box has hw = 2 and hh = 4, so the width becomes 8;
// an 8 by 2 box has hw = 4 and hh = 2, so the height becomes 4.
void Envelope_2D::reaspect(double a, double b)
{
  if (is_empty())
    return;
  double r = a / b;
  double hw = get_width() * 0.5;
  double hh = get_height() * 0.5 * r;
  if (hw > hh) {
    double cy = (ymin + ymax) * 0.5;
    ymin = cy - hw / r;
    ymax = cy + hw / r;
  } else {
    double cx = (xmin + xmax) * 0.5;
    xmin = cx - hh;
    xmax = cx + hh;
  }
  normalize();
}

// Orders each pair, or empties the box when a NaN prevents it. The negated comparisons matter:
// they are also true for NaN, which a plain xmin > xmax would let through.
void Envelope_2D::normalize()
{
  if (xmin <= xmax && ymin <= ymax)
    return;
  if (!(xmin <= xmax)) {
    // A NaN xmin already marks the box, so the other three values are left as they are.
    if (std::isnan(xmin))
      return;
    std::swap(xmin, xmax);
  }
  if (!(ymin <= ymax))
    std::swap(ymin, ymax);
  // A swap cannot order a pair that holds a NaN, so such a pair still fails here.
  if (!(xmin <= xmax && ymin <= ymax))
    set_empty();
}

// Clips this box to the other in place. Boxes that only share an edge or a corner intersect,
// giving a box of zero width or height. Disjoint boxes leave this one empty, whereas an empty
// operand returns false before anything is written.
bool Envelope_2D::intersect(const Envelope_2D& other)
{
  if (is_empty() || other.is_empty())
    return false;
  xmin = std::max(xmin, other.xmin);
  xmax = std::min(xmax, other.xmax);
  ymin = std::max(ymin, other.ymin);
  ymax = std::min(ymax, other.ymax);
  if (xmin <= xmax && ymin <= ymax)
    return true;
  set_empty();
  return false;
}

bool Envelope_2D::contains(const Envelope_2D& other) const
{
  return xmin <= other.xmin && other.xmax <= xmax && other.ymin >= ymin && ymax >= other.ymax;
}

double Envelope_2D::get_area() const
{
  if (is_empty())
    return 0.0;
  return get_width() * get_height();
}

bool Envelope_2D::is_degenerate(double tolerance) const
{
  if (is_empty())
    return false;
  return get_width() <= tolerance || get_height() <= tolerance;
}

// Masking with 3 wraps the index both ways, so 4 is corner 0 and -1 is corner 3, and callers can
// step round the ring without a range check.
Point_2D Envelope_2D::query_corner(int index) const
{
  switch (index & 3) {
  case 0:
    return Point_2D(xmin, ymin);
  case 1:
    return Point_2D(xmin, ymax);
  case 2:
    return Point_2D(xmax, ymax);
  default:
    return Point_2D(xmax, ymin);
  }
}

void Envelope_2D::query_corners(Point_2D out[4]) const
{
  out[0] = Point_2D(xmin, ymin);
  out[1] = Point_2D(xmin, ymax);
  out[2] = Point_2D(xmax, ymax);
  out[3] = Point_2D(xmax, ymin);
}

void Envelope_2D::query_corners_reversed(Point_2D out[4]) const
{
  out[0] = Point_2D(xmin, ymin);
  out[1] = Point_2D(xmax, ymin);
  out[2] = Point_2D(xmax, ymax);
  out[3] = Point_2D(xmin, ymax);
}

void Envelope_2D::query_interval_x(Envelope_1D& out) const
{
  if (is_empty()) {
    out.set_empty();
    return;
  }
  out.vmin = xmin;
  out.vmax = xmax;
  out.normalize();
}

void Envelope_2D::query_interval_y(Envelope_1D& out) const
{
  if (is_empty()) {
    out.set_empty();
    return;
  }
  out.vmin = ymin;
  out.vmax = ymax;
  out.normalize();
}

// On each axis at most one of the two differences is positive, and it is the gap; overlap leaves
// both at or below zero and counts as 0. For x ranges 0 to 2 and 5 to 6 the differences are -6 and
// 3, so dx is 3.
double Envelope_2D::sqr_distance(const Envelope_2D& other) const
{
  double dy = std::max(0.0, std::max(ymin - other.ymax, other.ymin - ymax));
  double dx = std::max(0.0, std::max(xmin - other.xmax, other.xmin - xmax));
  return dx * dx + dy * dy;
}

double Envelope_2D::distance(const Envelope_2D& other) const
{
  return std::sqrt(sqr_distance(other));
}

double Envelope_2D::sqr_distance(const Point_2D& p) const
{
  double dx = std::max(0.0, std::max(xmin - p.x, p.x - xmax));
  double dy = std::max(0.0, std::max(ymin - p.y, p.y - ymax));
  return dx * dx + dy * dy;
}

double Envelope_2D::distance(const Point_2D& p) const
{
  return std::sqrt(sqr_distance(p));
}

double Envelope_2D::calculate_min_distance(const Point_2D& p) const
{
  if (xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax)
    return 0.0;
  return sqr_distance(p);
}

// Takes the farther end of each side, then the smallest of these four. If the box fits its
// contents tightly, so that something touches every side, some content lies within this distance.
// For p at the origin and a box of x 3 to 5, y 0 to 4, the squared values are 25, 25, 41 and 41,
// so the result is 5.
double Envelope_2D::calculate_max_min_distance(const Point_2D& p) const
{
  auto side = [&p](const Point_2D& a, const Point_2D& b) {
    return std::max(Point_2D::sqr_distance(p, a), Point_2D::sqr_distance(p, b));
  };
  Point_2D c0(xmin, ymin), c1(xmin, ymax), c2(xmax, ymax), c3(xmax, ymin);
  double best = side(c0, c1);
  best = std::min(best, side(c0, c3));
  best = std::min(best, side(c1, c2));
  best = std::min(best, side(c3, c2));
  return std::sqrt(best);
}

double Envelope_2D::calculate_tolerance_from_envelope() const
{
  if (is_empty())
    return 100.0 * DBL_EPSILON;
  double sum = std::fabs(xmin) + std::fabs(xmax) + std::fabs(ymin) + std::fabs(ymax) + 1.0;
  return sum * DBL_EPSILON * 100.0;
}

Point_2D Envelope_2D::snap_clip(const Point_2D& p) const
{
  Point_2D r = p;
  if (r.x < xmin)
    r.x = xmin;
  else if (r.x > xmax)
    r.x = xmax;
  if (r.y < ymin)
    r.y = ymin;
  else if (r.y > ymax)
    r.y = ymax;
  return r;
}

bool Envelope_2D::snap_to_boundary(Point_2D& p) const
{
  if (p.is_NAN())
    return false;
  if (is_empty()) {
    p.set_NAN();
    return true;
  }
  bool x_clamped = false;
  if (p.x < xmin) {
    p.x = xmin;
    x_clamped = true;
  } else if (p.x > xmax) {
    p.x = xmax;
    x_clamped = true;
  }
  bool y_clamped = false;
  if (p.y < ymin) {
    p.y = ymin;
    y_clamped = true;
  } else if (p.y > ymax) {
    p.y = ymax;
    y_clamped = true;
  }
  if (x_clamped && y_clamped)
    return true;
  if (p.x == xmin || p.x == xmax || p.y == ymin || p.y == ymax)
    return false;
  double ex = std::max(xmax - p.x, p.x - xmin);
  double ey = std::max(ymax - p.y, p.y - ymin);
  if (ex > ey)
    p.y = (ymax - p.y <= p.y - ymin) ? ymax : ymin;
  else
    p.x = (xmax - p.x <= p.x - xmin) ? xmax : xmin;
  return true;
}

// Length along the boundary from (xmin, ymin), going up the left side first. In a box of x 0 to 4,
// y 0 to 3, the point (0, 2) gives 2, (1, 3) gives 4, (4, 2) gives 8 and (3, 0) gives 11. Testing
// the left side first makes the start corner 0 rather than the full perimeter.
double Envelope_2D::boundary_distance(const Point_2D& p) const
{
  if (is_empty() || p.is_NAN())
    return nan_value;
  double h = get_height();
  double w = get_width();
  if (p.x == xmin)
    return p.y - ymin;
  if (p.y == ymax)
    return h + (p.x - xmin);
  if (p.x == xmax)
    return h + w + (ymax - p.y);
  if (p.y == ymin)
    return 2.0 * h + w + (xmax - p.x);
  // Snapping sets a coordinate exactly equal to one of the sides, so the second call matches one
  // of the tests above and the recursion stops there.
  Point_2D q = p;
  snap_to_boundary(q);
  return boundary_distance(q);
}

// Sides are 0 left, 1 top, 2 right, 3 bottom. The strict comparisons give a corner to the side
// that starts there. With h = 3, w = 4 and d = 8, taking off h leaves 5, taking off w leaves 1,
// which is below h, so side 2.
int Envelope_2D::envelope_side(const Point_2D& p) const
{
  if (is_empty())
    return -1;
  double d = boundary_distance(p);
  double h = get_height();
  double w = get_width();
  if (d < h)
    return 0;
  d -= h;
  if (d < w)
    return 1;
  d -= w;
  if (d < h)
    return 2;
  return 3;
}

bool Envelope_2D::is_point_on_boundary(const Point_2D& p, double tolerance) const
{
  return std::fabs(p.x - xmin) <= tolerance || std::fabs(p.x - xmax) <= tolerance ||
         std::fabs(p.y - ymin) <= tolerance || std::fabs(p.y - ymax) <= tolerance;
}

// Clips the segment in place by moving one outside endpoint at a time onto a side. Returns 0 when
// nothing is left, 4 when both ends were inside already, otherwise 1 if a moved, 2 if b moved, 3
// for both. After a 0 the endpoints may already have been changed.
int Envelope_2D::clip_line(Point_2D& a, Point_2D& b) const
{
  auto outcode = [this](const Point_2D& p) {
    int c = 0;
    if (p.x < xmin)
      c |= 1;
    else if (p.x > xmax)
      c |= 2;
    if (p.y < ymin)
      c |= 4;
    else if (p.y > ymax)
      c |= 8;
    return c;
  };
  int ca = outcode(a);
  int cb = outcode(b);
  // A shared bit means both ends lie beyond the same side. With that ruled out here and after each
  // move, an x bit on either end implies different x values, so move_x never divides by a zero dx;
  // the same holds for move_y and dy.
  if ((ca & cb) != 0)
    return 0;
  if ((ca | cb) == 0)
    return 4;
  const int ca0 = ca;
  const int cb0 = cb;
  for (;;) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    auto move_x = [&](Point_2D& p, int& code) {
      double xv = (code & 1) ? xmin : xmax;
      // The other coordinate must be computed before p.x is overwritten. Storing xv itself, not a
      // computed value, clears the x bit for certain. In a box of 0 to 10 on both axes, a = (-2,
      // 4) and b = (2, 8) move a to (0, 6).
      p.y += (xv - p.x) * dy / dx;
      p.x = xv;
      code = outcode(p);
    };
    auto move_y = [&](Point_2D& p, int& code) {
      double yv = (code & 4) ? ymin : ymax;
      p.x += (yv - p.y) * dx / dy;
      p.y = yv;
      code = outcode(p);
    };
    if (dx > dy) {
      if (ca & 3)
        move_x(a, ca);
      else if (cb & 3)
        move_x(b, cb);
      else if (ca != 0)
        move_y(a, ca);
      else
        move_y(b, cb);
    } else {
      if (ca & 12)
        move_y(a, ca);
      else if (cb & 12)
        move_y(b, cb);
      else if (ca != 0)
        move_x(a, ca);
      else
        move_x(b, cb);
    }
    if ((ca & cb) != 0)
      return 0;
    if ((ca | cb) == 0)
      return (ca0 != 0 ? 1 : 0) + (cb0 != 0 ? 2 : 0);
  }
}

// NaN never equals itself, so two empty boxes need a test of their own.
bool Envelope_2D::equals(const Envelope_2D& other) const
{
  if (is_empty() && other.is_empty())
    return true;
  return *this == other;
}

bool Envelope_2D::equals(const Envelope_2D& other, double tolerance) const
{
  if (is_empty() && other.is_empty())
    return true;
  return std::fabs(xmin - other.xmin) <= tolerance && std::fabs(ymin - other.ymin) <= tolerance &&
         std::fabs(xmax - other.xmax) <= tolerance && std::fabs(ymax - other.ymax) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Envelope_2D& e)
{
  return out << '[' << e.xmin << ',' << e.ymin << ',' << e.xmax << ',' << e.ymax << ']';
}

} // namespace Geometry
} // namespace Wexo_ostrel
