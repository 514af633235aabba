// The provider-based tiled layer's pulse: whether to recompute, the level
// and span on the tiling scheme, cancelling and submitting requests to the
// provider, taking its finished tiles, and clearing, pausing, unbinding.
#include "map_renderer/tile_layer_2d.h"

#include <algorithm>
#include <cmath>

#include "common/exception.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/texture.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/tiles/wrap_frames.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// An empty provider throws here, before any derived constructor runs, so Tile_layer_2D can
// dereference provider_ without a test.
Tile_layer_base::Tile_layer_base(std::shared_ptr<Tile_provider> provider)
    : provider_(provider ? std::move(provider)
                         : throw Common::Null_ptr_exception(
                               "Tile_layer_base::Tile_layer_base provider is empty",
                               Common::component_map_renderer))
{
}

Tile_layer_base::~Tile_layer_base() = default;

bool Tile_layer_base::prepare()
{
  return provider_ ? provider_->prepare() : false;
}

void Tile_layer_base::receive_tiles(const std::shared_ptr<HAL::Device>& device)
{
  // The provider is asked before process_new_tiles_ takes the layer's mutex, so retrieving tiles
  // does not run under that lock.
  if (provider_)
    process_new_tiles_(provider_->retrieve_ready_tiles(device));
}

// The layer has to be owned by a shared_ptr from the start, because prepare and draw both call
// shared_from_this.
std::shared_ptr<Tile_layer_2D> Tile_layer_2D::create(std::shared_ptr<Tile_provider> provider)
{
  std::shared_ptr<Tile_layer_2D> layer =
      std::make_shared<Tile_layer_2D>(Private_key{}, nullptr, std::move(provider));
  if (!layer)
    throw Common::Internal_error_exception("Tile_layer_2D::create failed",
                                           Common::component_map_renderer);
  return layer;
}

Tile_layer_2D::Tile_layer_2D(Private_key,
                             std::shared_ptr<Spatial_reference_status_callback> callback,
                             std::shared_ptr<Tile_provider> provider)
    : Tile_layer_base(std::move(provider)), Layer_2D_drawable(std::move(callback), Type::tile_2d),
      scheme_(provider_->tiling_scheme())
{
  // Without a scheme the layer still exists, but it never gets a spatial reference here and
  // prepare returns false on each pulse.
  if (!scheme_)
    return;
  set_spatial_reference_(scheme_->spatial_reference(), nullptr);
  if (scheme_->is_initialized())
    set_initialized_(true);
}

Tile_layer_2D::~Tile_layer_2D()
{
  // The provider is shared and may outlive the layer, so dropping the reference would not by
  // itself end the outstanding requests.
  provider_->cancel_all_tile_requests();
  release_graphics_hardware_resources();
}

bool Tile_layer_2D::render_properties_required() const
{
  return group_visible() && is_visible() && group_opacity() * opacity() > 0.0f;
}

bool Tile_layer_2D::check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  return verify_spatial_reference(sr);
}

// The layer counts as busy until get_render_list_ finds the span covered, and for as long as it
// reports tiles fading in.
bool Tile_layer_2D::processing_()
{
  return !complete_ || processing_flag_;
}

void Tile_layer_2D::set_brightness(float value)
{
  if (store_(brightness_, value))
    set_changed(true);
}

void Tile_layer_2D::set_contrast(float value)
{
  if (store_(contrast_, value))
    set_changed(true);
}

void Tile_layer_2D::set_gamma(float value)
{
  if (store_(gamma_, value))
    set_changed(true);
}

// The pointer reaches into the scheme, so it is only valid while the scheme lives; it is null when
// there is no scheme.
const Geometry::Envelope_2D* Tile_layer_2D::full_extent() const
{
  return scheme_ ? &scheme_->extent() : nullptr;
}

// Picks the smaller of the layer's and the screen's density when both are positive: 72 on a 96
// screen gives 72, 192 on a 96 screen gives 96. With no density of its own, or no screen density,
// the layer falls back to the scheme's value and then to 96.
float Tile_layer_2D::tile_display_dpi() const
{
  const float own = render_pixels_per_inch(), screen = pixels_per_inch();
  if (own > 0.0f && own <= screen)
    return own;
  if (own > screen && screen > 0.0f)
    return screen;
  if (scheme_ && scheme_->dpi() > 0.0f)
    return scheme_->dpi();
  return 96.0f;
}

