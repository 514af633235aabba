// The background side of a canvas drawable: one task per layer of a
// drawing, no more at once than the drawable's limit, the rest waiting in
// arrival order. Each task draws its layer into a bitmap of its own and
// puts it into the drawing's image sandwich; the last slice in (or each,
// progressively) updates the shown image. Nobody waits for these tasks, so
// nothing may escape them: a failure is logged and cancels the drawing.
#include "map_renderer/canvas_drawable.h"

#include "common/exception.h"
#include "common/pplx_extensions.h"
#include "common/wait_for_tasks.h"
#include "map_renderer/clock.h"
#include "map_renderer/item_queues.h"
#include "platform/sk_canvas.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint32_t map_core_component = 11;
// How often a long drawing shows what it has so far.
constexpr double progressive_seconds = 0.5;

[[noreturn]] void throw_null_layer()
{
  throw Common::Null_value_exception("Canvas layer is null.", map_core_component);
}

void check_bitmap_size(const Canvas_layer::Render_properties& drawing)
{
  if (drawing.bitmap_width < 1 || drawing.bitmap_height < 1)
    throw Common::Invalid_argument_exception("Invalid bitmap dimensions.", map_core_component);
}

// The request's layer once its drawing is claimed (a waiting drawing starts,
// one already drawing is drawn by this layer too); null for a drawing that
// is cancelled or finished.
std::shared_ptr<Canvas_layer> claim(const Canvas_renderer::Draw_request& request)
{
  const auto& drawing = request.render_properties;
  if (!drawing || !drawing->start_drawing_())
    return nullptr;
  auto layer = request.layer.lock();
  if (!layer)
    throw_null_layer();
  return layer;
}

} // namespace

void Canvas_drawable::add_draw_task_(const std::shared_ptr<Draw_request>& request)
{
  auto self = std::dynamic_pointer_cast<Canvas_drawable>(Canvas_renderer::shared_from_this());
  const std::weak_ptr<Canvas_drawable> weak = self;
  std::lock_guard<std::mutex> lock(tasks_mutex_);
  if (int(tasks_->size()) >= task_limit()) {
    pending_requests_.push_back(request);
    return;
  }
  tasks_->emplace_back();
  const auto entry = std::prev(tasks_->end());
  // Stored under the mutex the task needs to end: nobody sees the entry
  // without its task, and the task cannot remove it before it is stored.
  entry->task = pplx::create_task([weak, entry, request] { run_draw_task_(weak, entry, request); });
}

void Canvas_drawable::clear_tasks_()
{
  // With a single worker (a one-processor machine) a task not started yet
  // may be queued behind the engine task that runs this. Its drawing was
  // cancelled first, so it draws nothing when it runs: on an engine task
  // only a task that has begun is waited for. Elsewhere every one is, so
  // that none is left queued when the map lets the task schedulers go.
  const bool on_engine_task = Common::pplx_extensions::on_engine_task();
  std::vector<pplx::task<void>> running;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    pending_requests_.clear();
    for (const auto& t : *tasks_)
      if (t.started || !on_engine_task)
        running.push_back(t.task);
  }
  Common::wait_for_all(running);
}

void Canvas_drawable::run_draw_task_(const std::weak_ptr<Canvas_drawable>& weak,
                                     Task_list::iterator entry,
                                     const std::shared_ptr<Draw_request>& request)
{
  auto self = weak.lock();
  if (!self)
    return;
  {
    std::lock_guard<std::mutex> lock(self->tasks_mutex_);
    entry->started = true;
  }
  const auto& drawing = request->render_properties;
  try {
    if (drawing && !drawing->canceled()) {
      auto layer = request->layer.lock();
      if (!layer)
        throw_null_layer();
      if (layer->simplified_load())
        self->draw_layer_with_simplified_load_(request);
      else
        self->draw_layer_(request);
    }
  } catch (...) {
    log_current_exception_();
    if (drawing)
      drawing->set_canceled(false);
  }

  std::shared_ptr<Draw_request> next;
  {
    std::lock_guard<std::mutex> lock(self->tasks_mutex_);
    self->tasks_->erase(entry);
    auto& waiting = self->pending_requests_;
    auto it = waiting.begin();
    while (it != waiting.end() && !next) {
      if (!(*it)->render_properties->canceled())
        next = *it;
      ++it;
    }
    waiting.erase(waiting.begin(), it);
  }
  if (next)
    self->add_draw_task_(next);
}

