// Lattice ranges are counted from the zone point nearest the central meridian
// and the equator within the visible rectangle, so a lattice line falls on
// the same easting or northing whatever part of the zone is in view.
#include "map_renderer/grids/mgrs_lattice.h"

#include <algorithm>
#include <cmath>

#include "map_renderer/grids/utm_series.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Mgrs_lattice {

using Geometry::Point_2D;

namespace {

constexpr int square = 100000;

// ceil(d / spacing) + 1 as a line count, or -1 when it cannot be one.
int line_count(double d, std::int32_t spacing)
{
  const double n = std::ceil(d / spacing) + 1.0;
  if (!std::isfinite(n) || n < 0.0 || n > max_lines_per_zone)
    return -1;
  return static_cast<int>(n);
}

// The least and greatest easting of `zone` over the rectangle. Within a
// zone's reach a parallel's easting grows with the distance from the
// central meridian and a meridian's shrinks towards the pole, so both lie
// at the rectangle's corners or where it meets the equator or the central
// meridian (lat_ref and lon_ref when it does).
void easting_range(int zone, double south, double lat_ref, double north, double west,
                   double lon_ref, double east, double& least, double& greatest)
{
  least = INFINITY;
  greatest = -INFINITY;
  for (const double lat : {south, lat_ref, north})
    for (const double lon : {west, lon_ref, east}) {
      const double x = Utm_series::lat_lon_to_utm(zone, lat, lon).x;
      least = std::min(least, x);
      greatest = std::max(greatest, x);
    }
}

} // namespace

int origin_in_square(double coordinate)
{
  int v = static_cast<int>(static_cast<long long>(coordinate) % square);
  if (v < 0)
    v += square;
  return v;
}

bool zone_lattice(int zone, const Geometry::Envelope_2D& visible, std::int32_t spacing,
                  Zone_lattice& out)
{
  if (visible.is_empty() || spacing <= 0)
    return false;
  const double meridian = Utm_series::central_meridian(zone);
  const double south = visible.ymin, north = visible.ymax;
  const double west = visible.xmin, east = visible.xmax;
  const double lat_ref = south >= 0.0 ? south : (north <= 0.0 ? north : 0.0);
  const double lon_ref = east <= meridian ? east : (west >= meridian ? west : meridian);

  const Point_2D ref = Utm_series::lat_lon_to_utm(zone, lat_ref, lon_ref);
  Zone_lattice lattice;
  lattice.base = {std::trunc(ref.x / spacing) * spacing, std::trunc(ref.y / spacing) * spacing};

  const Point_2D s = Utm_series::lat_lon_to_utm(zone, south, lon_ref);
  const Point_2D n = Utm_series::lat_lon_to_utm(zone, north, lon_ref);
  if (south >= 0.0 || north <= 0.0) {
    const int rows = line_count(std::hypot(n.x - s.x, n.y - s.y), spacing);
    if (rows < 0)
      return false;
    lattice.row_first = south >= 0.0 ? 0 : -rows;
    lattice.row_last = south >= 0.0 ? rows : 0;
  } else {
    const int below = line_count(-s.y, spacing), above = line_count(n.y, spacing);
    if (below < 0 || above < 0 || below + above > max_lines_per_zone)
      return false;
    lattice.row_first = -below;
    lattice.row_last = above;
  }

  const Point_2D w = Utm_series::lat_lon_to_utm(zone, lat_ref, west);
  const Point_2D e = Utm_series::lat_lon_to_utm(zone, lat_ref, east);
  if (east <= meridian || west >= meridian) {
    const int columns = line_count(std::hypot(e.x - w.x, e.y - w.y), spacing);
    if (columns < 0)
      return false;
    lattice.column_first = east <= meridian ? -columns : 0;
    lattice.column_last = east <= meridian ? 0 : columns;
  } else {
    const int left = line_count(-w.x, spacing), right = line_count(e.x, spacing);
    if (left < 0 || right < 0 || left + right > max_lines_per_zone)
      return false;
    lattice.column_first = -left;
    lattice.column_last = right;
  }

  // The counts above follow the latitude nearest the equator, where a
  // longitude's easting is largest: towards the pole the rectangle's side
  // nearer the central meridian comes nearer it still, past the column on
  // that side. The columns reach every easting over the rectangle, keeping
  // those the counts gave (their outer line past the view included).
  double least = 0, greatest = 0;
  easting_range(zone, south, lat_ref, north, west, lon_ref, east, least, greatest);
  const double first = std::floor((least - lattice.base.x) / spacing);
  const double last = std::ceil((greatest - lattice.base.x) / spacing);
  const double bound = max_lines_per_zone + 1.0; // keeps the casts in range
  if (!std::isfinite(first) || !std::isfinite(last))
    return false;
  lattice.column_first = std::min(lattice.column_first, int(std::max(first, -bound)));
  lattice.column_last = std::max(lattice.column_last, int(std::min(last, bound)));
  if (lattice.column_last - lattice.column_first > max_lines_per_zone)
    return false;

  lattice.origin_x = origin_in_square(lattice.base.x + double(lattice.column_first) * spacing);
  lattice.origin_y = origin_in_square(lattice.base.y + double(lattice.row_first) * spacing);
  out = lattice;
  return true;
}

Phases phases(int origin, const std::vector<Previous_level>& levels, std::int32_t spacing)
{
  Phases out{};
  for (std::size_t k = 0; k < levels.size() && k < out.size(); ++k)
    out[k] = ((square - origin) % levels[k].spacing) / spacing;
  return out;
}

int select_level(int index, const Phases& phases, const std::vector<Previous_level>& levels)
{
  const int count = static_cast<int>(std::min<std::size_t>(levels.size(), phases.size()));
  for (int k = count - 1; k >= 0; --k) {
    const Previous_level& level = levels[k];
    if (level.ratio > 0 && index % level.ratio == phases[k] && level.style.lines_visible)
      return k;
  }
  return -1;
}

} // namespace Mgrs_lattice
} // namespace Map_renderer
} // namespace Wexo_ostrel
