// The tile layer on the render thread: a few uploads per frame, the order
// of drawing (coarser stand-ins and the previous view's tiles under the
// current level until it covers the view and has faded in), and the quads
// themselves, through the offscreen buffer when the layer is see-through.
#include <algorithm>
#include <deque>
#include <mutex>

#include "hal/tex_quad_shader_program.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/tile_layer.h"
#include "tiles/tile_batch.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Each frame goes through draw, which turns a few waiting images into textures, sorts the loaded
// tiles into those to draw and those to lie beneath them, and hands both to draw_tile_batch. Tiles
// reach m_process_list from process_tile_request_ and move on to m_render_tiles. Both maps and the
// shader program are guarded by m_request_mutex, which the helpers lock themselves, so draw must
// not hold it while calling them.
void Tile_layer::init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device)
{
  ensure_shader_program_(device);
}

bool Tile_layer::ensure_shader_program_(const std::shared_ptr<HAL::Device>& device)
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  return ensure_tile_program(m_shader_program, device) != nullptr;
}

void Tile_layer::draw(const std::shared_ptr<HAL::Device>& device,
                      const std::shared_ptr<Render_properties>& render_properties,
                      const std::shared_ptr<Display_properties>& view)
{
  const auto self = std::static_pointer_cast<Tile_layer>(shared_from_this());
  Map_binding_locker binding(self);
  if (!binding.is_locked() || !device || !view)
    return;
  const auto properties = std::dynamic_pointer_cast<Tile_render_properties>(render_properties);
  const float alpha = group_opacity() * opacity();
  if (!properties || !is_visible() || !group_visible() || alpha <= 0.0f ||
      is_out_of_scale_range(view->scale()))
    return;
  std::shared_ptr<HAL::Tex_quad_shader_program> program;
  {
    // The block ends the lock before generate_new_textures_ takes the same non-recursive mutex;
    // the local pointer keeps the program alive afterwards.
    std::lock_guard<std::mutex> lock(m_request_mutex);
    program = ensure_tile_program(m_shader_program, device);
  }
  if (!program)
    return;
  program->set_brightness(brightness());
  program->set_contrast(contrast());
  program->set_gamma(gamma());

  // Uploading comes first, so a tile converted now can already be in this frame's lists.
  generate_new_textures_(device, *properties);
  std::vector<std::shared_ptr<Tile>> render_list;
  std::multimap<int, std::shared_ptr<Tile>> fallback_tiles;
  m_fading = get_render_list_(render_list, fallback_tiles, *properties);
  if (render_list.empty() && fallback_tiles.empty())
    return;

  draw_tile_batch(device, *program, *binding.map(), *view, alpha, fallback_tiles, render_list);
}

// Walks the waiting images in key order. Entries that no longer suit the view are dropped and do
// not count towards the limit: with a limit of 2 and five waiting, the first one stale, three
// leave the list, two become textures and two wait for the next frame.
void Tile_layer::generate_new_textures_(const std::shared_ptr<HAL::Device>& device,
                                        const Tile_render_properties& properties)
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  int made = 0;
  for (auto it = m_process_list.begin();
       it != m_process_list.end() && made < m_texture_uploads_per_draw;) {
    // The tile keeps its map node on its way to the drawn tiles.
    auto node = m_process_list.extract(it++);
    const std::shared_ptr<Tile>& tile = node.mapped().tile;
    if (!properties.is_tile_key_valid(tile->m_key) || properties.m_too_coarse)
      continue;
    tile->convert_bitmap_to_texture(device);
    m_render_tiles.insert(std::move(node));
    ++made;
  }
  // More frames follow until every waiting image is uploaded.
  if (!m_process_list.empty())
    set_changed(true);
}

bool Tile_layer::get_render_list_(std::vector<std::shared_ptr<Tile>>& render_list,
                                  std::multimap<int, std::shared_ptr<Tile>>& fallback_tiles,
                                  const Tile_render_properties& p)
{
  std::lock_guard<std::mutex> lock(m_request_mutex);
  if (m_render_tiles.empty())
    return false;
  for (auto it = m_render_tiles.begin(); it != m_render_tiles.end();)
    it = it->second.tile->m_extent.is_intersecting(p.m_extent) ? std::next(it)
                                                               : m_render_tiles.erase(it);
  // Too coarse also stands for a span above max_span_tiles, so leaving here keeps the grid below
  // from being sized for it.
  if (p.m_too_coarse) {
    m_render_tiles.clear();
    m_all_covered = true;
    return false;
  }
  // An empty span, 0 to -1, gives no cells and then counts as covered. Columns 3 to 6 and rows 10
  // to 11 make 4 * 2 = 8 cells; row 11, column 4 is cell 1 * 4 + 1 = 5.
  const int columns = p.m_max_column >= p.m_min_column ? p.m_max_column - p.m_min_column + 1 : 0;
  const int rows = p.m_max_row >= p.m_min_row ? p.m_max_row - p.m_min_row + 1 : 0;
  std::vector<unsigned char> covered(std::size_t(columns) * std::size_t(rows), 0);
  auto mark = [&](int row, int column) {
    if (p.span_contains(row, column))
      covered[std::size_t(row - p.m_min_row) * columns + std::size_t(column - p.m_min_column)] = 1;
  };

  bool fading = false;
  std::deque<std::shared_ptr<Tile>> list;
  std::vector<Tile_key> below;
  for (const auto& [key, entry] : m_render_tiles) {
    const std::shared_ptr<Tile>& tile = entry.tile;
    if (!p.is_tile_key_valid(tile->m_key))
      continue;
    tile->m_fader.step();
    if (!(tile->m_fader.value() >= 1.0f))
      fading = true;
    if (tile->m_key.m_level == p.m_level) {
      list.push_back(tile);
      mark(tile->m_key.m_row, tile->m_key.m_column);
    } else {
      list.push_front(tile);
      below.clear();
      Tile_key::lod_sub_keys_(below, tile->m_key.m_sub_keys, p.m_level);
      for (const Tile_key& k : below)
        mark(k.m_row, k.m_column);
    }
  }
  render_list.assign(list.begin(), list.end());
  const bool all = std::all_of(covered.begin(), covered.end(), [](unsigned char c) { return c; });
  m_all_covered = all;
  // Older tiles go only once the span is filled and no valid tile is still fading, so no gap opens
  // under a half-faded one.
  if (all && !fading) {
    for (auto it = m_render_tiles.begin(); it != m_render_tiles.end();)
      it = p.is_tile_key_valid(it->second.tile->m_key) ? std::next(it) : m_render_tiles.erase(it);
    return false;
  }
  for (const auto& [key, entry] : m_render_tiles) {
    const std::shared_ptr<Tile>& tile = entry.tile;
    tile->m_fader.step();
    if (!(tile->m_fader.value() >= 1.0f))
      fading = true;
    // Keyed by level, so walking the multimap goes from coarser to finer tiles.
    if (!p.is_tile_key_valid(tile->m_key))
      fallback_tiles.emplace(tile->m_key.m_level, tile);
  }
  return fading;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
