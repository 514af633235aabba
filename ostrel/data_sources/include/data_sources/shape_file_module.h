// The read-only SQLite module "SHAPEFILE": a shape file set as a virtual
// table with the columns FID, shape and the attribute fields, the FID and
// spatial indexes for the query planner, and the "match" function that
// tests a shape against envelopes given as Base64 shape records.
//
// The module argument is a path taken from SQL text, possibly from the
// stored schema of a database someone else wrote, so it is accepted only
// as a quoted literal naming a regular file that ends in ".shp". Nothing
// thrown inside a callback reaches SQLite: every callback turns errors
// into SQLITE_ERROR with the error's text.
//
// SQLite calls the callbacks of one connection on one thread at a time;
// each virtual table owns its own reader.
#pragma once

#include "data_sources/shape_file.h"

#include "geodatabase/database_command.h"
#include "geodatabase/row_value.h"
#include "geometry/byte_buffer.h"
#include "geometry/envelope.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Database;
class Table;
} // namespace Geodatabase

namespace Data_sources {

// Every SQLite connection opened afterwards in the process knows the
// module; calling it again changes nothing.
void register_shape_file_as_database_extension();
// The module on one open database only. SQLite's result code.
int register_shape_file_as_database_extension(
    const std::shared_ptr<Geodatabase::Database>& database);
// The set as a table of the database, read in place through the module
// (which the database's connection must know), named after the main
// file's stem. std::runtime_error "Shape file not found: <path>" when the
// set does not open; a refusal of the database leaves it unchanged.
std::shared_ptr<Geodatabase::Table> add_shapefile(std::shared_ptr<Geodatabase::Database>& db,
                                                  const std::string& path);

namespace Shape_file {

// The module definition, for callers that register it themselves.
const sqlite3_module& module_definition();

struct Virtual_table {
  Virtual_table(std::unique_ptr<Shape_file> shape_file,
                const Geodatabase::Table_definition& definition);
  ~Virtual_table();
  Virtual_table(const Virtual_table&) = delete;
  Virtual_table& operator=(const Virtual_table&) = delete;

  sqlite3_vtab base{};
  std::unique_ptr<Shape_file> shape_file;
  // Column position -> index number, and index number -> its field's type.
  std::map<int, int> column_indexes;
  std::map<int, Geodatabase::Value_type> index_types;
  // The connection and table name it is known by while it lives, and its
  // files as they stood when opened.
  sqlite3* connection = nullptr;
  std::string name;
  Set_identity opened;
};

// The files the virtual table of that name on the connection opened, as
// they stood then, and their record count: a reader of the set that opens
// it again reads the table's rows only while its own files are these.
// False when the connection has no such table open, or more than one of
// that name (in several schemas). Any thread.
bool opened_set_identity(sqlite3* connection, const std::string& table, Set_identity& identity);

// The declared SQL type of a field type; Internal_error_exception for none.
std::string get_type_name(Geodatabase::Value_type type);
// The "CREATE TABLE x(...)" text for a definition, every name a quoted
// identifier.
std::string schema_text(const Geodatabase::Table_definition& definition);
// The path in a module argument: a literal in single or double quotes,
// inner quotes doubled. False for anything else.
bool path_from_module_argument(const std::string& argument, std::string& path);

// One attribute of a row as the virtual table hands it to SQLite and as
// SQLite keeps it: an integer, a real (a date as its Julian day), a text,
// NULL (a NaN too), or other for a blob. True when the value came straight from the record, its
// text valid until the set reads another row and holding no zero byte; false when it came through
// the row value, which then holds it (and the text).
bool read_attribute_value(Shape_file& shape_file, int row, int field,
                          Geodatabase::Stored_value& out, Geodatabase::Row_value& value);

std::vector<Constraint> to_constraint_operators(const std::string& text);
// Base64 shape records separated by '|' (runs count as one), read as
// envelopes. Throws for an item that is not a shape record.
std::vector<std::shared_ptr<Geometry::Envelope>> envelopes_from_string(const std::string& text);
// The bounding rectangle of a shape record; empty for the null shape and
// for a record too short to hold one.
Geometry::Envelope get_geometry_extent(const Geometry::Byte_buffer& buffer);
void match_function(sqlite3_context* context, int argc, sqlite3_value** argv);

// Test hook: told the index number and index string of every filter call.
void set_filter_observer(std::function<void(int, const char*)> observer);

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
