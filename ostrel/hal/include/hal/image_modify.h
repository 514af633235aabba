// Image adjustment for textured quads: brightness, contrast, gamma and a
// colour table, folded into one 256-entry lookup (texel i = red, green,
// blue of entry i, alpha 255) that the advanced quad program samples. The
// host thread sets the values while the render thread uploads the lookup;
// one mutex guards every member.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

// low when value < low, else high when value > high, else value.
float clamp(float value, float low, float high);

class Image_modify {
public:
  using Renderer_buffer = std::array<unsigned char, 768>;

  // Identity tables, all values 0, dirty so that the first use uploads.
  Image_modify();

  // Mark dirty only when the value changes.
  void set_brightness(float brightness);
  void set_contrast(float contrast);
  void set_gamma(float gamma);
  // Three tables of 256 entries (red, green, blue); always marks dirty.
  void set_renderer_buffer(const Renderer_buffer& buffer);
  void set_dirty(bool dirty);

  float brightness() const;
  float contrast() const;
  float gamma() const;
  bool dirty() const;
  // True when any of brightness, contrast and gamma is not 0.
  bool has_effects() const;

  // The 1024 lookup bytes, recomputed first when dirty; the flag stays.
  std::vector<unsigned char> pixel_data();
  // The upload step: when dirty, recomputes, hands out the bytes and clears
  // the flag in one locked step, so a change made meanwhile stays pending.
  bool take_pixel_data_if_dirty(std::vector<unsigned char>& pixels);

private:
  void update_pixel_data_(); // mutex held
  void note_effects_();      // mutex held

  float brightness_ = 0;
  float contrast_ = 0;
  float gamma_ = 0;
  bool dirty_ = true;
  // Whether any of the three is set, kept by the setters: the drawer asks
  // before every batch, which should not take the mutex.
  std::atomic<bool> effects_{false};
  mutable std::mutex mutex_;
  std::vector<unsigned char> pixel_data_;
  Renderer_buffer renderer_buffer_;
};

} // namespace HAL
} // namespace Wexo_ostrel
