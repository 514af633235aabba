// The local generalize operator: the factory's entry points over the
// generalize cursor.
#include "operator_generalize_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/progress_tracker.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Operator_generalize> Operator_generalize::local()
{
  return operator_from_factory<Operator_generalize>(*Operator_factory_local::get_instance(),
                                                    Type_generalize);
}

std::shared_ptr<Operator_generalize> Operator_generalize::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_generalize>(factory, Type_generalize);
}

std::shared_ptr<Geometry_cursor>
Operator_generalize_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                   double max_deviation, bool remove_degenerate_parts,
                                   Progress_tracker* progress) const
{
  return std::make_shared<OperatorGeneralizeCursor>(geometries, max_deviation,
                                                    remove_degenerate_parts, progress);
}

std::shared_ptr<Geometry>
Operator_generalize_local::execute(const std::shared_ptr<Geometry>& geometry, double max_deviation,
                                   bool remove_degenerate_parts, Progress_tracker* progress) const
{
  if (!geometry)
    throw_invalid_argument_exception("null param is not allowed.");
  OperatorGeneralizeCursor cursor(nullptr, max_deviation, remove_degenerate_parts, progress);
  return cursor.generalize(geometry);
}

} // namespace Geometry
} // namespace Wexo_ostrel
