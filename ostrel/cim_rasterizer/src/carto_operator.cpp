// Out-of-line destructors anchor the operator bases' virtual tables here.
#include "cim_rasterizer/carto_operator.h"
#include "cim_rasterizer/text_placement_operator.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

Carto_operator::~Carto_operator() = default;
Geometric_effect_operator::~Geometric_effect_operator() = default;
Marker_placement_operator::~Marker_placement_operator() = default;
Text_placement_operator::~Text_placement_operator() = default;

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
