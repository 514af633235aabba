// Images of dictionary symbols for pickers and legends: the symbol drawn
// over a small sample geometry of its type (a point, a horizontal line or a
// rectangle, in pixels round the image's centre), scaled so that a point
// symbol fills 70 % of the image and lines and areas shrink to fit. Not
// reentrant: its owner serialises calls.
#pragma once

#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Map_renderer {

class Symbol_draw_helper_dictionary {
public:
  static constexpr int min_side = 10;
  static constexpr int max_side = 10000;

  virtual ~Symbol_draw_helper_dictionary() = default;

  // Empty for a side outside min_side to max_side and for types other than
  // point, polyline and polygon. Internal_error_exception "Unable to
  // allocate bitmap pixels." when the pixels cannot be had (also when
  // their byte count is beyond what a swatch may allocate).
  std::shared_ptr<HAL::Image_ARGB_32> create_image(Geometry::Geometry::Geometry_type type,
                                                   const std::shared_ptr<CIM_symbol>& symbol,
                                                   int width, int height);

  // The sample geometries, centred on the origin.
  static std::shared_ptr<Geometry::Geometry> create_point_();
  static std::shared_ptr<Geometry::Geometry> create_polyline_(int width, int height);
  static std::shared_ptr<Geometry::Geometry> create_polygon_(int width, int height);
  // The pixels per inch to draw at: the largest that fits 70 % of the
  // image for points and for symbols too large, 0 (the map's) otherwise.
  static float drawing_dpi_(const Geometry::Envelope_2D& reach, bool point, int width, int height);

private:
  // False, with the failure logged, when the bitmap could not be had.
  bool init_bitmap_(int width, int height);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
