// What draws a symbol's image for the textures manager when the glyph is
// not found: the symbol builders implement it.
#pragma once

#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Symbol_data_provider {
public:
  virtual ~Symbol_data_provider() = default;
  // The symbol's image for a selection outline of `selection_pixels`, with
  // its two placement points, offset and size; null or empty for none.
  virtual std::shared_ptr<HAL::Image_ARGB_32>
  get_symbol_data(int selection_pixels, int reserved, Geometry::Point_2D& p1,
                  Geometry::Point_2D& p2, float offset[2], float& width, float& height) = 0;
  virtual bool symbol_supports_halo() { return true; }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
