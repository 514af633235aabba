// The engine's buffer and project operators, reached through the local
// operator factory. Neither operator is registered with the factory yet,
// and the engine declares no interface for them to be called through, so
// both take their failure path: the factory's "Unsupported operator." is
// the answer, and an operator it might return cannot be used here yet.
#include "map_renderer/location_operators.h"

#include <atomic>

#include "common/exception.h"
#include "geometry/operator.h"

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
                           const std::shared_ptr<Spatial_reference>&, double)
{
  if (!geometry || !engine_has(Geometry::Operator::Type_buffer))
    return nullptr;
  // The buffer operator's calling interface is not declared by the engine.
  return nullptr;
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
