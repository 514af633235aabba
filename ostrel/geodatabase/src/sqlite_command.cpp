// The SQLite command. Generated statements quote every identifier and leave
// every value to a parameter, so no table, field or value a caller passes
// can change what a statement does. Column roles are found once, on the
// first row, from the declared types first and the configured names after,
// because a GeoPackage declares no GUID or object-id types of its own.
#include "geodatabase/sqlite_command.h"

#include "edit_view_update.h"

#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sql_type_mapping.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sqlite_selection.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include "geometry/operators/simple_polygon_wkb.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cassert>
#include <new>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
constexpr char clock_went_back_text[] = "Last write time is later than the transaction time";

} // namespace

Sqlite_command::Sqlite_command(std::shared_ptr<Database>& database, Sqlite_database* connection)
    : database_(std::move(database)), connection_(connection), columns_(10)
{
  columns_.max_load_factor(1.0f);
  date_format_ = static_cast<Date_format>(database_->get_database_type());
}

Sqlite_command::~Sqlite_command()
{
  if (statement_ != nullptr || selection_)
    connection_->check_lock_();
  if (reuse_statement_)
    connection_->return_statement(sql_, statement_, table_statement_, kept_bytes_);
  else
    sqlite3_finalize(statement_);
  if (selection_)
    connection_->return_selection(selection_);
}

void Sqlite_command::set_sql(const std::string& sql)
{
  assert(statement_ == nullptr && "the text of a prepared command is fixed");
  sql_ = sql;
}

void Sqlite_command::set_oid_field(const std::string& name)
{
  oid_field_ = unquote_name(name);
}

void Sqlite_command::set_global_id_field(const std::string& name)
{
  global_id_field_ = unquote_name(name);
}

void Sqlite_command::set_editor_tracking_fields(const std::string& editor,
                                                const std::string& creator)
{
  editor_field_ = editor;
  creator_field_ = creator;
}

void Sqlite_command::set_table_to_write(const std::string& table)
{
  table_to_write_ = table;
}

void Sqlite_command::set_fields_to_write(const std::vector<std::string>& fields)
{
  fields_to_write_ = fields;
}

std::string Sqlite_command::setup_bind_rows()
{
  connection_->check_lock_();
  if (selection_)
    connection_->return_selection(selection_);
  selection_ = connection_->checkout_selection();
  return "temp." + quote_name(selection_->name());
}

std::string Sqlite_command::generate_sql_(Type type)
{
  if ((type == Type::insert || type == Type::update) && fields_to_write_.empty())
    throw Invalid_argument_exception("an insert or update needs at least one field", component);
  std::string sql;
  switch (type) {
  case Type::insert: {
    sql = "insert into " + quote_identifier(table_to_write_) + " (";
    for (std::size_t i = 0; i < fields_to_write_.size(); ++i)
      sql += (i == 0 ? "" : ",") + quote_identifier(fields_to_write_[i]);
    sql += ") values (";
    for (std::size_t i = 1; i < fields_to_write_.size(); ++i)
      sql += "?, ";
    sql += "?)";
    break;
  }
  case Type::update: {
    sql = "update " + quote_identifier(table_to_write_) + " set ";
    for (std::size_t i = 0; i < fields_to_write_.size(); ++i)
      sql += (i == 0 ? "" : ", ") + quote_identifier(fields_to_write_[i]) + " = ?";
    sql += " where " + quote_identifier(oid_field_) + " = ?";
    break;
  }
  case Type::delete_: {
    const std::string rows = setup_bind_rows();
    sql = "delete from " + quote_identifier(table_to_write_) + " where " +
          quote_identifier(oid_field_) + " in " + rows;
    break;
  }
  case Type::query:
  case Type::plain:
    break;
  }
  return sql;
}

void Sqlite_command::prepare(Type type, const Table_definition* table)
{
  connection_->check_lock_();
  assert(statement_ == nullptr && "a command is prepared once");
  type_ = type;
  if (type == Type::query && table != nullptr) {
    const std::string geometry = table->get_field_name(Value_type::geometry);
    if (!geometry.empty())
      shape_type_ = table->get_field(geometry).get_shape_type();
    blob_reader_made_.reset();
  }
  if (sql_.empty())
    set_sql(generate_sql_(type));
  statement_ = reuse_statement_
                   ? connection_->checkout_statement(sql_, table_statement_, &kept_bytes_)
                   : connection_->prepare(sql_);
  if (type == Type::plain)
    view_update_ = Edit_view_update::recognise(sql_, statement_);
  if (type == Type::query && uses_spatial_index_())
    connection_->area_search_started_();
  bind_search_envelopes_();
}

