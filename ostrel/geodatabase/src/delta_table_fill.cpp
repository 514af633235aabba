// The set-wise delta fill. The row copy reads each value through the
// command's typed reads and binds it again; the SQL below does the same
// per column: plain casts where the read and the bind change nothing but
// the storage class, and small functions where they change the value
// (16- and 32-bit integers wrap, single floats round, GUIDs are rewritten
// braced, dates keep whole milliseconds, empty blobs become NULL, the
// anonymous editor becomes empty). Geometries are read and written again
// by the commands themselves: a statement of one parameter on each side,
// set up with the column's reference and storage as the row copy's are.
#include "delta_table_fill.h"

#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/sqlite_command.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_definition.h"

#include "common/sqlite_exception.h"

#include <boost/algorithm/string/predicate.hpp>

#include <sqlite3.h>

#include <exception>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
constexpr char attached_name[] = "gdb_delta_fill";

Sqlite_database* sqlite_of(Database& db)
{
  return dynamic_cast<Sqlite_database*>(&db.connection());
}

void check(sqlite3* db, int result_code)
{
  if (result_code != SQLITE_OK && result_code != SQLITE_DONE && result_code != SQLITE_ROW)
    Common::throw_sqlite_exception(result_code, sqlite3_errmsg(db), component);
}

void exec(sqlite3* db, const std::string& sql)
{
  check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
}

void copy_int16(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) != SQLITE_NULL)
    sqlite3_result_int(context, static_cast<short>(sqlite3_value_int(values[0])));
}

void copy_int32(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) != SQLITE_NULL)
    sqlite3_result_int(context, sqlite3_value_int(values[0]));
}

void copy_float32(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) != SQLITE_NULL)
    sqlite3_result_double(context,
                          static_cast<double>(static_cast<float>(sqlite3_value_double(values[0]))));
}

void copy_date(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) != SQLITE_NULL)
    sqlite3_result_double(
        context,
        Common::Date_time::from_julian_date(sqlite3_value_double(values[0])).to_julian_date());
}

void copy_guid(sqlite3_context* context, int, sqlite3_value** values)
{
  const int type = sqlite3_value_type(values[0]);
  if (type == SQLITE_NULL)
    return;
  const unsigned char* text = sqlite3_value_text(values[0]);
  const int size = sqlite3_value_bytes(values[0]);
  const std::string stored(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                           static_cast<std::size_t>(size));
  try {
    const std::string braced = to_string(from_string(stored), Guid_option::braced);
    sqlite3_result_text(context, braced.data(), static_cast<int>(braced.size()), SQLITE_TRANSIENT);
  } catch (const std::exception& failure) {
    sqlite3_result_error(context, failure.what(), -1);
  }
}

// Whether the text is already as copy_guid would give it back: the copy
// then takes the column itself, without a function result to copy.
void is_copied_guid(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) != SQLITE_TEXT) {
    sqlite3_result_int(context, 0);
    return;
  }
  // The bytes as stored: asking for text would copy them to end them.
  const auto* text = static_cast<const char*>(sqlite3_value_blob(values[0]));
  sqlite3_result_int(
      context, is_braced_guid_text(text, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
}

} // namespace

// One geometry column's reading and writing: "select ?" on the replica as
// the change cursor reads the column, and on the delta as the delta
// table's insert writes it.
struct Delta_table_fill::Geometry_copy {
  std::unique_ptr<Database_command> reader;
  std::unique_ptr<Database_command> writer;
};

namespace {

void copy_geometry(sqlite3_context* context, int, sqlite3_value** values)
{
  if (sqlite3_value_type(values[0]) == SQLITE_NULL)
    return;
  auto* copy = static_cast<Delta_table_fill::Geometry_copy*>(sqlite3_user_data(context));
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(values[0]));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
  try {
    copy->reader->clear_bindings();
    copy->reader->bind(1, std::vector<unsigned char>(bytes, bytes + size));
    copy->reader->next();
    const std::shared_ptr<Geometry::Geometry> geometry = copy->reader->get_as_geometry(0);
    copy->reader->reset();
    copy->writer->clear_bindings();
    copy->writer->bind_geometry(1, geometry, false);
    copy->writer->next();
    const std::vector<unsigned char> written = copy->writer->get_as_bytes(0);
    copy->writer->reset();
    if (written.empty())
      sqlite3_result_null(context);
    else
      sqlite3_result_blob64(context, written.data(), written.size(), SQLITE_TRANSIENT);
  } catch (const std::exception& failure) {
    copy->reader->reset();
    copy->writer->reset();
    sqlite3_result_error(context, failure.what(), -1);
  }
}

