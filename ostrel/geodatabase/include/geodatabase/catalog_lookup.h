// Lookups in SQLite's schema table and the object-id generators of
// registered tables (GDB_RowIDGenerators). Table names are always bound as
// parameters, never written into the SQL text.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Database_command;

// The rowid of the schema entry of that type ("table", "index", ...) and
// name; Item_not_found_exception when there is none.
long long get_sqlite_master_id(std::shared_ptr<Database>& db, const std::string& name,
                               const std::string& type);
bool schema_item_exists(std::shared_ptr<Database>& db, const std::string& name,
                        const std::string& type);

// The next object id of a registered table, read without moving the
// generator; Common::Internal_error_exception for an unregistered table.
long long generate_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table);
// The same with a statement the caller keeps for its next rows; made by
// the call while empty.
long long generate_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table,
                                      std::unique_ptr<Database_command>& kept);
// Moves the generator on by one, or by n.
void update_rowid_generator(Database* db, const std::string& table);
void update_rowid_generator(Database* db, const std::string& table, int n);
// Moves the generator past the highest object id the table holds; never
// back, and not at all for an empty table. The names as a definition holds
// them, quoted or plain: each is unquoted here once.
void initialize_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table,
                                   const std::string& oid_field);

} // namespace Geodatabase
} // namespace Wexo_ostrel
