// A two-dimensional layer that is its own drawable: its map-binding lock is
// the layer's, and by default it draws in any spatial reference, needs no
// redraw and holds no GPU objects. Layers that draw override the rest.
#pragma once

#include <atomic>

#include "map_renderer/drawable.h"
#include "map_renderer/layer_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Layer_2D_drawable : public Layer_2D, public Quiet_drawable {
public:
  Layer_2D_drawable(std::shared_ptr<Spatial_reference_status_callback> callback, Type type)
      : Layer_2D(std::move(callback), type)
  {
  }

  // Only locks that were granted are given back: a lock asked for while the
  // layer was unbound must not release one taken after it was bound again.
  void lock_drawable_to_map_binding_() override
  {
    if (lock_map_binding_())
      ++drawable_locks_;
  }
  void unlock_drawable_to_map_binding_() override
  {
    int held = drawable_locks_.load();
    while (held > 0 && !drawable_locks_.compare_exchange_weak(held, held - 1)) {
    }
    if (held > 0)
      unlock_map_binding_();
  }

private:
  std::atomic<int> drawable_locks_{0};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
