// The reshape operator's place in the operator factory; the reshaping
// itself is the reshaper's.
#include "geometry/operators/operator_reshape.h"
#include "operator_reshape_local.h"
#include "overlay/reshaper.h"

namespace Wexo_ostrel {
namespace Geometry {

// Finds the reshape operator in a factory under Type_reshape and forwards the work to the static
// reshaper. One lookup uses the shared local factory, the other a factory the caller supplies.
std::shared_ptr<Operator_reshape> Operator_reshape::local()
{
  return operator_from_factory<Operator_reshape>(*Operator_factory_local::get_instance(),
                                                 Type_reshape);
}

std::shared_ptr<Operator_reshape> Operator_reshape::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_reshape>(factory, Type_reshape);
}

std::shared_ptr<Multi_path>
Operator_reshape_local::execute(const Multi_path& geometry, const Polyline& reshaper,
                                const std::shared_ptr<Spatial_reference>& sr,
                                Progress_tracker* progress) const
{
  // Arguments are passed on unchecked, so empty input and progress handling are left to the
  // reshaper.
  return Reshaper::reshape(geometry, reshaper, sr, progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
