// Renderer-wide settings shared by every map of the process: the screen
// resolution, the points-to-inches factor and the byte order of exported
// images. Maps write them at creation and any thread reads them, so they
// are atomic.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

enum class Image_color_byte_order : int {
  argb = 0, // as the rendering device's 32-bit images
  bgra = 1  // symbol images and legend swatches are swapped before handing out
};

void set_pixels_per_inch(float ppi);
float pixels_per_inch();
void set_points_conversion_factor(float points_per_inch);
float points_conversion_factor();
void set_export_image_color_byte_order(Image_color_byte_order order);
Image_color_byte_order export_image_color_byte_order();

} // namespace Map_renderer
} // namespace Wexo_ostrel
