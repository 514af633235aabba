// Reading and writing one property set (an effect, a placement or an
// alignment) as a JSON object, driven by the definition tables: the
// object's "type" member picks the definition, and each member is stored
// under its definition's key as its value kind says. The symbol reader and
// writer call these for every effect, placement and alignment they meet.
#pragma once

#include "cim_rasterizer/property_set_def.h"

#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
namespace Cim_rasterizer {

// From the parser's current token: an object whose "type" names a
// definition of the table gives the target that type and the members the
// definition knows. Any other value, or an object of an unknown type, is
// passed over whole and leaves the target as it was. The parser is left on
// the value's last token. A member of the wrong form throws (the parser's
// invalid-token exception, or std::invalid_argument for enumerations and
// texts); nothing is caught here.
void import_property_set(Common::JSON_parser& parser, const Property_set_def* table, unsigned count,
                         Property_set& target);
// The members of the object the parser stands on, up to its closing brace.
void import_property_set(Common::JSON_parser& parser, const Property_def* members, unsigned count,
                         Property_set& target);
// One value, from the parser's current token, stored under the key.
void import_property(Common::JSON_parser& parser, const Property_def& def, Property_set& target);

// Appends the set as a JSON object, or nothing when the table has no
// definition of its type. Members follow the set's storage order. Where
// two definitions share the type, the first that can hold every stored
// member and enumeration value is written. A number that is NaN or
// infinite, or a list holding one, is left out, since JSON cannot hold it;
// a stored enumeration value the table does not name is written as the
// integer, so that it reads back unchanged; a value stored as another kind
// than its member's is left out.
void export_property_set(const Property_set& set, const Property_set_def* table, unsigned count,
                         std::string& out);
// The members after the "type" member, each preceded by a comma.
void export_property_set(const Property_set& set, const Property_def* members, unsigned count,
                         std::string& out);

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
