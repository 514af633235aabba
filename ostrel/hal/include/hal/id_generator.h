// Per-class identifiers of bindable GPU objects. The bind helper compares
// identifiers, not addresses, so a new object at a freed address is never
// mistaken for the bound one.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {

template <typename Class>
class Id_generator {
public:
  // 0 for the first object of the class, then one more for each.
  static std::int32_t next_id() { return next_++; }

private:
  // Render thread only, like every GPU object.
  static inline std::int32_t next_ = 0;
};

} // namespace HAL
} // namespace Wexo_ostrel
