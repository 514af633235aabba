// How many of the engine's tasks are scheduled on its dispatching schedulers
// and not yet done (run or dropped). A task that schedules its next step does
// so before it is done itself, so the count reaches zero only once a chain of
// steps has ended: whoever is about to release the schedulers (a test at its
// end) can wait for that instead of sleeping a while.
#pragma once

namespace Wexo_ostrel {
namespace Common {

int pending_engine_tasks();

} // namespace Common
} // namespace Wexo_ostrel
