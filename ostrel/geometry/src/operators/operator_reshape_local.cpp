// The reshape operator's place in the operator factory. The reshaping
// algorithm itself is not part of this engine yet; its one documented
// refusal (a reshaping line of several paths) is answered here, every other
// call stops at the seam rather than returning a guess.
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_reshape.h"
#include "operator_reshape_local.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Operator_reshape> Operator_reshape::local() {
  return operator_from_factory<Operator_reshape>(*Operator_factory_local::get_instance(), Type_reshape);
}

std::shared_ptr<Operator_reshape> Operator_reshape::from_engine(Operator_factory& factory) {
  return operator_from_factory<Operator_reshape>(factory, Type_reshape);
}

std::shared_ptr<Multi_path> Operator_reshape_local::execute(const Multi_path& geometry, const Polyline& reshaper,
                                                            const std::shared_ptr<Spatial_reference>&,
                                                            Progress_tracker*) const {
  if (reshaper.get_path_count() > 1)
    throw_not_implemented_exception("");
  if (geometry.is_empty() || reshaper.is_empty())
    return nullptr;
  throw_not_implemented_exception("Reshaper::reshape");
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
