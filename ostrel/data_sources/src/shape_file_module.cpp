// Registration of the "SHAPEFILE" module and its table life cycle:
// checking the module argument, opening the set, declaring the schema and
// building the virtual table with its index maps. Every refusal is an
// SQLite error with a message; nothing thrown leaves a callback.
#include "data_sources/shape_file_module.h"

#include "callback_errors.h"
#include "data_sources/shape_v_file.h"

#include "common/exception.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sql_type_mapping.h"

#include <cctype>
#include <mutex>
#include <utility>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

using Geodatabase::Value_type;

namespace {

// The files each open virtual table read, by connection and lower-case
// table name; asked from other threads than the connection's.
struct Opened_sets {
  std::mutex mutex;
  std::multimap<std::pair<sqlite3*, std::string>, Set_identity> sets;
};

Opened_sets& opened_sets()
{
  static Opened_sets* sets = new Opened_sets;
  return *sets;
}

std::string lower_case(const std::string& text)
{
  std::string lower = text;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Always a quoted identifier: a field name that itself begins with a
// quote must not be taken as SQL.
std::string quoted_identifier(const std::string& name)
{
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

bool ends_with_shp(const std::string& path)
{
  if (path.size() < 4 || path[path.size() - 4] != '.')
    return false;
  const char* want = "shp";
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - 3 + i])) != want[i])
      return false;
  return true;
}

int x_connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** vtab,
              char** error)
{
  *vtab = nullptr;
  if (argc <= 3) {
    *error = sqlite3_mprintf("No input file!");
    return SQLITE_ERROR;
  }
  std::string path;
  if (!path_from_module_argument(argv[3], path)) {
    *error = sqlite3_mprintf("The shape file must be given as a quoted path: %s", argv[3]);
    return SQLITE_ERROR;
  }
  if (regular_file_size(path) < 0) {
    *error = sqlite3_mprintf("File not found: %s", path.c_str());
    return SQLITE_ERROR;
  }
  if (!ends_with_shp(path)) {
    *error = sqlite3_mprintf("Not a shape file: %s", path.c_str());
    return SQLITE_ERROR;
  }
  return guarded_callback(error, [&] {
    std::unique_ptr<Shape_file> shape_file(new Shape_file);
    if (!shape_file->open(path)) {
      *error = sqlite3_mprintf("File not found: %s", path.c_str());
      return SQLITE_ERROR;
    }
    const Geodatabase::Table_definition definition = shape_file->describe();
    const std::string schema = schema_text(definition);
    if (sqlite3_declare_vtab(db, schema.c_str()) != SQLITE_OK) {
      *error = sqlite3_mprintf("declare_vtab: SQL error: '%s'!", schema.c_str());
      return SQLITE_ERROR;
    }
    const Set_identity identity = shape_file->identity();
    auto* table = new Virtual_table(std::move(shape_file), definition);
    table->connection = db;
    table->name = lower_case(argv[2]);
    table->opened = identity;
    {
      Opened_sets& sets = opened_sets();
      const std::lock_guard<std::mutex> lock(sets.mutex);
      sets.sets.emplace(std::make_pair(db, table->name), identity);
    }
    *vtab = &table->base;
    return SQLITE_OK;
  });
}

int x_disconnect(sqlite3_vtab* vtab)
{
  delete reinterpret_cast<Virtual_table*>(vtab);
  return SQLITE_OK;
}

int auto_extension_entry(sqlite3* db, char**, const sqlite3_api_routines*)
{
  return sqlite3_create_module(db, "SHAPEFILE", &module_definition(), nullptr);
}

} // namespace

// Declared in the query side's source.
int x_best_index(sqlite3_vtab* vtab, sqlite3_index_info* info);
int x_open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** cursor);
int x_close(sqlite3_vtab_cursor* cursor);
int x_filter(sqlite3_vtab_cursor* cursor, int idx_num, const char* idx_str, int argc,
             sqlite3_value** argv);
int x_next(sqlite3_vtab_cursor* cursor);
int x_eof(sqlite3_vtab_cursor* cursor);
int x_column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column);
int x_rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid);
int x_find_function(sqlite3_vtab* vtab, int argc, const char* name,
                    void (**function)(sqlite3_context*, int, sqlite3_value**), void** user_data);

