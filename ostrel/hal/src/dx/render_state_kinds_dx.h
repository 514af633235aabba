// The render-state kinds the Direct3D back ends translate. A kind number
// from outside the layer (a newer caller, a corrupted map) is skipped with
// a log line rather than written to the standard output, so that the other
// pending states of the same call still take effect.
#pragma once

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// True for the kinds 0 to 14; any other kind logs one line under "Ostrel".
bool known_render_state_kind(int kind);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
