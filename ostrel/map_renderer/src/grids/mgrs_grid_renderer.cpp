// A square level lays its lattice out in each zone's own series coordinates
// and projects only the lattice points into the map, so lines stay on whole
// eastings and northings and are cut exactly at the zone cell's outline.
#include "map_renderer/grids/mgrs_grid_renderer.h"

#include <algorithm>

#include "map_renderer/grids/geom_util.h"
#include "map_renderer/grids/grid_cell.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_renderer/grids/utm_series.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

std::shared_ptr<MGRS_grid_renderer>
MGRS_grid_renderer::create(const std::string& name, std::shared_ptr<UTM_grid> zone_grid,
                           std::shared_ptr<UPS_grid> ups_grid, const Style& style,
                           std::int32_t spacing, std::shared_ptr<MGRS_grid_renderer> coarser)
{
  return std::make_shared<MGRS_grid_renderer>(Private_key{}, name, std::move(zone_grid),
                                              std::move(ups_grid), style, spacing,
                                              std::move(coarser));
}

MGRS_grid_renderer::MGRS_grid_renderer(Private_key, const std::string& name,
                                       std::shared_ptr<UTM_grid> zone_grid,
                                       std::shared_ptr<UPS_grid> ups_grid, const Style& style,
                                       std::int32_t spacing,
                                       std::shared_ptr<MGRS_grid_renderer> coarser)
    : Grid_renderer(name, style), coarser_(std::move(coarser)), zone_grid_(std::move(zone_grid)),
      ups_grid_(std::move(ups_grid)), spacing_(spacing)
{
  // Nearest coarser level first, the 100 km level last.
  for (const MGRS_grid_renderer* c = coarser_.get(); c; c = c->coarser_.get()) {
    Mgrs_lattice::Previous_level level;
    level.spacing = c->spacing_;
    level.ratio = std::max(1, int(c->spacing_ / spacing_));
    level.style = c->style();
    level.style_changes = c->style_changes();
    previous_levels_.push_back(level);
  }
}

MGRS_grid_renderer::~MGRS_grid_renderer() = default;

bool MGRS_grid_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                                   Grid_sequences& sequences)
{
  auto lock = lock_state_();
  std::size_t k = 0;
  for (const MGRS_grid_renderer* c = coarser_.get(); c && k < previous_levels_.size();
       c = c->coarser_.get(), ++k) {
    Mgrs_lattice::Previous_level& level = previous_levels_[k];
    if (c->style_changes() != level.style_changes) {
      level.style = c->style();
      level.style_changes = c->style_changes();
      invalidate_(true, true);
      break;
    }
  }
  return calculate_locked_(*d, sequences);
}

void MGRS_grid_renderer::get_xydomain_(Envelope_2D& domain) const
{
  domain.set_empty();
  if (projection_cache())
    zone_grid_->get_projected_xydomain(domain, *projection_cache());
}

const Grid_renderer::Style&
MGRS_grid_renderer::select_style_(int index, const Mgrs_lattice::Phases& phases) const
{
  const int level = Mgrs_lattice::select_level(index, phases, previous_levels_);
  return level < 0 ? current_style_() : previous_levels_[std::size_t(level)].style;
}

void MGRS_grid_renderer::clip_and_add_to_buffer_(Point_2D a, Point_2D b, const Grid_cell& cell,
                                                 const Style& style,
                                                 Grid_sequences& sequences) const
{
  const bool kept =
      cell.is_rectangle ? cell.envelope.clip_line(a, b) != 0 : Geom_util::clip(cell.points, a, b);
  if (kept)
    sequences.add_to_buffer(a, b, style);
}

