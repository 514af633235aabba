// The reporting calls of long geometry computations: the caller's callback
// hears that work is still going on, and nothing happens without one.
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

void geometry_progress(Progress_tracker* tracker)
{
  if (tracker != nullptr)
    geometry_progress(*tracker);
}

void geometry_progress(const Progress_tracker& tracker)
{
  if (tracker.get_callback() != nullptr)
    tracker.get_callback()(tracker.get_user_data());
}

} // namespace Geometry
} // namespace Wexo_ostrel