struct Function {
  const char* name;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
};

constexpr Function functions[] = {
    {"gdb_copy_int16", copy_int16},     {"gdb_copy_int32", copy_int32},
    {"gdb_copy_float32", copy_float32}, {"gdb_copy_date", copy_date},
    {"gdb_copy_guid", copy_guid},       {"gdb_is_copied_guid", is_copied_guid}};

std::string text_literal(const std::string& text)
{
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

// The value the row copy would bind for the field, read from the column.
std::string copied_value(const Field_definition& field, const Table_definition& source)
{
  const std::string column = requoted_name(field.get_name());
  switch (field.get_type()) {
  case Value_type::OID:
  case Value_type::int64:
    return "CAST(" + column + " AS INTEGER)";
  case Value_type::int16:
    return "gdb_copy_int16(" + column + ")";
  case Value_type::int32:
    // One call a value: a test in SQL that passes whole numbers in range
    // through reads the column four times and costs more than the call.
    return "gdb_copy_int32(" + column + ")";
  case Value_type::float32:
    return "gdb_copy_float32(" + column + ")";
  case Value_type::float64:
    return "CAST(" + column + " AS REAL)";
  case Value_type::date:
    return "gdb_copy_date(" + column + ")";
  case Value_type::GUID:
  case Value_type::globalID:
    return "CASE WHEN gdb_is_copied_guid(" + column + ") THEN " + column + " ELSE gdb_copy_guid(" +
           column + ") END";
  case Value_type::text:
  case Value_type::XML: {
    // The change cursors read the editor tracking fields as the tables do:
    // the anonymous editor as no editor.
    const std::string name = unquote_name(field.get_name());
    if (source.get_editor_tracking_enabled() &&
        (boost::algorithm::iequals(name, source.get_editor_field()) ||
         boost::algorithm::iequals(name, source.get_creator_field())))
      return "CASE WHEN CAST(" + column + " AS TEXT) = " + text_literal(Wexo_Anonymous) +
             " COLLATE NOCASE THEN '' ELSE CAST(" + column + " AS TEXT) END";
    return "CAST(" + column + " AS TEXT)";
  }
  case Value_type::blob:
    return "nullif(CAST(" + column + " AS BLOB), x'')";
  default:
    return "NULL";
  }
}

} // namespace

bool Delta_table_fill::possible(Database& replica, Database& delta)
{
  Sqlite_database* source = sqlite_of(replica);
  Sqlite_database* target = sqlite_of(delta);
  // The delta's connection in a transaction of its own would hold the
  // file (or, with shared cache, its tables) against the replica's writes.
  if (source == nullptr || target == nullptr || target->get_file().empty() ||
      sqlite3_get_autocommit(source->handle()) == 0 ||
      sqlite3_get_autocommit(target->handle()) == 0)
    return false;
  // Dates move as day numbers on both sides.
  const auto julian = static_cast<int>(Sqlite_command::Date_format::julian_day);
  if (replica.get_database_type() != julian || delta.get_database_type() != julian)
    return false;
  return true;
}

