// The least forms of the services the core map drives but does not own:
// the special layers' factories and the canvas drawable's binding locks.
#include <atomic>
#include <cmath>
#include <mutex>

#include "map_renderer/canvas_layer.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/renderer_settings.h"

namespace Wexo_ostrel {
namespace Map_renderer {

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
