// The operators that place a label on one geometry: where its anchor is,
// how the text is moved and turned about it, and which point of the text's
// box sits on the anchor. The text itself is not laid out here.
#pragma once

#include "cim_rasterizer/carto_operator.h"
#include "cim_rasterizer/transformation_cursor.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Text_placement_operator : public Carto_operator {
public:
  ~Text_placement_operator() override;
  // The placement is computed here; the cursor only hands it out. Offsets
  // and the symbol extent are in text units (points) and are not scaled,
  // so the scale is not used. The extent is the box around the anchor that
  // the symbol's own drawing occupies.
  virtual std::shared_ptr<Text_transformation_cursor>
  execute(const std::shared_ptr<Geometry::Geometry>& geometry, const Property_set* properties,
          double scale, const Geometry::Envelope_2D& symbol_extent) const = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
