// The closed axis-aligned rectangle [xmin, xmax] × [ymin, ymax]; empty exactly
// when xmin is NaN. Operations ending in _ne require a non-empty envelope.
#pragma once

#include "geometry/envelope_1d.h"
#include "geometry/point_2d.h"

#include <iosfwd>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

// Represents a rectangle by four doubles and uses NaN in xmin as the mark for empty, so no
// separate flag has to be kept in step. The inline tests depend on comparisons with NaN being
// false: an empty envelope contains no point and intersects nothing without an explicit check. The
// merge_ne functions omit the empty test, so a first point has to enter through merge or
// set_coords before they can extend the rectangle.
struct Point_3D;

struct Envelope_2D {
  double xmin = std::numeric_limits<double>::quiet_NaN();
  double ymin = std::numeric_limits<double>::quiet_NaN();
  double xmax = std::numeric_limits<double>::quiet_NaN();
  double ymax = std::numeric_limits<double>::quiet_NaN();

  Envelope_2D() = default;
  Envelope_2D(double x1, double y1, double x2, double y2) { set_coords(x1, y1, x2, y2); }

  static Envelope_2D construct(double x1, double y1, double x2, double y2)
  {
    return Envelope_2D(x1, y1, x2, y2);
  }

  void set_empty();
  // Looks at xmin alone, so code that writes the fields directly must keep NaN out of xmin unless
  // it means to empty the envelope.
  bool is_empty() const { return std::isnan(xmin); }
  void set_infinite();

  void set_coords(double x1, double y1, double x2, double y2);
  // The four values are passed on as copies before any field is written, so handing an envelope to
  // itself is harmless.
  void set_coords(const Envelope_2D& other)
  {
    set_coords(other.xmin, other.ymin, other.xmax, other.ymax);
  }
  void set_coords(const Point_2D& center, double width, double height);
  void set_coords(const Envelope_1D& xinterval, const Envelope_1D& yinterval);
  void set_from_points(const Point_2D* points, int count);

  void merge(double x, double y);
  void merge(const Point_2D& p) { merge(p.x, p.y); }
  void merge(const Point_3D& p);
  void merge(const Envelope_2D& other);
  // Needs xmin <= xmax and ymin <= ymax: a value below the lower end cannot then also be above the
  // upper one, which is why else is enough. With x from 0 to 10, merging x = 12 fails the first
  // test and sets xmax to 12. On an empty envelope all the comparisons are false and the point is
  // lost; a NaN coordinate likewise changes nothing.
  void merge_ne(double x, double y)
  {
    if (x < xmin)
      xmin = x;
    else if (x > xmax)
      xmax = x;
    if (y < ymin)
      ymin = y;
    else if (y > ymax)
      ymax = y;
  }
  void merge_ne(const Point_2D& p) { merge_ne(p.x, p.y); }

  void inflate(double dx, double dy);
  Envelope_2D get_inflated(double dx, double dy) const;
  void move(double dx, double dy);
  void scale(double f);
  void zoom(double fx, double fy);
  void reaspect(double a, double b);
  void normalize();

  bool intersect(const Envelope_2D& other);
  bool is_intersecting(const Envelope_2D& other) const
  {
    // Two rectangles miss each other only if they are apart in x or in y. The bounds are closed,
    // so touching counts: xmax = 5 against another xmin = 5 passes.
    return xmin <= other.xmax && other.xmin <= xmax && ymin <= other.ymax && other.ymin <= ymax;
  }
  bool is_intersecting_ne(const Envelope_2D& other) const { return is_intersecting(other); }
  bool contains(const Envelope_2D& other) const;
  bool contains(double x, double y) const
  {
    // Points on the edges and corners count as inside, and a NaN coordinate gives false.
    return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
  }
  bool contains(const Point_2D& p) const { return contains(p.x, p.y); }

  double get_width() const { return xmax - xmin; }
  double get_height() const { return ymax - ymin; }
  // The midpoint of each range, so x from 2 to 8 gives 5. Ends at opposite infinities add up to
  // NaN, as does an empty range.
  Point_2D get_center() const { return Point_2D((xmin + xmax) * 0.5, (ymin + ymax) * 0.5); }
  double get_area() const;
  bool is_degenerate(double tolerance) const;

  // Corner (index & 3): 0 (xmin, ymin), 1 (xmin, ymax), 2 (xmax, ymax), 3 (xmax, ymin).
  Point_2D query_corner(int index) const;
  void query_corners(Point_2D out[4]) const;
  void query_corners_reversed(Point_2D out[4]) const;
  void query_interval_x(Envelope_1D& out) const;
  void query_interval_y(Envelope_1D& out) const;

  double sqr_distance(const Envelope_2D& other) const;
  double distance(const Envelope_2D& other) const;
  double sqr_distance(const Point_2D& p) const;
  double distance(const Point_2D& p) const;
  // 0 inside, else the squared distance.
  double calculate_min_distance(const Point_2D& p) const;
  double calculate_max_min_distance(const Point_2D& p) const;
  double calculate_tolerance_from_envelope() const;

  Point_2D snap_clip(const Point_2D& p) const;
  bool snap_to_boundary(Point_2D& p) const;
  double boundary_distance(const Point_2D& p) const;
  int envelope_side(const Point_2D& p) const;
  bool is_point_on_boundary(const Point_2D& p, double tolerance) const;
  // Clips the segment a–b in place: 0 outside, 1 a moved, 2 b moved, 3 both,
  // 4 both inside and unchanged.
  int clip_line(Point_2D& a, Point_2D& b) const;

  bool equals(const Envelope_2D& other) const;
  bool equals(const Envelope_2D& other, double tolerance) const;
  bool operator==(const Envelope_2D& o) const
  {
    // Exact comparison without a tolerance. NaN never equals NaN, so two empty envelopes compare
    // unequal here, and operator!= is true even for an empty envelope and itself; use is_empty()
    // to detect that state.
    return xmin == o.xmin && ymin == o.ymin && xmax == o.xmax && ymax == o.ymax;
  }
  bool operator!=(const Envelope_2D& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Envelope_2D& e);

} // namespace Geometry
} // namespace Wexo_ostrel
