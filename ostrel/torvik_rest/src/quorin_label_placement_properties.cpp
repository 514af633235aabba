// Field writer, reader and equality of the full placement set, made from its
// member list (quorin_label_placement_properties.h).
#include "torvik_rest/quorin_label_placement_properties.h"

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

TORVIK_REST_DEFINE_CIM_OBJECT(Quorin_label_placement_properties, TORVIK_REST_PLACEMENT_MEMBERS_)

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