const sqlite3_module& module_definition()
{
  static const sqlite3_module module = {
      1,               // iVersion
      x_connect,       // xCreate
      x_connect,       // xConnect
      x_best_index,    // xBestIndex
      x_disconnect,    // xDisconnect
      x_disconnect,    // xDestroy: the files stay
      x_open,          // xOpen
      x_close,         // xClose
      x_filter,        // xFilter
      x_next,          // xNext
      x_eof,           // xEof
      x_column,        // xColumn
      x_rowid,         // xRowid
      nullptr,         // xUpdate: read-only
      nullptr,         // xBegin
      nullptr,         // xSync
      nullptr,         // xCommit
      nullptr,         // xRollback
      x_find_function, // xFindFunction
      nullptr,         // xRename
      nullptr,         // xSavepoint
      nullptr,         // xRelease
      nullptr,         // xRollbackTo
      nullptr,         // xShadowName
  };
  return module;
}

Virtual_table::~Virtual_table()
{
  if (!connection)
    return;
  Opened_sets& sets = opened_sets();
  const std::lock_guard<std::mutex> lock(sets.mutex);
  // One entry of the name for each table of it that is open: this one's.
  const auto range = sets.sets.equal_range(std::make_pair(connection, name));
  for (auto at = range.first; at != range.second; ++at)
    if (at->second == opened) {
      sets.sets.erase(at);
      break;
    }
}

bool opened_set_identity(sqlite3* connection, const std::string& table, Set_identity& identity)
{
  Opened_sets& sets = opened_sets();
  const std::lock_guard<std::mutex> lock(sets.mutex);
  const auto key = std::make_pair(connection, lower_case(table));
  if (sets.sets.count(key) != 1)
    return false;
  identity = sets.sets.find(key)->second;
  return true;
}

Virtual_table::Virtual_table(std::unique_ptr<Shape_file> file,
                             const Geodatabase::Table_definition& definition)
    : shape_file(std::move(file))
{
  const auto& fields = definition.get_fields_();
  const auto& indexes = definition.get_indexes_();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const auto names = indexes[i].get_fields();
    if (names.empty())
      continue;
    for (std::size_t column = 0; column < fields.size(); ++column)
      if (fields[column].get_name() == names.front()) {
        column_indexes[static_cast<int>(column)] = static_cast<int>(i);
        index_types[static_cast<int>(i)] = fields[column].get_type();
        break;
      }
  }
}

std::string get_type_name(Value_type type)
{
  // The storage layer's table of declared type names; the module reports
  // an unknown kind as a geodatabase error of its own.
  try {
    return Geodatabase::get_type_name(type);
  } catch (const Common::Internal_error_exception&) {
    throw Geodatabase::Internal_error_exception("Unknown field type in get_type_name",
                                                Common::component_geodatabase);
  }
}

std::string schema_text(const Geodatabase::Table_definition& definition)
{
  std::string text = "CREATE TABLE x(";
  for (const auto& field : definition.get_fields_())
    text += quoted_identifier(field.get_name()) + " " +
            Data_sources::Shape_file::get_type_name(field.get_type()) + ",";
  text.back() = ')';
  return text;
}

bool path_from_module_argument(const std::string& argument, std::string& path)
{
  if (argument.size() < 2)
    return false;
  const char quote = argument.front();
  if ((quote != '\'' && quote != '"') || argument.back() != quote)
    return false;
  path.clear();
  for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
    path += argument[i];
    if (argument[i] == quote) {
      // A lone quote inside would have ended the literal.
      if (i + 2 >= argument.size() || argument[i + 1] != quote)
        return false;
      ++i;
    }
  }
  return !path.empty();
}

} // namespace Shape_file

void register_shape_file_as_database_extension()
{
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Shape_file::auto_extension_entry));
}

int register_shape_file_as_database_extension(
    const std::shared_ptr<Geodatabase::Database>& database)
{
  return database->connection().register_virtual_table_module(
      "SHAPEFILE", &Shape_file::module_definition(), nullptr);
}

} // namespace Data_sources
} // namespace Wexo_ostrel
