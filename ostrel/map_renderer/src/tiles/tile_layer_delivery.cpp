// Answers to tile requests: delivered images join the upload queue (local
// cache tiles cut to the layer's extent first), tiles without an image are
// marked failed and, for layers that keep their render properties, a tile
// one level coarser is asked for to stand in for them.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "map_renderer/map.h"
#include "map_renderer/tile_layer.h"
#include "map_renderer/tiles/wrap_frames.h"
#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

void Tile_layer::process_tile_request_(const std::shared_ptr<Tile_request>& request)
{
  if (!request)
    return;
  // A late answer for a layer that is going away is dropped.
  const std::shared_ptr<Layer_2D> self = weak_from_this().lock();
  if (!self)
    return;
  Map_binding_locker binding(self);
  if (!binding.is_locked())
    return;
  std::lock_guard<std::mutex> lock(m_request_mutex);
  take_next_for_running_task_(request.get());
  // The request's own entry, when it has one, is what a search by its key
  // would find.
  auto it = request->m_in_fetch_list_ ? request->m_fetch_entry_
                                      : find_fetch_tile_(request->m_key, wraps_());
  if (it == m_fetch_list.end() || request->m_cancelled)
    return;
  const std::int32_t state = request->m_state;
  switch (state) {
  case Tile_request::delivered: {
    // The entry's node goes on to the process list.
    auto node = m_fetch_list.extract(it);
    node.mapped().request->m_in_fetch_list_ = false;
    node.mapped().request.reset();
    const std::shared_ptr<Tile>& tile = node.mapped().tile;
    // Taken, not shared: a request may live as long as its tile.
    std::shared_ptr<SkBitmap> bitmap = std::move(request->m_bitmap);
    if (!bitmap)
      return;
    // Only local cache tiles read the tiling scheme here.
    if (type() == Type::cache_tile) {
      std::lock_guard<std::mutex> tiling(m_tiling_mutex);
      if (!m_cache_info.m_full_extent.is_empty())
        bitmap = crop_to_full_extent_(bitmap, tile->m_extent, tile->m_key.m_level);
    }
    tile->m_status = Tile::image_ready;
    tile->m_fader.start();
    tile->m_bitmap = std::move(bitmap);
    // Tasks take waiting requests in key order, so answers mostly come in
    // key order too: the end is the likely place.
    m_process_list.insert(m_process_list.end(), std::move(node));
    set_changed(true);
    break;
  }
  case Tile_request::no_image:
    it->second.tile->m_status = Tile::failed;
    if (m_keep_render_properties)
      queue_alternate_tile_requests_(request);
    break;
  default:
    it->second.tile->m_status = Tile::failed;
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Tile_layer::process_tile_request_ - tile status = %d.", state);
    break;
  }
}

std::shared_ptr<SkBitmap> Tile_layer::crop_to_full_extent_(const std::shared_ptr<SkBitmap>& bitmap,
                                                           const Geometry::Envelope_2D& tile_extent,
                                                           int level) const
{
  if (level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()) || tile_extent.is_empty())
    return bitmap;
  const Geometry::Envelope_2D& full = m_cache_info.m_full_extent;
  const bool rows_only = wraps_() && supports_wrap_around();
  Geometry::Envelope_2D keep = full;
  if (rows_only) {
    keep.ymin = std::max(keep.ymin, tile_extent.ymin);
    keep.ymax = std::min(keep.ymax, tile_extent.ymax);
    if (keep.ymin > keep.ymax)
      keep.set_empty();
  } else if (!keep.intersect(tile_extent)) {
    keep.set_empty();
  }
  if (keep.is_empty() || keep == tile_extent)
    return bitmap;

  const double inv = m_cache_info.m_lods[std::size_t(level)].m_inverse_resolution;
  const int w = bitmap->width(), h = bitmap->height();
  float left = 0, right = float(w);
  if (!rows_only) {
    left = float((keep.xmin - tile_extent.xmin) * inv);
    right = float((keep.xmax - tile_extent.xmin) * inv);
  }
  float top = float(h - (keep.ymax - tile_extent.ymin) * inv);
  float bottom = float(h - (keep.ymin - tile_extent.ymin) * inv);
  // A tile whose pixel size differs from the scheme's puts the rectangle
  // partly or wholly off the bitmap: only its part on the bitmap is kept.
  auto clamp = [](float v, int hi) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, float(hi));
  };
  const int x0 = int(std::lround(clamp(left, w))), x1 = int(std::lround(clamp(right, w)));
  const int y0 = int(std::lround(clamp(top, h))), y1 = int(std::lround(clamp(bottom, h)));

  auto cropped = std::make_shared<SkBitmap>();
  cropped->setConfig(SkBitmap::kARGB_8888_Config, w, h);
  if (!cropped->allocPixels())
    return bitmap;
  cropped->eraseARGB(0, 0, 0, 0);
  if (x1 <= x0 || y1 <= y0 || bitmap->isNull())
    return cropped;
  for (int y = y0; y < y1; ++y)
    std::copy(bitmap->getAddr32(x0, y), bitmap->getAddr32(x0, y) + (x1 - x0),
              cropped->getAddr32(x0, y));
  return cropped;
}

