// The clip used before drawing: the operator factory is asked once per
// process for its clip operator; a factory without one ("Unsupported
// operator.") leaves geometries unclipped, rejecting only those whose
// envelope misses the clip envelope. A geometry out to an infinity that the
// operator refuses (a segment from one infinity to the other crosses a side
// at no position) has nothing to draw or hit, as the tessellator makes
// nothing of it; a finite geometry keeps the operator's error.
#include "map_renderer/clip_to_envelope.h"

#include "common/exception.h"
#include "geometry/operators/operator_clip.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

const Geometry::Operator_clip* clip_operator()
{
  static const std::shared_ptr<Geometry::Operator_clip> clip =
      []() -> std::shared_ptr<Geometry::Operator_clip> {
    try {
      return Geometry::Operator_clip::local();
    } catch (const Common::Exception&) {
      return nullptr;
    }
  }();
  return clip.get();
}

std::shared_ptr<Geometry::Geometry> clip(const std::shared_ptr<Geometry::Geometry>& g,
                                         const Geometry::Envelope_2D& envelope, bool quiet)
{
  if (!g || g->is_empty() || envelope.is_empty())
    return nullptr;
  Geometry::Envelope_2D extent;
  g->query_envelope(extent);
  if (!extent.is_intersecting(envelope))
    return nullptr;
  if (extent.xmin >= envelope.xmin && extent.ymin >= envelope.ymin &&
      extent.xmax <= envelope.xmax && extent.ymax <= envelope.ymax)
    return g;
  const Geometry::Operator_clip* op = clip_operator();
  if (!op)
    return g;
  std::shared_ptr<Geometry::Geometry> cut;
  if (quiet && !has_finite_bounds(extent)) {
    try {
      cut = op->execute(g, envelope, nullptr, nullptr);
    } catch (const Common::Invalid_argument_exception&) {
      return nullptr;
    }
  } else {
    cut = op->execute(g, envelope, nullptr, nullptr);
  }
  if (!cut || cut->is_empty())
    return nullptr;
  return cut;
}

} // namespace

std::shared_ptr<Geometry::Geometry> clip_to_envelope(const std::shared_ptr<Geometry::Geometry>& g,
                                                     const Geometry::Envelope_2D& envelope)
{
  return clip(g, envelope, true);
}

std::shared_ptr<Geometry::Geometry>
clip_to_envelope_or_throw(const std::shared_ptr<Geometry::Geometry>& g,
                          const Geometry::Envelope_2D& envelope)
{
  return clip(g, envelope, false);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