int Sqlite_command::recompiled_count() const
{
  return statement_ == nullptr ? 0
                               : sqlite3_stmt_status(statement_, SQLITE_STMTSTATUS_REPREPARE, 0);
}

void Sqlite_command::check_(int result_code) const
{
  if (result_code != SQLITE_OK)
    Common::throw_sqlite_exception(result_code, component);
}

void Sqlite_command::bind(int index, short value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_int(statement_, index, value));
  if (view_update_)
    view_update_->bound_integer(index, value);
}

void Sqlite_command::bind(int index, int value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_int(statement_, index, value));
  if (view_update_)
    view_update_->bound_integer(index, value);
}

void Sqlite_command::bind(int index, long long value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_int64(statement_, index, value));
  if (view_update_)
    view_update_->bound_integer(index, value);
}

void Sqlite_command::bind(int index, const boost::uuids::uuid& value)
{
  connection_->check_lock_();
  // Every row's GlobalID goes through here: its text is made on the stack.
  char text[guid_text_size];
  const std::size_t size = write_guid_text(value, Guid_option::braced, text);
  check_(sqlite3_bind_text64(statement_, index, text, size, SQLITE_TRANSIENT, SQLITE_UTF8));
  if (view_update_)
    view_update_->bound_text(index, text, size);
}

void Sqlite_command::bind(int index, float value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_double(statement_, index, static_cast<double>(value)));
  if (view_update_)
    view_update_->bound_real(index, static_cast<double>(value));
}

void Sqlite_command::bind(int index, double value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_double(statement_, index, value));
  if (view_update_)
    view_update_->bound_real(index, value);
}

void Sqlite_command::bind(int index, const std::string& value)
{
  connection_->check_lock_();
  check_(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8));
  if (view_update_)
    view_update_->bound_text(index, value.data(), value.size());
}

void Sqlite_command::bind_kept_text(int index, const char* data, std::size_t size)
{
  connection_->check_lock_();
  check_(sqlite3_bind_text64(statement_, index, data, size, SQLITE_STATIC, SQLITE_UTF8));
  if (view_update_)
    view_update_->bound_text(index, data, size);
}

void Sqlite_command::bind_column(int index, Database_command& source, int column)
{
  connection_->check_lock_();
  auto& from = dynamic_cast<Sqlite_command&>(source);
  check_(sqlite3_bind_value(statement_, index, sqlite3_column_value(from.statement_, column)));
  if (view_update_)
    view_update_->bound_unknown(index);
}

void Sqlite_command::bind(int index, const std::vector<unsigned char>& value)
{
  connection_->check_lock_();
  if (value.empty())
    check_(sqlite3_bind_null(statement_, index));
  else
    check_(sqlite3_bind_blob64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT));
  if (!view_update_)
    return;
  if (value.empty())
    view_update_->bound_null(index);
  else
    view_update_->bound_blob(index, value.data(), value.size());
}

void Sqlite_command::bind(int index, const Common::Date_time& value, bool with_time)
{
  switch (date_format_) {
  case Date_format::julian_day:
    bind(index, value.to_julian_date());
    return;
  case Date_format::iso_text: {
    // A GeoPackage holds a date and time as ISO 8601 text with milliseconds
    // and a Z, the form its readers check. The instant counts whole
    // milliseconds, so the three decimals lose nothing; text with six
    // decimals, as earlier files hold, still reads back.
    std::string text = value.to_string(false);
    if (with_time) {
      const std::size_t point = text.find('.');
      if (point != std::string::npos && text.size() > point + 4)
        text.erase(point + 4);
      text += 'Z';
    } else {
      text.erase(text.find('T'));
    }
    bind(index, text);
    return;
  }
  case Date_format::none:
    break;
  }
  throw Invalid_date_exception("Unknown date format", component);
}

void Sqlite_command::bind_rows(const std::vector<long long>& ids)
{
  connection_->check_lock_();
  if (!selection_)
    throw Invalid_argument_exception("row ids are bound after setup_bind_rows()", component);
  selection_->bind_rows(std::vector<std::int64_t>(ids.begin(), ids.end()));
}

void Sqlite_command::clear_bindings()
{
  connection_->check_lock_();
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  if (view_update_)
    view_update_->cleared();
  search_geometry_.reset();
  row_geometry_.reset();
  row_point_read_ = false;
  state_ = State::ready;
}

