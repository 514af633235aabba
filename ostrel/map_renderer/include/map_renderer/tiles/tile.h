// One tile on its way from its source to the screen: the decoded bitmap
// while it waits for upload, then the texture it is drawn from, with the
// fade it appears with. Changes are made under the owning layer's lock;
// the tile itself has none.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/envelope_2d.h"
#include "map_renderer/fader.h"
#include "map_renderer/tiles/tile_key.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Texture;
} // namespace HAL
namespace Map_renderer {

class Tile {
public:
  enum Status : std::int32_t {
    created = 0,
    requested = 2,
    image_ready = 3,
    texture_ready = 4,
    failed = 6
  };

  // Fade-in reset to 0 over a quarter of a second, status created.
  static std::shared_ptr<Tile> create(const Geometry::Envelope_2D& extent, const Tile_key& key);
  virtual ~Tile() = default;

  // Render thread. Only an image-ready tile with a bitmap is converted
  // (false otherwise, nothing changed): the texture replaces any earlier
  // one, the status becomes texture ready (failed when none could be
  // made) and the bitmap is released.
  bool convert_bitmap_to_texture(const std::shared_ptr<HAL::Device>& device);

  Fader m_fader;
  Geometry::Envelope_2D m_extent;
  Tile_key m_key;
  std::int32_t m_status = created;
  // The tile provider's cache age; unused by the tile layer.
  std::int32_t m_stamp = 0;
  std::shared_ptr<SkBitmap> m_bitmap;
  std::shared_ptr<HAL::Texture> m_texture;

protected:
  Tile(const Geometry::Envelope_2D& extent, const Tile_key& key);
  // For tiles made in bursts: the map's clock read once for all of them.
  Tile(const Geometry::Envelope_2D& extent, const Tile_key& key, std::shared_ptr<Clock> clock);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
