// The row copy both directions of a sync exchange share: a write command
// configured for one table, and the loop that binds a cursor's rows into it
// field by field. A row that fails is recorded as a sync error rather than
// lost silently; whether the copy then goes on is the caller's choice, but
// a row refused for pending local edits never ends it.
//
// New rows of a tracked table can also go in one statement, the replica's
// connection reading the source cursor as a table through the same reads
// the binding takes; any failure sends them the row by row way instead.
// Updated rows of a tracked table inside a transaction are stored by the
// table's own version statements, bound at the places the edit view's
// update takes, rather than through the view's trigger for each row.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_command.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Attachment tables keyed on their parent's GlobalID carry it here; tables
// keyed on the parent's object id do not have the field.
constexpr char parent_global_id_field[] = "REL_GLOBALID";
// The code of Feature_has_pending_edits_exception.
constexpr std::int32_t pending_edits_code = 3070;

const Field_definition* field_of_type(const Table_definition& definition, Value_type type)
{
  for (const Field_definition& field : definition.get_fields_())
    if (field.get_type() == type)
      return &field;
  return nullptr;
}

const Field_definition* field_named(const Table_definition& definition, const std::string& name)
{
  for (const Field_definition& field : definition.get_fields_())
    if (item_names_equal(field.get_name(), name))
      return &field;
  return nullptr;
}

// The GUID of a column, nil when the row has none there. Used while a
// failure is being recorded, so it must not throw over a second failure.
boost::uuids::uuid guid_or_nil(Cursor& source, const Field_definition* field)
{
  if (field == nullptr)
    return {};
  try {
    Bound_row_value& value = source[unquote_name(field->get_name())];
    if (value.is_null())
      return {};
    return value;
  } catch (const Common::Exception&) {
    return {};
  }
}

} // namespace

void Global_id_map::add(const boost::uuids::uuid& global_id, std::int64_t object_id)
{
  pairs_.emplace_back(global_id, object_id);
  index_.emplace(global_id, object_id);
}

std::int64_t Global_id_map::find(const boost::uuids::uuid& global_id) const
{
  const auto found = index_.find(global_id);
  return found == index_.end() ? -1 : found->second;
}

std::int64_t get_oid(const Global_id_map& map, const boost::uuids::uuid& global_id)
{
  return map.find(global_id);
}

std::string create_where_clause(const std::vector<boost::uuids::uuid>& global_ids,
                                const std::string& field, bool in)
{
  if (global_ids.empty())
    return std::string();
  std::string clause = quote_name(field);
  if (global_ids.size() == 1) {
    clause += in ? " = '" : " <> '";
    append_guid_text(global_ids.front(), Guid_option::braced, clause);
    return clause + "'";
  }
  clause.reserve(clause.size() + 16 + global_ids.size() * 41);
  if (!in)
    clause += " not ";
  clause += " in (";
  for (const boost::uuids::uuid& global_id : global_ids) {
    clause += '\'';
    append_guid_text(global_id, Guid_option::braced, clause);
    clause += "',";
  }
  clause.back() = ')';
  return clause;
}

std::unique_ptr<Database_command>
prepare_command(std::shared_ptr<Database>& db, const std::vector<std::string>& fields,
                const std::string& global_id_field, const std::string& oid_field,
                const std::string& spatial_index, const std::string& table_to_write,
                Database_command::Type type)
{
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_fields_to_write(fields);
  command->set_global_id_field(global_id_field);
  command->set_oid_field(oid_field);
  command->set_spatial_index(spatial_index);
  command->set_table_to_write(table_to_write);
  command->prepare(type, nullptr);
  return command;
}

std::vector<std::string> get_fields_to_copy(const Table_definition& definition, bool without_oid,
                                            bool without_global_id)
{
  std::vector<std::string> names;
  for (const Field_definition& field : definition.get_fields_()) {
    if (without_oid && field.get_type() == Value_type::OID)
      continue;
    if (without_global_id && field.get_type() == Value_type::globalID)
      continue;
    names.push_back(unquote_name(field.get_name()));
  }
  return names;
}

