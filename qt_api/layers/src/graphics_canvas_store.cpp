// The canvas kind's core layer: a canvas layer that takes the graphics
// layer's spatial reference and extent as the GPU layer does and loads the
// container's graphics as drawing items, in drawing order. The core layer
// may outlive the container (the map holds it), so it reaches the
// container through a link the container cuts when it goes.
#include "graphics_canvas_store.h"

#include <mutex>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/display_properties.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

class Graphics_canvas_store::Core : public mr::Canvas_layer {
public:
  void initialize(std::shared_ptr<mr::Spatial_reference> sr,
                  const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                  const geo::Envelope_2D* extent)
  {
    set_spatial_reference_(std::move(sr), supported);
    if (extent)
      set_extent(*extent);
    set_initialized_(true);
  }

  void attach(const Graphics_canvas_store* store)
  {
    std::lock_guard<std::mutex> lock(store_mutex_);
    store_ = store;
  }

  // The loader task's path: one item per drawn graphic; the renderer ends
  // the stream.
  void load_items_for_display_(Item::Queue& queue, const std::shared_ptr<Render_properties>& request) override
  {
    load_(queue, request.get());
  }
  // The direct path: the same items, then the unfilled one the renderer
  // waits for.
  void load_items_for_display_(Item::Queue& queue, const std::shared_ptr<Render_properties>& request,
                               const std::vector<geo::Envelope_2D>&) override
  {
    load_(queue, request.get());
    queue.post_item(queue.get_next_available_item());
  }

  // Everything on screen is drawn again on the next pulse.
  void redraw()
  {
    const auto view = get_display_properties_();
    if (!view)
      return;
    geo::Point_2D low, high;
    view->query_north_aligned_visible_bounds(low, high);
    geo::Envelope_2D area(low.x, low.y, high.x, high.y);
    area.normalize();
    update(area);
  }

private:
  void load_(Item::Queue& queue, const Render_properties* request)
  {
    std::vector<Graphics_store::Graphic_ptr> graphics;
    {
      std::lock_guard<std::mutex> lock(store_mutex_);
      if (store_)
        graphics = store_->drawing_order();
    }
    for (const auto& graphic : graphics) {
      if (request && request->canceled())
        return;
      auto geometry = graphic->geometry();
      auto symbol = graphic->symbol();
      if (!graphic->visible() || !geometry || geometry->is_empty() || !symbol)
        continue;
      auto item = queue.get_next_available_item();
      if (!item)
        return;
      item->geometry = std::move(geometry);
      item->symbol = std::move(symbol);
      item->selected = graphic->selected();
      queue.post_item(item);
    }
  }

  std::mutex store_mutex_;
  const Graphics_canvas_store* store_ = nullptr;
};

Graphics_canvas_store::Graphics_canvas_store(std::shared_ptr<mr::Layer::Spatial_reference_status_callback> callback)
    : Graphics_store(false), core_(std::make_shared<Core>())
{
  core_->set_spatial_reference_status_callback(std::move(callback));
  core_->attach(this);
}

Graphics_canvas_store::~Graphics_canvas_store()
{
  core_->attach(nullptr);
}

std::shared_ptr<mr::Layer> Graphics_canvas_store::core_layer() const { return core_; }

std::shared_ptr<mr::Canvas_layer> Graphics_canvas_store::canvas_layer() const { return core_; }

void Graphics_canvas_store::initialize(const std::shared_ptr<mr::Spatial_reference>& sr,
                                       const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                                       const geo::Envelope_2D* extent)
{
  core_->initialize(sr, supported, extent);
}

void Graphics_canvas_store::set_redraw_pacing(double first_seconds, double second_seconds)
{
  core_->first_pacing_timer_().set_duration(first_seconds);
  core_->second_pacing_timer_().set_duration(second_seconds);
}

void Graphics_canvas_store::graphics_changed_()
{
  core_->redraw();
}

}  // namespace Gavlin
