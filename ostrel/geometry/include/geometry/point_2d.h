// Plain planar and spatial points. A point doubles as a 2D vector in all
// arithmetic. An unset point holds a quiet NaN, so it drops out of every
// ordered comparison.
#pragma once

#include <cmath>
#include <iosfwd>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

struct Point_2D {
  double x = 0.0;
  double y = 0.0;

  Point_2D() = default;
  constexpr Point_2D(double x_, double y_) : x(x_), y(y_) {}

  static Point_2D construct(double x, double y) { return Point_2D(x, y); }

  void set_coords(double x_, double y_)
  {
    x = x_;
    y = y_;
  }
  void set_NAN()
  {
    x = std::numeric_limits<double>::quiet_NaN();
    y = std::numeric_limits<double>::quiet_NaN();
  }
  bool is_NAN() const { return std::isnan(x) || std::isnan(y); }

  Point_2D operator+(const Point_2D& o) const { return Point_2D(x + o.x, y + o.y); }
  Point_2D operator-(const Point_2D& o) const { return Point_2D(x - o.x, y - o.y); }
  Point_2D operator*(double f) const { return Point_2D(x * f, y * f); }
  Point_2D operator-() const { return Point_2D(-x, -y); }
  Point_2D& operator+=(const Point_2D& o)
  {
    x += o.x;
    y += o.y;
    return *this;
  }
  Point_2D& operator-=(const Point_2D& o)
  {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Point_2D& operator*=(double f)
  {
    x *= f;
    y *= f;
    return *this;
  }
  // Exact comparison of both coordinates.
  bool operator==(const Point_2D& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point_2D& o) const { return !(*this == o); }

  double dot_product(const Point_2D& o) const { return x * o.x + y * o.y; }
  // x1·y2 − y1·x2: positive when o lies counter-clockwise of this vector.
  double cross_product(const Point_2D& o) const { return x * o.y - y * o.x; }
  double sqr_length() const { return x * x + y * y; }
  double length() const { return std::sqrt(x * x + y * y); }

  // p = 1: |x| + |y|; p = 2: Euclidean; p = 0: maximum norm; NaN for p < 0.
  double norm(int p) const;
  // Signed distance from the directed line p1→p2, positive on its right.
  double offset(const Point_2D& p1, const Point_2D& p2) const;
  // The unit vector of v; the zero vector gives (1, 0).
  void normalize(const Point_2D& v);
  void normalize();
  Point_2D get_unit_vector() const;
  // Half-open quadrant 1 to 4 by polar angle; (0, 0) is in quadrant 4.
  int get_quarter() const;

  // The exact sign of (q − p) × (r − p): 1 when r lies left of p→q
  // (counter-clockwise), −1 right, 0 collinear, whatever the rounding. A NaN
  // coordinate gives 0.
  static int orientation_robust(const Point_2D& p, const Point_2D& q, const Point_2D& r);

  // Order of two vectors by polar angle counter-clockwise from +x: −1, 0, 1.
  static int compare_vectors(const Point_2D& v1, const Point_2D& v2);
  // Signed angle from a to b in (−π, π], counter-clockwise positive.
  static double calculate_angle(const Point_2D& a, const Point_2D& b);
  static double distance(const Point_2D& a, const Point_2D& b)
  {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  }
  static double sqr_distance(const Point_2D& a, const Point_2D& b)
  {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  }
};

// Writes "[x,y]" with the stream's current floating-point format.
std::ostream& operator<<(std::ostream& out, const Point_2D& p);

struct Point_3D {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  Point_3D() = default;
  constexpr Point_3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  static Point_3D construct(double x, double y, double z) { return Point_3D(x, y, z); }
  void set_coords(double x_, double y_, double z_)
  {
    x = x_;
    y = y_;
    z = z_;
  }
  Point_2D get_xy() const { return Point_2D(x, y); }
  bool operator==(const Point_3D& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Point_3D& o) const { return !(*this == o); }
};

} // namespace Geometry
} // namespace Wexo_ostrel
