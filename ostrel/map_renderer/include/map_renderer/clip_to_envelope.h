// Cuts a geometry to an envelope with the geometry engine's clip operator,
// asked of the operator factory, so that the parts far outside the view are
// not drawn. A geometry wholly inside comes back as it is.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

// Null when nothing of the geometry lies inside. A geometry reaching out
// to an infinity or NaN that the clip refuses is taken as nothing inside;
// a finite one the clip refuses throws its error.
std::shared_ptr<Geometry::Geometry> clip_to_envelope(const std::shared_ptr<Geometry::Geometry>& g,
                                                     const Geometry::Envelope_2D& envelope);

// As clip_to_envelope, but every refusal of the clip throws: for shapes the
// caller made, whose errors are the caller's to see.
std::shared_ptr<Geometry::Geometry>
clip_to_envelope_or_throw(const std::shared_ptr<Geometry::Geometry>& g,
                          const Geometry::Envelope_2D& envelope);

} // namespace Map_renderer
} // namespace Wexo_ostrel