Delta_table_fill::Delta_table_fill(Database& replica, Database& delta)
    : replica_db_(replica), delta_db_(delta), replica_(sqlite_of(replica)->handle())
{
  for (const Function& function : functions)
    check(replica_,
          sqlite3_create_function_v2(replica_, function.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                     nullptr, function.call, nullptr, nullptr, nullptr));
  // The path is bound, never written into the statement.
  sqlite3_stmt* attach = nullptr;
  check(replica_,
        sqlite3_prepare_v2(replica_, (std::string("ATTACH DATABASE ? AS ") + attached_name).c_str(),
                           -1, &attach, nullptr));
  const std::string file = sqlite_of(delta)->get_file();
  sqlite3_bind_text(attach, 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
  const int attached = sqlite3_step(attach);
  sqlite3_finalize(attach);
  check(replica_, attached);
  try {
    // As the delta's own connection writes it; the journal stays in memory
    // so that a failing statement still undoes its rows.
    exec(replica_, std::string("PRAGMA ") + attached_name + ".synchronous = OFF");
    exec(replica_, std::string("PRAGMA ") + attached_name + ".journal_mode = MEMORY");
  } catch (...) {
    exec(replica_, std::string("DETACH DATABASE ") + attached_name);
    throw;
  }
}

Delta_table_fill::~Delta_table_fill()
{
  // The geometry functions go before the commands they call.
  for (std::size_t i = 0; i < geometry_copies_.size(); ++i)
    sqlite3_create_function_v2(replica_, ("gdb_copy_geometry_" + std::to_string(i)).c_str(), 1,
                               SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
  sqlite3_exec(replica_, (std::string("DETACH DATABASE ") + attached_name).c_str(), nullptr,
               nullptr, nullptr);
}

void Delta_table_fill::run(const std::string& sql, int parameters, const Common::Date_time& moment,
                           bool& found, bool stop_at_first)
{
  sqlite3_stmt* statement = nullptr;
  check(replica_, sqlite3_prepare_v2(replica_, sql.c_str(), static_cast<int>(sql.size()),
                                     &statement, nullptr));
  // Day numbers, as the version columns hold them.
  for (int i = 1; i <= parameters; ++i)
    sqlite3_bind_double(statement, i, moment.to_julian_date());
  int result = sqlite3_step(statement);
  found = result == SQLITE_ROW;
  while (result == SQLITE_ROW && !stop_at_first)
    result = sqlite3_step(statement);
  sqlite3_finalize(statement);
  check(replica_, result);
}

bool Delta_table_fill::has_rows(const std::string& sql, int parameters,
                                const Common::Date_time& moment)
{
  bool found = false;
  run("select 1 from (" + sql + ") limit 1", parameters, moment, found, true);
  return found;
}

std::string Delta_table_fill::copied_geometry(const Field_definition& field,
                                              const Table_definition& source)
{
  auto copy = std::make_unique<Geometry_copy>();
  copy->reader = replica_db_.create_database_command_();
  copy->reader->set_sql("select ?");
  // As the change cursors read: the reference of the source's (last)
  // geometry field.
  for (const Field_definition& column : source.get_fields_())
    if (column.get_type() == Value_type::geometry) {
      copy->reader->set_spatial_ref(column.get_spatial_ref());
      copy->reader->set_geometry_storage(column.get_geometry_storage());
    }
  copy->reader->prepare(Database_command::Type::query, nullptr);
  copy->writer = delta_db_.create_database_command_();
  copy->writer->set_sql("select ?");
  copy->writer->set_spatial_ref(field.get_spatial_ref());
  copy->writer->set_geometry_storage(field.get_geometry_storage());
  copy->writer->prepare(Database_command::Type::query, nullptr);
  const std::string name = "gdb_copy_geometry_" + std::to_string(geometry_copies_.size());
  check(replica_, sqlite3_create_function_v2(replica_, name.c_str(), 1, SQLITE_UTF8, copy.get(),
                                             copy_geometry, nullptr, nullptr, nullptr));
  geometry_copies_.push_back(std::move(copy));
  return name + "(" + requoted_name(field.get_name()) + ")";
}

void Delta_table_fill::copy(const std::string& sql, int parameters, const Common::Date_time& moment,
                            const Table_definition& source, const Table_definition& delta_table)
{
  std::string columns;
  std::string values;
  for (const Field_definition& field : delta_table.get_fields_()) {
    if (!columns.empty()) {
      columns += ',';
      values += ',';
    }
    columns += requoted_name(field.get_name());
    values += field.get_type() == Value_type::geometry ? copied_geometry(field, source)
                                                       : copied_value(field, source);
  }
  bool found = false;
  run(std::string("insert into ") + attached_name + "." + requoted_name(delta_table.get_name()) +
          " (" + columns + ") select " + values + " from (" + sql + ")",
      parameters, moment, found, false);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
