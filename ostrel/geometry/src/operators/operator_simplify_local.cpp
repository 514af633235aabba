// The simplify operators only adapt arguments: the work is the simplify
// helper's, one geometry at a time as the cursor is pulled.
#include "operator_simplify_local.h"

#include "overlay/operator_simplify_local_helper.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Adapts single geometries and cursors to the simplify helper under two rule sets, feature and
// OGC. A single geometry is wrapped in a one-item cursor and sent through the cursor overload,
// whose result is pulled once, so both ways in share one path. That overload only builds an
// OperatorSimplifyCursor; the work happens in its next, which pulls an input, records its ID,
// reports progress and calls the helper chosen by the ogc flag. The simplicity tests bypass the
// cursor and reduce the helper's numeric answer to a bool.
std::shared_ptr<Geometry> first_of(const std::shared_ptr<Geometry_cursor>& cursor)
{
  return cursor->next();
}
} // namespace

std::shared_ptr<Operator_simplify> Operator_simplify::local()
{
  return operator_from_factory<Operator_simplify>(*Operator_factory_local::get_instance(),
                                                  Type_simplify);
}

std::shared_ptr<Operator_simplify> Operator_simplify::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_simplify>(factory, Type_simplify);
}

std::shared_ptr<Operator_simplify_OGC> Operator_simplify_OGC::local()
{
  return operator_from_factory<Operator_simplify_OGC>(*Operator_factory_local::get_instance(),
                                                      Type_simplify_OGC);
}

std::shared_ptr<Operator_simplify_OGC> Operator_simplify_OGC::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_simplify_OGC>(factory, Type_simplify_OGC);
}

// The inner execute resolves to the cursor overload, because its first argument is a cursor and
// not a geometry. The temporary cursor lives until the full expression ends, which is long enough
// for first_of to pull from it.
std::shared_ptr<Geometry> Operator_simplify::execute(const std::shared_ptr<Geometry>& geometry,
                                                     const std::shared_ptr<Spatial_reference>& sr,
                                                     bool force, Progress_tracker* tracker) const
{
  return first_of(execute(std::make_shared<Simple_geometry_cursor>(geometry), sr, force, tracker));
}

std::shared_ptr<Geometry>
Operator_simplify_OGC::execute(const std::shared_ptr<Geometry>& geometry,
                               const std::shared_ptr<Spatial_reference>& sr, bool force,
                               Progress_tracker* tracker) const
{
  return first_of(execute(std::make_shared<Simple_geometry_cursor>(geometry), sr, force, tracker));
}

// Only a positive result from the helper counts as simple; zero and negative values both come back
// as false. A caller who needs the reason has to pass a result object.
bool Operator_simplify_local::is_simple_as_feature(const Geometry& geometry,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   bool force, Non_simple_result* result,
                                                   Progress_tracker* tracker) const
{
  return OperatorSimplifyLocalHelper::is_simple_as_feature(geometry, sr, force, result, tracker) >
         0;
}

bool Operator_simplify_local::is_simple_planar_DO_NOT_USE(
    const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr, bool force,
    Non_simple_result* result, Progress_tracker* tracker) const
{
  return OperatorSimplifyLocalHelper::is_simple_planar(geometry, sr, force, result, tracker) > 0;
}

// Nothing is simplified here: errors in a geometry surface when the returned cursor reaches it,
// not in this call.
std::shared_ptr<Geometry_cursor>
Operator_simplify_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                 const std::shared_ptr<Spatial_reference>& sr, bool force,
                                 Progress_tracker* tracker) const
{
  return std::make_shared<OperatorSimplifyCursor>(geometries, sr, force, tracker, false);
}

bool Operator_simplify_OGC_local::is_simple(const Geometry& geometry,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            bool force, Non_simple_result* result,
                                            Progress_tracker* tracker) const
{
  return OperatorSimplifyLocalHelper::is_simple_OGC(geometry, sr, force, result, tracker) > 0;
}

// Differs from the feature version only in the last argument, which selects the OGC rules in
// simplify_.
std::shared_ptr<Geometry_cursor>
Operator_simplify_OGC_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                     const std::shared_ptr<Spatial_reference>& sr, bool force,
                                     Progress_tracker* tracker) const
{
  return std::make_shared<OperatorSimplifyCursor>(geometries, sr, force, tracker, true);
}

OperatorSimplifyCursor::OperatorSimplifyCursor(const std::shared_ptr<Geometry_cursor>& input,
                                               const std::shared_ptr<Spatial_reference>& sr,
                                               bool force, Progress_tracker* tracker, bool ogc)
    : m_input(input), m_sr(sr), m_tracker(tracker), m_force(force), m_ogc(ogc)
{
  // Checked at construction so that a missing input fails in the execute call itself and not at
  // the first next.
  if (!input)
    throw_invalid_argument_exception("");
}

std::shared_ptr<Geometry> OperatorSimplifyCursor::next()
{
  std::shared_ptr<Geometry> geometry = m_input->next();
  // A null from the input marks its end. The stored ID is left alone, so get_geometry_ID still
  // gives the ID of the last geometry pulled.
  if (!geometry)
    return nullptr;
  // The ID has to be read after the input has advanced, when it belongs to the geometry just
  // pulled. It is stored before simplification, so it is already current if the helper throws.
  m_geometry_id = m_input->get_geometry_ID();
  geometry_progress(m_tracker);
  return simplify_(geometry);
}

std::shared_ptr<Geometry>
OperatorSimplifyCursor::simplify_(const std::shared_ptr<Geometry>& geometry)
{
  // next has already returned on null, so this holds the precondition within the method itself.
  if (!geometry)
    throw_invalid_argument_exception("");
  if (m_ogc)
    return OperatorSimplifyLocalHelper::simplify_OGC(geometry, m_sr, m_force, &m_tracker);
  return OperatorSimplifyLocalHelper::SimplifyAsFeature(geometry, m_sr, m_force, &m_tracker);
}

} // namespace Geometry
} // namespace Wexo_ostrel
