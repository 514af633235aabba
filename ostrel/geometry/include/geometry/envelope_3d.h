// The axis-aligned box [xmin, xmax] × [ymin, ymax] × [zmin, zmax]. Empty
// exactly when xmin is NaN; its z range alone is empty when zmin is NaN.
#pragma once

#include "geometry/envelope_1d.h"
#include "geometry/point_2d.h"

#include <iosfwd>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

struct Envelope_3D {
  double xmin = std::numeric_limits<double>::quiet_NaN();
  double ymin = std::numeric_limits<double>::quiet_NaN();
  double zmin = std::numeric_limits<double>::quiet_NaN();
  double xmax = 0.0;
  double ymax = 0.0;
  double zmax = 0.0;

  void set_empty();
  bool is_empty() const { return std::isnan(xmin); }
  void set_empty_z() { zmin = std::numeric_limits<double>::quiet_NaN(); }
  bool is_empty_z() const { return std::isnan(zmin); }
  void set_infinite();

  void set_coords(const Point_3D& p) { set_coords(p.x, p.y, p.z); }
  void set_coords(double x, double y, double z);
  void set_coords(double x1, double y1, double z1, double x2, double y2, double z2);
  void set_coords(const Point_3D& center, double width, double height, double depth);
  void set_coords(const Envelope_1D& x, const Envelope_1D& y, const Envelope_1D& z);
  void set_from_points(const Point_3D* points, int count);

  // A point with any NaN coordinate is ignored.
  void merge(double x, double y, double z);
  void merge(const Point_3D& p) { merge(p.x, p.y, p.z); }
  void merge_ne(double x, double y, double z);
  void merge_ne(const Point_3D& p) { merge_ne(p.x, p.y, p.z); }
  void merge(const Envelope_3D& other);
  void merge(double x1, double y1, double z1, double x2, double y2, double z2);

  bool is_valid() const;
  void normalize();
  // out[0..3] at zmin and out[4..7] at zmax, each clockwise from (xmin, ymin).
  void query_corners(Point_3D out[8]) const;
};

std::ostream& operator<<(std::ostream& out, const Envelope_3D& e);

} // namespace Geometry
} // namespace Wexo_ostrel
