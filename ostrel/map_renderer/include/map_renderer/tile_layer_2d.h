// The provider-based tiled layer as far as the core map reads it: its
// levels of detail (finest last) and its drawable.
#pragma once

#include <memory>
#include <vector>

#include "common/mutex.h"
#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Tile_layer_2D : public Layer_2D_drawable {
public:
  struct Level_of_detail {
    double resolution = 0.0; // map units per pixel
  };

  static std::shared_ptr<Tile_layer_2D>
  create(std::shared_ptr<Spatial_reference_status_callback> callback)
  {
    return std::make_shared<Tile_layer_2D>(std::move(callback));
  }
  explicit Tile_layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Layer_2D_drawable(std::move(callback), Type::tile_2d)
  {
  }

  std::vector<Level_of_detail> levels_of_detail() const
  {
    std::lock_guard<Common::Mutex> lock(lods_mutex_);
    return lods_;
  }
  void set_levels_of_detail(std::vector<Level_of_detail> levels)
  {
    std::lock_guard<Common::Mutex> lock(lods_mutex_);
    lods_ = std::move(levels);
  }

private:
  mutable Common::Mutex lods_mutex_;
  std::vector<Level_of_detail> lods_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
