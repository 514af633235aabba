// Field definitions: the rules that tie a field's type to what may be done
// with it, applied by the constructor and by set_type alike.
#include "geodatabase/field_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Field_definition::Field_definition(const std::string& name, Value_type type, int width)
    : name_(name), width_(width)
{
  set_type(type);
}

void Field_definition::set_type(Value_type type)
{
  type_ = type;
  if (type == Value_type::OID || type == Value_type::globalID) {
    nullable_ = false;
    editable_ = false;
    if (type == Value_type::OID)
      deletable_ = false;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
