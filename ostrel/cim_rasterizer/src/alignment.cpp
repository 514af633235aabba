// Alignments are property sets of their own class, so that a clone of one
// is again an alignment. The resolved offset is not a member and is not
// copied: the drawing helper works it out again for each copy.
#include "cim_rasterizer/alignment.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

std::unique_ptr<Property_set> Alignment::create_instance() const
{
  return std::make_unique<Alignment>();
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
