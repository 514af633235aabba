// Kind check shared by the Direct3D 9 and 11 translations.
#include "dx/render_state_kinds_dx.h"

#include "hal/render_state.h"
#include "platform/system_log.h"

#include <variant>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

bool known_render_state_kind(int kind)
{
  if (kind >= 0 && kind < static_cast<int>(std::variant_size_v<Render_state::Value>))
    return true;
  Platform::log_print(Platform::log_warn, "Ostrel",
                      "Direct3D back end: render-state kind %d ignored", kind);
  return false;
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
