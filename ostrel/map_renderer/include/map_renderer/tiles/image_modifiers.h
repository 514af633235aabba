// Brightness, contrast and gamma of a layer's images, set from the host's
// thread and read by the render thread once per frame.
#pragma once

#include <atomic>

namespace Wexo_ostrel {
namespace Map_renderer {

class Image_modifiers {
public:
  virtual ~Image_modifiers() = default;

  virtual void set_brightness(float value) = 0;
  virtual void set_contrast(float value) = 0;
  virtual void set_gamma(float value) = 0;

  float brightness() const { return brightness_; }
  float contrast() const { return contrast_; }
  float gamma() const { return gamma_; }

protected:
  // True when the value differed and was stored.
  static bool store_(std::atomic<float>& field, float value)
  {
    return field.exchange(value) != value;
  }

  std::atomic<float> brightness_{0.0f};
  std::atomic<float> contrast_{0.0f};
  std::atomic<float> gamma_{0.0f};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
