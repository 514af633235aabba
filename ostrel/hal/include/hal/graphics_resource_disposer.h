// Where code that drops GPU objects off the render thread hands them, so
// that they are destroyed on the render thread at its next frame.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace HAL {

class Graphics_hardware_resource;

class Graphics_resource_disposer {
public:
  virtual void dispose_gpresource(const std::shared_ptr<Graphics_hardware_resource>& resource) = 0;

protected:
  ~Graphics_resource_disposer() = default;
};

} // namespace HAL
} // namespace Wexo_ostrel