// Only leaves a request. The tables are emptied by clear_tiles_ on the next prepare that reaches
// it, where the map is bound and can take the textures.
void Tile_layer_2D::clear_tiles()
{
  std::lock_guard<std::mutex> lock(mutex_);
  clear_requested_ = true;
}

bool Tile_layer_2D::prepare(std::shared_ptr<Render_properties>& render_properties,
                            const std::shared_ptr<Display_properties>& view)
{
  const auto self = shared_from_this();
  Map_binding_locker binding(self);
  if (!binding.is_locked() || !view || !scheme_)
    return false;
  const bool changed = take_changed_();
  // This exit comes before the provider is prepared and before a requested clear is carried out,
  // so both wait until the layer is visible and in scale. render_properties is left untouched even
  // when the result is true.
  if (!is_visible() || is_out_of_scale_range(view->scale()))
    return changed;
  const double world_width = view->wrap_around_boundary();
  const bool wrap = view->is_wrap_around() && world_width > 0.0;
  wraps_ = wrap;

  const bool provider_result = Tile_layer_base::prepare();
  const bool cleared = clear_tiles_(binding.map());
  const bool view_changed = view->view_changed();
  const bool time_changed = is_time_aware() && view->time_extent_changed();
  const bool busy = view->animating() > 0 || view->interacting();
  const bool more = view->content_changed() || view_changed || processing_flag_ || changed ||
                    provider_result || cleared;
  bool recompute = false;
  // A change while the view is moving sets refresh_pending_, which forces one more recompute on
  // the first quiet pulse. A time change alone is not part of more, so during an animation it may
  // wait entirely for that later pulse.
  if (changed || view_changed || time_changed) {
    if (!busy) {
      recompute = true;
      refresh_pending_ = tiles_cleared_ = false;
    } else {
      refresh_pending_ = true;
      recompute = more;
    }
  } else if (tiles_cleared_ || (refresh_pending_ && !busy)) {
    recompute = true;
    refresh_pending_ = tiles_cleared_ = false;
  } else {
    recompute = more;
  }
  if (!recompute)
    return false;

  // If the scheme's coarsest level has 100 units per pixel and the view shows 150, no tiles are
  // requested and get_render_list_ drops the ready ones.
  const bool too_coarse = scheme_->maximum_map_units_per_pixel() < view->units_per_pixel();
  const int level =
      scheme_->lod_compute(view->units_per_pixel(), tile_display_dpi(), minimum_scale(),
                           maximum_scale(), view->inches_per_map_unit());
  if (level < 0)
    return false;
  Geometry::Point_2D p1, p2;
  view->query_north_aligned_visible_bounds(p1, p2);
  Geometry::Envelope_2D area(p1.x, p1.y, p2.x, p2.y);
  const double tw = scheme_->tile_width_in_map_units(unsigned(level));
  const double th = scheme_->tile_height_in_map_units(unsigned(level));
  // Widens the view by one tile on each side so that neighbours are requested before they scroll
  // in: with tiles 10 units wide, x from 20 to 50 becomes 10 to 60.
  area.xmin -= tw, area.xmax += tw, area.ymin -= th, area.ymax += th;
  const Geometry::Envelope_2D& full = scheme_->extent();
  if (!full.is_empty()) {
    area.ymin = std::max(area.ymin, full.ymin);
    area.ymax = std::min(area.ymax, full.ymax);
    // With wrap-around, x stays unclamped because the view may lie in another copy of the world;
    // rows do not repeat, so y is clamped either way.
    if (!wrap) {
      area.xmin = std::max(area.xmin, full.xmin);
      area.xmax = std::min(area.xmax, full.xmax);
    }
    // Clamping inverts an area that lies outside the extent: 120 to 140 against 0 to 100 gives a
    // minimum of 120 and a maximum of 100. The negated comparisons also turn NaN bounds into an
    // empty area.
    if (!(area.xmin <= area.xmax) || !(area.ymin <= area.ymax))
      area.set_empty();
  }
  std::shared_ptr<Tile_render_properties> properties;
  if (!create_render_properties_(properties, area, level, too_coarse, wrap, world_width))
    return false;
  // Stale requests must go first. With wrap-around, find_fetch_tile_ also matches an entry from
  // another world copy, so an entry outside the span could otherwise keep a needed tile from being
  // requested.
  clean_fetch_list_(*properties);
  request_missing_tiles_(*properties);
  render_properties = properties;
  return true;
}

