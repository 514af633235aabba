// The canvas kind's core layer: a canvas layer that takes the graphics
// layer's spatial reference and extent as the GPU layer does.
#include "graphics_canvas_store.h"

#include "map_renderer/canvas_layer.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

class Graphics_canvas_store::Core : public mr::Canvas_layer {
public:
  void initialize(std::shared_ptr<mr::Spatial_reference> sr,
                  const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                  const Wexo_ostrel::Geometry::Envelope_2D* extent)
  {
    set_spatial_reference_(std::move(sr), supported);
    if (extent)
      set_extent(*extent);
    set_initialized_(true);
  }
};

Graphics_canvas_store::Graphics_canvas_store(std::shared_ptr<mr::Layer::Spatial_reference_status_callback> callback)
    : Graphics_store(false), core_(std::make_shared<Core>())
{
  core_->set_spatial_reference_status_callback(std::move(callback));
}

std::shared_ptr<mr::Layer> Graphics_canvas_store::core_layer() const { return core_; }

std::shared_ptr<mr::Canvas_layer> Graphics_canvas_store::canvas_layer() const { return core_; }

void Graphics_canvas_store::initialize(const std::shared_ptr<mr::Spatial_reference>& sr,
                                       const std::vector<std::shared_ptr<mr::Spatial_reference>>* supported,
                                       const Wexo_ostrel::Geometry::Envelope_2D* extent)
{
  core_->initialize(sr, supported, extent);
}

void Graphics_canvas_store::set_redraw_pacing(double first_seconds, double second_seconds)
{
  core_->first_pacing_timer_().set_duration(first_seconds);
  core_->second_pacing_timer_().set_duration(second_seconds);
}

void Graphics_canvas_store::hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>&, unsigned,
                                     Hit_callback callback)
{
  callback({});
}

}  // namespace Gavlin