void Sqlite_command::execute()
{
  connection_->check_lock_();
  failure_message_.clear();
  if (view_update_ && view_update_->run(*database_)) {
    state_ = State::finished;
    return;
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    state_ = State::finished;
    return;
  }
  failure_message_ = sqlite3_errmsg(connection_->handle());
  const bool clock_went_back = failure_message_ == clock_went_back_text;
  // A step refused part way (another connection's lock, say) leaves the
  // statement open, and an open statement keeps its read lock on the file:
  // a command kept for the next row would shut other writers out until
  // then. Reset reports the same error again, which is thrown below.
  sqlite3_reset(statement_);
  state_ = State::ready;
  if (clock_went_back)
    throw Last_write_time_in_the_future_exception("", component);
  check_(rc);
}

std::string Sqlite_command::engine_message_() const
{
  return failure_message_;
}

void Sqlite_command::reset()
{
  connection_->check_lock_();
  sqlite3_reset(statement_);
  row_geometry_.reset();
  row_point_read_ = false;
  state_ = State::ready;
}

bool Sqlite_command::next()
{
  connection_->check_lock_();
  if (state_ == State::finished)
    return false;
  row_geometry_.reset();
  row_point_read_ = false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) {
    state_ = State::finished;
    return false;
  }
  if (rc != SQLITE_ROW)
    check_(rc);
  state_ = State::executing;
  if (columns_.empty())
    build_column_map_();
  return !spatial_operator_ || filter_rows_();
}

bool Sqlite_command::is_on_row() const
{
  return state_ == State::executing;
}

// Both locks are recursive: SQLite's own calls re-enter its mutex without
// an atomic operation while it is held, and a connection without one is
// held by its user already, so taking its lock again costs a count. A
// connection without SQLite's mutex has none, which the engine's mutex
// calls take as nothing.
void Sqlite_command::hold_connection()
{
  connection_->check_lock_();
  if (connection_->has_engine_mutex())
    sqlite3_mutex_enter(sqlite3_db_mutex(connection_->handle()));
  else
    connection_->mutex()->lock();
  ++held_;
}

void Sqlite_command::release_connection()
{
  --held_;
  if (connection_->has_engine_mutex())
    sqlite3_mutex_leave(sqlite3_db_mutex(connection_->handle()));
  else
    connection_->mutex()->unlock();
}

// A column value SQLite hands out may be read without its call's lock only
// while the connection is held otherwise (SQLite's mutex, or our lock where
// the connection has no mutex of SQLite's): its text may be made in the
// connection's memory, which another thread's call could change.
void Sqlite_command::read_stored(int column, Stored_value& out)
{
  connection_->check_lock_();
  out.kind = Stored_value::other;
  // The editor and creator columns read the anonymous user as empty.
  if (held_ == 0 || state_ != State::executing || column == editor_field_index_ ||
      column == creator_field_index_)
    return;
  sqlite3_value* value = sqlite3_column_value(statement_, column);
  switch (sqlite3_value_type(value)) {
  case SQLITE_NULL:
    out.kind = Stored_value::null;
    return;
  case SQLITE_INTEGER:
    out.kind = Stored_value::integer;
    out.integer_value = sqlite3_value_int64(value);
    return;
  case SQLITE_FLOAT:
    out.kind = Stored_value::real;
    out.real_value = sqlite3_value_double(value);
    return;
  case SQLITE_TEXT: {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (text == nullptr)
      return;
    out.kind = Stored_value::text;
    out.text_data = text;
    out.text_size = static_cast<std::size_t>(sqlite3_value_bytes(value));
    return;
  }
  default:
    return;
  }
}

bool Sqlite_command::is_null(int column)
{
  connection_->check_lock_();
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// SQLite's own rule for a text a numeric column would take as a number:
// the whole text (spaces around it aside) in decimal, as "70" and " 70 ".
bool Sqlite_command::holds_number(int column)
{
  connection_->check_lock_();
  const int stored = sqlite3_column_type(statement_, column);
  if (stored != SQLITE_TEXT && stored != SQLITE_BLOB)
    return true;
  // Its numeric reading changes the value it is asked of: a copy is asked.
  sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(statement_, column));
  if (copy == nullptr)
    throw std::bad_alloc();
  const int reading = sqlite3_value_numeric_type(copy);
  sqlite3_value_free(copy);
  return reading == SQLITE_INTEGER || reading == SQLITE_FLOAT;
}

void Sqlite_command::require_value_(int column)
{
  if (is_null(column))
    throw Common::Null_value_exception("", component);
}

// The typed reads ask for the value first and for its type only when the
// value could stand for NULL (zero, or no bytes): each SQLite call takes
// the connection's mutex, and most values are not NULL.
short Sqlite_command::get_as_int16(int column)
{
  return static_cast<short>(get_as_int32(column));
}