namespace {

// A NULL value left unbound where skip_null, else raised as the typed
// reads raise it.
void unset_value(bool skip_null)
{
  if (!skip_null)
    throw Common::Null_value_exception("", Common::component_geodatabase);
}

// Where a copied value goes: a command's parameter. The value of one
// source row goes through the same reads whichever way it is written.
class Command_sink {
public:
  explicit Command_sink(Database_command& command) : command_(command) {}
  template <typename Value>
  void put(int position, const Value& value)
  {
    command_.bind(position, value);
  }
  void put(int position, const Common::Date_time& value) { command_.bind(position, value, true); }
  void put_geometry(int position, const Field_definition& field, const Bound_row_value& value)
  {
    command_.set_spatial_ref(field.get_spatial_ref());
    command_.set_geometry_storage(field.get_geometry_storage());
    command_.bind_geometry(position, static_cast<std::shared_ptr<Geometry::Geometry>>(value),
                           false);
  }

private:
  Database_command& command_;
};

// A number read as the typed read of Read reads it, put as Bound. A text
// that reads whole as a number ("70", " 70 ") is taken as that number, as
// SQLite takes it. With check_numbers any other text or bytes is refused:
// the typed read would give its leading digits ("7x" as 7, x'3730' as 70)
// or 0, and a value the field cannot hold is damage, not a number.
template <typename Read, typename Bound, typename Sink>
void put_number(Sink& sink, const Field_definition& field, const Bound_row_value& value,
                int position, bool skip_null, bool check_numbers)
{
  Read number{};
  if (!value.read_if_set(number)) {
    unset_value(skip_null);
    return;
  }
  if (check_numbers && !value.holds_number())
    throw Data_type_mismatch_exception(field.get_name() + " holds a value that is not a number",
                                       Common::component_geodatabase);
  sink.put(position, static_cast<Bound>(number));
}

// One field of the current row, by the field's type. With skip_null a
// NULL value is left unbound, else it raises as the typed reads do; with
// check_numbers a number field's text that is no number raises. The
// numbers, texts and GUIDs are read once, the read telling NULL apart, so
// a row of such fields costs no type test a column besides.
template <typename Sink>
void put_field_value(Sink& sink, const Field_definition& field, const Bound_row_value& value,
                     int position, bool update, std::int64_t* next_oid, bool skip_null,
                     bool check_numbers)
{
  switch (field.get_type()) {
  case Value_type::int16:
    put_number<int, short>(sink, field, value, position, skip_null, check_numbers);
    break;
  case Value_type::int32:
    put_number<int, int>(sink, field, value, position, skip_null, check_numbers);
    break;
  case Value_type::int64:
    put_number<long long, long long>(sink, field, value, position, skip_null, check_numbers);
    break;
  case Value_type::GUID:
  case Value_type::globalID: {
    // Text already in the written form is bound as it is: reading it as a
    // GUID and writing it again would give the same bytes back.
    thread_local std::string text;
    if (!value.read_text_if_set(text))
      unset_value(skip_null);
    else if (is_braced_guid_text(text.data(), text.size()))
      sink.put(position, text);
    else
      sink.put(position, static_cast<boost::uuids::uuid>(value));
    break;
  }
  case Value_type::float32:
    put_number<double, float>(sink, field, value, position, skip_null, check_numbers);
    break;
  case Value_type::float64:
    put_number<double, double>(sink, field, value, position, skip_null, check_numbers);
    break;
  case Value_type::text:
  case Value_type::XML: {
    // Kept between rows, so that a long text reuses the room of the last.
    thread_local std::string text;
    if (value.read_text_if_set(text))
      sink.put(position, text);
    else
      unset_value(skip_null);
    break;
  }
  case Value_type::OID:
    // Never skipped: without the counter a NULL id raises.
    if (update)
      break;
    if (next_oid != nullptr)
      sink.put(position, static_cast<long long>((*next_oid)++));
    else
      sink.put(position, static_cast<long long>(value));
    break;
  case Value_type::date:
    if (!skip_null || !value.is_null())
      sink.put(position, static_cast<Common::Date_time>(value));
    break;
  case Value_type::blob:
    if (!skip_null || !value.is_null())
      sink.put(position, static_cast<std::vector<unsigned char>>(value));
    break;
  case Value_type::geometry:
    if (skip_null && value.is_null())
      break;
    sink.put_geometry(position, field, value);
    break;
  default:
    // Rasters have no stored form in a delta.
    break;
  }
}

void bind_field_value(Database_command& command, const Field_definition& field,
                      const Bound_row_value& value, int position, bool update,
                      std::int64_t* next_oid, bool skip_null, bool check_numbers)
{
  Command_sink sink(command);
  put_field_value(sink, field, value, position, update, next_oid, skip_null, check_numbers);
}

// What a row copy knows of the fields before its first row: the GlobalID
// and attachment parent fields its errors name, and the rows refused for
// pending edits.
struct Copy_setup {
  Copy_setup(const Table_definition& definition, const Sync_properties& properties)
      : global_id_field(field_of_type(definition, Value_type::globalID)),
        parent_field(properties.is_attachment ? field_named(definition, parent_global_id_field)
                                              : nullptr)
  {
    if (parent_field != nullptr && parent_field->get_type() != Value_type::GUID &&
        parent_field->get_type() != Value_type::globalID)
      parent_field = nullptr;
    if (properties.check_pending_edits)
      pending.insert(properties.pending_edit_ids.begin(), properties.pending_edit_ids.end());
  }
  bool is_pending(const Sync_properties& properties, const boost::uuids::uuid& global_id) const
  {
    return properties.check_pending_edits && pending.count(global_id) > 0;
  }
  const Field_definition* global_id_field;
  const Field_definition* parent_field;
  std::unordered_set<boost::uuids::uuid, boost::hash<boost::uuids::uuid>> pending;
};

// The GlobalIDs a failed row's error names, read while the source stands
// on the row.
struct Row_identity {
  boost::uuids::uuid global_id;
  boost::uuids::uuid parent_global_id;
};

Row_identity identity_of(Cursor& source, const Copy_setup& setup, const Sync_properties& properties)
{
  return {guid_or_nil(source, setup.global_id_field), properties.is_attachment
                                                          ? guid_or_nil(source, setup.parent_field)
                                                          : boost::uuids::uuid{}};
}

// Records the row's failure; whether the copy ends there is the caller's.
// True for a row refused for pending edits, which never ends it. A refusal
// of the database (a CHECK, NOT NULL or UNIQUE rule, a trigger's RAISE)
// comes without words of its own: the engine's, read off the statement
// whose run refused this row (words), say which rule refused it. They are
// taken when that run fails and passed on: a statement kept from row to
// row still holds an earlier row's words when another step, such as the
// end of the old version, refused this one.
bool record_failure(const Common::Exception& failure, const Row_identity& row,
                    const Table_definition& definition, const Sync_properties& properties,
                    bool update, std::int64_t target, std::vector<Sync_error>& errors,
                    const std::string& words)
{
  std::string description = update ? "Update failure. " : "Insert error. ";
  if (*failure.message() == '\0' && dynamic_cast<const Common::Sqlite_exception*>(&failure))
    description += words;
  else
    description += failure.message();
  const bool pending_row = failure.code() == pending_edits_code;
  if (pending_row)
    description += " There are pending edits on the feature. This feature will not be "
                   "synchronized.";
  Sync_error error(row.global_id, failure.code(), definition.get_name(), description,
                   update ? target : -1, static_cast<std::int16_t>(properties.delta_type),
                   properties.is_attachment);
  if (properties.is_attachment)
    error.parent_global_id = row.parent_global_id;
  errors.push_back(std::move(error));
  return pending_row;
}

// Runs the command, keeping SQLite's words for its refusal in words.
void execute_keeping_words(Database_command& command, std::string& words)
{
  try {
    command.execute();
  } catch (const Common::Exception&) {
    words = command.engine_message_();
    throw;
  }
}

// Each field's column of the source, found by name once: the reference
// reads whichever row the cursor stands on. A field the source lacks fails
// each row, as reading it would.
void find_columns(Cursor& source, const std::vector<Field_definition>& fields,
                  std::vector<const Bound_row_value*>& values)
{
  if (values.size() == fields.size())
    return;
  values.clear();
  for (const Field_definition& field : fields)
    values.push_back(&source[unquote_name(field.get_name())]);
}

// The row copy; with known, the source rows whose GlobalID it pairs are
// passed over. With versions (an update), each row goes by the table's
// direct version update where that takes it: the same fields bound at the
// same places, the object id after them.
void copy_rows_(Database_command& command, const Table_definition& definition, Cursor& source,
                const Sync_properties& properties, std::vector<Sync_error>& errors, bool update,
                std::int64_t* next_oid, const Global_id_map* map, const Global_id_map* known,
                Table* versions = nullptr)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  const Copy_setup setup(definition, properties);
  std::vector<const Bound_row_value*> values;
  std::vector<std::string> names;
  if (versions != nullptr)
    names = get_fields_to_copy(definition, true, false);
  // The copy changes no schema: the table's check of it is made once.
  std::optional<Table::Version_schema_hold> schema_hold;
  if (versions != nullptr)
    schema_hold.emplace(*versions);
  source.reset();
  while (source.next()) {
    const boost::uuids::uuid global_id = source.get_global_id();
    if (known != nullptr && known->contains(global_id))
      continue;
    const std::int64_t target = map != nullptr ? map->find(global_id) : -1;
    if (update && target == -1)
      continue;
    // SQLite's words for the row's refusal, from the run that refused it.
    std::string words;
    try {
      if (setup.is_pending(properties, global_id))
        throw Feature_has_pending_edits_exception("", Common::component_geodatabase);
      // Comes with the kept values bound; the others start unbound.
      Database_command* const version =
          versions != nullptr ? versions->version_update_command_(names, target) : nullptr;
      Database_command& into = version != nullptr ? *version : command;
      if (version == nullptr)
        command.clear_bindings();
      find_columns(source, fields, values);
      int position = 1;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].get_type() == Value_type::OID && update)
          continue;
        bind_field_value(into, fields[i], *values[i], position, update, next_oid, true,
                         !properties.texts_read_as_numbers);
        ++position;
      }
      if (update)
        into.bind(position, static_cast<long long>(target));
      if (version != nullptr)
        versions->update_version_(&words);
      else
        execute_keeping_words(command, words);
    } catch (const Common::Exception& failure) {
      const bool pending_row =
          record_failure(failure, identity_of(source, setup, properties), definition, properties,
                         update, target, errors, words);
      if (!properties.continue_on_error && !pending_row)
        throw;
    }
  }
}

} // namespace

