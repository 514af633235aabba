// Field writers, readers and equality of the nested placement groups, made
// from their member lists (quorin_sub_properties.h).
#include "torvik_rest/quorin_sub_properties.h"

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_external_zone_priorities, TORVIK_REST_EXTERNAL_ZONE_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_internal_zone_priorities, TORVIK_REST_INTERNAL_ZONE_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_strategy_priorities, TORVIK_REST_STRATEGY_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_offset_along_line_properties,
                              TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_rotation_properties, TORVIK_REST_ROTATION_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_stacking_separator, TORVIK_REST_SEPARATOR_MEMBERS_)
TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_label_stacking_properties, TORVIK_REST_STACKING_MEMBERS_)

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
