// The drawable of a run of consecutive canvas layers. Each pulse decides
// which layers need a redraw and over which part of the view (the whole
// view, or the strips a pan uncovered plus the areas layers asked to have
// redrawn), then draws every such layer in a background task into a bitmap
// of its own. The bitmaps stack in the drawing's image sandwich, and the
// stack goes into the image shown on the render thread.
#pragma once

#include "map_renderer/canvas_layer.h"
#include "map_renderer/canvas_renderer.h"
#include "map_renderer/image_drawable.h"

#include <pplx/pplxtasks.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Canvas_drawable : public Image_drawable, public Canvas_renderer {
  struct Private_key {};

public:
  using Drawing = Canvas_layer::Render_properties;

  static std::shared_ptr<Canvas_drawable> create();
  explicit Canvas_drawable(Private_key);
  // Cancels and waits for the drawing, then gives back the binding lock
  // each attached layer holds.
  ~Canvas_drawable() override;

  // --- Drawable ---
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) override;
  // Leaves the render properties alone; true when the shown image changed
  // or is still fading in.
  bool prepare(std::shared_ptr<Drawable::Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Drawable::Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& display_properties) override;
  // A drawing still waiting or being drawn.
  bool processing_() override;

  // --- Layers ---
  // The layer must hold a binding lock taken for this drawable.
  void attach_layer(std::shared_ptr<Canvas_layer> layer);
  const std::vector<std::shared_ptr<Canvas_layer>>& layers() const { return layers_; }
  float render_pixels_per_inch() const { return render_pixels_per_inch_; }
  void set_render_pixels_per_inch(float ppi) { render_pixels_per_inch_ = ppi; }

  // How many draw tasks run at once: the processor count unless set above 0.
  void set_task_limit(int tasks) { task_limit_ = tasks; }
  int task_limit() const;
  // Requests waiting for a task, and tasks running, for diagnostics.
  std::size_t waiting_requests() const;
  std::size_t running_tasks() const;
  // The drawings in flight, oldest first.
  std::vector<std::shared_ptr<Drawing>> drawings() const;

  // The parts of the view q that the old image envelope e does not cover,
  // as strips wider and higher than 64 pixels at the resolution.
  static std::vector<Geometry::Envelope_2D> chop_enevelope_(const Geometry::Envelope_2D& q,
                                                            const Geometry::Envelope_2D& e,
                                                            double resolution);

protected:
  void set_drawable_dirty_() override { dirty_.store(true); }
  void on_remove_from_map_(const std::shared_ptr<Map>& map) override;
  void draw_layer_with_simplified_load_(const std::shared_ptr<Draw_request>& request) override;
  void draw_layer_(const std::shared_ptr<Draw_request>& request) override;

private:
  struct Task_entry {
    pplx::task<void> task;
    // Under tasks_mutex_: the task has begun on a worker. One that has not
    // may be queued, on a single worker, behind the engine task that
    // clears the tasks.
    bool started = false;
  };
  using Task_list = std::list<Task_entry>;

  void prepare_(const std::shared_ptr<Display_properties>& display);
  // Cancels every drawing that has no region meeting the envelope (all of
  // them for an empty one) and forgets the cancelled and finished ones.
  void cancel_drawing_(const Geometry::Envelope_2D& envelope);
  bool drawing_at_scale_(double resolution) const;
  // True when a drawing in flight took the new one in.
  bool merge_render_properties_(const std::shared_ptr<Drawing>& drawing);

  void add_draw_task_(const std::shared_ptr<Draw_request>& request);
  void clear_tasks_();
  static void run_draw_task_(const std::weak_ptr<Canvas_drawable>& weak, Task_list::iterator entry,
                             const std::shared_ptr<Draw_request>& request);
  // The layer's bitmap, cleared; throws for a drawing without pixels or
  // when the pixels cannot be had.
  static std::shared_ptr<SkBitmap> make_layer_bitmap_(const Drawing& drawing);
  // Puts the layer's bitmap into the drawing's sandwich and the sandwich
  // into the shown image when it is complete (or at once, progressively).
  void compose_(const std::shared_ptr<Draw_request>& request, const Canvas_layer& layer,
                const std::shared_ptr<SkBitmap>& bitmap, bool drew);
  static void run_drawing_task_(const std::weak_ptr<Canvas_drawable>& weak,
                                const std::shared_ptr<class Item_queue>& queue,
                                const std::shared_ptr<Draw_request>& request);

  std::vector<std::shared_ptr<Canvas_layer>> layers_;
  float render_pixels_per_inch_;
  double resolution_;

  mutable std::mutex drawings_mutex_;
  std::list<std::shared_ptr<Drawing>> drawings_;

  mutable std::mutex tasks_mutex_;
  std::unique_ptr<Task_list> tasks_;
  std::vector<std::shared_ptr<Draw_request>> pending_requests_;
  std::atomic<int> task_limit_{0};

  std::atomic<bool> dirty_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