bool MGRS_grid_renderer::zone_points_(int zone, const Envelope_2D& visible,
                                      std::vector<std::vector<Point_2D>>& rows,
                                      Mgrs_lattice::Zone_lattice& lattice) const
{
  if (!Mgrs_lattice::zone_lattice(zone, visible, spacing_, lattice))
    return false;
  Projection_cache& cache = *projection_cache();
  rows.clear();
  const int columns = lattice.column_last - lattice.column_first + 1;
  for (int k = lattice.row_first; k <= lattice.row_last; ++k) {
    std::vector<Point_2D> row;
    row.reserve(std::size_t(columns));
    for (int m = lattice.column_first; m <= lattice.column_last; ++m) {
      double lat = 0, lon = 0;
      Utm_series::utm_to_lat_lon(zone, lattice.base.x + double(m) * spacing_,
                                 lattice.base.y + double(k) * spacing_, lat, lon);
      Point_2D p;
      if (!Grid_util::from_wgs84(lon, lat, p, cache))
        p.set_NAN();
      row.push_back(p);
    }
    rows.push_back(std::move(row));
  }
  return true;
}

void MGRS_grid_renderer::add_lattice_(const std::vector<std::vector<Point_2D>>& rows,
                                      const Mgrs_lattice::Zone_lattice& lattice,
                                      const Grid_cell& cell, Grid_sequences& sequences) const
{
  const Mgrs_lattice::Phases column_phases =
      Mgrs_lattice::phases(lattice.origin_x, previous_levels_, spacing_);
  const Mgrs_lattice::Phases row_phases =
      Mgrs_lattice::phases(lattice.origin_y, previous_levels_, spacing_);
  // The lattice reaches a line past the view on every side, so its last row
  // and column are drawn in this level's own style.
  const Style& own = current_style_();
  const auto add = [&](const Point_2D& a, const Point_2D& b, const Style& style) {
    if (!a.is_NAN() && !b.is_NAN())
      clip_and_add_to_buffer_(a, b, cell, style, sequences);
  };
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<Point_2D>& above = rows[i];
    const std::vector<Point_2D>& below = rows[i - 1];
    const bool top = i + 1 == rows.size();
    for (std::size_t j = 0; j + 1 < above.size(); ++j) {
      add(above[j], below[j], select_style_(int(j), column_phases));
      add(below[j], below[j + 1], select_style_(int(i - 1), row_phases));
      if (top)
        add(above[j + 1], above[j], own);
    }
    if (!above.empty())
      add(above.back(), below.back(), own);
  }
}

void MGRS_grid_renderer::calc_intersecting_geographic_(const Envelope_2D& envelope, bool lines,
                                                       bool, const Display_properties&,
                                                       Grid_sequences& sequences)
{
  if (!projection_cache() || !lines)
    return;
  Projection_cache& cache = *projection_cache();
  UTM_grid::Cell_range range;
  if (!zone_grid_->cells_in(envelope, range))
    return;
  const int zone_min = range.zone_min, zone_max = range.zone_max;
  const char band_min = range.band_min, band_max = range.band_max;
  std::vector<std::vector<Point_2D>> rows;
  Grid_cell coalesced;
  for (int zone = zone_min; zone <= zone_max; ++zone) {
    for (char band = band_min; band <= band_max; band = UTM_grid::next_band(band)) {
      if (!zone_grid_->is_valid(zone, band))
        continue;
      const Grid_cell* cell = nullptr;
      double west = 0, east = 0, south = 0, north = 0, ignored = 0;
      bool whole_range = false;
      if (zone_grid_->can_coalesce_bands(zone, band_min, band_max) &&
          zone_grid_->get_coalesced_cell(zone, band_min, band_max, cache, coalesced)) {
        cell = &coalesced;
        UTM_grid::cell_longitudes(zone, band_min, west, east);
        UTM_grid::band_latitudes(band_min, south, ignored);
        UTM_grid::band_latitudes(band_max, ignored, north);
        whole_range = true;
      } else {
        cell = &zone_grid_->get_projected_cell(zone, band, cache);
        UTM_grid::cell_longitudes(zone, band, west, east);
        UTM_grid::band_latitudes(band, south, north);
      }
      Envelope_2D visible(west, south, east, north);
      if (!cell->empty() && visible.intersect(envelope)) {
        Mgrs_lattice::Zone_lattice lattice;
        if (zone_points_(zone, visible, rows, lattice))
          add_lattice_(rows, lattice, *cell, sequences);
      }
      if (whole_range)
        break;
    }
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
