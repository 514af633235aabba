// Creating a table as the geodatabase file wants it: the CREATE TABLE text
// with the declared types and column constraints, the geometry column added
// through the spatial SQL function, the registration rows of the system
// tables, the attribute and spatial indexes and, for a tracked table, the
// change-tracking columns and version indexes. Table names and values are
// bound as parameters; identifiers written into SQL are always quoted.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/database_command.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// A prepared call "select name (?,...)" of a spatial SQL function.
// Parameter 1 (the database name) is left null: the main database.
class Sql_function {
public:
  // Invalid_argument_exception for fewer than one argument.
  Sql_function(std::shared_ptr<Database>& db, const std::string& name, int argument_count);
  Database_command& command() { return *command_; }
  void execute() { command_->execute(); }

private:
  std::unique_ptr<Database_command> command_;
};

// Appends the column definition of the field.
void create_sql(const Field_definition& field, std::string& text, bool change_tracked);
// The CREATE TABLE text, without geometry columns.
std::string create_sql(const Table_definition& definition);
int velm_field_type(const Field_definition& field);
std::string ogc_type_string(const Field_definition& field);
std::string dimension_string(const Field_definition& field);

// Creates, registers and indexes the table as one transaction (a savepoint
// inside a caller's transaction): a failure leaves nothing behind.
void create_table_basic(std::shared_ptr<Database>& db, const Table_definition& definition);
void add_geometry_column(std::shared_ptr<Database>& db, const Table_definition& definition);
void register_table_with_velm(std::shared_ptr<Database>& db, const Table_definition& definition);
Command create_column_registry_inserter(std::shared_ptr<Database> db);
// layer_id: the table's GDB_Layers row; Invalid_argument_exception when a
// geometry field comes without one.
void write_column_info(Command& inserter, std::string table, const Field_definition& field,
                       int layer_id);
void touch_velm_table(std::shared_ptr<Database>& db, const std::string& system_table);
// The table's and the fields' names as a definition holds them, quoted or
// plain: each is unquoted here once.
void create_index(std::shared_ptr<Database>& db, const std::string& table,
                  const Index_definition& index, bool change_tracked);
void drop_index(std::shared_ptr<Database>& db, const std::string& table,
                const Index_definition& index);
// Keeps the layer flag that marks a missing spatial index current.
void set_has_spatial_index(std::shared_ptr<Database>& db, const std::string& table, bool has);

} // namespace Geodatabase
} // namespace Wexo_ostrel
