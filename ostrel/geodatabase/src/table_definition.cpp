// Table definitions: field lookups by type and by name. Names compare
// without regard to letter case, as SQLite compares column names.
#include "geodatabase/table_definition.h"

#include "geodatabase/geodatabase_exception.h"

#include <boost/algorithm/string/predicate.hpp>

namespace Wexo_ostrel {
namespace Geodatabase {

std::string Table_definition::get_field_name(Value_type type) const
{
  for (const Field_definition& field : fields_)
    if (field.get_type() == type)
      return field.get_name();
  return std::string();
}

Field_definition Table_definition::get_field(const std::string& name) const
{
  for (const Field_definition& field : fields_)
    if (boost::algorithm::iequals(field.get_name(), name))
      return field;
  throw Field_not_found_exception("", Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
