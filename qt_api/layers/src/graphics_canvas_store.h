// The graphics container of the static rendering mode: the same records as
// the GPU kind, drawn by a CPU canvas layer whose redraw pacing the layer
// sets. A change to the graphics asks the canvas to redraw what is on
// screen. Hit tests answer at once, as the GPU kind's do.
#pragma once

#include "graphics_store.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Canvas_layer;
}
}  // namespace Wexo_ostrel

namespace Gavlin {

class Graphics_canvas_store : public Graphics_store {
public:
  explicit Graphics_canvas_store(
      std::shared_ptr<Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status_callback> callback);

  ~Graphics_canvas_store() override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Canvas_layer> canvas_layer() const;
  void initialize(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr,
                  const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>>* supported,
                  const Wexo_ostrel::Geometry::Envelope_2D* extent) override;
  void set_redraw_pacing(double first_seconds, double second_seconds) override;

protected:
  void graphics_changed_() override;

private:
  class Core;
  std::shared_ptr<Core> core_;
};

}  // namespace Gavlin
