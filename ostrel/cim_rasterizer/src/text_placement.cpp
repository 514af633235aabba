// Text placements are property sets of their own class, so that a clone of
// one is again a text placement; placing a label is the registered text
// operator's work.
#include "cim_rasterizer/text_placement.h"

#include "cim_rasterizer/carto_operator_factory.h"
#include "cim_rasterizer/text_placement_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::unique_ptr<Property_set> Text_placement::create_instance() const
{
  return std::make_unique<Text_placement>();
}

std::shared_ptr<Text_transformation_cursor>
Text_placement::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                        const Geometry::Envelope_2D& symbol_extent, double units_per_point) const
{
  const Property_set_type type = get_type();
  if (type < text_placement_point || type > text_placement_area)
    return std::make_shared<Empty_text_transfo_cursor>();
  const auto op = std::static_pointer_cast<Text_placement_operator>(
      Carto_operator_factory::get_instance()->get_operator(
          static_cast<Carto_operator::Carto_operator_type>(type)));
  return op->execute(geometry, this, units_per_point, symbol_extent);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
