// UTM zone cells. A cell is projected once per grid and map binding, under
// the one lock all grids share; failed projections are cached empty so the
// cell reads as invalid from then on and is never retried every frame.
#include "map_renderer/grids/utm_grid.h"

#include <algorithm>
#include <cmath>

#include "geometry/spatial_reference.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

std::mutex UTM_grid::cache_mutex_;

std::shared_ptr<UTM_grid> UTM_grid::create()
{
  return std::make_shared<UTM_grid>(Private_key{});
}

char UTM_grid::band_of_latitude(double latitude)
{
  const int k = int(std::floor((latitude + 80.0) / 8.0));
  if (k < 0)
    return 'C';
  if (k <= 5)
    return char('C' + k);
  if (k <= 10)
    return char('D' + k);
  if (k <= 18)
    return char('E' + k);
  return 'X';
}

bool UTM_grid::band_latitudes(char band, double& south, double& north)
{
  if (band < 'C' || band > 'X' || band == 'I' || band == 'O')
    return false;
  const int i = band < 'J' ? band - 'C' : band <= 'N' ? band - 'D' : band - 'E';
  south = 8.0 * i - 80.0;
  north = 8.0 * i - 72.0 + (band == 'X' ? 4.0 : 0.0);
  return true;
}

char UTM_grid::next_band(char band)
{
  return band == 'H' ? 'J' : band == 'N' ? 'P' : char(band + 1);
}

char UTM_grid::previous_band(char band)
{
  return band == 'J' ? 'H' : band == 'P' ? 'N' : char(band - 1);
}

void UTM_grid::cell_longitudes(int zone, char band, double& west, double& east)
{
  west = 6.0 * zone - 186.0;
  east = 6.0 * zone - 180.0;
  if (band == 'V') {
    if (zone == 31)
      east -= 3.0;
    else if (zone == 32)
      west -= 3.0;
  } else if (band == 'X') {
    switch (zone) {
    case 31:
      east = 9.0;
      break;
    case 33:
      west = 9.0;
      east = 21.0;
      break;
    case 35:
      west = 21.0;
      east = 33.0;
      break;
    case 37:
      west = 33.0;
      break;
    default:
      break;
    }
  }
  west = std::clamp(west, c_min_lon_degrees, c_max_lon_degrees);
  east = std::clamp(east, c_min_lon_degrees, c_max_lon_degrees);
}

bool UTM_grid::intersecting_cells(double west, double south, double east, double north,
                                  int& zone_min, int& zone_max, char& band_min,
                                  char& band_max) const
{
  zone_min = std::clamp(int(std::floor((west + 180.0) / 6.0)) + 1, 1, 60);
  zone_max = std::clamp(int(std::floor((east + 180.0) / 6.0)) + 1, 1, 60);
  band_min = band_of_latitude(south);
  band_max = band_of_latitude(north);
  // Zone 32 is widened over the west of 31 in band V (Norway's coast).
  if (band_min <= 'V') {
    if (band_max <= 'U')
      return true;
    if (band_min == 'V' && band_max == 'V' && west > 3.0 && zone_min == 31)
      zone_min = 32;
    if (east > 3.0 && zone_max == 31)
      zone_max = 32;
  }
  // Band X has no zones 32, 34 and 36: their neighbours cover them.
  if (band_max == 'X') {
    if (zone_min == 32 || zone_min == 34 || zone_min == 36)
      --zone_min;
    if (zone_max == 32 || zone_max == 34 || zone_max == 36)
      ++zone_max;
  }
  return true;
}

bool UTM_grid::can_coalesce_bands(int zone, char /*band_from*/, char band_to) const
{
  if (band_to <= 'U' || zone < 31 || zone > 37)
    return true;
  return band_to < 'X' && zone > 32;
}

bool UTM_grid::cached_empty_(int zone, char band) const
{
  const std::lock_guard<std::mutex> lock(cache_mutex_);
  const auto found = cells_.find(key_(zone, band));
  return found != cells_.end() && found->second.empty();
}

bool UTM_grid::is_valid(int zone, char band) const
{
  if (zone < 1 || zone > 60 || band < 'C' || band > 'X' || band == 'I' || band == 'O')
    return false;
  if (band == 'X' && (zone == 32 || zone == 34 || zone == 36))
    return false;
  return !cached_empty_(zone, band);
}

void UTM_grid::is_edge(int zone, char band, bool& west, bool& south, bool& north, bool& east) const
{
  west = !is_valid(zone - 1, band);
  east = !is_valid(zone + 1, band);
  north = !is_valid(zone, next_band(band));
  south = !is_valid(zone, previous_band(band));
}

int UTM_grid::cell_count() const
{
  return 60 * 20 - 3;
}

const Grid_cell& UTM_grid::get_projected_cell(int zone, char band, Projection_cache& cache,
                                              int part) const
{
  if (!is_valid(zone, band))
    return Grid_cell::empty_cell;
  const std::lock_guard<std::mutex> lock(cache_mutex_);
  // The parts after every whole cell's key.
  const int key = key_(zone, band) + (part == 0 ? 0 : part < 0 ? 10000 : 20000);
  const auto found = cells_.find(key);
  if (found != cells_.end())
    return found->second;
  double west = 0, east = 0, south = 0, north = 0;
  part_longitudes(zone, band, part, cache, west, east);
  band_latitudes(band, south, north);
  return cells_.emplace(key, Grid_cell::construct(west, south, east, north, cache)).first->second;
}

