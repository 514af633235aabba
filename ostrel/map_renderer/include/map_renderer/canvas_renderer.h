// Draws one canvas layer for one drawing onto a canvas: a draw helper set up
// from the layer and the drawing, one load of the layer's items per world
// anchor of the drawing, each cut to that copy of the drawing's envelope,
// and the recorded levels and selection halo replayed at the end.
#pragma once

#include "map_renderer/canvas_draw_helper.h"
#include "map_renderer/canvas_layer.h"

#include <functional>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_properties;
class Item_queue;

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

  // Draws the layer into the bitmap while a task loads its items; false
  // on any failure, which cancels the drawing.
  bool draw_image_(const std::shared_ptr<SkBitmap>& bitmap,
                   const std::shared_ptr<Canvas_layer>& layer,
                   const std::shared_ptr<Canvas_layer::Render_properties>& drawing);
  // Draws one layer into the caller's bitmap for the view; true when
  // something was drawn. False for a missing, unready, hidden or
  // transparent layer.
  bool draw_image(const std::shared_ptr<SkBitmap>& bitmap,
                  const std::shared_ptr<Canvas_layer>& layer,
                  const std::shared_ptr<Display_properties>& display);

protected:
  virtual void draw_layer_with_simplified_load_(const std::shared_ptr<Draw_request>&) {}
  virtual void draw_layer_(const std::shared_ptr<Draw_request>&) {}

  // Runs the layer's loader and then posts the item that ends the stream,
  // also when the loader throws: what it throws is logged and cancels the
  // drawing first, so the drawing side never waits for an end that does not
  // come nor takes a half-loaded drawing for a finished one.
  static void load_to_end_(Canvas_layer& layer, Item_queue& queue,
                           const std::shared_ptr<Canvas_layer::Render_properties>& drawing);
  // Draws the queue's items up to the one without geometry, giving each
  // back to the pool once copied; after_item runs after every item.
  // True when something was drawn.
  static bool draw_queued_items_(Item_queue& queue, Canvas_draw_helper& helper,
                                 const Canvas_layer::Render_properties& drawing,
                                 const std::function<void()>& after_item);
  // Appends to copies (which holds the geometry first) the geometry's
  // other world copies that meet the view, the symbol's reach included.
  static void add_world_copies_(std::vector<std::shared_ptr<Geometry::Geometry>>& copies,
                                const std::shared_ptr<Symbol>& symbol, double wrap,
                                const Geometry::Envelope_2D& view, double resolution);
  // Inside a catch block: logs the exception being handled.
  static void log_current_exception_();
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
