// The lookup of image adjustment. Brightness moves the ends of the line
// (−100 halves the colour, +100 moves it halfway to white), contrast turns
// the line about mid-grey with slope tan((1 + c / 100) π/4), gamma bends
// the result by 4^(−g / 100); the colour table applies before all three.
#include "hal/image_modify.h"

#include "assign_if_changed.h"

#include <cmath>

namespace Wexo_ostrel {
namespace HAL {

// Turns brightness, contrast, gamma and a per-channel colour table into a lookup of 256 four-byte
// entries. The setters store their value under the mutex and raise the dirty flag when it changes;
// the lookup is recomputed when it is next fetched with that flag up. Fetching through
// take_pixel_data_if_dirty lowers the flag, whereas pixel_data leaves it as it is.
float clamp(float value, float low, float high)
{
  if (value < low)
    return low;
  if (value > high)
    return high;
  return value;
}

Image_modify::Image_modify() : pixel_data_(1024)
{
  for (std::size_t t = 0; t < 3; ++t)
    for (std::size_t i = 0; i < 256; ++i)
      renderer_buffer_[t * 256 + i] = static_cast<unsigned char>(i);
  std::lock_guard<std::mutex> lock(mutex_);
  update_pixel_data_();
}

void Image_modify::set_brightness(float brightness)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(brightness_, brightness, dirty_);
  note_effects_();
}

void Image_modify::set_contrast(float contrast)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(contrast_, contrast, dirty_);
  note_effects_();
}

void Image_modify::set_gamma(float gamma)
{
  std::lock_guard<std::mutex> lock(mutex_);
  assign_if_changed(gamma_, gamma, dirty_);
  note_effects_();
}

void Image_modify::set_renderer_buffer(const Renderer_buffer& buffer)
{
  std::lock_guard<std::mutex> lock(mutex_);
  renderer_buffer_ = buffer;
  dirty_ = true;
}

void Image_modify::set_dirty(bool dirty)
{
  std::lock_guard<std::mutex> lock(mutex_);
  dirty_ = dirty;
}

float Image_modify::brightness() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return brightness_;
}

float Image_modify::contrast() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return contrast_;
}

float Image_modify::gamma() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return gamma_;
}

bool Image_modify::dirty() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return dirty_;
}

// Expects the caller to hold the mutex. The result is kept apart so that has_effects can read it
// without locking; a replaced colour table does not count as an effect.
void Image_modify::note_effects_()
{
  effects_.store(contrast_ != 0 || brightness_ != 0 || gamma_ != 0);
}

bool Image_modify::has_effects() const
{
  return effects_.load();
}

std::vector<unsigned char> Image_modify::pixel_data()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag stays up here, so a later take_pixel_data_if_dirty still delivers the change.
  if (dirty_)
    update_pixel_data_();
  return pixel_data_;
}

bool Image_modify::take_pixel_data_if_dirty(std::vector<unsigned char>& pixels)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dirty_)
    return false;
  update_pixel_data_();
  pixels = pixel_data_;
  dirty_ = false;
  return true;
}

void Image_modify::update_pixel_data_()
{
  const float b = clamp(brightness_, -100, 100) * 0.005f;
  const float low = b < 0 ? 0.0f : b;
  const float high = b < 0 ? 1.0f + b : 1.0f;
  // The limit is 99 because 100 would put the angle at π/2, where the tangent diverges; at -100
  // the slope is 0 and every entry is mid-grey before gamma.
  const float c = clamp(contrast_, -100, 99);
  const float slope = float(std::tan(double((1.0f + c * 0.01f) * 0.7853982f)));
  const float g = clamp(gamma_, -100, 100);
  const float exponent = float(std::pow(4.0, double(g * -0.01f)));
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t t = 0; t < 3; ++t) {
      const float x = float(renderer_buffer_[t * 256 + i]) / 255.0f;
      // The clamp precedes the power because a negative base with a fractional exponent gives NaN.
      // With brightness 100 and contrast 0, an input of 0 gives y = 0.5; gamma 100 then raises it
      // to the power 0.25, about 0.84, stored as 214.
      const float y = clamp(0.5f + ((1.0f - x) * low + x * high - 0.5f) * slope, 0, 1);
      const float z = float(std::pow(double(y), double(exponent)));
      pixel_data_[i * 4 + t] =
          static_cast<unsigned char>(clamp(std::floor(0.5f + z * 255.0f), 0, 255));
    }
    pixel_data_[i * 4 + 3] = 255;
  }
}

} // namespace HAL
} // namespace Wexo_ostrel
