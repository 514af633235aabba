// The tile quad batch. Tiles are placed relative to the view's world
// origin, which the map keeps near the view in whichever world copy it
// is, so corner coordinates stay small numbers.
#include "tiles/tile_batch.h"

#include "hal/device.h"
#include "hal/offscreen_buffer.h"
#include "hal/tex_quad_shader_program.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/tiles/tile.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace GA = Graphics_abstraction;

namespace {

// Only a tile with its texture is drawn.
void draw_tile(const std::shared_ptr<HAL::Device>& device, HAL::Tex_quad_shader_program& program,
               const Tile& tile, const Geometry::Point_2D& origin)
{
  if (tile.m_status != Tile::texture_ready || !tile.m_texture)
    return;
  const Geometry::Envelope_2D& e = tile.m_extent;
  const double corners[8] = {e.xmin - origin.x, e.ymin - origin.y, e.xmin - origin.x,
                             e.ymax - origin.y, e.xmax - origin.x, e.ymin - origin.y,
                             e.xmax - origin.x, e.ymax - origin.y};
  program.draw_quad(device, tile.m_texture, tile.m_fader.value(), GA::Texture_sampling_mode::linear,
                    corners);
}

} // namespace

std::shared_ptr<HAL::Tex_quad_shader_program>
ensure_tile_program(std::shared_ptr<HAL::Tex_quad_shader_program>& slot,
                    const std::shared_ptr<HAL::Device>& device)
{
  if (!slot) {
    slot = HAL::Tex_quad_shader_program::create();
    if (slot)
      slot->init(device);
  }
  return slot;
}

void draw_tile_batch(const std::shared_ptr<HAL::Device>& device,
                     HAL::Tex_quad_shader_program& program, Map& map,
                     const Display_properties& view, float alpha,
                     const std::multimap<int, std::shared_ptr<Tile>>& fallback_tiles,
                     const std::vector<std::shared_ptr<Tile>>& current_tiles)
{
  const Geometry::Point_2D origin = view.world_origin();
  float matrix[16];
  view.query_model_view_proj_mat(matrix);
  std::shared_ptr<HAL::Offscreen_buffer> buffer;
  bool bound = false;
  if (alpha >= 1.0f) {
    program.begin_draw(device, matrix, alpha);
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  } else {
    buffer = map.offscreen_buffer();
    if (!buffer)
      return;
    bound = buffer->bind(device, view.width(), view.height(), true);
    // Into the buffer opaque, composited once at the layer's alpha; when
    // it cannot be bound, each tile at that alpha.
    program.begin_draw(device, matrix, bound ? 1.0f : alpha);
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::one);
  }
  for (const auto& f : fallback_tiles)
    draw_tile(device, program, *f.second, origin);
  for (const auto& t : current_tiles)
    draw_tile(device, program, *t, origin);
  program.finish_draw(device);
  if (bound) {
    buffer->un_bind(device);
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    buffer->draw(device, GA::Texture_sampling_mode::point, alpha);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