std::shared_ptr<SkBitmap> Canvas_drawable::make_layer_bitmap_(const Drawing& drawing)
{
  check_bitmap_size(drawing);
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, drawing.bitmap_width, drawing.bitmap_height, 0);
  if (!bitmap->allocPixels())
    throw Common::Internal_error_exception("Unable to allocate bitmap pixels.", map_core_component);
  bitmap->eraseColor(0);
  return bitmap;
}

void Canvas_drawable::compose_(const std::shared_ptr<Draw_request>& request,
                               const Canvas_layer& layer, const std::shared_ptr<SkBitmap>& bitmap,
                               bool drew)
{
  const auto& drawing = request->render_properties;
  if (drawing->canceled())
    return;
  auto& sandwich = *drawing->image_sandwich;
  const int remaining =
      sandwich.set_image_slice(drew ? bitmap : nullptr, request->slice_index, false);
  const bool complete = remaining <= 0;
  if (complete || (drew && layer.progressive_update())) {
    if (auto flat = sandwich.get_flattened_image()) {
      if (drawing->merge_into_image)
        merge_image_(flat, drawing->extent, drawing->resolution, drawing->redraw_envelopes,
                     remaining);
      else
        set_image(flat, drawing->extent, drawing->resolution);
    } else if (complete) {
      // Nothing drawn by any layer: the blank bitmap clears the regions.
      merge_image_(bitmap, drawing->extent, drawing->resolution, drawing->redraw_envelopes,
                   remaining);
    }
  }
  if (complete)
    drawing->set_finished_();
}

void Canvas_drawable::draw_layer_with_simplified_load_(const std::shared_ptr<Draw_request>& request)
{
  auto layer = claim(*request);
  if (!layer)
    return;
  const auto& drawing = request->render_properties;
  auto bitmap = make_layer_bitmap_(*drawing);
  const bool drew = draw_canvas_(std::make_shared<SkCanvas>(*bitmap), layer, drawing);
  compose_(request, *layer, bitmap, drew);
}

void Canvas_drawable::draw_layer_(const std::shared_ptr<Draw_request>& request)
{
  auto layer = claim(*request);
  if (!layer)
    return;
  const auto& drawing = request->render_properties;
  check_bitmap_size(*drawing);
  auto queue = std::make_shared<Item_queue>();
  queue->cache.set_auto_grow(true);
  const std::weak_ptr<Canvas_drawable> weak =
      std::dynamic_pointer_cast<Canvas_drawable>(Canvas_renderer::shared_from_this());
  pplx::create_task([weak, queue, request] { run_drawing_task_(weak, queue, request); });
  load_to_end_(*layer, *queue, drawing);
}

void Canvas_drawable::run_drawing_task_(const std::weak_ptr<Canvas_drawable>& weak,
                                        const std::shared_ptr<Item_queue>& queue,
                                        const std::shared_ptr<Draw_request>& request)
{
  const auto& drawing = request->render_properties;
  auto self = weak.lock();
  // Ending early, the pool must not stay bounded: the loader would wait for
  // items that nobody gives back.
  if (!self || drawing->canceled())
    return;
  queue->cache.set_auto_grow(false);
  try {
    auto layer = request->layer.lock();
    if (!layer)
      throw_null_layer();
    auto bitmap = make_layer_bitmap_(*drawing);
    auto helper = make_helper(*layer, *drawing, std::make_shared<SkCanvas>(*bitmap));

    const auto clock = Clock::current();
    double started = clock->now_seconds();
    auto& sandwich = *drawing->image_sandwich;
    const bool progressive = layer->progressive_update();
    auto show_progress = [&] {
      if (!progressive || drawing->canceled() ||
          clock->now_seconds() - started <= progressive_seconds)
        return;
      const bool shown = sandwich.slice(request->slice_index).skip_progressive_refresh;
      const int remaining = sandwich.set_image_slice(bitmap, request->slice_index, true);
      if (!shown && !drawing->canceled())
        if (auto flat = sandwich.get_flattened_image())
          if (!drawing->canceled())
            self->merge_image_(flat, drawing->extent, drawing->resolution,
                               drawing->redraw_envelopes, remaining);
      started = clock->now_seconds();
    };
    const bool drew = draw_queued_items_(*queue, *helper, *drawing, show_progress);
    self->compose_(request, *layer, bitmap, drew);
  } catch (...) {
    log_current_exception_();
    drawing->set_canceled(false);
    queue->cache.set_auto_grow(true);
    drawing->image_sandwich->set_image_slice(nullptr, request->slice_index, false);
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
