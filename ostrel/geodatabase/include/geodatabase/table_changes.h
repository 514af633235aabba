// Helpers of the change queries of tracked tables (table.h): the temporary
// id table a pending-edits query restricts to, and the condition that a
// version is a local edit after a moment.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// Loads the GUIDs into a new temporary table ("ids_" and 32 hexadecimal
// digits, one column guid) and returns its name; creates nothing and
// returns "" for an empty list. Whoever made it drops it.
std::string create_temp_table(std::shared_ptr<Database> db,
                              const std::vector<boost::uuids::uuid>& ids);
void drop_temp_table(Database& db, const std::string& name);

// The condition that a version began after the moment bound to parameter n
// or was closed after it. The columns are left unqualified, so inside a
// subquery they name the subquery's table.
std::string edited_filter(long long n);

} // namespace Geodatabase
} // namespace Wexo_ostrel
