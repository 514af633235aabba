// A square level lays its lattice out in each zone's own series coordinates
// and projects only the lattice points into the map, so lines stay on whole
// eastings and northings and are cut exactly at the zone cell's outline;
// inside the polar area the lattice is one of UPS coordinates.
#include "map_renderer/grids/mgrs_grid_renderer.h"

#include <algorithm>
#include <cmath>

#include "common/runtime_environment.h"
#include "common/string_resources.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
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
using Geometry::Transformation_2D;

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
  // The suffixes are the first letters of the runtime's texts, which an
  // application may translate.
  const auto& texts = Common::Runtime_environment::query_instance()->string_resources();
  const std::string& easting = texts.get(Common::String_resources::mgrs_easting);
  const std::string& northing = texts.get(Common::String_resources::mgrs_northing);
  if (!easting.empty())
    easting_suffix_ = easting[0];
  if (!northing.empty())
    northing_suffix_ = northing[0];
}

MGRS_grid_renderer::~MGRS_grid_renderer() = default;

void MGRS_grid_renderer::init(const std::shared_ptr<Map>& map,
                              const std::shared_ptr<Projection_cache>& cache)
{
  Grid_renderer::init(map, cache);
  auto lock = lock_state_();
  axis_label_params_cache_.clear();
  cache_filled_ = false;
}

bool MGRS_grid_renderer::is_polar_grid_() const
{
  return ups_grid_ && ups_grid_->pole_type() != 1;
}

void MGRS_grid_renderer::apply_properties(const Grid_properties& properties)
{
  auto lock = lock_state_();
  if (!is_polar_grid_()) {
    const auto mode = properties.find(Grid_property_tag::mgrs_label_mode);
    if (mode != properties.end())
      label_mode_ = mode->second.value_as_int32();
    const auto inset = properties.find(Grid_property_tag::mgrs_label_inset);
    if (inset != properties.end())
      label_inset_ = inset->second.value_as_float();
  }
  const auto format = properties.find(Grid_property_tag::mgrs_label_format);
  if (format != properties.end())
    label_format_ = format->second.value_as_int32();
  apply_properties_locked_(properties);
}

void MGRS_grid_renderer::record_drawn_view(const Display_properties& d)
{
  Drawn_view drawn;
  drawn.extent = d.normalized_view_extent();
  calc_geographic_labelling_parameters(d, drawn.stride_x, drawn.stride_y);
  std::lock_guard<std::mutex> lock(drawn_mutex_);
  drawn_ = drawn;
}

MGRS_grid_renderer::Drawn_view MGRS_grid_renderer::drawn_view_() const
{
  std::lock_guard<std::mutex> lock(drawn_mutex_);
  return drawn_;
}

void MGRS_grid_renderer::draw(const std::shared_ptr<HAL::Device>& device,
                              const std::shared_ptr<Display_properties>& d,
                              Grid_sequences* sequences)
{
  record_drawn_view(*d);
  Grid_renderer::draw(device, d, sequences);
}

