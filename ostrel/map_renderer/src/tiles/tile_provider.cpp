// The tile provider base: request bookkeeping, the cache trim and the
// release of GPU resources on the render thread. Textures the provider
// lets go while it holds its mutex are queued through the unlocked step,
// so that cancelling or trimming never locks the mutex a second time.
#include "map_renderer/tiles/tile_provider.h"

#include <algorithm>

#include "hal/graphics_hardware_resource.h"
#include "hal/texture.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Keeps tiles in a working table, a cache table and a request list, all guarded by mutex_.
// Textures of cancelled or trimmed tiles pass to disposal_list_, where release_resources_ lets go
// of those that nothing else holds. The public methods lock mutex_ themselves, while the helpers
// with a trailing underscore expect it to be held already.
Tile_provider::~Tile_provider()
{
  release_all_graphics_resources_immediately();
}

void Tile_provider::dispose_gpresource(
    const std::shared_ptr<HAL::Graphics_hardware_resource>& resource)
{
  std::lock_guard<std::mutex> lock(mutex_);
  dispose_locked_(resource);
}

// Null is skipped, so callers can pass a tile's texture without looking.
void Tile_provider::dispose_locked_(
    const std::shared_ptr<HAL::Graphics_hardware_resource>& resource)
{
  if (resource)
    disposal_list_.push_back(resource);
}

void Tile_provider::set_tiling_scheme(const std::shared_ptr<Tiling_scheme>& scheme)
{
  std::lock_guard<std::mutex> lock(mutex_);
  tiling_scheme_ = scheme;
}

std::shared_ptr<Tiling_scheme> Tile_provider::tiling_scheme() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller gets its own reference, which stays valid if the scheme is replaced.
  return tiling_scheme_;
}

// Repeated keys are not merged: each call adds an entry, and cancel_tile_request takes away just
// the first match.
void Tile_provider::submit_tile_request(const Tile_key& key)
{
  std::lock_guard<std::mutex> lock(mutex_);
  request_list_.push_back(Tile::create(Geometry::Envelope_2D(), key));
}

void Tile_provider::submit_tile_request(const Tile_key& key,
                                        const std::shared_ptr<HAL::Texture>& texture)
{
  auto tile = Tile::create(Geometry::Envelope_2D(), key);
  tile->m_fader.start();
  tile->m_texture = texture;
  std::lock_guard<std::mutex> lock(mutex_);
  request_list_.push_back(std::move(tile));
}

void Tile_provider::cancel_tile_request(const Tile_key& key)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(request_list_.begin(), request_list_.end(),
                         [&](const std::shared_ptr<Tile>& t) { return t->m_key == key; });
  if (it == request_list_.end())
    return;
  // Queued before the erase, which could otherwise drop the last reference and destroy the texture
  // on this thread.
  dispose_locked_((*it)->m_texture);
  request_list_.erase(it);
}

void Tile_provider::cancel_all_tile_requests()
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& t : request_list_)
    dispose_locked_(t->m_texture);
  request_list_.clear();
}

void Tile_provider::dispose_all_graphics_resources_later(
    const std::shared_ptr<HAL::Graphics_resource_disposer>& disposer)
{
  // This provider passed as its own disposer keeps them, as with none.
  const std::shared_ptr<HAL::Graphics_resource_disposer> given =
      disposer.get() == static_cast<HAL::Graphics_resource_disposer*>(this) ? nullptr : disposer;
  // Without a disposer the textures stay here, in the disposal list.
  std::shared_ptr<HAL::Graphics_resource_disposer> self;
  // Keeps the provider alive throughout. Being declared before the lock, it is given up only after
  // the unlock. shared_from_this needs a shared_ptr to own the provider and throws otherwise.
  if (!given)
    self = shared_from_this();
  std::lock_guard<std::mutex> lock(mutex_);
  auto dispose = [&](const std::shared_ptr<HAL::Graphics_hardware_resource>& r) {
    if (given)
      given->dispose_gpresource(r);
    else
      dispose_locked_(r);
  };
  // Textures already waiting go to the given disposer too. It is called with mutex_ held, so it
  // must not call back into this provider.
  if (given) {
    for (const auto& r : disposal_list_)
      given->dispose_gpresource(r);
    disposal_list_.clear();
  }
  for (Tile_table* table : {&working_table_, &cache_table_}) {
    for (const auto& e : *table)
      dispose(e.second->m_texture);
    table->clear();
  }
  for (const auto& t : request_list_)
    dispose(t->m_texture);
  request_list_.clear();
}

void Tile_provider::release_all_graphics_resources_immediately()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the disposal list is filtered by use count; the clears below drop the tiles' references
  // at once, without queuing their textures.
  release_resources_();
  working_table_.clear();
  cache_table_.clear();
  request_list_.clear();
}

bool Tile_provider::prepare()
{
  std::lock_guard<std::mutex> lock(mutex_);
  trim_cache_to_size_();
  return true;
}

// The slack keeps the trim from running for each added tile: with size 100 and slack 20, 120 tiles
// stay, and 121 are cut by 21 to 100.
void Tile_provider::trim_cache_to_size_()
{
  const std::size_t n = cache_table_.size();
  if (n <= std::size_t(cache_size_ + cache_slack_))
    return;
  std::vector<std::pair<Tile_key, std::shared_ptr<Tile>>> tiles(cache_table_.begin(),
                                                                cache_table_.end());
  const std::size_t drop = n - std::size_t(cache_size_);
  // Splits off the lowest stamps without a full sort, as their order does not matter. With a cache
  // size of 0, drop equals n and every tile goes.
  std::nth_element(
      tiles.begin(), tiles.begin() + std::ptrdiff_t(drop), tiles.end(),
      [](const auto& a, const auto& b) { return a.second->m_stamp < b.second->m_stamp; });
  for (std::size_t i = 0; i < drop; ++i) {
    dispose_locked_(tiles[i].second->m_texture);
    cache_table_.erase(tiles[i].first);
  }
}

void Tile_provider::release_resources_()
{
  // A count of 1 means the list holds the last reference; other textures wait here for a later
  // call.
  disposal_list_.erase(std::remove_if(disposal_list_.begin(), disposal_list_.end(),
                                      [](const auto& r) { return r.use_count() == 1; }),
                       disposal_list_.end());
}

std::size_t Tile_provider::request_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return request_list_.size();
}

std::size_t Tile_provider::cache_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return cache_table_.size();
}

std::size_t Tile_provider::disposal_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return disposal_list_.size();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
