// The zone level. Each cell adds its west and south sides, and its east
// and north sides only where no valid neighbour follows or the visible
// range ends, so a side shared by two cells is drawn once; across the
// antimeridian the east side of zone 60 is the west side of zone 1, on a
// wrap-around map's edge or inside a world centred off Greenwich.
#include "map_renderer/grids/utm_grid_renderer.h"

#include <cmath>
#include <cstdio>

#include "map_renderer/display_properties.h"
#include "map_renderer/grids/grid_cell.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

// Text_info's centre and middle.
constexpr int centred = 1;

} // namespace

std::shared_ptr<UTM_grid_renderer> UTM_grid_renderer::create(const std::string& name,
                                                             std::shared_ptr<UTM_grid> zone_grid,
                                                             std::shared_ptr<UPS_grid> ups_grid,
                                                             const Style& style)
{
  return std::make_shared<UTM_grid_renderer>(Private_key{}, name, std::move(zone_grid),
                                             std::move(ups_grid), style);
}

UTM_grid_renderer::UTM_grid_renderer(Private_key, const std::string& name,
                                     std::shared_ptr<UTM_grid> zone_grid,
                                     std::shared_ptr<UPS_grid> ups_grid, const Style& style)
    : Grid_renderer(name, style), zone_grid_(std::move(zone_grid)), ups_grid_(std::move(ups_grid))
{
}

UTM_grid_renderer::~UTM_grid_renderer() = default;

void UTM_grid_renderer::init(const std::shared_ptr<Map>& map,
                             const std::shared_ptr<Projection_cache>& cache)
{
  Grid_renderer::init(map, cache);
  if (!map || !cache)
    return;
  zone_grid_->use_reference(cache->spatial_reference());
  if (ups_grid_) {
    // The pole is kept only while one map is bound.
    ups_grid_->reset();
    ups_grid_->initialize(cache->spatial_reference());
  }
}

std::string UTM_grid_renderer::cell_label(int zone, char band)
{
  char text[8];
  std::snprintf(text, sizeof text, "%02d%c", zone, band);
  return text;
}

void UTM_grid_renderer::get_xydomain_(Geometry::Envelope_2D& domain) const
{
  domain.set_empty();
  if (projection_cache())
    zone_grid_->get_projected_xydomain(domain, *projection_cache());
}

void UTM_grid_renderer::calc_intersecting_geographic_(
    const std::vector<Geometry::Envelope_2D>& envelopes, bool lines, bool labels,
    const Display_properties& d, Grid_sequences& sequences)
{
  cells_with_lines_.clear();
  cells_with_labels_.clear();
  parts_with_lines_.clear();
  parts_with_labels_.clear();
  east_sides_.clear();
  polar_due_ = false;
  Grid_renderer::calc_intersecting_geographic_(envelopes, lines, labels, d, sequences);
  // The pole's line and letters belong to the view, not to an envelope:
  // a polar view across the antimeridian comes as two.
  if (polar_due_)
    add_polar_(lines, labels, sequences);
  const std::size_t count = std::size_t(zone_grid_->cell_count());
  if (cells_with_lines_.size() == count)
    sequences.all_lines_added = true;
  if (cells_with_labels_.size() == count)
    sequences.all_labels_added = true;
}

bool UTM_grid_renderer::counted_(int key, int part, const std::set<int>& cells,
                                 const std::set<int>& parts)
{
  return part == 0 ? cells.count(key) != 0 : parts.count(part * key) != 0;
}

int UTM_grid_renderer::east_neighbour_(int zone, char band, bool round_the_edge) const
{
  // 31X, 33X and 35X reach over the missing even zone to the next odd one.
  const bool widened = band == 'X' && (zone == 31 || zone == 33 || zone == 35);
  int next = zone + (widened ? 2 : 1);
  if (next > 60 && round_the_edge)
    next = 1;
  return next <= 60 && zone_grid_->is_valid(next, band) ? next * 100 + band : 0;
}

bool UTM_grid_renderer::west_side_drawn_(int zone, char band, bool round_the_edge) const
{
  const int key = zone * 100 + band;
  for (int west : {zone - 1, zone - 2}) {
    if (west < 1 && round_the_edge)
      west += 60;
    if (west >= 1 && east_sides_.count(west * 100 + band) != 0 &&
        east_neighbour_(west, band, round_the_edge) == key)
      return true;
  }
  return false;
}

void UTM_grid_renderer::count_cell_(int key, int part, std::set<int>& cells, std::set<int>& parts)
{
  if (part == 0) {
    cells.insert(key);
    return;
  }
  parts.insert(part * key);
  if (parts.count(-part * key) != 0)
    cells.insert(key);
}

