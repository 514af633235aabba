// The transverse Mercator series of the military grid, to the eighth power
// of the longitude difference: within a millimetre of the exact projection
// out to the 6° from the meridian that the widened Norway and Svalbard
// zones reach.
#include "map_renderer/grids/utm_series.h"

#include <cmath>

#include "map_renderer/grids/utm_grid.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Utm_series {

using Geometry::Point_2D;

namespace {

// Converts between geographic coordinates in degrees and the scaled plane coordinates of a zone.
// Forward, degrees become radians, the series runs about the zone's central meridian and the
// result is multiplied by the scale factor; the inverse divides by that factor first and starts
// its series from the footpoint latitude. Terms gives both series the same latitude quantities.
// The functions keep no state, and no false easting or northing is added or taken off here, so x
// is negative west of the meridian.
constexpr double a_squared = 40680631590769.0;
constexpr double b = 6356752.314;
constexpr double ep2 = 0.006739496819936062; // second eccentricity squared
constexpr double meridian_radius = 6367449.14570093;
constexpr double degrees = M_PI / 180.0;

// Terms at a latitude shared by both directions.
struct Terms {
  // Declaration order is initialisation order: tt needs t, nu2 needs c and n needs nu2, so another
  // order would read members not yet set.
  double c, t, tt, nu2, n;
  explicit Terms(double phi)
      : c(std::cos(phi)), t(std::tan(phi)), tt(t * t), nu2(ep2 * c * c),
        n(a_squared / (b * std::sqrt(1 + nu2)))
  {
  }
};

} // namespace

double arc_length_of_meridian(double phi)
{
  // The sines vanish at the equator and at the pole, so the length there is just meridian_radius *
  // phi: 0 at 0°, about 10,001,966 m at 90°.
  return meridian_radius *
         (phi - 0.0025188279450474756 * std::sin(2 * phi) +
          2.64354112052895e-6 * std::sin(4 * phi) - 3.452623541489543e-9 * std::sin(6 * phi) +
          4.8918305530311804e-12 * std::sin(8 * phi));
}

double footpoint_latitude(double y)
{
  // y must be the unscaled northing; the series then inverts arc_length_of_meridian without
  // iterating.
  const double u = y / meridian_radius;
  return u + 0.0025188266133249035 * std::sin(2 * u) + 3.700949120626813e-6 * std::sin(4 * u) +
         7.4477705265752265e-9 * std::sin(6 * u) + 1.7035994021191128e-11 * std::sin(8 * u);
}

Point_2D map_lat_lon_to_xy(double phi, double lambda, double lambda0)
{
  const Terms k(phi);
  const double c = k.c, t = k.t, tt = k.tt, nu2 = k.nu2, n = k.n;
  // The difference is not wrapped at 180°, so both longitudes must be given on the same side of
  // it.
  const double l = lambda - lambda0;
  const double c2 = c * c, l2 = l * l;
  const double x =
      n * c * l + n / 6 * c2 * c * (1 - tt + nu2) * l2 * l +
      n / 120 * c2 * c2 * c * (5 - 18 * tt + tt * tt + 14 * nu2 - 58 * tt * nu2) * l2 * l2 * l +
      n / 5040 * c2 * c2 * c2 * c * (61 - 479 * tt + 179 * tt * tt - tt * tt * tt) * l2 * l2 * l2 *
          l;
  const double y = arc_length_of_meridian(phi) + t / 2 * n * c2 * l2 +
                   t / 24 * n * c2 * c2 * (5 - tt + 9 * nu2 + 4 * nu2 * nu2) * l2 * l2 +
                   t / 720 * n * c2 * c2 * c2 *
                       (61 - 58 * tt + tt * tt + 270 * nu2 - 330 * tt * nu2) * l2 * l2 * l2 +
                   t / 40320 * n * c2 * c2 * c2 * c2 *
                       (1385 - 3111 * tt + 543 * tt * tt - tt * tt * tt) * l2 * l2 * l2 * l2;
  return Point_2D(x, y);
}

void map_xy_to_lat_lon(double x, double y, double lambda0, double& phi, double& lambda)
{
  // The sought latitude is not known yet, so the terms are taken at the latitude whose meridian
  // arc is y. For x = 0 the corrections vanish and phi is phif.
  const double phif = footpoint_latitude(y);
  const Terms k(phif);
  const double c = k.c, t = k.t, tt = k.tt, nu2 = k.nu2, n = k.n;
  const double x2 = x * x, n2 = n * n;
  phi = phif + t / (2 * n2) * (-1 - nu2) * x2 +
        t / (24 * n2 * n2) *
            (5 + 3 * tt + 6 * nu2 - 6 * tt * nu2 - 3 * nu2 * nu2 - 9 * tt * nu2 * nu2) * x2 * x2 +
        t / (720 * n2 * n2 * n2) * (-61 - 90 * tt - 45 * tt * tt - 107 * nu2 + 162 * tt * nu2) *
            x2 * x2 * x2 +
        t / (40320 * n2 * n2 * n2 * n2) *
            (1385 + 3633 * tt + 4095 * tt * tt + 1575 * tt * tt * tt) * x2 * x2 * x2 * x2;
  lambda = lambda0 + x / (n * c) + (-1 - 2 * tt - nu2) * x2 * x / (6 * n2 * n * c) +
           (5 + 28 * tt + 24 * tt * tt + 6 * nu2 + 8 * tt * nu2) * x2 * x2 * x /
               (120 * n2 * n2 * n * c) +
           (-61 - 662 * tt - 1320 * tt * tt - 720 * tt * tt * tt) * x2 * x2 * x2 * x /
               (5040 * n2 * n2 * n2 * n * c);
}

Point_2D lat_lon_to_utm(int zone, double latitude, double longitude)
{
  const Point_2D p =
      map_lat_lon_to_xy(latitude * degrees, longitude * degrees, central_meridian(zone) * degrees);
  return Point_2D(p.x * scale_factor, p.y * scale_factor);
}

void utm_to_lat_lon_unbounded(int zone, double x, double y, double& latitude, double& longitude)
{
  double phi = 0, lambda = 0;
  map_xy_to_lat_lon(x / scale_factor, y / scale_factor, central_meridian(zone) * degrees, phi,
                    lambda);
  latitude = phi / degrees;
  longitude = lambda / degrees;
}

void utm_to_lat_lon(int zone, double x, double y, double& latitude, double& longitude)
{
  utm_to_lat_lon_unbounded(zone, x, y, latitude, longitude);
  // Clamped, not wrapped: -180.2 becomes -180 and not 179.8, so the point stays on its zone's side
  // of the map.
  if (longitude < -180.0)
    longitude = -180.0;
  else if (longitude >= 180.0)
    longitude = UTM_grid::c_max_lon_degrees;
}

} // namespace Utm_series
} // namespace Map_renderer
} // namespace Wexo_ostrel
