// One layer's tiles drawn as a batch of textured quads, shared by both
// tiled-layer designs: fallback tiles first (coarsest level first), then
// the current ones, each at its fade's alpha; a see-through layer draws
// into the map's offscreen buffer and composites it once.
#pragma once

#include <map>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Tex_quad_shader_program;
} // namespace HAL
namespace Map_renderer {

class Display_properties;
class Map;
class Tile;

// The layer's program, made and prepared on first use (the caller holds
// the lock guarding `slot`); null when none can be made.
std::shared_ptr<HAL::Tex_quad_shader_program>
ensure_tile_program(std::shared_ptr<HAL::Tex_quad_shader_program>& slot,
                    const std::shared_ptr<HAL::Device>& device);

void draw_tile_batch(const std::shared_ptr<HAL::Device>& device,
                     HAL::Tex_quad_shader_program& program, Map& map,
                     const Display_properties& view, float alpha,
                     const std::multimap<int, std::shared_ptr<Tile>>& fallback_tiles,
                     const std::vector<std::shared_ptr<Tile>>& current_tiles);

} // namespace Map_renderer
} // namespace Wexo_ostrel