int Sqlite_command::get_as_int32(int column)
{
  connection_->check_lock_();
  const int value = sqlite3_column_int(statement_, column);
  if (value == 0)
    require_value_(column);
  return value;
}

long long Sqlite_command::get_as_int64(int column)
{
  connection_->check_lock_();
  const long long value = sqlite3_column_int64(statement_, column);
  if (value == 0)
    require_value_(column);
  return value;
}

// As the typed reads: the type is asked for only when the value could
// stand for NULL.
bool Sqlite_command::get_as_int32_if_set(int column, int& out)
{
  connection_->check_lock_();
  out = sqlite3_column_int(statement_, column);
  return out != 0 || !is_null(column);
}

bool Sqlite_command::get_as_int64_if_set(int column, long long& out)
{
  connection_->check_lock_();
  out = sqlite3_column_int64(statement_, column);
  return out != 0 || !is_null(column);
}

bool Sqlite_command::get_as_float64_if_set(int column, double& out)
{
  connection_->check_lock_();
  out = sqlite3_column_double(statement_, column);
  return out != 0.0 || !is_null(column);
}

// Julian days are read as get_as_float64 reads the number.
bool Sqlite_command::time_of_stored(const Stored_value& stored, Common::Date_time& out) const
{
  return date_format_ == Date_format::julian_day && time_of_julian_day(stored, out);
}

Common::Date_time Sqlite_command::get_as_time(int column)
{
  switch (date_format_) {
  case Date_format::julian_day:
    return Common::Date_time::from_julian_date(get_as_float64(column));
  case Date_format::iso_text:
    return Common::Date_time::from_string(get_as_text(column));
  case Date_format::none:
    break;
  }
  throw Invalid_date_exception("Unknown date format", component);
}

boost::uuids::uuid Sqlite_command::get_as_guid(int column)
{
  connection_->check_lock_();
  if (state_ != State::executing)
    throw Cursor_not_on_row_exception("", component);
  // The braced form this system writes is read from the column's own
  // bytes, without a copy; NULL and every other text take the text read.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text != nullptr && text[0] == '{') {
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    if (size == 38)
      return from_string(text, size);
  }
  return from_string(get_as_text(column));
}

float Sqlite_command::get_as_float32(int column)
{
  return static_cast<float>(get_as_float64(column));
}

double Sqlite_command::get_as_float64(int column)
{
  connection_->check_lock_();
  const double value = sqlite3_column_double(statement_, column);
  if (value == 0.0)
    require_value_(column);
  return value;
}

std::string Sqlite_command::get_as_text(int column)
{
  std::string value;
  get_as_text(column, value);
  return value;
}

void Sqlite_command::get_as_text(int column, std::string& out)
{
  if (!get_as_text_if_set(column, out))
    throw Common::Null_value_exception("", component);
}

bool Sqlite_command::get_as_text_if_set(int column, std::string& out)
{
  out.clear();
  return append_text_if_set(column, out);
}

bool Sqlite_command::append_text_if_set(int column, std::string& out)
{
  connection_->check_lock_();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) {
    if (is_null(column))
      return false;
    text = "";
  }
  const std::size_t at = out.size();
  out.append(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  if ((column == editor_field_index_ || column == creator_field_index_) &&
      boost::algorithm::iequals(out.substr(at), std::string(Wexo_Anonymous)))
    out.resize(at);
  return true;
}