bool Tile_layer_2D::create_render_properties_(std::shared_ptr<Tile_render_properties>& out,
                                              const Geometry::Envelope_2D& view, int level,
                                              bool too_coarse, bool wrap, double world_width) const
{
  if (!scheme_ || level < 0 || unsigned(level) >= scheme_->lod_count())
    return false;
  auto p = std::make_shared<Tile_render_properties>();
  p->m_extent = view;
  p->m_level = level;
  p->m_too_coarse = too_coarse;
  p->m_wrap_around = wrap;
  if (wrap) {
    int first = 0, last = -1;
    get_world_span_(level, world_width, first, last);
    // Computed in 64 bits, since a span from 0 to the largest int has one column more than an int
    // can hold.
    const std::int64_t count = std::int64_t(last) - first + 1;
    // A world narrower than one column cannot be wrapped.
    if (count < 1 || count > 10000) {
      p->m_wrap_around = false;
    } else {
      p->m_world_first_column = first;
      p->m_world_last_column = last;
      p->m_world_column_count = std::int32_t(count);
      p->m_world_width = world_width;
    }
  }
  // Must follow the wrap decision above, because the span's limits and the clamping of its first
  // column depend on m_wrap_around.
  query_tile_span_within_(view, level, *p);
  // The product is taken in double because large column and row counts could overflow an int. An
  // empty span, 0 to -1, counts as 0 tiles.
  const double tiles =
      (double(p->m_max_column) - p->m_min_column + 1) * (double(p->m_max_row) - p->m_min_row + 1);
  // A span of 125 by 80 tiles is just accepted, while 126 by 80 is treated as too coarse. This
  // also bounds the coverage grid that get_render_list_ allocates.
  if (tiles > 10000)
    p->m_too_coarse = true;
  out = std::move(p);
  return true;
}

// Finds the columns that make up one world centred on x = 0. The half pixel keeps an edge that
// falls on a tile border from adding a column: with width 200, origin -100, tiles of 50 and
// resolution 1, the last column is floor(199.5 / 50) = 3, not 4.
void Tile_layer_2D::get_world_span_(int level, double world_width, int& first, int& last) const
{
  const double w = scheme_->tile_width_in_map_units(unsigned(level));
  const double o = scheme_->origin().x, h = scheme_->resolution_x(unsigned(level)) / 2;
  // An unusable tile width gives the empty span 0 to -1; its count of 0 makes
  // create_render_properties_ turn wrapping off.
  if (!(w > 0.0) || !std::isfinite(w)) {
    first = 0, last = -1;
    return;
  }
  first = std::max(floor_to_int((-world_width / 2 - o + h) / w), 0);
  last = std::max(floor_to_int((world_width / 2 - o - h) / w, -1), 0);
}

