// What the catalog's statements share: the test of an item's type, which is
// the only part of their texts that varies, and statements whose compiled
// form the connection keeps (the catalog runs the same few texts over and
// over). Tables and domains have two type GUIDs each (Table and
// Feature Class; range and coded-value domain), every other kind one.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/database_command.h"

#include "kept_statement.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

// Whether the kind is matched by two GUIDs, " in (?,?)", rather than one.
bool has_two_type_guids(Item_type type);
// " Type in (?,?);" or " Type = ?;".
std::string catalog_type_test(Item_type type);
// Binds the kind's GUIDs to the placeholders from first on; a placeholder
// with no GUID left stays NULL. Returns the position after the last
// placeholder of the test.
int bind_type_guids(Database_command& command, int first, Item_type type, int placeholders);
inline int bind_type_guids(Database_command& command, int first, Item_type type)
{
  return bind_type_guids(command, first, type, has_two_type_guids(type) ? 2 : 1);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
