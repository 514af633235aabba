// The GPU graphics layer and the label layer, as the map keeps them for its
// GPS, sketch and label layers. Drawing graphics and placing labels belong
// to those layers; here they draw nothing, so hit tests find nothing (but
// are completed, so that no requester waits).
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

  using Hit_testable::hit_test;
  // Internal_error_exception "Graphics layer is not bound to a map" when
  // unbound; nothing is queued then.
  std::shared_ptr<Hit_test_request> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                             Callback callback, unsigned max_results) override;
  std::vector<std::int64_t> hit_test(const std::shared_ptr<Geometry::Multi_path>& shape,
                                     unsigned max_results) override;
  void prepare_hit_tests(const std::shared_ptr<Display_properties>& display_properties) override;

protected:
  void on_unbind_from_map_() override;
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