void UTM_grid_renderer::calc_intersecting_geographic_(const Geometry::Envelope_2D& envelope,
                                                      bool lines, bool labels,
                                                      const Display_properties& d,
                                                      Grid_sequences& sequences)
{
  if (!projection_cache())
    return;
  Projection_cache& cache = *projection_cache();
  UTM_grid::Cell_range range;
  if (!zone_grid_->cells_in(envelope, range))
    return;
  const int zone_min = range.zone_min, zone_max = range.zone_max;
  const char band_min = range.band_min, band_max = range.band_max;
  const Style& style = current_style_();
  // On a map centred off Greenwich the antimeridian lies inside the world:
  // a view across it takes both its sides, and zone 1's west side stands
  // for zone 60's east side there too.
  const double seam = Grid_util::seam_longitude(cache);
  const bool both_sides = envelope.xmax >= Grid_util::max_lon_degrees && !std::isnan(seam) &&
                          std::fabs(seam) < Grid_util::max_lon_degrees;
  const bool edges_meet =
      d.is_wrap_around() && !std::isnan(seam) && std::fabs(seam) >= Grid_util::max_lon_degrees;
  for (int zone = zone_min; zone <= zone_max; ++zone) {
    for (char band = band_min; band <= band_max; ++band) {
      if (!zone_grid_->is_valid(zone, band))
        continue;
      // Where the map's own edge runs through the cell, its part on the
      // envelope's side.
      const int part = UTM_grid::seam_part(zone, band, envelope, cache);
      const Grid_cell& cell = zone_grid_->get_projected_cell(zone, band, cache, part);
      if (cell.empty())
        continue;
      bool west = false, south = false, north = false, east = false;
      zone_grid_->is_edge(zone, band, west, south, north, east);
      // 31X, 33X and 35X reach over the missing even zone: their east side
      // is the west side of the next odd zone, which draws it.
      const bool widened = band == 'X' && (zone == 31 || zone == 33 || zone == 35);
      if (widened && zone + 2 <= zone_max && zone_grid_->is_valid(zone + 2, band))
        east = false;
      east = east || zone == zone_max;
      north = north || band == band_max;
      if (zone == 60 && (sequences.split_extent || both_sides))
        east = false;
      // Two envelopes can hold one cell, or end and start at one zone's
      // side: a wrapping view just short of a world wide is split at the
      // world's edge, and its two parts nearly meet again at the far side.
      // A cell drawn once has all its sides, so its neighbours here lose
      // nothing; a side between two zones is drawn by whichever comes first.
      // Only a wrapping map lays its two world edges on one line: on one
      // that does not wrap, the side on its own edge (between zones 25 and
      // 26 on EPSG:3832) stands at both of them.
      // On a wrapping map centred on Greenwich the world's two edges are
      // the one meridian between zones 60 and 1, drawn once per world copy
      // as the sides between other zones are.
      const int key = zone * 100 + band;
      const bool shared_sides = part == 0 && d.is_wrap_around();
      if (lines && !counted_(key, part, cells_with_lines_, parts_with_lines_)) {
        const int east_key = shared_sides ? east_neighbour_(zone, band, edges_meet) : 0;
        if (east && east_key != 0 && cells_with_lines_.count(east_key) != 0)
          east = false;
        const Point_2D* p = cell.points.data();
        if (!shared_sides || !west_side_drawn_(zone, band, edges_meet))
          sequences.add_to_buffer(p + cell.edge_first(0), cell.edge_size(0), style);
        sequences.add_to_buffer(p + cell.edge_first(3), cell.edge_size(3), style);
        if (east) {
          sequences.add_to_buffer(p + cell.edge_first(2), cell.edge_size(2), style);
          if (shared_sides)
            east_sides_.insert(key);
        }
        if (north)
          sequences.add_to_buffer(p + cell.edge_first(1), cell.edge_size(1), style);
        count_cell_(key, part, cells_with_lines_, parts_with_lines_);
      }
      Point_2D centre;
      if (labels && !counted_(key, part, cells_with_labels_, parts_with_labels_) &&
          cell.centre_point(centre)) {
        sequences.add_to_buffer(centre, cell_label(zone, band), centred, centred, true, 0.0f,
                                style);
        count_cell_(key, part, cells_with_labels_, parts_with_labels_);
      }
    }
  }
  polar_due_ = true;
}

void UTM_grid_renderer::add_polar_(bool lines, bool labels, Grid_sequences& sequences) const
{
  if (!ups_grid_ || ups_grid_->pole_type() == 1)
    return;
  const Style& style = current_style_();
  Point_2D p1, p2;
  if (lines) {
    ups_grid_->get_0_180_line(p1, p2, projection_cache());
    if (!p1.is_NAN() && !p2.is_NAN()) {
      Style dashed = style;
      dashed.line_style = 0;
      dashed.cached_line_symbol.reset(); // the solid one of the level
      sequences.add_to_buffer(p1, p2, dashed);
    }
  }
  if (labels) {
    ups_grid_->get_90_90_line(p1, p2, projection_cache());
    if (p1.is_NAN() || p2.is_NAN())
      return;
    const Point_2D west(0.75 * p1.x + 0.25 * p2.x, 0.75 * p1.y + 0.25 * p2.y);
    const Point_2D east(0.25 * p1.x + 0.75 * p2.x, 0.25 * p1.y + 0.75 * p2.y);
    sequences.add_to_buffer(west, std::string(1, ups_grid_->west_letter()), centred, centred, true,
                            0.0f, style);
    sequences.add_to_buffer(east, std::string(1, ups_grid_->east_letter()), centred, centred, true,
                            0.0f, style);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
