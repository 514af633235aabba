// The engine's buffer and project operators, reached through the local
// operator factory. The buffer is planar in map units, so the map's
// reference adds nothing to it (the tolerance comes from the geometry).
// The projection between the map's references has no calling form here
// yet and takes its failure path.
#include "map_renderer/location_operators.h"

#include <atomic>

#include "common/exception.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_buffer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// True when the local factory hands out an operator of the type.
bool engine_has(Geometry::Operator::Operator_type type)
{
  try {
    const auto& factory = Geometry::Operator_factory_local::get_instance();
    return factory && factory->get_operator(type) != nullptr;
  } catch (const Common::Exception&) {
    return false;
  }
}

std::shared_ptr<Location_operators>& installed()
{
  static std::shared_ptr<Location_operators> operators;
  return operators;
}

} // namespace

std::shared_ptr<Geometry::Geometry>
Location_operators::buffer(const std::shared_ptr<Geometry::Geometry>& geometry,
                           const std::shared_ptr<Spatial_reference>&, double distance)
{
  if (!geometry || !engine_has(Geometry::Operator::Type_buffer))
    return nullptr;
  return Geometry::Operator_buffer::local()->execute(geometry, nullptr, distance, nullptr);
}

bool Location_operators::project(const std::shared_ptr<Spatial_reference>&,
                                 const std::shared_ptr<Spatial_reference>&, Geometry::Point_2D&)
{
  if (!engine_has(Geometry::Operator::Type_project))
    return false;
  // The project operator and the projection transformation between the
  // map's references are not declared by the engine.
  return false;
}

std::shared_ptr<Location_operators> Location_operators::current()
{
  static const std::shared_ptr<Location_operators> engine = std::make_shared<Location_operators>();
  std::shared_ptr<Location_operators> o = std::atomic_load(&installed());
  return o ? o : engine;
}

void Location_operators::set_current(std::shared_ptr<Location_operators> operators)
{
  std::atomic_store(&installed(), std::move(operators));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
