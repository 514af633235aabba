// The clip operator; the per-type work is the clipper's.
#include "operator_clip_local.h"

#include "overlay/clipper.h"
#include "model/internal_utils.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

// Wraps the clipper in a pull cursor: each next() takes one geometry from the input, records its
// ID and returns the clipped result. The cursor overload does no clipping itself, so work happens
// only as results are pulled. The single-geometry overload runs the same cursor once over a
// one-item input. The tolerance is computed in the constructor and shared by all clips of that
// cursor.
std::shared_ptr<Geometry_cursor>
Operator_clip_local::execute(const std::shared_ptr<Geometry_cursor>& inputs,
                             const Envelope_2D& extent,
                             const std::shared_ptr<Spatial_reference>& sr, Progress_tracker*) const
{
  return std::make_shared<OperatorClipCursor>(inputs, extent, sr);
}

std::shared_ptr<Geometry> Operator_clip_local::execute(const std::shared_ptr<Geometry>& geometry,
                                                       const Envelope_2D& extent,
                                                       const std::shared_ptr<Spatial_reference>& sr,
                                                       Progress_tracker*) const
{
  // Both cursors live in this frame: a single clip makes no allocation of
  // its own beyond the clipper's.
  Simple_geometry_cursor input(geometry);
  // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing, so
  // the null check passes and nothing deletes the stack object. The input must outlive the cursor,
  // hence the order of declaration.
  const std::shared_ptr<Geometry_cursor> borrowed(std::shared_ptr<Geometry_cursor>{}, &input);
  OperatorClipCursor cursor(borrowed, extent, sr);
  return cursor.next();
}

OperatorClipCursor::OperatorClipCursor(const std::shared_ptr<Geometry_cursor>& inputs,
                                       const Envelope_2D& extent,
                                       const std::shared_ptr<Spatial_reference>& sr)
    : m_input(inputs), m_sr(sr), m_extent(extent)
{
  if (!inputs)
    throw_invalid_argument_exception("");
  // The tolerance comes from the clip extent, not from the geometries, so it is the same for the
  // whole stream.
  m_tolerance = Internal_utils::calculate_tolerance_from_geometry(sr.get(), extent, false);
}

std::shared_ptr<Geometry> OperatorClipCursor::next()
{
  std::shared_ptr<Geometry> g = m_input->next();
  if (!g)
    return nullptr;
  m_geometry_id = m_input->get_geometry_ID();
  return Clipper::clip(g, m_extent, m_tolerance, 0.0);
}

} // namespace Geometry
} // namespace Wexo_ostrel
