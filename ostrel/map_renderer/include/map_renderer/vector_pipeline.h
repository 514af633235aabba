// The GPU vector pipeline shared by a map's graphics and labels, as the map
// drives it: made with the map, prepared at every frame, its GPU resources
// released on pause and made again on resume. The selection size (device
// pixels, even, at least 4) is process-wide.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Screen_image_renderer;
}
namespace Map_renderer {

class Resource_request_manager;
class Symbol;
class Symbol_resource_bind;

class Vector_pipeline {
public:
  // Null on failure.
  static std::shared_ptr<Vector_pipeline> create();

  void prepare(const std::shared_ptr<HAL::Device>& device);
  void release_renderer_resources(const std::shared_ptr<HAL::Device>& device);
  void realloc_graphics_hardware_resources();

  // In points; stored in device pixels only when that gives more than 3.
  static void set_selection_size(int points);
  static int selection_size();

  void set_resource_request_manager(std::shared_ptr<Resource_request_manager> manager);
  std::shared_ptr<Resource_request_manager> resource_request_manager() const;
  // Fetches what the symbol needs from outside (pictures by URL) for the
  // layer that draws it. No symbol kind built so far carries such
  // resources, so there is nothing to fetch yet.
  void bind_symbol_resources(const std::shared_ptr<Symbol>& symbol, Symbol_resource_bind* binder);
  // Draws screen-space images (overlays); made on first use, render thread.
  std::shared_ptr<HAL::Screen_image_renderer> screen_image_renderer();

private:
  std::shared_ptr<Resource_request_manager> resource_request_manager_;
  std::shared_ptr<HAL::Screen_image_renderer> screen_image_renderer_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
