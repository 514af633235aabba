// The GPU graphics layer and the label layer, as the map keeps them for its
// GPS, sketch and label layers. Drawing graphics and placing labels belong
// to those layers; here they draw nothing and complete no hit tests.
#pragma once

#include <memory>
#include <vector>

#include "geometry/envelope_2d.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphics_layer : public Layer_2D_drawable, public Hit_testable {
public:
  static std::shared_ptr<Graphics_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  explicit Graphics_layer(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Layer_2D_drawable(std::move(callback), Type::graphics)
  {
  }

  // Each may be null.
  void initialize(std::shared_ptr<Spatial_reference> sr,
                  const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                  const Geometry::Envelope_2D* extent);
  void prepare_hit_tests(const std::shared_ptr<Display_properties>&) override {}
};

class Label_layer : public Graphics_layer {
public:
  static std::shared_ptr<Label_layer>
  create(std::shared_ptr<Spatial_reference_status_callback> callback);
  explicit Label_layer(std::shared_ptr<Spatial_reference_status_callback> callback)
      : Graphics_layer(std::move(callback))
  {
  }

  // Advances label placement and fading, once per map pulse.
  virtual void pulse() {}
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