int UTM_grid::seam_part(int zone, char band, const Geometry::Envelope_2D& degrees,
                        Projection_cache& cache)
{
  const double seam = Grid_util::seam_longitude(cache);
  if (std::isnan(seam) || std::fabs(seam) > 180.0 - seam_tolerance || degrees.is_empty())
    return 0;
  double west = 0, east = 0;
  cell_longitudes(zone, band, west, east);
  if (!(west + seam_tolerance < seam && seam < east - seam_tolerance))
    return 0;
  return 0.5 * (degrees.xmin + degrees.xmax) < seam ? -1 : 1;
}

void UTM_grid::part_longitudes(int zone, char band, int part, Projection_cache& cache, double& west,
                               double& east)
{
  cell_longitudes(zone, band, west, east);
  keep_off_seam_(west, east, cache);
  if (part != 0)
    cut_at_seam_(west, east, part, cache);
}

void UTM_grid::cut_at_seam_(double& west, double& east, int part, Projection_cache& cache)
{
  const double seam = Grid_util::seam_longitude(cache);
  if (std::isnan(seam) || !(west < seam && seam < east))
    return;
  // Kept off the edge as a cell side on it is.
  constexpr double off_edge = 180.0 - c_max_lon_degrees;
  if (part < 0)
    east = seam - off_edge;
  else
    west = seam + off_edge;
}

void UTM_grid::keep_off_seam_(double& west, double& east, Projection_cache& cache)
{
  const double seam = Grid_util::seam_longitude(cache);
  if (std::isnan(seam) || std::fabs(seam) > 180.0 - seam_tolerance)
    return; // no seam, or the antimeridian, which the cell longitudes keep off
  // The antimeridian lies inside this map's world: zones 60 and 1 meet
  // there without the gap that keeps them off a Greenwich map's edges. The
  // map's own edge is kept off as the antimeridian is there, each side on
  // its own zone's side, so no cell reaches round the world.
  if (east == c_max_lon_degrees)
    east = 180.0;
  if (west == c_min_lon_degrees)
    west = -180.0;
  constexpr double off_edge = 180.0 - c_max_lon_degrees;
  if (std::fabs(east - seam) < seam_tolerance)
    east = seam - off_edge;
  if (std::fabs(west - seam) < seam_tolerance)
    west = seam + off_edge;
}

bool UTM_grid::get_coalesced_cell(int zone, char band_from, char band_to, Projection_cache& cache,
                                  Grid_cell& out, int part) const
{
  if (!can_coalesce_bands(zone, band_from, band_to))
    return false;
  if (band_from == band_to) {
    out = get_projected_cell(zone, band_from, cache, part);
    return true;
  }
  std::vector<Grid_cell> column;
  for (char band = band_from; band <= band_to; ++band) {
    const Grid_cell& cell = get_projected_cell(zone, band, cache, part);
    if (!cell.empty())
      column.push_back(cell);
  }
  out = column.empty() ? Grid_cell::empty_cell
                       : Grid_cell::construct_from_south_north_adjacent(column);
  return true;
}

void UTM_grid::get_projected_xydomain(Geometry::Envelope_2D& out, Projection_cache& cache) const
{
  out.set_empty();
  if (!cache.is_pannable())
    return;
  Point_2D a, b;
  if (Grid_util::from_wgs84(c_min_lon_degrees, -80.0, a, cache) &&
      Grid_util::from_wgs84(c_max_lon_degrees, 84.0, b, cache) && !a.is_NAN() && !b.is_NAN()) {
    out = Geometry::Envelope_2D(a.x, a.y, b.x, b.y);
    // Where the map's central meridian is not 0 the antimeridian lies inside
    // the world, and the zones run on round it from one edge to the other:
    // its two sides, a few metres apart, are not the domain's. The domain
    // keeps as far off the map's own edge as it keeps off a Greenwich map's
    // antimeridian, where either longitude could be the edge's.
    if (a.x > b.x) {
      const Geometry::Envelope_2D world = cache.spatial_reference()->get_pannable_extent();
      const double off_edge = (a.x - b.x) / 2;
      out.xmin = world.xmin + off_edge;
      out.xmax = world.xmax - off_edge;
      out.ymin = std::min(a.y, b.y);
      out.ymax = std::max(a.y, b.y);
      return;
    }
    out.normalize();
    return;
  }
  out = cache.spatial_reference()->get_pannable_extent();
}

void UTM_grid::use_reference(const std::shared_ptr<Geometry::Spatial_reference>& reference)
{
  const std::lock_guard<std::mutex> lock(cache_mutex_);
  if (reference_ && reference && (reference_ == reference || reference_->equals(*reference)))
    return;
  cells_.clear();
  reference_ = reference;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
