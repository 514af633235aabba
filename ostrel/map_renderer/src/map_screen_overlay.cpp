// Screen overlays: identifiers, the placement table, and the draw through
// the pipeline's screen image renderer. An overlay without an image draws
// nothing: the renderer is never handed an empty texture.
#include "map_renderer/map_screen_overlay.h"

#include "hal/device.h"
#include "hal/image_argb_32.h"
#include "hal/screen_image_renderer.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/sk_bitmap.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace GA = Graphics_abstraction;

namespace {

// Each overlay takes two numbers: its resource identifier, then its own.
std::atomic<std::uint32_t> next_overlay_number{0};

// The cast drops the fraction: 100 pixels give 75 points, while 50 pixels give 37.5 and so 37.
std::uint32_t size_in_points(int pixels)
{
  return std::uint32_t(float(pixels) * 72.0f / 96.0f);
}

} // namespace

// Null when the device, the image, its data or its bitmap is missing. draw then leaves texture_
// null and tries again the next time it runs.
std::shared_ptr<HAL::Texture> create_texture(const std::shared_ptr<HAL::Device>& device,
                                             const std::shared_ptr<HAL::Image_ARGB_32>& image)
{
  if (!device || !image || !image->has_data() || !image->sk_bitmap())
    return nullptr;
  HAL::Texture_desc desc = HAL::make_2d_texture_desc(GA::b8g8r8a8, HAL::Texture_desc::usage_default,
                                                     false, false, image->width(), image->height());
  desc.sampling_mode = GA::Texture_sampling_mode::linear;
  return HAL::Texture::create(device, image->sk_bitmap(), desc);
}

std::shared_ptr<Map_screen_overlay>
Map_screen_overlay::create(std::shared_ptr<HAL::Image_ARGB_32> image, Placement placement,
                           std::int32_t z_value)
{
  return std::shared_ptr<Map_screen_overlay>(
      new Map_screen_overlay(std::move(image), placement, z_value));
}

Map_screen_overlay::Map_screen_overlay() : Map_screen_overlay(nullptr, bottom_left, 0) {}

// One atomic step reserves both numbers, so overlays made on different threads never share one:
// the first gets 0 and 1, the next 2 and 3. id_ is computed from resource_id_, which must
// therefore stay declared before it in the class.
Map_screen_overlay::Map_screen_overlay(std::shared_ptr<HAL::Image_ARGB_32> image,
                                       Placement placement, std::int32_t z_value)
    : resource_id_(next_overlay_number.fetch_add(2)), id_(resource_id_ + 1),
      image_(std::move(image)), placement_(placement), z_value_(z_value)
{
  if (image_ && image_->has_data()) {
    width_ = size_in_points(image_->width());
    height_ = size_in_points(image_->height());
  }
}

Map_screen_overlay::~Map_screen_overlay() = default;

// Shared by the setters. A value equal to the stored one, once converted to T, returns early and
// marks nothing. Otherwise the field and its flags change under the mutex draw holds; without it,
// a draw under way could clear dirty_ for a change it had not shown.
template <class T, class V>
void Map_screen_overlay::store_(std::atomic<T>& field, V value, bool layout)
{
  if (field.load() == T(value))
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  field = T(value);
  dirty_ = true;
  if (layout)
    layout_changed_ = true;
}

void Map_screen_overlay::set_visible(bool visible)
{
  store_(visible_, visible, false);
}
void Map_screen_overlay::set_placement(Placement placement)
{
  // Not a layout change: draw reads the placement anew each time and caches only margins and sizes
  // in pixels.
  store_(placement_, placement, false);
}
void Map_screen_overlay::set_z_value(std::int32_t z)
{
  store_(z_value_, z, false);
}
void Map_screen_overlay::set_vertical_margins(std::uint32_t points)
{
  store_(vertical_margins_, points, true);
}
void Map_screen_overlay::set_horizontal_margins(std::uint32_t points)
{
  store_(horizontal_margins_, points, true);
}
void Map_screen_overlay::set_width(std::uint32_t points)
{
  store_(width_, points, true);
}
void Map_screen_overlay::set_height(std::uint32_t points)
{
  store_(height_, points, true);
}

// Gives the image's lower left corner, with y growing upwards. A centred axis ignores its margin.
// For a 100 by 50 image in an 800 by 600 view with margins of 10, top_right gives (690, 540) and
// left gives (10, 275).
void Map_screen_overlay::position(Placement placement, float W, float H, float mh, float mv,
                                  float w, float h, float& x, float& y)
{
  switch (placement) {
  case bottom_left:
    x = mh, y = mv;
    return;
  case left:
    x = mh, y = (H - h) * 0.5f;
    return;
  case top_left:
    x = mh, y = H - mv - h;
    return;
  case top:
    x = (W - w) * 0.5f, y = H - mv - h;
    return;
  case top_right:
    x = W - mh - w, y = H - mv - h;
    return;
  case right:
    x = W - mh - w, y = (H - h) * 0.5f;
    return;
  case bottom_right:
    x = W - mh - w, y = mv;
    return;
  case bottom:
    x = (W - w) * 0.5f, y = mv;
    return;
  }
  // Reached only by a value outside the enumerators, so x and y are set in every case.
  x = 0, y = 0;
}

void Map_screen_overlay::draw(const std::shared_ptr<HAL::Device>& device,
                              const std::shared_ptr<Display_properties>& view,
                              const std::shared_ptr<Vector_pipeline>& pipeline, float opacity)
{
  if (!device || !pipeline || !view)
    return;
  const auto renderer = pipeline->screen_image_renderer();
  if (!renderer)
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  // layout_changed_ stays set here, so sizes changed while hidden are converted at the next
  // visible draw.
  if (!visible_) {
    dirty_ = false;
    return;
  }
  if (layout_changed_) {
    // Pixels per point: with 96 and 72 from the two calls, f is 4/3 and 75 points become 100
    // pixels.
    const float f = pixels_per_inch() / points_conversion_factor();
    pixel_margin_x_ = float(horizontal_margins_) * f;
    pixel_margin_y_ = float(vertical_margins_) * f;
    pixel_width_ = float(width_) * f;
    pixel_height_ = float(height_) * f;
    layout_changed_ = false;
  }
  const float W = float(view->width()), H = float(view->height());
  float x = 0, y = 0;
  position(placement_, W, H, pixel_margin_x_, pixel_margin_y_, pixel_width_, pixel_height_, x, y);
  // Made on the first visible draw, then kept until the graphics resources are released.
  if (!texture_)
    texture_ = create_texture(device, image_);
  if (texture_)
    renderer->draw(device, texture_, x, y, pixel_width_, pixel_height_, W, H, opacity);
  dirty_ = false;
}

void Map_screen_overlay::release_graphics_hardware_resources()
{
  // image_ stays, so the next visible draw can build the texture again.
  texture_.reset();
}

bool Map_screen_overlay::has_texture() const
{
  // draw assigns texture_ under this mutex, so the answer waits for a draw in progress.
  std::lock_guard<std::mutex> lock(mutex_);
  return texture_ != nullptr;
}

void Map_screen_overlay::print(std::ostream& out) const
{
  out << "Map_screen_overlay " << id_ << std::endl;
  HAL::print_held(out, texture_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
