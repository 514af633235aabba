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

// The leak report's line for a held object: a blank and the object's own
// print; nothing for an empty pointer.
template <typename Pointer>
void print_held(std::ostream& out, const Pointer& object)
{
  if (!object)
    return;
  out << ' ';
  object->print(out);
}

} // namespace HAL
} // namespace Wexo_ostrel
