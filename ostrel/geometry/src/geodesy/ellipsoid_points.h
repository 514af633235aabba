// Points of the spheroid's surface as earth-centred cartesian positions, and
// the great-circle arc over a chord between two of them. The shape-preserving
// measures add such short arcs up: over a short enough chord the arc of a
// sphere of radius a differs from the surface's own curve by far less than
// the bisection's tolerance.
#pragma once

#include "geometry/point_2d.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

// The position of (longitude, latitude), in radians, on the spheroid of
// semi-major axis a and squared eccentricity e2.
inline void get_3D_point(double a, double e2, double longitude, double latitude, Point_3D& out)
{
  const double sin_lat = std::sin(latitude);
  const double cos_lat = std::cos(latitude);
  const double n = a / std::sqrt(1.0 - e2 * sin_lat * sin_lat);
  out.x = n * cos_lat * std::cos(longitude);
  out.y = n * cos_lat * std::sin(longitude);
  out.z = n * (1.0 - e2) * sin_lat;
}

// The arc of a circle of radius r whose chord is p–q. Antipodal points of
// the equator may round their chord a hair above 2r; the arc is then half
// the circle rather than NaN.
inline double distance_3D(double r, const Point_3D& p, const Point_3D& q)
{
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
  return 2.0 * r * std::asin(std::min(1.0, chord / (2.0 * r)));
}

} // namespace Geometry
} // namespace Wexo_ostrel
