// The least forms of the services the core map drives but does not own:
// the vector pipeline's life cycle and selection size,
// the special layers'
// factories and the canvas drawable's binding locks.
#include <atomic>
#include <cmath>
#include <mutex>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "hal/screen_image_renderer.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/vector_pipeline.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Device pixels.
std::atomic<int> stored_selection_size{4};
} // namespace

std::shared_ptr<Vector_pipeline> Vector_pipeline::create()
{
  return std::make_shared<Vector_pipeline>();
}
void Vector_pipeline::prepare(const std::shared_ptr<HAL::Device>&) {}
void Vector_pipeline::release_renderer_resources(const std::shared_ptr<HAL::Device>&)
{
  screen_image_renderer_.reset();
}
std::shared_ptr<HAL::Screen_image_renderer> Vector_pipeline::screen_image_renderer()
{
  if (!screen_image_renderer_)
    screen_image_renderer_ = HAL::Screen_image_renderer::create();
  return screen_image_renderer_;
}
void Vector_pipeline::realloc_graphics_hardware_resources() {}
void Vector_pipeline::bind_symbol_resources(const std::shared_ptr<Symbol>&, Symbol_resource_bind*) {}

void Vector_pipeline::set_selection_size(int points)
{
  const double px =
      std::trunc(points * static_cast<double>(pixels_per_inch()) / points_conversion_factor());
  if (px > 3.0) {
    int n = static_cast<int>(px);
    stored_selection_size = n % 2 == 0 ? n : n + 1;
  }
}

int Vector_pipeline::selection_size()
{
  return static_cast<int>(std::trunc(
      stored_selection_size * static_cast<double>(points_conversion_factor()) / pixels_per_inch()));
}

void Vector_pipeline::set_resource_request_manager(
    std::shared_ptr<Resource_request_manager> manager)
{
  resource_request_manager_ = std::move(manager);
}
std::shared_ptr<Resource_request_manager> Vector_pipeline::resource_request_manager() const
{
  return resource_request_manager_;
}

std::shared_ptr<Graphics_layer>
Graphics_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  return std::make_shared<Graphics_layer>(std::move(callback));
}

void Graphics_layer::initialize(std::shared_ptr<Spatial_reference> sr,
                                const std::vector<std::shared_ptr<Spatial_reference>>* supported,
                                const Geometry::Envelope_2D* extent)
{
  set_spatial_reference_(std::move(sr), supported);
  if (extent)
    set_extent(*extent);
  set_initialized_(true);
}

std::shared_ptr<Label_layer>
Label_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  return std::make_shared<Label_layer>(std::move(callback));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
