// The auto-complete operator. The existing polygons are merged by the union
// operator first, so only space outside all of them can become new
// polygons; the faces themselves come from the overlay engine. All work
// happens in the first next(), which reads both inputs to their end.
#include "operator_auto_complete_local.h"

#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "overlay/topological_operations.h"

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_union.h"

namespace Wexo_ostrel {
namespace Geometry {

// Completes polygons from polylines drawn beside existing ones. execute() wraps the polygon input
// in a union cursor and hands it, with the polylines, to an Operator_auto_complete_cursor. That
// cursor loads both into one Edit_shape, derives a tolerance from their joint extent and keeps the
// engine's output in m_result, from which next() serves geometries one at a time. local() and
// from_engine() differ only in the factory they look the operator up in.
std::shared_ptr<Operator_auto_complete> Operator_auto_complete::local()
{
  return operator_from_factory<Operator_auto_complete>(*Operator_factory_local::get_instance(),
                                                       Type_auto_complete);
}

std::shared_ptr<Operator_auto_complete>
Operator_auto_complete::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_auto_complete>(factory, Type_auto_complete);
}

std::shared_ptr<Geometry_cursor>
Operator_auto_complete_local::execute(const std::shared_ptr<Geometry_cursor>& polygons,
                                      const std::shared_ptr<Geometry_cursor>& polylines,
                                      const std::shared_ptr<Spatial_reference>& sr,
                                      Progress_tracker* progress) const
{
  const std::shared_ptr<Operator_union> union_op = Operator_union::from_engine(*get_engine());
  return std::make_shared<Operator_auto_complete_cursor>(union_op->execute(polygons, sr, progress),
                                                         polylines, sr, progress);
}

Operator_auto_complete_cursor::Operator_auto_complete_cursor(
    std::shared_ptr<Geometry_cursor> polygons, std::shared_ptr<Geometry_cursor> polylines,
    std::shared_ptr<Spatial_reference> sr, Progress_tracker* progress)
    : m_polygons(std::move(polygons)), m_polylines(std::move(polylines)), m_sr(std::move(sr)),
      m_progress(progress)
{
}

std::shared_ptr<Geometry> Operator_auto_complete_cursor::next()
{
  if (m_first_call) {
    // Cleared before the work rather than after it, so a call that throws is never followed by a
    // second run over half-read cursors.
    m_first_call = false;
    try {
      perform_operation();
    } catch (...) {
      m_failure = std::current_exception();
    }
  }
  if (m_failure)
    std::rethrow_exception(m_failure);
  // m_result stays null when there was no usable polyline; every call then reports the end of the
  // stream.
  return m_result ? m_result->next() : nullptr;
}

void Operator_auto_complete_cursor::perform_operation()
{
  auto shape = std::make_shared<Edit_shape>();
  Envelope_2D extent;
  // -1 until the first usable polyline creates a geometry in the shape; later ones are appended to
  // that same geometry, so the engine gets a single id for them all. Three polylines make one
  // add_geometry and two append_geometry calls.
  int polylines = -1;
  while (const std::shared_ptr<Geometry> g = m_polylines->next()) {
    if (g->is_empty() || g->get_geometry_type() != Geometry::enum_polyline)
      continue;
    if (polylines == -1)
      polylines = shape->add_geometry(*g);
    else
      shape->append_geometry(polylines, *g);
    Envelope_2D e;
    g->query_envelope(e);
    extent.merge(e);
  }
  // Returning here leaves the polygon cursor unread, so its union is never pulled when there is
  // nothing to complete with.
  if (polylines == -1)
    return;
  while (const std::shared_ptr<Geometry> g = m_polygons->next()) {
    // Tests the area bit, not one type, so any areal geometry is taken; each becomes a geometry of
    // its own in the shape.
    if (g->is_empty() || (g->get_geometry_type() & Geometry::enum_area_bit) == 0)
      continue;
    shape->add_geometry(*g);
    Envelope_2D e;
    g->query_envelope(e);
    extent.merge(e);
  }
  // Must follow both loops: the tolerance depends on the extent, which is complete only once every
  // polyline and polygon is merged into it.
  const double tolerance =
      Internal_utils::calculate_tolerance_from_geometry(m_sr.get(), extent, true);
  m_result = Topological_operations::auto_complete(shape, polylines, tolerance, &m_progress);
}

} // namespace Geometry
} // namespace Wexo_ostrel
