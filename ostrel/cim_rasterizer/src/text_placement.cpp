// Text placements are plain property sets of their own class, so that a
// clone of one is again a text placement.
#include "cim_rasterizer/text_placement.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::unique_ptr<Property_set> Text_placement::create_instance() const
{
  return std::make_unique<Text_placement>();
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
