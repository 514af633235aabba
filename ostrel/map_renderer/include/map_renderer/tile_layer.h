// Tiled layers as far as the core map reads them: the levels of detail
// (finest last) and the layer's drawable. Fetching and caching tiles is
// the tile layers' own business.
#pragma once

#include <memory>
#include <vector>

#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Tile_layer : public virtual Layer {
public:
  struct Level_of_detail {
    double resolution = 0.0; // map units per pixel
  };

  std::vector<Level_of_detail> levels_of_detail() const;
  void set_levels_of_detail(std::vector<Level_of_detail> levels);

private:
  mutable Common::Mutex lods_mutex_;
  std::vector<Level_of_detail> lods_;
};

class Tile_layer_2D : public Layer_2D_drawable, public Tile_layer {
public:
  static std::shared_ptr<Tile_layer_2D>
  create(std::shared_ptr<Spatial_reference_status_callback> callback)
  {
    return std::make_shared<Tile_layer_2D>(std::move(callback));
  }
  explicit Tile_layer_2D(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Layer_2D_drawable(std::move(callback), Type::tile_2d)
  {
  }
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
