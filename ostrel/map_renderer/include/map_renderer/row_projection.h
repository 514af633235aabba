// How the rows of a feature source stored in one coordinate system reach a
// map shown in another: each row's geometry forward into the map's system,
// and the map's areas back into the source's for the row queries. The
// feature source layer makes one for its map; its label side takes it once
// for each pass, so that one pass reads every row the same way.
//
// Immutable once made; any thread may use one at the same time.
#pragma once

#include "geometry/envelope_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
namespace Map_renderer {

class Row_projection {
public:
  virtual ~Row_projection() = default;
  // The geometry in the map's system; null when nothing of it lies where
  // the map's system reaches, and for a null geometry.
  virtual std::shared_ptr<Geometry::Geometry>
  to_map(const std::shared_ptr<Geometry::Geometry>& geometry) const = 0;
  // The map's area that a source area covers; empty when none of it can be
  // shown.
  virtual Geometry::Envelope_2D to_map(const Geometry::Envelope_2D& source_area) const = 0;
  // A source area that holds every place of the map area, within the
  // source's world; empty when the map area lies off the earth.
  virtual Geometry::Envelope_2D to_source(const Geometry::Envelope_2D& map_area) const = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
