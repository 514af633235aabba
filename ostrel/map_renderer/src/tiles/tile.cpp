// Tiles: creation with their fade, and the upload of a decoded image.
#include "map_renderer/tiles/tile.h"

#include "hal/texture.h"
#include "hal/texture_ogl.h"
#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr double fade_in_seconds = 0.25;

struct Made_tile : Tile {
  Made_tile(const Geometry::Envelope_2D& extent, const Tile_key& key) : Tile(extent, key) {}
};
} // namespace

Tile::Tile(const Geometry::Envelope_2D& extent, const Tile_key& key)
    : Tile(extent, key, Clock::current())
{
}

Tile::Tile(const Geometry::Envelope_2D& extent, const Tile_key& key, std::shared_ptr<Clock> clock)
    : m_fader(std::move(clock), Fader::Type::fade_in, 0.0f, fade_in_seconds), m_extent(extent),
      m_key(key)
{
}

std::shared_ptr<Tile> Tile::create(const Geometry::Envelope_2D& extent, const Tile_key& key)
{
  return std::make_shared<Made_tile>(extent, key);
}

bool Tile::convert_bitmap_to_texture(const std::shared_ptr<HAL::Device>& device)
{
  if (!m_bitmap || m_status != image_ready)
    return false;
  // Uploaded as decoded (top row first): the tile quad puts the texture's
  // first row at the tile's north edge.
  HAL::Texture_desc desc =
      HAL::make_2d_texture_desc(Graphics_abstraction::b8g8r8a8, HAL::Texture_desc::usage_default,
                                false, false, m_bitmap->width(), m_bitmap->height());
  desc.sampling_mode = Graphics_abstraction::Texture_sampling_mode::linear;
  std::shared_ptr<HAL::Texture> texture;
  if (device && !m_bitmap->isNull())
    texture = HAL::Texture::create(device, m_bitmap, desc);
  // A texture whose set-up failed has no GL object: no use drawing it.
  if (auto gl = std::dynamic_pointer_cast<HAL::Texture_ogl>(texture))
    if (gl->texture_gl() == 0)
      texture.reset();
  m_texture = texture;
  m_status = texture ? texture_ready : failed;
  m_bitmap.reset();
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
