// Glyphs packed into mosaics by shelves (rows as high as their tallest
// glyph), which suits glyphs of similar size and never moves a glyph once
// placed. The device texture is made again from the whole image whenever
// the image changed or the device went away.
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "hal/image_argb_32.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"

#include <atomic>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
std::atomic<bool> non_power_of_two{true};
}  // namespace

void Texture_mosaic::set_non_power_of_two_supported(bool supported)
{
  non_power_of_two = supported;
}

bool Texture_mosaic::non_power_of_two_supported()
{
  return non_power_of_two.load();
}

std::shared_ptr<Texture_glyph> Texture_glyph::create(const Common::Fixed_128& key, float width,
                                                     float height)
{
  return std::make_shared<Texture_glyph>(Private_key{}, key, width, height);
}

std::shared_ptr<Texture_glyph> Texture_glyph::create(const Common::Fixed_128& key,
                                                     const Geometry::Point_2D& p1,
                                                     const Geometry::Point_2D& p2,
                                                     const Geometry::Point_2D& p3, float width,
                                                     float height)
{
  auto glyph = create(key, width, height);
  glyph->points_[0] = p1;
  glyph->points_[1] = p2;
  glyph->points_[2] = p3;
  return glyph;
}

Texture_glyph::Texture_glyph(Private_key, const Common::Fixed_128& key, float width, float height)
    : key_(key), width_(width), height_(height)
{
}

void Texture_glyph::release()
{
  auto mosaic = mosaic_.lock();
  if (!mosaic)
    return;
  if (auto owner = mosaic->owner())
    owner->release_symbol_glyph(key_);
}

std::shared_ptr<Texture_mosaic> Texture_mosaic::create(int width, int height, bool halo_half)
{
  auto mosaic = std::make_shared<Texture_mosaic>(Private_key{}, width, height, true, halo_half,
                                                 Graphics_abstraction::Texture_wrap_mode::clamp);
  mosaic->image_ = HAL::Image_ARGB_32::create(width, height);
  if (mosaic->image_->has_data())
    mosaic->image_->fill(255, 255, 255, 0);
  return mosaic;
}

std::shared_ptr<Texture_mosaic> Texture_mosaic::create(const std::shared_ptr<Texture_glyph>& glyph,
                                                       const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                                       const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                                       Graphics_abstraction::Texture_wrap_mode wrap)
{
  const int w = image->width(), h = image->height();
  auto mosaic =
      std::make_shared<Texture_mosaic>(Private_key{}, w, halo ? 2 * h : h, false, halo != nullptr, wrap);
  if (halo) {
    mosaic->image_ = HAL::Image_ARGB_32::create(w, 2 * h);
    mosaic->image_->copy_other_image_data_into_image(image, 0);
    mosaic->image_->copy_other_image_data_into_image(halo, image->byte_count());
  } else {
    mosaic->image_ = image->clone();
  }
  mosaic->place_(glyph, 0, 0);
  return mosaic;
}

Texture_mosaic::Texture_mosaic(Private_key, int width, int height, bool shareable, bool halo_half,
                               Graphics_abstraction::Texture_wrap_mode wrap)
    : width_(width), height_(height), shareable_(shareable), halo_half_(halo_half), wrap_(wrap)
{
}

void Texture_mosaic::place_(const std::shared_ptr<Texture_glyph>& glyph, int x, int y)
{
  glyph->x_ = x;
  glyph->y_ = y;
  glyph->mosaic_ = shared_from_this();
  glyphs_[glyph->key()] = glyph;
  dirty_ = true;
}

std::shared_ptr<Texture_glyph> Texture_mosaic::glyph(const Common::Fixed_128& key) const
{
  auto it = glyphs_.find(key);
  return it == glyphs_.end() ? nullptr : it->second;
}

bool Texture_mosaic::try_add_glyph(const std::shared_ptr<Texture_glyph>& glyph,
                                   const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                   const std::shared_ptr<HAL::Image_ARGB_32>& halo)
{
  if (!shareable_ || !image || !image->has_data() || (halo && !halo_half_))
    return false;
  const int w = image->width(), h = image->height();
  const int usable_height = halo_half_ ? height_ / 2 : height_;
  if (w > width_ || h > usable_height)
    return false;
  if (shelf_x_ + w > width_) {
    shelf_y_ += shelf_height_;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  if (shelf_y_ + h > usable_height)
    return false;
  if (!image_->draw_other_image_into_image(image, shelf_y_, shelf_x_))
    return false;
  if (halo && halo->has_data())
    image_->draw_other_image_into_image(halo, shelf_y_ + height_ / 2, shelf_x_);
  place_(glyph, shelf_x_, shelf_y_);
  shelf_x_ += w;
  shelf_height_ = std::max(shelf_height_, h);
  return true;
}

void Texture_mosaic::remove_glyph(const Common::Fixed_128& key)
{
  glyphs_.erase(key);
}

void Texture_mosaic::prepare(const std::shared_ptr<HAL::Device>& device)
{
  if (!dirty_ && texture_)
    return;
  if (!image_ || !image_->has_data())
    return;
  HAL::Texture_desc desc = HAL::make_2d_texture_desc(Graphics_abstraction::b8g8r8a8,
                                                     HAL::Texture_desc::usage_default, false, false,
                                                     width_, height_);
  desc.wrap_mode = wrap_;
  texture_ = HAL::Texture::create(device, image_->sk_bitmap(), desc);
  dirty_ = false;
}

void Texture_mosaic::release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>&)
{
  texture_.reset();
  dirty_ = true;
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
