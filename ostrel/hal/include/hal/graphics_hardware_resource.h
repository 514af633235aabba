// Base of every GPU resource; print feeds the map's leak report.
#pragma once

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

class Graphics_hardware_resource {
public:
  virtual ~Graphics_hardware_resource() = default;
  virtual void print(std::ostream& out) const = 0;
};

} // namespace HAL
} // namespace Wexo_ostrel
