// The provider-based tiled layer on the render thread: taking the
// provider's finished tiles, choosing the ready tiles to show (the chosen
// level over tiles of other levels until it covers the span and has faded
// in) and drawing them as one batch.
#include <algorithm>
#include <deque>

#include "hal/tex_quad_shader_program.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/tile_layer_2d.h"
#include "tiles/tile_batch.h"

namespace Wexo_ostrel {
namespace Map_renderer {

void Tile_layer_2D::init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device)
{
  ensure_shader_program_(device);
}

// Locks the mutex itself, so it must not be called with the mutex held; draw, which already holds
// it at that point, calls ensure_tile_program directly.
bool Tile_layer_2D::ensure_shader_program_(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(mutex_);
  return ensure_tile_program(shader_program_, device) != nullptr;
}

void Tile_layer_2D::draw(const std::shared_ptr<HAL::Device>& device,
                         const std::shared_ptr<Render_properties>& render_properties,
                         const std::shared_ptr<Display_properties>& view)
{
  Map_binding_locker binding(shared_from_this());
  if (!binding.is_locked() || !device || !view)
    return;
  const auto properties = std::dynamic_pointer_cast<Tile_render_properties>(render_properties);
  if (!properties)
    return;
  // Taken before the visibility tests, so finished tiles leave the provider even when nothing is
  // drawn.
  receive_tiles(device);
  const float alpha = group_opacity() * opacity();
  if (!is_visible() || !group_visible() || alpha <= 0.0f || is_out_of_scale_range(view->scale()))
    return;
  std::shared_ptr<HAL::Tex_quad_shader_program> program;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The local reference keeps the program alive after the lock ends, even if the member is reset
    // meanwhile.
    program = ensure_tile_program(shader_program_, device);
  }
  if (!program)
    return;
  program->set_brightness(brightness());
  program->set_contrast(contrast());
  program->set_gamma(gamma());
  std::vector<std::shared_ptr<Tile>> current;
  std::multimap<int, std::shared_ptr<Tile>> fallback;
  // get_render_list_ locks the mutex, so the scope above must have closed. A true result makes
  // prepare recompute on the next pulse, which keeps the fade going.
  processing_flag_ = get_render_list_(current, fallback, *properties);
  if (current.empty() && fallback.empty())
    return;
  draw_tile_batch(device, *program, *binding.map(), *view, alpha, fallback, current);
}

// Returns whether tiles are still fading. Tiles of the chosen level go into current; the others
// serve as fallback, ordered by level, until the span is covered and opaque.
bool Tile_layer_2D::get_render_list_(std::vector<std::shared_ptr<Tile>>& current,
                                     std::multimap<int, std::shared_ptr<Tile>>& fallback,
                                     const Tile_render_properties& p)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (ready_table_.empty())
    return false;
  for (auto it = ready_table_.begin(); it != ready_table_.end();)
    it = it->second->m_extent.is_intersecting(p.m_extent) ? std::next(it) : ready_table_.erase(it);
  if (p.m_too_coarse) {
    ready_table_.clear();
    complete_ = true;
    return false;
  }
  const int columns = p.m_max_column >= p.m_min_column ? p.m_max_column - p.m_min_column + 1 : 0;
  const int rows = p.m_max_row >= p.m_min_row ? p.m_max_row - p.m_min_row + 1 : 0;
  // At most 10000 cells, because larger spans were marked too coarse and have returned above.
  std::vector<unsigned char> covered(std::size_t(columns) * std::size_t(rows), 0);
  auto chosen = [&](const Tile_key& k) {
    return k.m_level == p.m_level && p.span_contains(k.m_row, k.m_column);
  };
  bool fading = false;
  for (const auto& [key, tile] : ready_table_) {
    if (!chosen(key))
      continue;
    tile->m_fader.step();
    if (!(tile->m_fader.value() >= 1.0f))
      fading = true;
    // The cell index is row by row: with first row 4, first column 10 and three columns, row 5,
    // column 12 marks cell (5 - 4) * 3 + 2 = 5.
    current.push_back(tile);
    covered[std::size_t(key.m_row - p.m_min_row) * columns +
            std::size_t(key.m_column - p.m_min_column)] = 1;
  }
  // An empty span has no cells, and all_of is true for an empty range, so it counts as complete.
  const bool all = std::all_of(covered.begin(), covered.end(), [](unsigned char c) { return c; });
  // Other tiles are dropped only once nothing can show through; evicting them during the fade
  // would leave the background visible behind half-transparent tiles.
  if (all && !fading) {
    for (auto it = ready_table_.begin(); it != ready_table_.end();)
      it = chosen(it->first) ? std::next(it) : ready_table_.erase(it);
    complete_ = true;
    return false;
  }
  for (const auto& [key, tile] : ready_table_) {
    tile->m_fader.step();
    if (!(tile->m_fader.value() >= 1.0f))
      fading = true;
    if (!chosen(key))
      fallback.emplace(key.m_level, tile);
  }
  // Coverage and fading are kept apart: a covered span that is still fading is complete, yet
  // processing_ stays true through the returned flag.
  complete_ = all;
  return fading;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
