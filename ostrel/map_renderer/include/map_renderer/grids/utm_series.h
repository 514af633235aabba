// The military grid's own UTM arithmetic: a transverse Mercator series on
// WGS 84 that places lattice lines inside each zone cheaply (the lattice
// points then go through the map's projection like any other point). No
// false easting or northing: x is the scaled distance east of the zone's
// central meridian, y the scaled distance from the equator.
//
// Threads: pure functions.
#pragma once

#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Utm_series {

constexpr double scale_factor = 0.9996;

// The central meridian of zone z in degrees.
inline double central_meridian(int zone)
{
  return 6.0 * zone - 183.0;
}

// Radians in, metres out (unscaled).
double arc_length_of_meridian(double phi);
// The latitude (radians) whose meridian arc is y metres.
double footpoint_latitude(double y);
// Unscaled plane coordinates of (phi, lambda) about the meridian lambda0.
Geometry::Point_2D map_lat_lon_to_xy(double phi, double lambda, double lambda0);
// The inverse: phi and lambda in radians.
void map_xy_to_lat_lon(double x, double y, double lambda0, double& phi, double& lambda);

// Degrees in, scaled zone coordinates out.
Geometry::Point_2D lat_lon_to_utm(int zone, double latitude, double longitude);
// Scaled zone coordinates in, degrees out; longitudes kept within
// [-180, 179.9999].
void utm_to_lat_lon(int zone, double x, double y, double& latitude, double& longitude);
// The same with the longitude as the series gives it: past ±180 for points
// of zones 1 and 60 beyond the antimeridian.
void utm_to_lat_lon_unbounded(int zone, double x, double y, double& latitude, double& longitude);

} // namespace Utm_series
} // namespace Map_renderer
} // namespace Wexo_ostrel
