// Dictionary symbol images through the legend swatch, with sample
// geometries that stay inside the image whatever its proportions.
#include "map_renderer/graphics_pipeline/symbol_draw_helper_dictionary.h"

#include "map_renderer/renderer_settings.h"

#include "common/exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"
#include "platform/system_log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

// Turns a symbol and a pixel size into an ARGB image. create_image checks its arguments, picks a
// sample centred on the origin for the geometry type, and derives a drawing resolution from how
// far the symbol reaches. The swatch is then rendered from these and wrapped as a HAL image. Bad
// arguments and an absent swatch give null, while a size past the swatch bound throws.
std::shared_ptr<Geometry::Geometry> Symbol_draw_helper_dictionary::create_point_()
{
  return std::make_shared<Geometry::Point>(0.0, 0.0);
}

std::shared_ptr<Geometry::Geometry> Symbol_draw_helper_dictionary::create_polyline_(int width, int)
{
  // At width 100 the inset is 15, so the line runs from -35 to 35. Both ends use the same
  // truncated half, so an odd width stays centred too.
  const double inset = 0.15 * width;
  auto line = std::make_shared<Geometry::Polyline>();
  line->start_path(-(width / 2) + inset, 0.0);
  line->line_to(width / 2 - inset, 0.0);
  return line;
}

std::shared_ptr<Geometry::Geometry> Symbol_draw_helper_dictionary::create_polygon_(int width,
                                                                                   int height)
{
  const double dx = 0.15 * width;
  // 15 % of the width on both axes keeps the usual landscape proportion;
  // an image too flat for that (the ring would turn inside out) takes 15 %
  // of its height instead.
  const double dy = 0.3 * width >= height ? 0.15 * height : dx;
  // For 100 by 20, dx is 15 and dy is 3, giving x from -35 to 35 and y from -7 to 7. A dy of 15
  // would have put y0 at 5, above y1 at -5.
  const double x0 = -(width / 2) + dx, x1 = width / 2 - dx;
  const double y0 = -(height / 2) + dy, y1 = height / 2 - dy;
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(x0, y0);
  ring->line_to(x0, y1);
  ring->line_to(x1, y1);
  ring->line_to(x1, y0);
  return ring;
}

// Finds the scale at which the reach fills 70 % of the tighter axis and returns it as a
// resolution, or 0 when no scaling is wanted.
float Symbol_draw_helper_dictionary::drawing_dpi_(const Geometry::Envelope_2D& reach, bool point,
                                                  int width, int height)
{
  const float p = pixels_per_inch() / points_conversion_factor();
  // An axis the symbol does not extend along sets no bound.
  const auto factor = [p](int side, double extent) {
    const float span = static_cast<float>(extent) * p;
    // With p at 1, an extent of 100 on a side of 64 gives 0.448. Zero, negative and NaN spans fail
    // the first test, which also prevents a division by zero.
    return span > 0 && std::isfinite(span) ? side * 0.7f / span
                                           : std::numeric_limits<float>::infinity();
  };
  const float sx = factor(width, reach.xmax - reach.xmin);
  const float sy = factor(height, reach.ymax - reach.ymin);
  const float s = std::min(sx, sy);
  // Infinity here means that neither axis set a bound.
  if (!std::isfinite(s))
    return 0.0f;
  // Points are scaled both up and down to fit; lines and polygons only shrink, when at least one
  // axis overflows its 70 %.
  return point || sx < 1 || sy < 1 ? s * pixels_per_inch() : 0.0f;
}

// Only checks the size and allocates nothing; the product is taken in double, so large sides
// cannot overflow an int.
bool Symbol_draw_helper_dictionary::init_bitmap_(int width, int height)
{
  // Counted before anything is allocated: the swatch's own bound.
  const double bytes = 4.0 * width * height;
  const double most = 4.0 * Symbol_2D::max_swatch_side * Symbol_2D::max_swatch_side;
  if (width > Symbol_2D::max_swatch_side || height > Symbol_2D::max_swatch_side || bytes > most) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "SymbolDrawHelper::init_bitmap_ FAILED, SkBitmap is NULL or empty");
    return false;
  }
  return true;
}

std::shared_ptr<HAL::Image_ARGB_32>
Symbol_draw_helper_dictionary::create_image(Geometry::Geometry::Geometry_type type,
                                            const std::shared_ptr<CIM_symbol>& symbol, int width,
                                            int height)
{
  if (width < min_side || height < min_side || width > max_side || height > max_side || !symbol)
    return nullptr;
  std::shared_ptr<Geometry::Geometry> sample;
  switch (type) {
  case Geometry::Geometry::enum_point:
    sample = create_point_();
    break;
  case Geometry::Geometry::enum_polyline:
    sample = create_polyline_(width, height);
    break;
  case Geometry::Geometry::enum_polygon:
    sample = create_polygon_(width, height);
    break;
  default:
    return nullptr;
  }
  if (!init_bitmap_(width, height))
    throw Common::Internal_error_exception("Unable to allocate bitmap pixels.",
                                           Common::component_map_renderer);
  const bool point = type == Geometry::Geometry::enum_point;
  auto reach = symbol->get_inflate_envelope();
  // A fill without a drawn outline reports no reach at all, so the margin also gives drawing_dpi_
  // an extent to measure.
  if (!point)
    reach.inflate(24, 24);
  const float dpi = drawing_dpi_(reach, point, width, height);
  auto bitmap = symbol->get_legend_swatch(sample, width, height, {255, 255, 255, 0}, dpi);
  if (!bitmap)
    return nullptr;
  auto image = HAL::Image_ARGB_32::create();
  image->set_from_sk_bitmap(std::move(bitmap));
  return image;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