void copy_field_value(Database_command& command, const Field_definition& field, Cursor& source,
                      int position, bool update, std::int64_t* next_oid)
{
  bind_field_value(command, field, source[unquote_name(field.get_name())], position, update,
                   next_oid, false, false);
}

void copy_rows(Database_command& command, const Table_definition& definition, Cursor& source,
               const Sync_properties& properties, std::vector<Sync_error>& errors, bool update,
               std::int64_t* next_oid, const Global_id_map* map)
{
  copy_rows_(command, definition, source, properties, errors, update, next_oid, map, nullptr);
}

void copy_updated_rows(Database_command& command, Table& table, const Table_definition& definition,
                       Cursor& source, const Sync_properties& properties,
                       std::vector<Sync_error>& errors, const Global_id_map& map)
{
  copy_rows_(command, definition, source, properties, errors, true, nullptr, &map, nullptr, &table);
}

void copy_new_rows(Database_command& command, const Table_definition& definition, Cursor& source,
                   const Sync_properties& properties, std::vector<Sync_error>& errors,
                   std::int64_t* next_oid, const Global_id_map& known)
{
  copy_rows_(command, definition, source, properties, errors, false, next_oid, nullptr, &known);
}

void copy_new_rows_in_batches(Database& database, Database_command& batch, int rows_per_statement,
                              const Table_definition& definition, Cursor& source,
                              const Sync_properties& properties, std::vector<Sync_error>& errors,
                              std::int64_t& next_oid, const Global_id_map* known)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  const int field_count = static_cast<int>(fields.size());
  const int range = rows_per_statement * field_count + 1;
  const Copy_setup setup(definition, properties);
  std::vector<const Bound_row_value*> values;
  std::vector<Row_identity> held;
  held.reserve(static_cast<std::size_t>(rows_per_statement));

  // Runs the batch's statement in a savepoint, so that one that fails
  // leaves nothing behind: SQLite undoes a failed statement's rows for most
  // refusals, but a trigger's RAISE(FAIL) or a rule's ON CONFLICT FAIL keeps
  // those stored before the failure, which the rows one by one would then
  // store again, or meet as repeats of themselves. The failure is thrown on
  // once undone; the command keeps SQLite's words for it.
  const auto execute_alone = [&] {
    database.execute_sql_("savepoint gdb_new_batch");
    try {
      batch.execute();
    } catch (const Common::Exception&) {
      database.execute_sql_("rollback to gdb_new_batch");
      database.execute_sql_("release gdb_new_batch");
      throw;
    }
    database.execute_sql_("release gdb_new_batch");
  };

  // Stores the rows held. A statement that fails stores none of them; they
  // then go one by one, still bound, so that exactly the rows the single
  // inserts would refuse are refused, in their order, and those before a
  // refusal that ends the copy are kept.
  const auto store_held = [&] {
    if (held.empty())
      return;
    std::vector<Row_identity> rows;
    rows.swap(held);
    batch.reset();
    batch.bind(range, 1LL);
    batch.bind(range + 1, static_cast<long long>(rows.size()));
    try {
      execute_alone();
      return;
    } catch (const Common::Exception&) {
      // Found again row by row below.
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto place = static_cast<long long>(i) + 1;
      batch.reset();
      batch.bind(range, place);
      batch.bind(range + 1, place);
      try {
        execute_alone();
      } catch (const Common::Exception& failure) {
        record_failure(failure, rows[i], definition, properties, false, -1, errors,
                       batch.engine_message_());
        if (!properties.continue_on_error)
          throw;
      }
    }
  };

  source.reset();
  while (source.next()) {
    const boost::uuids::uuid global_id = source.get_global_id();
    if (known != nullptr && known->contains(global_id))
      continue;
    try {
      if (setup.is_pending(properties, global_id))
        throw Feature_has_pending_edits_exception("", Common::component_geodatabase);
      find_columns(source, fields, values);
      // A new statement's places start empty: NULL fields are not bound.
      if (held.empty())
        batch.clear_bindings();
      const int offset = static_cast<int>(held.size()) * field_count;
      for (int i = 0; i < field_count; ++i)
        bind_field_value(batch, fields[i], *values[i], offset + i + 1, false, &next_oid, true,
                         !properties.texts_read_as_numbers);
    } catch (const Common::Exception& failure) {
      // The rows before this one are stored before its error is recorded;
      // its place stays outside the range stored. No statement ran for it.
      store_held();
      const bool pending_row = record_failure(failure, identity_of(source, setup, properties),
                                              definition, properties, false, -1, errors, {});
      if (!properties.continue_on_error && !pending_row)
        throw;
      continue;
    }
    held.push_back({global_id, properties.is_attachment ? guid_or_nil(source, setup.parent_field)
                                                        : boost::uuids::uuid{}});
    if (static_cast<int>(held.size()) == rows_per_statement)
      store_held();
  }
  store_held();
}