void Tile_layer::queue_alternate_tile_requests_(const std::shared_ptr<Tile_request>& failed)
{
  const Tile_key& key = failed->m_key;
  const auto& p0 = failed->m_render_properties;
  if (key.m_level <= 0 || !p0)
    return;
  Geometry::Envelope_2D e;
  query_tile_extent_(&e, key.m_level, key.m_row, key.m_column, key.m_wrap_column, *p0);
  Geometry::Envelope_2D full;
  {
    std::lock_guard<std::mutex> tiling(m_tiling_mutex);
    full = m_cache_info.m_full_extent;
  }
  if (e.is_empty() || full.is_empty())
    return;
  Geometry::Envelope_2D moved = e;
  if (p0->m_wrap_around)
    normalize_to_envelope(full, p0->m_world_width, moved);
  // Stand-ins only for tiles inside the layer's data.
  if (!(moved.xmin >= full.xmin && moved.xmax <= full.xmax && moved.ymin >= full.ymin &&
        moved.ymax <= full.ymax))
    return;
  Render_properties_ptr p;
  if (!create_render_properties_(p, p0->m_extent, key.m_level - 1, p0->m_too_coarse))
    return;
  std::vector<std::pair<int, int>> points;
  find_intersecting_tiles_(points, e, *p);
  for (const auto& [column, row] : points) {
    Tile_key a(p->m_level, row, column, get_wrap_column_(column, *p));
    a.m_sub_keys = std::make_shared<Tile_key::Sub_keys>(1, key);
    auto queued = m_alternate_requests.find(a);
    if (queued != m_alternate_requests.end()) {
      queued->second->m_key.add_sub_keys(a);
      continue;
    }
    std::shared_ptr<Tile> existing;
    auto f = find_fetch_tile_(a, p->m_wrap_around);
    if (f != m_fetch_list.end())
      existing = f->second.tile;
    else if (auto pl = m_process_list.find(a); pl != m_process_list.end())
      existing = pl->second.tile;
    else if (auto rt = m_render_tiles.find(a); rt != m_render_tiles.end())
      existing = rt->second.tile;
    if (existing) {
      existing->m_key.add_sub_keys(a);
      continue;
    }
    auto request = Tile_request::create(a);
    request->m_render_properties = p;
    m_alternate_requests.emplace(a, std::move(request));
  }
}

void Tile_layer::send_alternate_tile_requests_()
{
  {
    std::lock_guard<std::mutex> lock(m_request_mutex);
    if (m_alternate_requests.empty())
      return;
    begin_request_pass_();
    for (auto& [key, request] : m_alternate_requests) {
      if (!request->m_render_properties)
        continue;
      const Tile_key& k = request->m_key;
      Geometry::Envelope_2D extent;
      query_tile_extent_(&extent, k.m_level, k.m_row, k.m_column, k.m_wrap_column,
                         *request->m_render_properties);
      fetch_tile_async_(Tile::create(extent, k), request);
    }
    m_alternate_requests.clear();
  }
  start_request_tasks_();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