void Tile_layer_2D::query_tile_span_within_(const Geometry::Envelope_2D& view, int level,
                                            Tile_render_properties& p) const
{
  // A maximum below the minimum means an empty span, so each early return below leaves a valid
  // result with no tiles.
  p.m_min_column = p.m_min_row = 0;
  p.m_max_column = p.m_max_row = -1;
  Geometry::Envelope_2D v = view;
  Geometry::Envelope_2D limit = scheme_->extent();
  if (p.m_wrap_around) {
    limit.xmin = -std::numeric_limits<double>::max();
    limit.xmax = std::numeric_limits<double>::max();
  }
  if (v.is_empty() || limit.is_empty() || !v.intersect(limit))
    return;
  // With wrap-around the view stays where the display shows it: display
  // columns outside the world are folded by wrap_column and placed back
  // in the view's world copy by query_tile_extent_.
  const double w = scheme_->tile_width_in_map_units(unsigned(level));
  const double h = scheme_->tile_height_in_map_units(unsigned(level));
  const double hx = scheme_->resolution_x(unsigned(level)) / 2;
  const double hy = scheme_->resolution_y(unsigned(level)) / 2;
  if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
    return;
  const Geometry::Point_2D& o = scheme_->origin();
  int min_column = floor_to_int((v.xmin - o.x + hx) / w);
  // Negative columns are kept only when wrapping, where they name tiles in the copy to the left:
  // with origin -100 and tiles of 50, x = -130 falls in column -1.
  if (!p.m_wrap_around)
    min_column = std::max(min_column, 0);
  p.m_min_column = min_column;
  p.m_max_column = floor_to_int((v.xmax - o.x - hx) / w, -1);
  // Rows count downwards from the origin, so the top of the view gives the first row. With origin
  // y 100, tiles of 50 and resolution 1, a view from -50 to 100 covers rows 0 to 2.
  p.m_min_row = std::max(floor_to_int((o.y - v.ymax + hy) / h), 0);
  p.m_max_row = floor_to_int((o.y - v.ymin - hy) / h, -1);
}

Geometry::Envelope_2D Tile_layer_2D::query_tile_extent_(int level, int row, int column,
                                                        int wrap_column,
                                                        const Tile_render_properties& p) const
{
  const double rx = scheme_->resolution_x(unsigned(level));
  const double ry = scheme_->resolution_y(unsigned(level));
  const int tw = scheme_->tile_width_in_pixels(), th = scheme_->tile_height_in_pixels();
  double x0 = scheme_->origin().x + rx * (double(wrap_column) * tw);
  if (p.m_wrap_around && p.m_world_column_count > 0) {
    const double b = p.m_world_width;
    // Moves the tile from the base world into the copy its display column belongs to. With four
    // columns of 50 from -100 and a world of 200, column -1 folds to 3 at x = 50; floor(-1 / 4) =
    // -1 then shifts it to -150.
    x0 += b * std::floor((double(column) - p.m_world_first_column) / p.m_world_column_count);
    const double ratio = scheme_->tiling_width() / b;
    if (ratio > 1.0001 || ratio < 0.9999)
      x0 += rx * tw;
  }
  // This is the tile's top edge; the envelope extends downwards from it by one tile height.
  const double y0 = scheme_->origin().y - ry * (double(th) * row);
  return Geometry::Envelope_2D(x0, y0 - ry * th, x0 + rx * tw, y0);
}

void Tile_layer_2D::request_missing_tiles_(const Tile_render_properties& p)
{
  // The mutex is held through the whole visit and is not recursive, so send_tile_request_ and
  // find_fetch_tile_ must not lock it, nor may the provider call back into a locking method while
  // it accepts a request.
  std::lock_guard<std::mutex> lock(mutex_);
  if (p.m_too_coarse)
    return;
  p.visit_in_rings([&](int row, int column) { send_tile_request_(p, row, column); });
}

void Tile_layer_2D::send_tile_request_(const Tile_render_properties& p, int row, int column)
{
  if (!p.span_contains(row, column))
    return;
  const Tile_key key(p.m_level, row, column, p.wrap_column(column));
  // A failed tile keeps its fetch entry, so it is not requested again until it leaves the span or
  // the table is cleared.
  if (find_fetch_tile_(key, p.m_wrap_around) != fetch_table_.end() || ready_table_.count(key))
    return;
  auto tile = Tile::create(query_tile_extent_(key.m_level, row, column, key.m_wrap_column, p), key);
  tile->m_status = Tile::requested;
  if (!p.m_extent.is_intersecting(tile->m_extent))
    return;
  // The entry has to exist before a delivery is processed, because process_tile_ ignores tiles it
  // cannot find in the fetch table.
  fetch_table_.emplace(key, tile);
  provider_->submit_tile_request(key);
}

// The caller holds the mutex. With wrap-around, a pending tile also stands for its copies: in a
// world of four columns, columns 0 and 4 share one image, so the second is not requested while the
// first is pending.
Tile_layer_2D::Tile_table::iterator Tile_layer_2D::find_fetch_tile_(const Tile_key& key, bool wrap)
{
  auto it = fetch_table_.find(key);
  if (it != fetch_table_.end() || !wrap)
    return it;
  return std::find_if(fetch_table_.begin(), fetch_table_.end(), [&](const auto& e) {
    return e.first.m_level == key.m_level && e.first.m_row == key.m_row &&
           e.first.m_wrap_column == key.m_wrap_column;
  });
}