namespace {

// Where a copied value goes when the replica reads the rows as a table:
// the column's result, written as the command would bind it (dates as day
// numbers, the only form this is used for; empty blobs as NULL; GUIDs in
// braces). A column left without a result reads NULL, as an unbound
// parameter does.
class Result_sink {
public:
  explicit Result_sink(sqlite3_context* context) : context_(context) {}
  void put(int, short value) { sqlite3_result_int(context_, value); }
  void put(int, int value) { sqlite3_result_int(context_, value); }
  void put(int, long long value) { sqlite3_result_int64(context_, value); }
  void put(int, float value) { sqlite3_result_double(context_, static_cast<double>(value)); }
  void put(int, double value) { sqlite3_result_double(context_, value); }
  void put(int, const std::string& value)
  {
    sqlite3_result_text64(context_, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void put(int, const boost::uuids::uuid& value)
  {
    char text[guid_text_size];
    const std::size_t size = write_guid_text(value, Guid_option::braced, text);
    sqlite3_result_text64(context_, text, size, SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void put(int, const Common::Date_time& value)
  {
    sqlite3_result_double(context_, value.to_julian_date());
  }
  void put(int, const std::vector<unsigned char>& value)
  {
    if (value.empty())
      sqlite3_result_null(context_);
    else
      sqlite3_result_blob64(context_, value.data(), value.size(), SQLITE_TRANSIENT);
  }
  // Tables with geometries never take this way (see copy_new_rows_at_once).
  void put_geometry(int, const Field_definition&, const Bound_row_value&)
  {
    throw Invalid_argument_exception("a geometry is written by its command",
                                     Common::component_geodatabase);
  }

private:
  sqlite3_context* context_;
};

// The source's new rows as the replica's connection reads them: a table
// without a file of its own whose columns column1, column2, ... give each
// field's value as the row copy binds it, the object ids counted on from
// the first one handed out. One scan at a time. Without known the scan
// keeps each row's GlobalID, for the check of repeats.
struct New_rows {
  Cursor& source;
  const std::vector<Field_definition>& fields;
  const Global_id_map* known;
  std::int64_t first_oid;
  std::string schema;
  std::vector<const Bound_row_value*> values;
  std::vector<boost::uuids::uuid> global_ids;
  // The GlobalID field's place (the fields' count without one), and its
  // value as the check read it from the current row: the column's result
  // is made from the same read.
  std::size_t global_id_field;
  Stored_value global_id_value;
  // Number fields' texts that are no number refused (see put_number).
  bool check_numbers = true;
  std::int64_t count = 0;
  bool at_end = true;
  bool scanning = false;
};

struct New_rows_table : sqlite3_vtab {
  New_rows* rows = nullptr;
};

struct New_rows_cursor : sqlite3_vtab_cursor {
  New_rows* rows = nullptr;
};

constexpr char new_rows_name[] = "gdb_new_rows";

// No exception may leave a function SQLite calls: each becomes the
// statement's error.
void fail(sqlite3_vtab* table, const char* message)
{
  sqlite3_free(table->zErrMsg);
  table->zErrMsg = sqlite3_mprintf("%s", message);
}

int connect_new_rows(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** table, char**)
{
  auto* rows = static_cast<New_rows*>(aux);
  const int declared = sqlite3_declare_vtab(db, rows->schema.c_str());
  if (declared != SQLITE_OK)
    return declared;
  auto* made = new (std::nothrow) New_rows_table();
  if (made == nullptr)
    return SQLITE_NOMEM;
  made->rows = rows;
  *table = made;
  return SQLITE_OK;
}

int plan_new_rows(sqlite3_vtab*, sqlite3_index_info* info)
{
  // A whole scan, whatever the statement asks.
  info->estimatedCost = 1e6;
  return SQLITE_OK;
}

int disconnect_new_rows(sqlite3_vtab* table)
{
  sqlite3_free(table->zErrMsg);
  delete static_cast<New_rows_table*>(table);
  return SQLITE_OK;
}

int open_new_rows(sqlite3_vtab* table, sqlite3_vtab_cursor** cursor)
{
  New_rows* rows = static_cast<New_rows_table*>(table)->rows;
  // The source cursor stands on one row at a time.
  if (rows->scanning) {
    fail(table, "the new rows are read by one scan at a time");
    return SQLITE_ERROR;
  }
  auto* made = new (std::nothrow) New_rows_cursor();
  if (made == nullptr)
    return SQLITE_NOMEM;
  made->rows = rows;
  rows->scanning = true;
  *cursor = made;
  return SQLITE_OK;
}

int close_new_rows(sqlite3_vtab_cursor* cursor)
{
  auto* made = static_cast<New_rows_cursor*>(cursor);
  made->rows->scanning = false;
  delete made;
  return SQLITE_OK;
}

// The current row's GlobalID as the cursor reads it. The braced text this
// system writes is read from the stored value the column's result is then
// made from, one engine call for both; any other value takes the cursor's
// read, which raises as it always has.
boost::uuids::uuid read_global_id(New_rows& rows)
{
  Stored_value& stored = rows.global_id_value;
  stored.kind = Stored_value::other;
  if (rows.global_id_field == rows.fields.size())
    return rows.source.get_global_id();
  find_columns(rows.source, rows.fields, rows.values);
  rows.values[rows.global_id_field]->read_stored(stored);
  if (stored.kind == Stored_value::text && stored.text_size == guid_text_size &&
      stored.text_data[0] == '{')
    return from_string(stored.text_data, stored.text_size);
  stored.kind = Stored_value::other;
  return rows.source.get_global_id();
}

// The next source row the known ids do not pair, as the batches take them.
int next_new_row(sqlite3_vtab_cursor* cursor)
{
  New_rows& rows = *static_cast<New_rows_cursor*>(cursor)->rows;
  try {
    while (rows.source.next()) {
      if (rows.known == nullptr)
        rows.global_ids.push_back(read_global_id(rows));
      else if (rows.known->contains(rows.source.get_global_id()))
        continue;
      find_columns(rows.source, rows.fields, rows.values);
      ++rows.count;
      return SQLITE_OK;
    }
    rows.at_end = true;
    return SQLITE_OK;
  } catch (const std::exception& failure) {
    fail(cursor->pVtab, failure.what());
  } catch (...) {
    fail(cursor->pVtab, "the delta row could not be read");
  }
  return SQLITE_ERROR;
}

int filter_new_rows(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
  New_rows& rows = *static_cast<New_rows_cursor*>(cursor)->rows;
  try {
    rows.source.reset();
  } catch (const std::exception& failure) {
    fail(cursor->pVtab, failure.what());
    return SQLITE_ERROR;
  }
  rows.count = 0;
  rows.global_ids.clear();
  rows.at_end = false;
  return next_new_row(cursor);
}

int new_rows_end(sqlite3_vtab_cursor* cursor)
{
  return static_cast<New_rows_cursor*>(cursor)->rows->at_end ? 1 : 0;
}

// A value whose stored form is what the typed read and the binding make
// of it, put as it is stored: one engine call for the column instead of a
// read and a NULL test, and no copy between. False where only the typed
// reads can tell (a value they would change, a blob): the value then goes
// through them.
bool put_as_stored(sqlite3_context* context, Value_type type, const Bound_row_value& value,
                   const Stored_value* read = nullptr)
{
  // An object id is counted, never read.
  if (type == Value_type::OID)
    return false;
  Stored_value stored;
  if (read != nullptr && read->kind != Stored_value::other)
    stored = *read;
  else
    value.read_stored(stored);
  switch (stored.kind) {
  case Stored_value::null:
    // Left NULL, as the binding leaves it unbound.
    return true;
  case Stored_value::integer: {
    const long long number = stored.integer_value;
    if ((type == Value_type::int16 && number >= std::numeric_limits<short>::min() &&
         number <= std::numeric_limits<short>::max()) ||
        (type == Value_type::int32 && number >= std::numeric_limits<int>::min() &&
         number <= std::numeric_limits<int>::max()) ||
        type == Value_type::int64) {
      sqlite3_result_int64(context, number);
      return true;
    }
    break;
  }
  case Stored_value::real: {
    const double number = stored.real_value;
    if (type == Value_type::float64 ||
        (type == Value_type::float32 &&
         static_cast<double>(static_cast<float>(number)) == number)) {
      sqlite3_result_double(context, number);
      return true;
    }
    break;
  }
  case Stored_value::text:
    if (type == Value_type::text || type == Value_type::XML ||
        ((type == Value_type::GUID || type == Value_type::globalID) &&
         is_braced_guid_text(stored.text_data, stored.text_size))) {
      sqlite3_result_text64(context, stored.text_data, stored.text_size, SQLITE_TRANSIENT,
                            SQLITE_UTF8);
      return true;
    }
    break;
  default:
    break;
  }
  Common::Date_time time;
  if (type == Value_type::date && value.time_of_stored(stored, time)) {
    sqlite3_result_double(context, time.to_julian_date());
    return true;
  }
  return false;
}

int new_row_value(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
  const New_rows& rows = *static_cast<New_rows_cursor*>(cursor)->rows;
  const auto field = static_cast<std::size_t>(column);
  if (column < 0 || field >= rows.fields.size())
    return SQLITE_OK;
  try {
    const Stored_value* read =
        rows.known == nullptr && field == rows.global_id_field ? &rows.global_id_value : nullptr;
    if (put_as_stored(context, rows.fields[field].get_type(), *rows.values[field], read))
      return SQLITE_OK;
    Result_sink sink(context);
    std::int64_t id = rows.first_oid + rows.count - 1;
    put_field_value(sink, rows.fields[field], *rows.values[field], column + 1, false, &id, true,
                    rows.check_numbers);
  } catch (const std::exception& failure) {
    sqlite3_result_error(context, failure.what(), -1);
  } catch (...) {
    sqlite3_result_error(context, "the delta value could not be read", -1);
  }
  return SQLITE_OK;
}

int new_row_id(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
  *rowid = static_cast<New_rows_cursor*>(cursor)->rows->count;
  return SQLITE_OK;
}

// Read only, and known only by name: no CREATE VIRTUAL TABLE makes one.
const sqlite3_module& new_rows_module()
{
  static const sqlite3_module module = [] {
    sqlite3_module made{};
    made.xConnect = connect_new_rows;
    made.xBestIndex = plan_new_rows;
    made.xDisconnect = disconnect_new_rows;
    made.xOpen = open_new_rows;
    made.xClose = close_new_rows;
    made.xFilter = filter_new_rows;
    made.xNext = next_new_row;
    made.xEof = new_rows_end;
    made.xColumn = new_row_value;
    made.xRowid = new_row_id;
    return made;
  }();
  return module;
}

// Whether the one statement writes these fields as the row copy binds
// them: geometries are written by their command, and dates are put as
// day numbers.
bool fields_stored_at_once(Database& db, const std::vector<Field_definition>& fields)
{
  const auto julian = static_cast<int>(Sqlite_command::Date_format::julian_day);
  for (const Field_definition& field : fields) {
    if (field.get_type() == Value_type::geometry)
      return false;
    if (field.get_type() == Value_type::date && db.get_database_type() != julian)
      return false;
  }
  return !fields.empty();
}

} // namespace

bool copy_new_rows_at_once(std::shared_ptr<Database>& replica_db,
                           const Table_definition& definition, Cursor& source,
                           const Sync_properties& properties, std::int64_t& next_oid,
                           const Global_id_map* known)
{
  auto* connection = dynamic_cast<Sqlite_database*>(&replica_db->connection());
  const std::vector<Field_definition>& fields = definition.get_fields_();
  // Rows refused for pending edits are told apart one by one.
  if (connection == nullptr ||
      (properties.check_pending_edits && !properties.pending_edit_ids.empty()) ||
      !fields_stored_at_once(*replica_db, fields))
    return false;
  const auto global_id_field =
      std::find_if(fields.begin(), fields.end(), [](const Field_definition& field) {
        return field.get_type() == Value_type::globalID;
      });
  New_rows rows{source,
                fields,
                known,
                next_oid,
                "create table x(",
                {},
                {},
                static_cast<std::size_t>(global_id_field - fields.begin()),
                {}};
  rows.check_numbers = !properties.texts_read_as_numbers;
  for (std::size_t i = 0; i < fields.size(); ++i)
    rows.schema += (i == 0 ? "column" : ", column") + std::to_string(i + 1);
  rows.schema += ')';
  sqlite3* handle = connection->handle();
  // The source's values are read as stored only while its connection is
  // held; held, each read re-enters the lock at the cost of a count.
  const Cursor::Connection_hold hold = source.hold_connection();
  if (sqlite3_create_module_v2(handle, new_rows_name, &new_rows_module(), &rows, nullptr) !=
      SQLITE_OK)
    return false;
  // Gone again on every way out: the rows it reads live on this stack.
  struct Module_removal {
    sqlite3* handle;
    ~Module_removal()
    {
      sqlite3_create_module_v2(handle, new_rows_name, nullptr, nullptr, nullptr);
    }
  } removal{handle};
  // A statement that fails leaves nothing behind, so that the row by row
  // copy finds the replica as it was.
  replica_db->execute_sql_("savepoint gdb_new_rows");
  try {
    replica_db->execute_sql_(version_insert_select_sql(definition, new_rows_name));
  } catch (const Common::Exception&) {
    replica_db->execute_sql_("rollback to gdb_new_rows");
    replica_db->execute_sql_("release gdb_new_rows");
    return false;
  }
  // Checked once the scan has read every GlobalID, and undone like a
  // failed statement: the rows of a refused delta are never kept, inside a
  // caller's transaction or not.
  if (known == nullptr) {
    try {
      refuse_repeated_global_ids(rows.global_ids, definition);
    } catch (const Common::Exception&) {
      replica_db->execute_sql_("rollback to gdb_new_rows");
      replica_db->execute_sql_("release gdb_new_rows");
      throw;
    }
  }
  replica_db->execute_sql_("release gdb_new_rows");
  next_oid += rows.count;
  return true;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
