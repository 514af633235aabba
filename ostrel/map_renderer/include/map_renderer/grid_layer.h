// The grid layer as the core map holds it, drawn over the regular layers.
// Drawing grid lines belongs to the grid layer itself; this draws nothing.
#pragma once

#include <memory>

#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Grid_layer : public Layer_2D_drawable {
public:
  static std::shared_ptr<Grid_layer> create() { return std::make_shared<Grid_layer>(); }
  Grid_layer() : Layer_2D_drawable(nullptr, Type::grid) {}
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