void Tile_layer_2D::clean_fetch_list_(const Tile_render_properties& p)
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = fetch_table_.begin(); it != fetch_table_.end();) {
    const Tile_key& k = it->first;
    if (k.m_level == p.m_level && p.span_contains(k.m_row, k.m_column)) {
      ++it;
      continue;
    }
    // Cancel before erasing, since k refers to the key inside the entry.
    provider_->cancel_tile_request(k);
    it = fetch_table_.erase(it);
  }
}

void Tile_layer_2D::process_new_tiles_(const std::vector<std::shared_ptr<Tile>>& tiles)
{
  // The wrap mode is the one stored by the last prepare that got as far as setting it.
  const bool wrap = wraps_;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& t : tiles)
    if (t)
      process_tile_(t, wrap);
}

void Tile_layer_2D::process_tile_(const std::shared_ptr<Tile>& delivered, bool wrap)
{
  auto it = find_fetch_tile_(delivered->m_key, wrap);
  // Deliveries for requests that were cancelled or cleared in the meantime have no entry and are
  // dropped.
  if (it == fetch_table_.end())
    return;
  // This copy keeps the layer's tile alive once its entry is erased. That tile holds the extent
  // computed when it was requested; only the texture is taken over from the delivered one.
  const std::shared_ptr<Tile> tile = it->second;
  switch (delivered->m_status) {
  case Tile::texture_ready:
    if (!delivered->m_texture)
      return; // stays requested
    tile->m_fader.start();
    tile->m_texture = delivered->m_texture;
    tile->m_status = Tile::texture_ready;
    fetch_table_.erase(it);
    ready_table_.emplace(delivered->m_key, tile);
    break;
  case Tile::failed:
    tile->m_status = Tile::failed;
    break;
  default:
    tile->m_status = Tile::failed;
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Tile_layer_2d::process_tile_ - tile status = %d.", delivered->m_status);
    break;
  }
}

bool Tile_layer_2D::clear_tiles_(const std::shared_ptr<Map>& map)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!clear_requested_)
      return false;
    clear_requested_ = false;
    fetch_table_.clear();
    if (map)
      for (const auto& t : ready_table_)
        if (t.second->m_texture)
          map->dispose_gpresource(t.second->m_texture);
    ready_table_.clear();
    provider_->dispose_all_graphics_resources_later(map);
  }
  // Done after the lock's scope has ended, so whatever set_changed leads to can take the mutex.
  set_changed(true);
  tiles_cleared_ = true;
  return true;
}

void Tile_layer_2D::dispose_all_graphic_resources_()
{
  const std::shared_ptr<Map> bound = map();
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a bound map there is nobody to hand the textures and the program to, so the references
  // are simply dropped below.
  if (bound) {
    for (const auto& t : ready_table_)
      if (t.second->m_texture)
        bound->dispose_gpresource(t.second->m_texture);
    if (shader_program_)
      bound->dispose_gpresource(shader_program_);
  }
  ready_table_.clear();
  fetch_table_.clear();
  shader_program_.reset();
  provider_->cancel_all_tile_requests();
  provider_->dispose_all_graphics_resources_later(bound);
  // The next pulse asks for the view again, changed or not.
  tiles_cleared_ = true;
}

void Tile_layer_2D::on_unbind_from_map_()
{
  dispose_all_graphic_resources_();
}

void Tile_layer_2D::on_map_pause_()
{
  dispose_all_graphic_resources_();
  Layer_2D::on_map_pause_();
}

// Unlike dispose_all_graphic_resources_, this needs no map: references are dropped at once and the
// provider is told to release immediately. The destructor relies on that.
void Tile_layer_2D::release_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(mutex_);
  fetch_table_.clear();
  ready_table_.clear();
  shader_program_.reset();
  provider_->release_all_graphics_resources_immediately();
}

std::size_t Tile_layer_2D::fetch_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return fetch_table_.size();
}

std::size_t Tile_layer_2D::ready_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_table_.size();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
