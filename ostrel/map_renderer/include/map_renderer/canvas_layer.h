// Layers drawn on the CPU, and the drawable that draws a run of them into
// one texture. What the map needs to group them: the drawable breaks and
// continuous rendering of each layer, the shared drawable's layers and its
// render resolution. Rendering itself belongs to the canvas layer's code.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "map_renderer/drawable.h"
#include "map_renderer/layer_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Canvas_layer : public Layer_2D {
public:
  // Bits of the drawable break: start a new drawable before this layer,
  // or after it.
  enum Drawable_break : int { break_before = 1, break_after = 2 };

  Canvas_layer() : Layer_2D(nullptr, Type::canvas) {}

  int drawable_break() const { return drawable_break_; }
  void set_drawable_break(int bits) { drawable_break_ = bits; }
  bool continuous_rendering() const { return continuous_rendering_; }
  void set_continuous_rendering(bool on) { continuous_rendering_ = on; }

private:
  std::atomic<int> drawable_break_{0};
  std::atomic<bool> continuous_rendering_{false};
};

class Canvas_drawable : public Quiet_drawable,
                        public std::enable_shared_from_this<Canvas_drawable> {
  struct Private_key {};

public:
  static std::shared_ptr<Canvas_drawable> create()
  {
    return std::make_shared<Canvas_drawable>(Private_key{});
  }
  explicit Canvas_drawable(Private_key) {}
  // Gives back the binding lock each attached layer holds.
  ~Canvas_drawable();

  void lock_drawable_to_map_binding_() override {}
  void unlock_drawable_to_map_binding_() override {}

  // The layer must hold a binding lock taken for this drawable.
  void attach_layer(std::shared_ptr<Canvas_layer> layer) { layers_.push_back(std::move(layer)); }
  const std::vector<std::shared_ptr<Canvas_layer>>& layers() const { return layers_; }
  float render_pixels_per_inch() const { return render_ppi_; }
  void set_render_pixels_per_inch(float ppi) { render_ppi_ = ppi; }

private:
  std::vector<std::shared_ptr<Canvas_layer>> layers_;
  // Below 0: not chosen yet.
  float render_ppi_ = -1.0f;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
