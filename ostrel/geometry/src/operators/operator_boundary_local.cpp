// The local boundary operator: boundaries of single geometries and of cursors
// over many, through the shared boundary computation.
#include "operator_boundary_local.h"

#include "geometry/operators/boundary.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"

namespace Wexo_ostrel {
namespace Geometry {

// Computes geometry boundaries for one geometry at once or for a stream lazily. Both execute()
// overloads end in Operator_boundary_cursor::calculate_boundary(): the single one calls it
// directly, the cursor one through next(), which pulls one input geometry per call. local() and
// from_engine() only look the operator up in a factory.
std::shared_ptr<Operator_boundary> Operator_boundary::local()
{
  return operator_from_factory<Operator_boundary>(*Operator_factory_local::get_instance(),
                                                  Type_boundary);
}

std::shared_ptr<Operator_boundary> Operator_boundary::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_boundary>(factory, Type_boundary);
}

std::shared_ptr<Geometry_cursor>
Operator_boundary_local::execute(const std::shared_ptr<Geometry_cursor>& geoms,
                                 Progress_tracker* progress) const
{
  return std::make_shared<Operator_boundary_cursor>(geoms, progress);
}

std::shared_ptr<Geometry> Operator_boundary_local::execute(const std::shared_ptr<Geometry>& geom,
                                                           Progress_tracker* progress) const
{
  return Operator_boundary_cursor::calculate_boundary(geom, progress);
}

Operator_boundary_cursor::Operator_boundary_cursor(const std::shared_ptr<Geometry_cursor>& input,
                                                   Progress_tracker* progress)
    : m_progress(progress)
{
  // Checked at construction, so a null input fails in execute() and not later at the first next().
  if (!input)
    throw_invalid_argument_exception("null input cursor for the boundary operator");
  m_input_cursor = input;
}

std::shared_ptr<Geometry> Operator_boundary_cursor::next()
{
  // Once the input has returned null it is not asked again; further calls return null from here.
  if (m_b_done)
    return nullptr;
  std::shared_ptr<Geometry> g = m_input_cursor->next();
  if (!g) {
    m_b_done = true;
    return nullptr;
  }
  // Taken before the boundary is computed, so the ID already names this geometry if the
  // computation throws.
  m_index = m_input_cursor->get_geometry_ID();
  return calculate_boundary(g, &m_progress);
}

std::shared_ptr<Geometry>
Operator_boundary_cursor::calculate_boundary(const std::shared_ptr<Geometry>& geom,
                                             Progress_tracker* progress)
{
  if (!geom)
    throw_invalid_argument_exception("null geometry for the boundary operator");
  std::unique_ptr<Geometry> b = Boundary::calculate(*geom, progress);
  // A null result is replaced by a Point built from the input's description, so a null from next()
  // can only mean the end of the stream.
  if (b)
    return std::shared_ptr<Geometry>(std::move(b));
  return std::make_shared<Point>(geom->get_description());
}

} // namespace Geometry
} // namespace Wexo_ostrel
