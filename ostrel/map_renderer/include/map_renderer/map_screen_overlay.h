// Something drawn over the finished map in screen space (a scale bar, a
// compass); overlays are drawn in ascending z order after everything else.
#pragma once

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
}
namespace Map_renderer {

class Display_properties;
class Vector_pipeline;

class Map_screen_overlay {
public:
  virtual ~Map_screen_overlay() = default;

  // Unique in the process, taken from a counter at construction.
  std::uint32_t id() const { return id_; }
  virtual int z_value() const { return 0; }
  // Needs a redraw.
  virtual bool dirty() const { return false; }
  virtual void draw(const std::shared_ptr<HAL::Device>& device,
                    const std::shared_ptr<Display_properties>& display_properties,
                    const std::shared_ptr<Vector_pipeline>& pipeline, float scale) = 0;
  virtual void release_graphics_hardware_resources() {}

protected:
  Map_screen_overlay();

private:
  const std::uint32_t id_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
