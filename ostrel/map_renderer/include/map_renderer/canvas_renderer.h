// Draws one canvas layer for one drawing onto a canvas: a draw helper set up
// from the layer and the drawing, one load of the layer's items per world
// anchor of the drawing, each cut to that copy of the drawing's envelope,
// and the recorded levels and selection halo replayed at the end.
#pragma once

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/canvas_layer.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Canvas_renderer : public std::enable_shared_from_this<Canvas_renderer> {
public:
  struct Draw_request {
    std::shared_ptr<Canvas_layer::Render_properties> render_properties;
    std::weak_ptr<Canvas_renderer> renderer;
    std::weak_ptr<Canvas_layer> layer;
    unsigned slice_index = 0;
  };

  virtual ~Canvas_renderer() = default;

  // The layer's reference scale over the drawing's, held to 0.01 ... 15;
  // 1 when either is unset.
  static double reference_scale_ratio(double reference_scale, double scale);
  // Pixels per point for the layer: its render resolution, or the
  // screen's when it has none.
  static double pixels_per_point(const Canvas_layer& layer);
  // A helper for the layer and the drawing, drawing on the canvas.
  static std::shared_ptr<Canvas_draw_helper>
  make_helper(const Canvas_layer& layer, const Canvas_layer::Render_properties& drawing,
              const std::shared_ptr<SkCanvas>& canvas);

  // True when something was drawn and the drawing was not cancelled.
  bool draw_canvas_(const std::shared_ptr<SkCanvas>& canvas,
                    const std::shared_ptr<Canvas_layer>& layer,
                    const std::shared_ptr<Canvas_layer::Render_properties>& drawing);

protected:
  virtual void draw_layer_with_simplified_load_(const std::shared_ptr<Draw_request>&) {}
  virtual void draw_layer_(const std::shared_ptr<Draw_request>&) {}
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