std::vector<unsigned char> Sqlite_command::get_as_bytes(int column)
{
  connection_->check_lock_();
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
  if (bytes == nullptr) {
    require_value_(column);
    return std::vector<unsigned char>();
  }
  return std::vector<unsigned char>(
      bytes, bytes + static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

boost::uuids::uuid Sqlite_command::get_global_id()
{
  return get_as_guid(global_id_field_index_);
}

bool Sqlite_command::has_global_id()
{
  return global_id_field_index_ >= 0;
}

long long Sqlite_command::get_row_id()
{
  return get_as_int64(oid_field_index_);
}

std::string Sqlite_command::column_name_(int column) const
{
  connection_->check_lock_();
  const char* name = sqlite3_column_name(statement_, column);
  std::string text = name != nullptr ? name : "";
  return is_placeholder(text) ? read_placeholder(text) : text;
}

void Sqlite_command::build_column_map_()
{
  connection_->check_lock_();
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    const std::string name = column_name_(i);
    columns_.emplace(name, Bound_row_value(this, i));
    const Value_type type = get_type(sqlite3_column_decltype(statement_, i));
    declared_types_.push_back(type);
    if (type == Value_type::geometry) {
      geometry_field_index_ = i;
    } else if (type == Value_type::globalID ||
               (type == Value_type::GUID && boost::algorithm::iequals(name, global_id_field_))) {
      global_id_field_index_ = i;
    } else if (type == Value_type::OID || boost::algorithm::iequals(name, oid_field_)) {
      oid_field_index_ = i;
    } else if (boost::algorithm::iequals(name, creator_field_)) {
      creator_field_index_ = i;
    } else if (boost::algorithm::iequals(name, editor_field_)) {
      editor_field_index_ = i;
    }
  }
}

Value_type Sqlite_command::get_column_type(int column)
{
  connection_->check_lock_();
  if (column == oid_field_index_)
    return Value_type::OID;
  if (column == global_id_field_index_)
    return Value_type::globalID;
  if (column == geometry_field_index_)
    return Value_type::geometry;
  // Declared types are the statement's, fixed once it is prepared: looked
  // up per column once, not parsed again for every value read.
  const Value_type declared = static_cast<std::size_t>(column) < declared_types_.size()
                                  ? declared_types_[static_cast<std::size_t>(column)]
                                  : get_type(sqlite3_column_decltype(statement_, column));
  if (declared != Value_type::null)
    return declared;
  switch (sqlite3_column_type(statement_, column)) {
  case SQLITE_INTEGER:
    return Value_type::int64;
  case SQLITE_FLOAT:
    return Value_type::float64;
  case SQLITE_TEXT:
    return Value_type::text;
  case SQLITE_BLOB:
    return Value_type::blob;
  default:
    return Value_type::null;
  }
}

Bound_row_value& Sqlite_command::operator[](const std::string& name)
{
  // The columns are the prepared statement's: a reference can be taken
  // before the first row.
  if (columns_.empty() && statement_ != nullptr)
    build_column_map_();
  auto found = columns_.find(name);
  if (found != columns_.end())
    return found->second;
  found = found_names_.find(name);
  if (found != found_names_.end())
    return found->second;
  const std::string plain = unquote_name(name);
  found = columns_.find(plain);
  if (found != columns_.end())
    return found->second;
  if (plain == "oid" || plain == "rowid" || plain == "_rowid_") {
    found = columns_.find(oid_field_);
    if (found != columns_.end())
      return found->second;
  }
  auto matched = columns_.end();
  const std::vector<std::string> parts = split_name_parts(name);
  if (parts.size() == 2) {
    const std::string table = unquote_name(parts[0]);
    const std::string column = unquote_name(parts[1]);
    for (auto it = columns_.begin(); it != columns_.end() && matched == columns_.end(); ++it) {
      const std::vector<std::string> key = split_name_parts(it->first);
      if (key.size() == 2 && boost::algorithm::iequals(unquote_name(key[0]), table) &&
          boost::algorithm::iequals(unquote_name(key[1]), column))
        matched = it;
    }
  }
  for (auto it = columns_.begin(); it != columns_.end() && matched == columns_.end(); ++it)
    if (boost::algorithm::iequals(it->first, plain))
      matched = it;
  if (matched == columns_.end())
    throw Field_not_found_exception("", component);
  // Inserting may rehash, which moves no element: the reference stays good.
  return found_names_.emplace(name, matched->second).first->second;
}

Bound_row_value& Sqlite_command::field_column(const std::string& held)
{
  if (columns_.empty() && statement_ != nullptr)
    build_column_map_();
  const std::string name = unquote_name(held);
  const auto found = columns_.find(name);
  if (found != columns_.end())
    return found->second;
  // SQLite matches names whatever their letter case: a definition may
  // spell its field otherwise than the table's column.
  for (auto it = columns_.begin(); it != columns_.end(); ++it)
    if (boost::algorithm::iequals(it->first, name))
      return it->second;
  throw Field_not_found_exception("", component);
}

std::vector<Field_definition> Sqlite_command::describe()
{
  connection_->check_lock_();
  std::vector<Field_definition> fields;
  const int count = sqlite3_column_count(statement_);
  fields.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    fields.emplace_back(column_name_(i), get_column_type(i), 0);
  return fields;
}

long long Sqlite_command::get_inserted_rowid()
{
  connection_->check_lock_();
  return sqlite3_last_insert_rowid(connection_->handle());
}

long long Sqlite_command::get_changed_rows()
{
  connection_->check_lock_();
  return sqlite3_changes(connection_->handle());
}

std::shared_ptr<Database> Sqlite_command::get_database()
{
  return database_;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
