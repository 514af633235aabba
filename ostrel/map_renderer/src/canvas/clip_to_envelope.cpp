// The clip used before drawing: the operator factory is asked once per
// process whether a clip operator exists; while it answers "Unsupported
// operator." geometries are passed on unclipped, rejecting only those whose
// envelope misses the clip envelope.
#include "map_renderer/clip_to_envelope.h"

#include "common/exception.h"
#include "geometry/operators/operator_clip.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

bool clip_operator_available()
{
  static const bool available = [] {
    try {
      return Geometry::Operator_clip::local() != nullptr;
    } catch (const Common::Exception&) {
      return false;
    }
  }();
  return available;
}

} // namespace

std::shared_ptr<Geometry::Geometry> clip_to_envelope(const std::shared_ptr<Geometry::Geometry>& g,
                                                     const Geometry::Envelope_2D& envelope)
{
  if (!g || g->is_empty() || envelope.is_empty())
    return nullptr;
  Geometry::Envelope_2D extent;
  g->query_envelope(extent);
  if (!extent.is_intersecting(envelope))
    return nullptr;
  // The clip interface has no execute operation yet; once it has, the cut
  // goes here for clip_operator_available().
  (void)clip_operator_available();
  return g;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
