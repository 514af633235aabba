// The extend operator adds nothing to the engine: arguments and result pass
// through unchanged, so the operator and the engine cannot disagree.
#include "operator_extend_local.h"

#include "construct/extender.h"
#include "geometry/polyline.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Polyline>
Operator_extend_local::execute(const Polyline& polyline, const Polyline& extender,
                               const std::shared_ptr<Spatial_reference>& sr, int options,
                               Progress_tracker* progress) const
{
  return Extender::extend(polyline, extender, sr, options, progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
