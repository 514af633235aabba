// The pacing of a map's pulse thread: pulses follow each other every period
// unless one takes longer, which is then followed at once; pulses never
// overlap. Apart from the thread so that the pacing can be driven by a
// hand-advanced clock.
#pragma once

#include <atomic>
#include <functional>

#include "map_renderer/clock.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Sleeps one period, then pulses until the stop flag is found set (the flag
// is cleared as it is read). After each pulse sleeps the rest of the
// period, in whole milliseconds.
void run_pulse_loop(Clock& clock, unsigned period_ms, std::atomic<bool>& stop,
                    const std::function<void()>& pulse);

} // namespace Map_renderer
} // namespace Wexo_ostrel
