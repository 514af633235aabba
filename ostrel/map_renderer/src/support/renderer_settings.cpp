// The process-wide renderer settings. Every map creation rewrites the first
// two while drawing threads of other maps read them: atomics keep those
// reads defined without a lock on the drawing path.
#include "map_renderer/renderer_settings.h"

#include <atomic>
#include <cassert>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

std::atomic<float> gs_pixels_per_inch{96.0f};
std::atomic<float> gs_points_conversion_factor{72.0f};
std::atomic<Image_color_byte_order> gs_export_image_color_byte_order{Image_color_byte_order::argb};

} // namespace

void set_pixels_per_inch(float ppi)
{
  gs_pixels_per_inch.store(ppi, std::memory_order_relaxed);
}

float pixels_per_inch()
{
  assert(gs_pixels_per_inch > 0.0f);
  return gs_pixels_per_inch.load(std::memory_order_relaxed);
}

void set_points_conversion_factor(float points_per_inch)
{
  gs_points_conversion_factor.store(points_per_inch, std::memory_order_relaxed);
}

float points_conversion_factor()
{
  assert(gs_points_conversion_factor > 0.0f);
  return gs_points_conversion_factor.load(std::memory_order_relaxed);
}

void set_export_image_color_byte_order(Image_color_byte_order order)
{
  gs_export_image_color_byte_order.store(order, std::memory_order_relaxed);
}

Image_color_byte_order export_image_color_byte_order()
{
  return gs_export_image_color_byte_order.load(std::memory_order_relaxed);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