namespace {

// A position on or past the antimeridian held just off it, on its own
// side; any other, one just short of it too, left where it is (where
// Grid_util::from_wgs84 moves every position beyond ±179.9999).
Point_2D held_off_antimeridian(Point_2D p)
{
  if (p.x >= 180.0)
    p.x = Grid_util::max_lon_degrees;
  else if (p.x <= -180.0)
    p.x = Grid_util::min_lon_degrees;
  return p;
}

bool same_envelope(const Envelope_2D& a, const Envelope_2D& b)
{
  if (a.is_empty() || b.is_empty())
    return a.is_empty() == b.is_empty();
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

} // namespace

bool MGRS_grid_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                                   Grid_sequences& sequences)
{
  auto lock = lock_state_();
  bool refreshed = false;
  std::size_t k = 0;
  for (const MGRS_grid_renderer* c = coarser_.get(); c && k < previous_levels_.size();
       c = c->coarser_.get(), ++k) {
    Mgrs_lattice::Previous_level& level = previous_levels_[k];
    if (c->style_changes() != level.style_changes) {
      level.style = c->style();
      level.style_changes = c->style_changes();
      invalidate_(true, true);
      refreshed = true;
      break;
    }
  }
  if (spacing_ < 100000) {
    const bool labels_visible = current_style_().labels_visible_at(d->scale());
    bool screen_check = true;
    if ((label_mode_ & 1) && !refreshed) {
      if (labels_visible) {
        std::int32_t sx = 1, sy = 1;
        calc_geographic_labelling_parameters(*d, sx, sy);
        const Drawn_view drawn = drawn_view_();
        if (sx != drawn.stride_x || sy != drawn.stride_y)
          invalidate_(false, true);
      }
      screen_check = label_mode_ >= 2;
    } else if (label_mode_ < 2 || refreshed) {
      screen_check = false;
    }
    if (screen_check && labels_visible) {
      const Normalized_extent_2D now = d->normalized_view_extent();
      const Normalized_extent_2D drawn = drawn_view_().extent;
      if (now.number_of_parts != drawn.number_of_parts ||
          !same_envelope(now.part_one, drawn.part_one) ||
          (now.number_of_parts == 2 && !same_envelope(now.part_two, drawn.part_two)))
        invalidate_(false, true);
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

bool MGRS_grid_renderer::clip_to_cell_(const Grid_cell& cell, Point_2D& a, Point_2D& b)
{
  return cell.is_rectangle ? cell.envelope.clip_line(a, b) != 0
                           : Geom_util::clip(cell.points, a, b);
}

void MGRS_grid_renderer::clip_and_add_to_buffer_(Point_2D a, Point_2D b, const Grid_cell& cell,
                                                 const Style& style,
                                                 Grid_sequences& sequences) const
{
  // A lattice line that only touches the cell, as one from a lattice point
  // on the cell's side (zone 31's central meridian is 31V's east side),
  // leaves a point with nothing to draw.
  if (clip_to_cell_(cell, a, b) && (a.x != b.x || a.y != b.y))
    sequences.add_to_buffer(a, b, style);
}

bool MGRS_grid_renderer::zone_points_(int zone, const Envelope_2D& visible, Rows& rows,
                                      Mgrs_lattice::Zone_lattice& lattice, double middle) const
{
  if (!Mgrs_lattice::zone_lattice(zone, visible, spacing_, lattice))
    return false;
  Projection_cache& cache = *projection_cache();
  // On a map whose reference pans (repeats round the world, whether or not
  // the view wraps) every point of a zone lies in the copy of the world
  // next to the zone's central meridian: a point of zone 1 or 60 past the
  // antimeridian, or of a zone at the map's own edge past that edge, is
  // placed there, so the lines towards it cross the zone's edge where they
  // really do, and it lies outside the cell. Held at the edge, it drags its
  // lines off their easting or northing and carries its labels onto the
  // edge. A map that does not pan may still run on across the antimeridian
  // (a UTM zone 60 or a polar map): there the point goes where it lies;
  // only where the map's own edge is the antimeridian is it held there.
  const double world =
      cache.is_pannable() ? cache.spatial_reference()->get_pannable_extent().get_width() : 0.0;
  std::vector<std::size_t> past;
  std::vector<Point_2D> beyond; // for a map that does not pan
  // Every point in degrees first, then into the map in one call.
  const int columns = lattice.column_last - lattice.column_first + 1;
  const int row_count = lattice.row_last - lattice.row_first + 1;
  const std::size_t count = std::size_t(columns) * std::size_t(row_count);
  std::vector<Point_2D> points;
  points.reserve(count + (world > 0 ? 1 : 0));
  for (int k = lattice.row_first; k <= lattice.row_last; ++k) {
    for (int m = lattice.column_first; m <= lattice.column_last; ++m) {
      const double x = lattice.base.x + double(m) * spacing_;
      const double y = lattice.base.y + double(k) * spacing_;
      double lat = 0, lon = 0;
      Utm_series::utm_to_lat_lon_unbounded(zone, x, y, lat, lon);
      if (lon >= 180.0 || lon < -180.0) {
        const double wrapped = lon + (lon >= 180.0 ? -360.0 : 360.0);
        if (world > 0) {
          lon = wrapped;
        } else {
          // Left past it here, to be held just off it below.
          past.push_back(points.size());
          beyond.emplace_back(wrapped, lat);
        }
      }
      points.emplace_back(lon, lat);
    }
  }
  if (world <= 0) {
    // A point near the antimeridian goes where it lies, short of it or
    // past it; one on it, which a map whose edge it is may put on either
    // edge, is held off it.
    for (Point_2D& p : points)
      p = held_off_antimeridian(p);
    Grid_util::from_wgs84_as_given(points, cache);
    place_beyond_antimeridian_(past, beyond, points);
  } else {
    pan_to_zone_(std::isnan(middle) ? Utm_series::central_meridian(zone) : middle, world, points);
  }
  points.resize(count);
  rows.assign(std::size_t(row_count), {});
  for (int k = 0; k < row_count; ++k) {
    const auto first = points.begin() + std::ptrdiff_t(k) * columns;
    rows[std::size_t(k)].assign(first, first + columns);
  }
  return true;
}

void MGRS_grid_renderer::pan_to_zone_(double middle_lon, double world,
                                      std::vector<Point_2D>& points) const
{
  // Projected where they lie, the points on the antimeridian or the map's
  // edge included: the copy of the world is chosen after. The middle (the
  // zone's central meridian, or the middle of its part on one side of the
  // map's edge where that runs through the zone) is never on the map's
  // edge, the zone's points never half a world from it.
  points.emplace_back(middle_lon, 0.0);
  Grid_util::from_wgs84_as_given(points, *projection_cache());
  const double middle = points.back().x;
  points.pop_back();
  for (Point_2D& p : points) {
    double best = 0;
    for (const double shift : {world, -world})
      if (std::fabs(p.x + shift - middle) < std::fabs(p.x + best - middle))
        best = shift;
    p.x += best;
  }
}

void MGRS_grid_renderer::place_beyond_antimeridian_(const std::vector<std::size_t>& past,
                                                    const std::vector<Point_2D>& beyond,
                                                    std::vector<Point_2D>& points) const
{
  if (past.empty())
    return;
  Projection_cache& cache = *projection_cache();
  // Each point where it lies, and its mirror across the held edge point at
  // the same latitude, inside the zone. Where the map runs on across the
  // antimeridian the point lies about as far from the edge point as its
  // mirror does; where the antimeridian is the map's edge it lies near the
  // other side of the world. Apart from the lattice, so that a point the map
  // cannot take leaves the lattice as it was.
  std::vector<Point_2D> placed;
  placed.reserve(2 * past.size());
  for (std::size_t j = 0; j < past.size(); ++j) {
    const Point_2D& at = beyond[j];
    const double edge = at.x < 0 ? Grid_util::max_lon_degrees : Grid_util::min_lon_degrees;
    const double over = at.x < 0 ? at.x + 360.0 : at.x - 360.0; // unwrapped
    placed.push_back(at);
    placed.emplace_back(2 * edge - over, at.y);
  }
  for (Point_2D& p : placed)
    p = held_off_antimeridian(p);
  std::vector<Point_2D> projected = placed;
  Grid_util::from_wgs84_as_given(projected, cache);
  // One point the map cannot take fails the whole call: then one by one.
  if (std::any_of(projected.begin(), projected.end(), [](const Point_2D& p) { return p.is_NAN(); }))
    for (std::size_t i = 0; i < placed.size(); ++i)
      if (!cache.project_to(Grid_util::wgs84_wkid, placed[i], projected[i]))
        projected[i].set_NAN();
  // A jump across the world is some tens of times the mirror's distance at
  // the least (a point lies a lattice step or so past the edge, a few
  // degrees at most); the map's scale either side of the antimeridian
  // differs by far less than this where the map runs on there.
  constexpr double continuous_ratio = 4.0;
  for (std::size_t j = 0; j < past.size(); ++j) {
    Point_2D& p = points[past[j]];
    const Point_2D& there = projected[2 * j];
    const Point_2D& mirror = projected[2 * j + 1];
    if (p.is_NAN() || there.is_NAN() || mirror.is_NAN())
      continue;
    const double mirror_distance = std::hypot(mirror.x - p.x, mirror.y - p.y);
    if (std::hypot(there.x - p.x, there.y - p.y) <= continuous_ratio * mirror_distance)
      p = there;
  }
}

void MGRS_grid_renderer::calc_utm_grid_(const Rows& rows, const Transformation_2D& t,
                                        const Grid_cell& cell,
                                        const Mgrs_lattice::Zone_lattice& lattice,
                                        std::int32_t stride_x, std::int32_t stride_y, bool lines,
                                        bool labels, Grid_sequences& sequences)
{
  const Mgrs_lattice::Phases column_phases =
      Mgrs_lattice::phases(lattice.origin_x, previous_levels_, spacing_);
  const Mgrs_lattice::Phases row_phases =
      Mgrs_lattice::phases(lattice.origin_y, previous_levels_, spacing_);
  if (lines) {
    // The lattice reaches a line past the view on every side, so its last
    // row and column are drawn in this level's own style.
    const Style& own = current_style_();
    const auto add = [&](const Point_2D& a, const Point_2D& b, const Style& style) {
      if (!a.is_NAN() && !b.is_NAN())
        clip_and_add_to_buffer_(t.transform(a), t.transform(b), cell, style, sequences);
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
  if (!labels)
    return;
  if (spacing_ == 100000) {
    label_squares_(rows, t, cell, sequences);
    return;
  }
  Axis_label_params params;
  params.lattice = rows;
  params.transformation = t;
  params.cell_ring = cell.points;
  params.origin = Point_2D(lattice.origin_x, lattice.origin_y);
  params.stride_x = stride_x;
  params.stride_y = stride_y;
  params.column_phases = column_phases;
  params.row_phases = row_phases;
  label_axes_(params, sequences);
  if (cache_enabled_)
    axis_label_params_cache_.push_back(std::move(params));
}

namespace {

// Where a zone's lattice may be laid out: its cell rectangle (with the
// exceptions) over the band range.
Envelope_2D zone_rectangle(int zone, char band_min, char band_max, int part = 0,
                           Projection_cache* cache = nullptr)
{
  double west = 0, east = 0, south = 0, north = 0, ignored = 0;
  UTM_grid::cell_longitudes(zone, band_min, west, east);
  if (part != 0 && cache)
    UTM_grid::part_longitudes(zone, band_min, part, *cache, west, east);
  UTM_grid::band_latitudes(band_min, south, ignored);
  UTM_grid::band_latitudes(band_max, ignored, north);
  return Envelope_2D(west, south, east, north);
}

// The affine map of one cell's corners onto another's; false when a cell
// has no three corners that span the plane.
bool cell_to_cell(const Grid_cell& from, const Grid_cell& to, Transformation_2D& out)
{
  Point_2D a[4], b[4];
  from.corners(a);
  to.corners(b);
  return out.set_from_two_triangles(a, b);
}

// Whether two cells of a wrap-around map, of zones equally wide in
// degrees, are equally wide in the map: not where one is kept off the
// map's edge. (Other maps turn their cells, and keep no edge off.)
bool as_wide(const Grid_cell& a, const Grid_cell& b)
{
  const double wa = a.envelope.get_width(), wb = b.envelope.get_width();
  return std::fabs(wa - wb) <= 1e-9 * std::max(wa, wb);
}

} // namespace

void MGRS_grid_renderer::calc_intersecting_geographic_(const Envelope_2D& envelope, bool lines,
                                                       bool labels, const Display_properties& d,
                                                       Grid_sequences& sequences)
{
  if (!projection_cache() || (!lines && !labels))
    return;
  Projection_cache& cache = *projection_cache();
  std::int32_t stride_x = 1, stride_y = 1;
  calc_geographic_labelling_parameters(d, stride_x, stride_y);
  UTM_grid::Cell_range range;
  if (!zone_grid_->cells_in(envelope, range))
    return;
  const int zone_min = range.zone_min, zone_max = range.zone_max;
  const char band_min = range.band_min, band_max = range.band_max;

  // Where joined cells are straight-sided (cylindrical maps), every zone's
  // lattice over the same bands is the same lattice moved: one inner
  // zone's lattice is laid out and mapped onto the others' cells.
  struct Template {
    Rows rows;
    Mgrs_lattice::Zone_lattice lattice;
    Grid_cell cell;
    Envelope_2D rectangle;
  };
  std::unique_ptr<Template> templ;
  if (zone_max - zone_min >= 2) {
    for (int zone = zone_min + 1; zone < zone_max && !templ; ++zone) {
      auto candidate = std::make_unique<Template>();
      if (UTM_grid::seam_part(zone, band_min, envelope, cache) != 0 ||
          !zone_grid_->can_coalesce_bands(zone, band_min, band_max) ||
          !zone_grid_->get_coalesced_cell(zone, band_min, band_max, cache, candidate->cell) ||
          candidate->cell.empty() || !candidate->cell.straight_edges)
        continue;
      candidate->rectangle = zone_rectangle(zone, band_min, band_max);
      Envelope_2D visible = candidate->rectangle;
      if (visible.intersect(envelope) &&
          zone_points_(zone, visible, candidate->rows, candidate->lattice))
        templ = std::move(candidate);
    }
  }

  const Transformation_2D identity;
  Rows rows;
  Grid_cell coalesced;
  for (int zone = zone_min; zone <= zone_max; ++zone) {
    for (char band = band_min; band <= band_max; band = UTM_grid::next_band(band)) {
      if (!zone_grid_->is_valid(zone, band))
        continue;
      const Grid_cell* cell = nullptr;
      Envelope_2D visible;
      bool whole_range = false;
      const bool coalescing = zone_grid_->can_coalesce_bands(zone, band_min, band_max);
      // Where the map's own edge runs through the zone, the part of it on
      // the envelope's side, its lattice next to that part.
      const int part = UTM_grid::seam_part(zone, coalescing ? band_min : band, envelope, cache);
      if (coalescing &&
          zone_grid_->get_coalesced_cell(zone, band_min, band_max, cache, coalesced, part)) {
        // Only a zone as wide as the template is the template moved: zones
        // 1 and 60 stop short of the antimeridian, and a zone at the edge
        // of a map whose central meridian is not 0 short of that edge.
        const Envelope_2D rectangle = zone_rectangle(zone, band_min, band_max, part, &cache);
        Transformation_2D t;
        if (templ && part == 0 && coalesced.straight_edges && !coalesced.empty() &&
            rectangle.get_width() == templ->rectangle.get_width() &&
            rectangle.get_height() == templ->rectangle.get_height() &&
            (!cache.is_pannable() || as_wide(coalesced, templ->cell)) &&
            cell_to_cell(templ->cell, coalesced, t)) {
          calc_utm_grid_(templ->rows, t, coalesced, templ->lattice, stride_x, stride_y, lines,
                         labels, sequences);
          break;
        }
        cell = &coalesced;
        visible = rectangle;
        whole_range = true;
      } else {
        cell = &zone_grid_->get_projected_cell(zone, band, cache, part);
        visible = zone_rectangle(zone, band, band, part, &cache);
      }
      const double middle = part == 0 ? NAN : 0.5 * (visible.xmin + visible.xmax);
      if (!cell->empty() && visible.intersect(envelope)) {
        Mgrs_lattice::Zone_lattice lattice;
        if (zone_points_(zone, visible, rows, lattice, middle))
          calc_utm_grid_(rows, identity, *cell, lattice, stride_x, stride_y, lines, labels,
                         sequences);
      }
      if (whole_range)
        break;
    }
  }
}

void MGRS_grid_renderer::calc_intersecting_map_(const Envelope_2D& e1, const Envelope_2D& e2,
                                                bool lines, bool labels,
                                                const Display_properties& d,
                                                Grid_sequences& sequences)
{
  display_ = &d;
  const bool polar = is_polar_grid_();
  // Labels alone are redone from the last lattices when those cover this
  // view, with the strides of this view.
  const bool reuse = spacing_ < 100000 && labels && !lines && !polar && cache_filled_ &&
                     cache_split_ == sequences.split_extent &&
                     cache_extent_.contains(sequences.extent);
  if (reuse) {
    std::int32_t stride_x = 1, stride_y = 1;
    calc_geographic_labelling_parameters(d, stride_x, stride_y);
    for (Axis_label_params& params : axis_label_params_cache_) {
      params.stride_x = stride_x;
      params.stride_y = stride_y;
      label_axes_(params, sequences);
    }
  } else {
    axis_label_params_cache_.clear();
    cache_enabled_ = !polar;
    Grid_renderer::calc_intersecting_map_(e1, e2, lines, labels, d, sequences);
    if (polar) {
      for (const Envelope_2D* e : {&e1, &e2})
        if (!e->is_empty())
          calc_polar_grid_(*e, lines, labels, sequences);
    }
    cache_filled_ = cache_enabled_ && labels;
    cache_extent_ = sequences.extent;
    cache_split_ = sequences.split_extent;
    cache_enabled_ = false;
  }
  display_ = nullptr;
}

void MGRS_grid_renderer::calc_polar_grid_(const Envelope_2D& view, bool lines, bool labels,
                                          Grid_sequences& sequences)
{
  const std::shared_ptr<Projection_cache>& ups = ups_grid_->ups_projection();
  Projection_cache* cache = projection_cache().get();
  if (!ups || !cache || view.is_empty())
    return;
  const auto& ups_sr = ups->spatial_reference();

  // The view in UPS coordinates, by its corners and the middles of its top
  // and bottom, which a pole inside the view bulges out.
  const double xm = 0.5 * (view.xmin + view.xmax);
  const Point_2D ring[] = {{view.xmin, view.ymin}, {xm, view.ymin}, {view.xmax, view.ymin},
                           {view.xmax, view.ymax}, {xm, view.ymax}, {view.xmin, view.ymax}};
  Envelope_2D u;
  u.set_empty();
  for (const Point_2D& p : ring) {
    Point_2D q;
    if (cache->project_from(ups_sr, p, q) && !q.is_NAN())
      u.merge(q);
  }
  Point_2D a1, a2, b1, b2;
  ups_grid_->get_0_180_line(a1, a2, nullptr);
  ups_grid_->get_90_90_line(b1, b2, nullptr);
  Envelope_2D square;
  square.set_empty();
  for (const Point_2D* p : {&a1, &a2, &b1, &b2})
    if (!p->is_NAN())
      square.merge(*p);
  if (u.is_empty() || square.is_empty() || !Envelope_2D(u).intersect(square))
    return;

  const std::vector<Point_2D>& region = ups_grid_->get_projected_extent(*zone_grid_, *cache);
  const auto to_map = [&](const Point_2D& p, Point_2D& out) {
    return cache->project_to(ups_sr, p, out) && !out.is_NAN();
  };
  bool clipping = false;
  for (int corner = 0; corner < 4; ++corner) {
    Point_2D m;
    if (!to_map(u.query_corner(corner), m) || !Geom_util::point_in_polygon(region, m))
      clipping = true;
  }

  const double s = spacing_;
  const double c_first = std::floor(u.xmin / s), c_last = std::ceil(u.xmax / s);
  const double r_first = std::floor(u.ymin / s), r_last = std::ceil(u.ymax / s);
  if (!(c_last - c_first <= Mgrs_lattice::max_lines_per_zone) ||
      !(r_last - r_first <= Mgrs_lattice::max_lines_per_zone))
    return;
  const int columns = int(c_last - c_first) + 1, rows = int(r_last - r_first) + 1;
  const int origin_x = Mgrs_lattice::origin_in_square(c_first * s);
  const int origin_y = Mgrs_lattice::origin_in_square(r_first * s);
  const Mgrs_lattice::Phases column_phases =
      Mgrs_lattice::phases(origin_x, previous_levels_, spacing_);
  const Mgrs_lattice::Phases row_phases =
      Mgrs_lattice::phases(origin_y, previous_levels_, spacing_);

  if (lines) {
    const auto add = [&](const Point_2D& from, const Point_2D& to, const Style& style) {
      Point_2D a, b;
      if (!to_map(from, a) || !to_map(to, b))
        return;
      if (clipping && !Geom_util::clip(region, a, b))
        return;
      if (a.x != b.x || a.y != b.y) // not one touching the polar limit
        sequences.add_to_buffer(a, b, style);
    };
    for (int i = 0; i < columns; ++i) {
      const double x = (c_first + i) * s;
      add(Point_2D(x, u.ymin), Point_2D(x, u.ymax), select_style_(i, column_phases));
    }
    for (int i = 0; i < rows; ++i) {
      const double y = (r_first + i) * s;
      add(Point_2D(u.xmin, y), Point_2D(u.xmax, y), select_style_(i, row_phases));
    }
  }
  if (!labels)
    return;
  if (spacing_ == 100000) {
    // Each square is named at its centre, or a quarter square nearer the
    // pole where the centre lies beyond the polar limit.
    std::vector<Point_2D> positions;
    for (int c = 0; c + 1 < columns; ++c) {
      for (int r = 0; r + 1 < rows; ++r) {
        Point_2D centre((c_first + c) * s + s / 2, (r_first + r) * s + s / 2), at;
        if (!to_map(centre, at))
          continue;
        if (clipping && !Geom_util::point_in_polygon(region, at)) {
          const double dx = centre.x - UPS_grid::c_ups_pole_x;
          const double dy = centre.y - UPS_grid::c_ups_pole_y;
          if (std::fabs(dx) >= std::fabs(dy))
            centre.x -= std::copysign(s / 4, dx);
          if (std::fabs(dy) >= std::fabs(dx))
            centre.y -= std::copysign(s / 4, dy);
          if (!to_map(centre, at) || !Geom_util::point_in_polygon(region, at))
            continue;
        }
        positions.push_back(at);
      }
    }
    label_100km_(positions, positions, 3, current_style_(), 1, 1, true, sequences);
    return;
  }
  Axis_label_params params;
  params.lattice.resize(std::size_t(rows));
  for (int r = 0; r < rows; ++r) {
    std::vector<Point_2D>& row = params.lattice[std::size_t(r)];
    row.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c)
      if (!to_map(Point_2D((c_first + c) * s, (r_first + r) * s), row[std::size_t(c)]))
        row[std::size_t(c)].set_NAN();
  }
  params.cell_ring = region;
  params.origin = Point_2D(origin_x, origin_y);
  const Drawn_view drawn = drawn_view_();
  params.stride_x = drawn.stride_x;
  params.stride_y = drawn.stride_y;
  params.column_phases = column_phases;
  params.row_phases = row_phases;
  label_axes_geographic_(params, sequences);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
