// Writing rows of an open table: inserts, updates, deletes with the
// cascades of the table's relationship classes, and truncation. Around the
// one statement each edit runs, the table keeps what the geodatabase keeps
// by itself: object ids (temporary negative ones in a sync replica),
// GlobalIDs, editor-tracking stamps, the stored extent, the object-id
// generator and a GeoPackage table's last-change time.
#include "geodatabase/table.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/schema_checks.h"
#include "geodatabase/sql_type_mapping.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sync_replica_definition.h"

#include "geometry/map_geometry.h"
#include "geometry/vertex_description.h"

#include "common/exception.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr int component = Common::component_geodatabase;

std::string qualified(const std::string& table, const std::string& column)
{
  return requoted_name(table) + "." + requoted_name(column);
}

// The catalog's way of naming a table in a visited set: unquoted, lower
// case, so that spellings of one table meet.
std::string table_key(const std::string& name)
{
  std::string key = unquote_name(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

// Texts up to this size are bound from the row's place (bind_kept_text);
// longer ones are copied by SQLite, not held by every place.
constexpr std::size_t kept_text_limit = 1024;

bool is_date_only(const Field_definition& field)
{
  return field.get_type() == Value_type::date && field.get_width() == 10;
}

// Binds one value by a type: the field's on insert (the value converted to
// it), the value's own on update.
void bind_value(Database_command& command, int index, const Row_value& value, Value_type type,
                bool date_only, bool insert)
{
  switch (type) {
  case Value_type::int16:
    command.bind(index, static_cast<short>(value));
    return;
  case Value_type::int32:
    command.bind(index, static_cast<int>(value));
    return;
  case Value_type::int64:
    command.bind(index, static_cast<long long>(value));
    return;
  case Value_type::GUID:
    command.bind(index, static_cast<boost::uuids::uuid>(value));
    return;
  case Value_type::float32:
    command.bind(index, static_cast<float>(value));
    return;
  case Value_type::float64:
    command.bind(index, static_cast<double>(value));
    return;
  case Value_type::date:
    command.bind(index, static_cast<Common::Date_time>(value), !date_only);
    return;
  case Value_type::text:
  case Value_type::XML:
    // Text is bound from where the value holds it.
    if (value.get_type() == Value_type::text)
      command.bind(index, value.get_text_());
    else
      command.bind(index, static_cast<std::string>(value));
    return;
  case Value_type::blob:
    // A blob value is bound from where it is held: attachments of
    // megabytes are not copied once more on their way.
    if (value.get_type() == Value_type::blob)
      command.bind(index, value.get_blob_());
    else
      command.bind(index, static_cast<std::vector<unsigned char>>(value));
    return;
  case Value_type::raster:
    throw Raster_not_supported_exception("", component);
  case Value_type::OID:
    if (insert) {
      command.bind(index, static_cast<long long>(value));
      return;
    }
    break;
  case Value_type::globalID:
    if (insert) {
      command.bind(index, static_cast<boost::uuids::uuid>(value));
      return;
    }
    break;
  case Value_type::null:
  case Value_type::geometry:
    break;
  }
  throw Cannot_update_field_type_exception("", component);
}

// Whether the file's replica holds the table; false without a replica.
bool table_in_replica(Database& db, const std::string& table)
{
  if (!db.has_catalog_dataset_())
    return false;
  Sync_replica_definition replica;
  if (!db.get_catalog_dataset_().get_replica_definition(replica))
    return false;
  return find_by_name(replica.sync_datasets, table) != replica.sync_datasets.end();
}

// A statement over a row set of ids: the SQL is made from the set's name,
// the ids are bound, never written into the text.
std::unique_ptr<Database_command>
row_set_command(Database& db, const std::function<std::string(const std::string&)>& sql,
                const std::vector<long long>& ids, Database_command::Type type)
{
  std::unique_ptr<Database_command> command = db.create_database_command_();
  const std::string rows = command->setup_bind_rows();
  command->set_sql(sql(rows));
  command->prepare(type, nullptr);
  command->bind_rows(ids);
  return command;
}

// The insert of up to rows new rows into the table itself: row r's value
// of field i is parameter r * fields + i + 1, and the parameter after the
// last row's says how many rows the statement takes. SQLite gives the rows
// their ids in their order, each above every id before it. The statement
// returns none of them: SQLite would hold the returned rows in a table of
// their own first; Table::store_new_rows_ reads the ids off the table.
// The parameters are numbered by their order in the text: SQLite looks a
// numbered one up among those before it, which made compiling the
// statement more than twice as dear.
std::string new_rows_sql(const Table_definition& definition, int rows)
{
  const std::vector<Field_definition>& fields = definition.get_fields_();
  std::string sql = "insert into " + requoted_name(definition.get_name()) + " (";
  for (std::size_t i = 0; i < fields.size(); ++i)
    sql += (i == 0 ? "" : ",") + requoted_name(fields[i].get_name());
  sql += ") select ";
  // The VALUES rows name their columns column1 (the row), column2, ...
  for (std::size_t i = 0; i < fields.size(); ++i)
    sql += (i == 0 ? "column" : ",column") + std::to_string(i + 2);
  sql += " from (values ";
  for (int row = 0; row < rows; ++row) {
    sql += (row == 0 ? "(" : ",(") + std::to_string(row + 1);
    for (std::size_t i = 0; i < fields.size(); ++i)
      sql += ",?";
    sql += ")";
  }
  return sql + ") where column1 <= ?";
}

// A query of the table, prepared once for many runs.
std::unique_ptr<Database_command> table_query(Database& db, const std::string& sql)
{
  std::unique_ptr<Database_command> command = db.create_database_command_();
  command->set_sql(sql);
  command->prepare(Database_command::Type::query, nullptr);
  return command;
}

} // namespace

std::string Table::write_target_()
{
  if (definition_.get_change_tracked())
    return get_table_view(db_, definition_.get_name());
  return unquote_name(definition_.get_name());
}

long long Table::check_negative_id(long long object_id) const
{
  const auto found = assigned_ids_.find(object_id);
  return found == assigned_ids_.end() ? object_id : found->second;
}

// Tracked rows are stamped with the clock; a row stamped within a hair of
// the last upload would be taken for one that upload sent.
void Table::wait_past_last_upload_()
{
  if (!definition_.get_change_tracked() || last_upload_as_transaction_time_)
    return;
  const double upload = last_upload_julian_();
  while (is_upload_moment_(Common::Date_time::now(), upload))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A caller's transaction begun within that hair still holds the moment
  // it began at. While none of its rows carries the moment, it moves on to
  // now: otherwise a delete takes a version the download stamped with the
  // upload for one of its own transaction, drops it, and the delete never
  // goes up.
  auto* sqlite = dynamic_cast<Sqlite_database*>(&db_->connection());
  if (sqlite == nullptr)
    return;
  const Sqlite_database::Clock_state clock = sqlite->save_clock();
  if (clock.pinned || clock.handed_out || clock.time == Common::Date_time())
    return;
  if (is_upload_moment_(clock.time, upload))
    sqlite->set_transaction_time(Common::Date_time::now());
}

Geometry::Envelope Table::bind_geometry_value_(Database_command& command, int index,
                                               const Row_value& value, bool known_simple,
                                               const Field_definition& field,
                                               std::vector<unsigned char>* room)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  std::shared_ptr<Geometry::Geometry> geometry = value.get_geometry_();
  if (!geometry) {
    command.bind(index, std::vector<unsigned char>{});
    return Geometry::Envelope();
  }
  // Values share their geometry with whoever made them: the M attribute is
  // added to a copy.
  if (field.get_has_m() && !geometry->has_attribute(Semantics::enum_m)) {
    std::shared_ptr<Geometry::Geometry> copy = geometry->clone();
    copy->add_attribute(Semantics::enum_m);
    geometry = std::move(copy);
  }
  const bool default_z =
      field.get_has_z() && !geometry->has_attribute(Semantics::enum_z) && get_z_default_();
  command.set_default_z(default_z ? z_default_ : boost::none);
  validate_geometry_properties_(*geometry, field);
  // The room is the caller's for this bind only.
  struct Room {
    Database_command& command;
    explicit Room(Database_command& command, std::vector<unsigned char>* room) : command(command)
    {
      command.set_geometry_room(room);
    }
    ~Room() { command.set_geometry_room(nullptr); }
  } in_room(command, room);
  if (const std::shared_ptr<Geometry::Spatial_reference>& reference =
          value.get_spatial_reference_())
    return command.bind_map_geometry(index, Geometry::Map_geometry(geometry, reference),
                                     known_simple);
  return command.bind_geometry(index, geometry, known_simple);
}

bool Table::begin_spatial_index_batch()
{
  in_index_batch_ = false;
  batch_highest_id_ = 0;
  batch_extent_.set_empty();
  const std::string geometry_field = definition_.get_field_name(Value_type::geometry);
  const std::string index = definition_.get_spatial_index_name();
  if (geometry_field.empty() || index.empty() || !db_->in_transaction())
    return false;
  const std::vector<Field_definition>& fields = definition_.get_fields_();
  const auto field = find_by_name(fields, geometry_field);
  if (field == fields.end() || field->get_geometry_storage() != Geometry_storage::compressed_shape)
    return false;
  Cursor begin = db_->query("select BeginIndexEntryBatch(?1, ?2) as began");
  begin.bind(1, unquote_name(create_spatial_index_name(definition_.get_name(), geometry_field,
                                                       Geometry_storage::compressed_shape)));
  begin.bind(2, unquote_name(definition_.get_name()));
  in_index_batch_ = begin.next() && static_cast<int>(begin["began"]) == 1;
  return in_index_batch_;
}

void Table::end_spatial_index_batch()
{
  const long long highest = batch_highest_id_;
  const Geometry::Envelope extent = batch_extent_;
  in_index_batch_ = false;
  batch_highest_id_ = 0;
  batch_extent_.set_empty();
  // The connection's batch ends first: one left open would hold back the
  // boxes of every later insert on it.
  Cursor end = db_->query("select EndIndexEntryBatch()");
  end.next();
  if (highest > 0)
    raise_generator_(highest);
  if (!extent.is_empty())
    db_->update_extent_(definition_.get_name(), extent);
}

void Table::raise_generator_(long long object_id)
{
  if (!generator_command_)
    generator_command_ = db_->create_oid_generator_command_(definition_.get_name());
  raise_oid_generator_(*generator_command_, object_id);
}

void Table::grow_extent_(const Geometry::Envelope& envelope)
{
  if (envelope.is_empty())
    return;
  {
    const std::lock_guard<std::mutex> lock(extent_mutex_);
    if (!definition_.update_extent_(envelope))
      return;
  }
  // Rows of one batch widen the stored extent many times over: it is
  // written once, when the batch ends.
  if (in_index_batch_) {
    // Only envelopes of one layout are merged: a merge would give those
    // without Z or M the defaults of the others' attributes.
    if (!batch_extent_.is_empty() &&
        batch_extent_.get_description() != envelope.get_description()) {
      db_->update_extent_(definition_.get_name(), batch_extent_);
      batch_extent_.set_empty();
    }
    if (batch_extent_.is_empty())
      batch_extent_ = envelope;
    else
      batch_extent_.merge(envelope);
    return;
  }
  db_->update_extent_(definition_.get_name(), envelope);
}

std::unique_ptr<Database_command> Table::make_insert_command_(const std::string& sql)
{
  const std::vector<Field_definition>& fields = definition_.get_fields_();
  const std::string geometry_field = definition_.get_field_name(Value_type::geometry);
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  command->set_table_to_write(sql.empty() ? write_target_() : unquote_name(definition_.get_name()));
  if (!geometry_field.empty())
    command->set_spatial_index(definition_.get_spatial_index_name());
  command->set_oid_field(definition_.get_field_name(Value_type::OID));
  std::vector<std::string> names;
  names.reserve(fields.size());
  for (const Field_definition& field : fields)
    names.push_back(unquote_name(field.get_name()));
  command->set_fields_to_write(names);
  if (!geometry_field.empty()) {
    const Field_definition& field = *find_by_name(fields, geometry_field);
    command->set_spatial_ref(field.get_spatial_ref());
    command->set_geometry_storage(field.get_geometry_storage());
  }
  if (!sql.empty())
    command->set_sql(sql);
  command->prepare(Database_command::Type::insert, &definition_);
  // The parameter of each field, kept with the statements: both insert
  // statements bind the fields in the definition's order.
  insert_positions_ = Insert_positions_();
  // A new statement holds no bindings, whatever was kept of another at
  // the same address.
  kept_insert_ = Kept_insert_();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int position = static_cast<int>(i);
    insert_positions_.names[unquote_name(fields[i].get_name())] = position;
    if (fields[i].get_type() == Value_type::OID && insert_positions_.oid < 0)
      insert_positions_.oid = position;
    if (fields[i].get_type() == Value_type::globalID && insert_positions_.global_id < 0)
      insert_positions_.global_id = position;
  }
  return command;
}

bool Table::begin_new_row_batch(int rows_per_statement)
{
  abandon_new_row_batch();
  const int fields = static_cast<int>(definition_.get_fields_().size());
  if (definition_.get_change_tracked() || fields == 0 || db_->get_database_type() != 1 ||
      !db_->in_transaction() || definition_.get_field_name(Value_type::OID).empty())
    return false;
  // SQLite counts at most 999 parameters in older builds.
  const int rows = std::min(rows_per_statement, (999 - 1) / fields);
  if (rows < 2)
    return false;
  try {
    const std::string sql = new_rows_sql(definition_, rows);
    if (!new_rows_.command || new_rows_.sql != sql) {
      new_rows_.command.reset();
      new_rows_.command = make_insert_command_(sql);
      new_rows_.sql = sql;
      new_rows_.places.clear();
      const std::string table = requoted_name(definition_.get_name());
      const std::string oid = requoted_name(definition_.get_field_name(Value_type::OID));
      new_rows_.highest = table_query(*db_, "select max(" + oid + ") from " + table);
      new_rows_.above = table_query(*db_, "select count(*), min(" + oid + ") from " + table +
                                              " where " + oid + " > ?");
    }
  } catch (const Common::Exception&) {
    // Inserts go one by one, and report whatever keeps SQLite from writing.
    new_rows_.command.reset();
    return false;
  }
  new_rows_.places.resize(static_cast<std::size_t>(rows));
  new_rows_.rows = rows;
  return true;
}

std::vector<long long> Table::end_new_row_batch()
{
  struct Off {
    Table& table;
    ~Off() { table.abandon_new_row_batch(); }
  } off{*this};
  store_new_rows_();
  return take_new_row_ids();
}

void Table::abandon_new_row_batch()
{
  new_rows_.rows = 0;
  new_rows_.held = 0;
  new_rows_.last_held = false;
  new_rows_.envelope.set_empty();
  new_rows_.ids.clear();
}

std::vector<long long> Table::take_new_row_ids()
{
  std::vector<long long> ids;
  ids.swap(new_rows_.ids);
  return ids;
}

void Table::bind_over_kept_(Database_command& command, int offset, const Row_values& values,
                            bool raw, bool generate_id, Kept_insert_& kept, long long& object_id,
                            bool& oid_given, Geometry::Envelope& envelope)
{
  const std::size_t fields = kept.bound.size();
  // Known again only once this row's bindings are complete.
  kept.command = nullptr;
  kept.now.assign(fields, 0);
  kept.texts.resize(fields);
  bind_insert_(command, offset, values, raw, generate_id, object_id, oid_given, envelope, &kept);
  const std::vector<unsigned char> null;
  for (std::size_t i = 0; i < fields; ++i)
    if (kept.bound[i] && !kept.now[i])
      command.bind(offset + static_cast<int>(i) + 1, null);
  kept.bound.swap(kept.now);
  kept.command = &command;
}

bool Table::hold_new_row_(const Row_values& values, bool raw)
{
  Database_command& command = *new_rows_.command;
  const int fields = static_cast<int>(definition_.get_fields_().size());
  const int offset = new_rows_.held * fields;
  Kept_insert_& kept = new_rows_.places[static_cast<std::size_t>(new_rows_.held)];
  const std::vector<unsigned char> null;
  // The row's place is taken by the next one: nothing of it may stay.
  const auto clear_place = [&command, &kept, &null, offset, fields]() {
    for (int i = 1; i <= fields; ++i)
      command.bind(offset + i, null);
    kept.bound.assign(static_cast<std::size_t>(fields), 0);
    kept.stamped = false;
    kept.command = &command;
  };
  if (kept.command != &command || kept.bound.size() != static_cast<std::size_t>(fields))
    clear_place();
  Geometry::Envelope envelope;
  long long object_id = 0;
  bool oid_given = false;
  try {
    bind_over_kept_(command, offset, values, raw, false, kept, object_id, oid_given, envelope);
  } catch (...) {
    clear_place();
    throw;
  }
  if (oid_given) {
    // A row with its own id goes in on its own, after the rows before it:
    // the ids SQLite gives them depend on it.
    clear_place();
    store_new_rows_();
    return false;
  }
  ++new_rows_.held;
  if (!envelope.is_empty())
    new_rows_.envelope.merge(envelope);
  if (new_rows_.held == new_rows_.rows)
    store_new_rows_();
  return true;
}

void Table::store_new_rows_()
{
  const int held = new_rows_.held;
  if (held == 0)
    return;
  new_rows_.held = 0;
  const Geometry::Envelope envelope = new_rows_.envelope;
  new_rows_.envelope.set_empty();
  Database_command& command = *new_rows_.command;
  const int fields = static_cast<int>(definition_.get_fields_().size());
  // A one-row query, run again and again.
  const auto row_of = [](Database_command& query, int columns) {
    struct Reset {
      Database_command& query;
      ~Reset() { query.reset(); }
    } reset{query};
    if (!query.next())
      throw Common::Internal_error_exception("a table query gave no row", component);
    // A null (no rows) is below every id.
    std::pair<long long, long long> row{std::numeric_limits<long long>::min(), 0};
    if (!query.is_null(0))
      row.first = query.get_as_int64(0);
    if (columns > 1 && !query.is_null(1))
      row.second = query.get_as_int64(1);
    return row;
  };
  // Every id the rows take is above the highest before them.
  const long long before = row_of(*new_rows_.highest, 1).first;
  command.bind(new_rows_.rows * fields + 1, static_cast<long long>(held));
  long long last = 0;
  long long changed = 0;
  try {
    command.execute();
    last = command.get_inserted_rowid();
    changed = command.get_changed_rows();
  } catch (...) {
    command.reset();
    throw;
  }
  command.reset();
  // The rows above the old highest id are the statement's, and its only
  // unless rows of the table came in between (a trigger's); each took an
  // id above all before it, so their ids in order are the rows' in order.
  new_rows_.above->bind(1, before);
  const auto above = row_of(*new_rows_.above, 2);
  if (changed != held || above.first != held || above.second != last - held + 1)
    throw Common::Internal_error_exception("new rows took unexpected ids", component);
  for (long long id = above.second; id <= last; ++id)
    new_rows_.ids.push_back(id);
  if (in_index_batch_)
    batch_highest_id_ = std::max(batch_highest_id_, std::llabs(last));
  else
    raise_generator_(std::llabs(last));
  grow_extent_(envelope);
}

bool Table::begin_direct_versions(int rows_per_statement)
{
  end_direct_versions();
  unstored_ids_.clear();
  holding_ = true;
  if (!definition_.get_change_tracked() || !db_->in_transaction())
    return false;
  // SQLite counts at most 999 parameters in older builds.
  const int fields = static_cast<int>(definition_.get_fields_().size());
  const int rows = std::min(rows_per_statement, 999 / std::max(fields, 1));
  try {
    // The triggers are read again for every batch: another connection may
    // have changed the file's schema since the last one.
    if (!versions_insert_directly(db_, definition_))
      return false;
    const std::string sql = version_insert_sql(definition_);
    if (!direct_insert_command_ || direct_insert_sql_ != sql) {
      direct_insert_command_.reset();
      direct_insert_command_ = make_insert_command_(sql);
      direct_insert_sql_ = sql;
    }
    if (rows > 1) {
      const std::string many = version_insert_sql(definition_, rows);
      if (!many_insert_command_ || many_insert_sql_ != many) {
        many_insert_command_.reset();
        many_insert_command_ = make_insert_command_(many);
        many_insert_sql_ = many;
      }
    }
  } catch (const Common::Exception&) {
    // Inserts through the view report whatever keeps SQLite from writing.
    direct_insert_command_.reset();
    many_insert_command_.reset();
    return false;
  }
  many_insert_rows_ = rows > 1 ? rows : 0;
  direct_versions_ = true;
  return true;
}

void Table::end_direct_versions()
{
  // The rows still held go in first; should one fail, the mode ends all the
  // same.
  struct Off {
    Table& table;
    ~Off()
    {
      table.direct_versions_ = false;
      table.many_insert_rows_ = 0;
    }
  } off{*this};
  flush_direct_versions();
}

void Table::flush_direct_versions()
{
  if (held_rows_.empty())
    return;
  std::vector<Held_row_> rows;
  rows.swap(held_rows_);
  held_envelope_.set_empty();
  held_highest_id_ = 0;
  many_insert_command_->clear_bindings();
  // Fewer rows than a statement takes: one by one, in their order.
  const int rows_per_statement = many_insert_rows_;
  many_insert_rows_ = 0;
  struct Restore {
    int& rows;
    int value;
    ~Restore() { rows = value; }
  } restore{many_insert_rows_, rows_per_statement};
  std::size_t stored = 0;
  try {
    for (; stored < rows.size(); ++stored)
      insert_(rows[stored].values, rows[stored].raw, true);
  } catch (...) {
    for (std::size_t i = stored; i < rows.size(); ++i)
      unstored_ids_.push_back(rows[i].object_id);
    throw;
  }
}

void Table::hold_direct_versions(bool hold)
{
  if (!hold)
    flush_direct_versions();
  holding_ = hold;
}

std::vector<long long> Table::take_unstored_direct_versions()
{
  std::vector<long long> ids;
  ids.swap(unstored_ids_);
  return ids;
}

long long Table::insert(const Row_values& values, bool raw)
{
  // The row and the raised id generator are one change. Left to two
  // commits, a failure between them would leave the generator behind the
  // row, and every later insert into a tracked table would take the same,
  // already used id again.
  if (db_->get_database_type() != 1 || db_->in_transaction())
    return insert_(values, raw, false);
  // The transaction's time stamps the row: it starts once the upload moment
  // is behind us.
  wait_past_last_upload_();
  std::unique_ptr<Transaction> transaction = db_->create_transaction();
  transaction->start();
  const long long object_id = insert_(values, raw, true);
  transaction->commit();
  return object_id;
}

bool Table::bind_insert_(Database_command& command, int offset, const Row_values& values, bool raw,
                         bool generate_id, long long& object_id, bool& oid_given,
                         Geometry::Envelope& envelope, Kept_insert_* kept)
{
  const std::vector<Field_definition>& fields = definition_.get_fields_();
  const bool tracked = definition_.get_change_tracked();
  const std::map<std::string, int>& positions = insert_positions_.names;
  const int oid_position = insert_positions_.oid;
  const int global_id_position = insert_positions_.global_id;

  oid_given = false;
  bool global_id_given = false;
  object_id = 0;
  std::vector<Insert_positions_::Named_value>& last_names = insert_positions_.last_names;
  if (insert_positions_.read_only != read_only_fields_) {
    last_names.clear();
    insert_positions_.read_only = read_only_fields_;
  }
  std::size_t place = 0;
  for (const auto& entry : values) {
    int position = Insert_positions_::skipped_value;
    bool raw_only = false;
    if (place < last_names.size() && last_names[place].name == entry.first) {
      position = last_names[place].position;
      raw_only = last_names[place].raw_only;
    } else {
      // The version dates of a tracked table are the clock's, whatever the
      // row says; they are no field of the definition.
      const auto system = system_fields_.find(entry.first);
      if (system == system_fields_.end() || (system->second != System_field::from_date_field &&
                                             system->second != System_field::to_date_field))
        position = find_field(positions, entry.first);
      if (position != Insert_positions_::skipped_value) {
        const std::string& name = fields[static_cast<std::size_t>(position)].get_name();
        raw_only = system_fields_.count(name) != 0 || read_only_fields_.count(name) != 0;
      }
      last_names.resize(place);
      last_names.push_back({entry.first, position, raw_only});
    }
    ++place;
    if (position == Insert_positions_::skipped_value || (raw_only && !raw))
      continue;
    const Field_definition& field = fields[static_cast<std::size_t>(position)];
    const Row_value& value = entry.second;
    // A nullable field stores a null as the update does; the parameter is
    // left unbound.
    if (value.is_null()) {
      if (field.get_nullable())
        continue;
      throw Data_type_mismatch_exception(field.get_name(), component);
    }
    if (!check_data_type_match(value, field))
      throw Data_type_mismatch_exception(field.get_name(), component);
    if (kept)
      kept->now[static_cast<std::size_t>(position)] = 1;
    if (field.get_type() == Value_type::geometry) {
      envelope = bind_geometry_value_(command, offset + position + 1, value,
                                      raw && !value.get_spatial_reference_(), field,
                                      kept ? &kept->shape : nullptr);
      continue;
    }
    if (kept && value.get_type() == Value_type::text &&
        (field.get_type() == Value_type::text || field.get_type() == Value_type::XML) &&
        value.get_text_().size() <= kept_text_limit) {
      // Held until the place's next row, which binds this parameter again
      // or sets it to null.
      std::string& text = kept->texts[static_cast<std::size_t>(position)];
      text.assign(value.get_text_());
      command.bind_kept_text(offset + position + 1, text.data(), text.size());
      continue;
    }
    bind_value(command, offset + position + 1, value, field.get_type(), is_date_only(field), true);
    if (position == oid_position) {
      oid_given = true;
      object_id = static_cast<long long>(value);
    } else if (position == global_id_position) {
      global_id_given = true;
    }
  }

  if (!oid_given && tracked && oid_position >= 0) {
    if (!generate_id)
      return false;
    object_id =
        generate_oid_for_base_table(db_, unquote_name(definition_.get_name()), base_id_command_);
    if (!in_replica_)
      in_replica_ = table_in_replica(*db_, definition_.get_name());
    // The server assigns the real id at upload; until then the row bears a
    // temporary one below the ids it may already know.
    if (*in_replica_)
      object_id = std::min(-object_id, -10LL);
    command.bind(offset + oid_position + 1, object_id);
    if (kept)
      kept->now[static_cast<std::size_t>(oid_position)] = 1;
  }
  if (global_id_position >= 0 && !global_id_given) {
    if (kept) {
      // Written where the place keeps it, as bind() writes a GUID.
      const std::size_t size =
          write_guid_text(db_->create_guid(), Guid_option::braced, kept->global_id.data());
      command.bind_kept_text(offset + global_id_position + 1, kept->global_id.data(), size);
      kept->now[static_cast<std::size_t>(global_id_position)] = 1;
    } else {
      command.bind(offset + global_id_position + 1, db_->create_guid());
    }
  }
  // A raw row's values may take the stamps' parameters.
  if (kept && raw)
    kept->stamped = false;
  if (!raw && definition_.get_editor_tracking_enabled()) {
    const Common::Date_time now = db_->connection().get_transaction_time();
    std::vector<std::pair<int, System_field>>& stamps = insert_positions_.stamps;
    if (!insert_positions_.stamps_found) {
      stamps.clear();
      for (const auto& system : system_fields_)
        if (system.second == System_field::user_field || system.second == System_field::time_field)
          stamps.emplace_back(find_field(positions, system.first), system.second);
      insert_positions_.stamps_found = true;
    }
    // Values never take the stamps' parameters of a row that is not raw:
    // those of the last row are still there.
    const bool same = kept && kept->stamped && kept->time == now && kept->editor == editor_name_;
    if (kept) {
      for (const auto& stamp : stamps)
        if (stamp.first >= 0)
          kept->now[static_cast<std::size_t>(stamp.first)] = 1;
      if (same)
        return true;
      kept->stamped = false;
    }
    for (const auto& stamp : stamps) {
      if (stamp.second == System_field::user_field)
        command.bind(offset + stamp.first + 1, editor_name_);
      else
        command.bind(offset + stamp.first + 1, now, true);
    }
    if (kept) {
      kept->stamped = true;
      kept->editor = editor_name_;
      kept->time = now;
    }
  }
  return true;
}

bool Table::hold_insert_(const Row_values& values, bool raw, long long& object_id)
{
  Database_command& command = *many_insert_command_;
  const int fields = static_cast<int>(definition_.get_fields_().size());
  const int offset = static_cast<int>(held_rows_.size()) * fields;
  if (held_rows_.empty())
    command.clear_bindings();
  Geometry::Envelope envelope;
  // The row's place is taken by the next one: nothing of it may stay.
  const auto clear_place = [&command, offset, fields]() {
    const std::vector<unsigned char> null;
    for (int i = 1; i <= fields; ++i)
      command.bind(offset + i, null);
  };
  bool bound = false;
  try {
    // A row whose id the generator must give waits for the rows before it:
    // their ids raise the generator first.
    bool oid_given = false;
    bound = bind_insert_(command, offset, values, raw, false, object_id, oid_given, envelope);
  } catch (...) {
    clear_place();
    throw;
  }
  if (!bound) {
    clear_place();
    return false;
  }
  held_rows_.push_back(Held_row_{values, raw, object_id});
  if (!envelope.is_empty())
    held_envelope_.merge(envelope);
  held_highest_id_ = std::max(held_highest_id_, std::llabs(object_id));
  if (static_cast<int>(held_rows_.size()) < many_insert_rows_)
    return true;

  wait_past_last_upload_();
  try {
    command.execute();
  } catch (...) {
    // The statement took none of its rows. One by one, the rows before the
    // refused one are stored and its own error is the one reported.
    try {
      flush_direct_versions();
    } catch (...) {
      // This row's insert fails in its caller's hands: only the rows
      // accepted before count as given back.
      if (!unstored_ids_.empty())
        unstored_ids_.pop_back();
      throw;
    }
    return true;
  }
  held_rows_.clear();
  if (db_->get_database_type() == 1)
    raise_generator_(held_highest_id_);
  held_highest_id_ = 0;
  if (gpkg_touch_command_) {
    gpkg_touch_command_->execute();
    gpkg_touch_command_->reset();
  }
  grow_extent_(held_envelope_);
  held_envelope_.set_empty();
  return true;
}

long long Table::insert_(const Row_values& values, bool raw, bool waited)
{
  if_not_editable_throw(definition_);
  read_service_definition_();
  const bool tracked = definition_.get_change_tracked();
  const bool direct = direct_versions_ && tracked;

  new_rows_.last_held = false;
  if (new_rows_.rows > 0 && !tracked && hold_new_row_(values, raw)) {
    new_rows_.last_held = true;
    return 0;
  }

  long long object_id = 0;
  if (direct && holding_ && many_insert_rows_ > 1) {
    if (hold_insert_(values, raw, object_id))
      return object_id;
    // The row goes in on its own, after those held.
    flush_direct_versions();
  }

  std::unique_ptr<Database_command>& held = direct ? direct_insert_command_ : insert_command_;
  if (!held)
    held = make_insert_command_(std::string());
  Database_command& command = *held;
  Kept_insert_& kept = kept_insert_;
  const std::size_t fields = definition_.get_fields_().size();
  if (kept.command == &command && kept.bound.size() == fields) {
    command.reset();
  } else {
    command.clear_bindings();
    kept.bound.assign(fields, 0);
    kept.stamped = false;
  }
  Geometry::Envelope envelope;
  bool oid_given = false;
  // Before the binding reads the transaction's moment for the editor
  // tracking: once handed out, the moment can no longer move past the
  // upload.
  if (!waited)
    wait_past_last_upload_();
  bind_over_kept_(command, 0, values, raw, true, kept, object_id, oid_given, envelope);

  command.execute();
  if (!tracked) {
    object_id = command.get_inserted_rowid();
    if (object_id == 0 && !oid_given)
      throw Common::Internal_error_exception("OID not assigned", component);
  }
  if (db_->get_database_type() == 1) {
    // A tracked table's next id comes from the generator: it goes up now.
    if (in_index_batch_ && !tracked)
      batch_highest_id_ = std::max(batch_highest_id_, std::llabs(object_id));
    else
      raise_generator_(std::llabs(object_id));
  }
  if (gpkg_touch_command_) {
    gpkg_touch_command_->execute();
    gpkg_touch_command_->reset();
  }
  grow_extent_(envelope);
  return object_id;
}

const Table::Update_plan_& Table::update_plan_for_(const Row_values& values)
{
  Update_plan_& plan = update_plan_;
  if (plan.made && plan.allow_geometry_updates == allow_geometry_updates_ &&
      plan.read_only == read_only_fields_ && plan.value_names.size() == values.size() &&
      std::equal(values.begin(), values.end(), plan.value_names.begin(),
                 [](const Row_values::value_type& entry, const std::string& name) {
                   return entry.first == name;
                 }))
    return plan;

  plan = Update_plan_();
  plan.made = true;
  plan.allow_geometry_updates = allow_geometry_updates_;
  plan.read_only = read_only_fields_;
  for (const auto& entry : values)
    plan.value_names.push_back(entry.first);
  plan.parameters.assign(values.size(), 0);
  plan.date_only.assign(values.size(), false);
  const auto skipped = [this](const std::string& name) {
    return system_fields_.count(name) != 0 || read_only_fields_.count(name) != 0;
  };
  // Fields in the definition's order: the statement's columns, and the
  // order in which values are checked against them.
  for (const Field_definition& field : definition_.get_fields_()) {
    const auto found = values.find(field.get_name());
    if (found == values.end() || skipped(field.get_name()))
      continue;
    const auto place = static_cast<std::size_t>(std::distance(values.begin(), found));
    plan.checked.emplace_back(place, &field);
    if (field.get_type() == Value_type::geometry) {
      if (!allow_geometry_updates_)
        continue;
      plan.geometry_written = true;
    }
    plan.names.push_back(unquote_name(field.get_name()));
    plan.parameters[place] = static_cast<int>(plan.names.size());
    plan.date_only[place] = is_date_only(field);
  }
  std::size_t place = 0;
  for (const auto& entry : values) {
    // A geometry the service keeps from being updated counts as written
    // nowhere: only a geometry value passes there.
    if (plan.parameters[place] == 0 && !skipped(entry.first))
      plan.unknown.push_back(place);
    ++place;
  }
  if (definition_.get_editor_tracking_enabled()) {
    if (!definition_.get_editor_field().empty()) {
      plan.names.push_back(unquote_name(definition_.get_editor_field()));
      plan.editor_position = static_cast<int>(plan.names.size());
    }
    if (!definition_.get_edit_time_field().empty()) {
      plan.names.push_back(unquote_name(definition_.get_edit_time_field()));
      plan.edit_time_position = static_cast<int>(plan.names.size());
    }
  }
  return plan;
}

void Table::update(long long object_id, const Row_values& values)
{
  if_not_editable_throw(definition_);
  read_service_definition_();
  if (!can_update(object_id))
    throw Access_control_denied(
        "Feature is owned by a different user and allow others to update is false.", component);

  const Update_plan_& plan = update_plan_for_(values);
  // The values by their place, as the plan counts them.
  std::vector<const Row_value*>& by_place = update_values_;
  by_place.clear();
  for (const auto& entry : values)
    by_place.push_back(&entry.second);
  for (const auto& checked : plan.checked) {
    const Row_value& value = *by_place[checked.first];
    if (!value.is_null() && !check_data_type_match(value, *checked.second))
      throw Data_type_mismatch_exception(checked.second->get_name(), component);
  }
  for (const std::size_t place : plan.unknown)
    if (!(by_place[place]->get_type() == Value_type::geometry && !plan.geometry_written))
      throw Field_not_found_exception(plan.value_names[place], component);
  const std::vector<std::string>& names = plan.names;
  const int editor_position = plan.editor_position;
  const int edit_time_position = plan.edit_time_position;
  // Nothing to write: the row stays as it is.
  if (names.empty())
    return;

  // Edits of many rows write the same fields again and again: the last
  // statement is kept for the next update of the same fields.
  const long long row_id = check_negative_id(object_id);
  Database_command* const version_command = version_update_command_(names, row_id);
  // The version statement, when there is one, binds as the view's would.
  if (version_command == nullptr && update_command_ && update_fields_ == names) {
    update_command_->clear_bindings();
  } else if (version_command == nullptr) {
    update_command_.reset();
    std::unique_ptr<Database_command> command = make_update_command_();
    command->set_table_to_write(write_target_());
    command->set_fields_to_write(names);
    const std::string oid_field = definition_.get_field_name(Value_type::OID);
    command->set_oid_field(oid_field.empty() ? std::string("rowid") : oid_field);
    command->reuse_compiled_statement();
    command->prepare(Database_command::Type::update, &definition_);
    update_command_ = std::move(command);
    update_fields_ = names;
  }
  Database_command* command = version_command != nullptr ? version_command : update_command_.get();

  Geometry::Envelope envelope;
  for (std::size_t place = 0; place < by_place.size(); ++place) {
    const int parameter = plan.parameters[place];
    const Row_value& value = *by_place[place];
    if (parameter == 0 || value.is_null())
      continue;
    if (value.get_type() == Value_type::geometry)
      envelope =
          bind_geometry_value_(*command, parameter, value, false,
                               *find_by_name(definition_.get_fields_(),
                                             definition_.get_field_name(Value_type::geometry)));
    else
      bind_value(*command, parameter, value, value.get_type(), plan.date_only[place], false);
  }
  // Before the edit time is read, as for a new row.
  wait_past_last_upload_();
  if (editor_position > 0)
    command->bind(editor_position, editor_name_);
  if (edit_time_position > 0)
    command->bind(edit_time_position, db_->connection().get_transaction_time(), true);
  command->bind(static_cast<int>(names.size()) + 1, row_id);

  // An id that names no row updates nothing, and SQLite reports no error
  // for it. The statement's own count says nothing for a tracked table,
  // whose update runs through its edit view's triggers; the connection's
  // count of every change made does.
  const auto* sqlite = dynamic_cast<const Sqlite_database*>(&db_->connection());
  const long long changes_before = sqlite ? sqlite3_total_changes64(sqlite->handle()) : -1;
  if (version_command != nullptr)
    update_version_();
  else
    command->execute();
  if (sqlite && sqlite3_total_changes64(sqlite->handle()) == changes_before)
    throw No_rows_affected_exception("no row has object id " + std::to_string(object_id),
                                     component);
  if (gpkg_touch_command_) {
    gpkg_touch_command_->execute();
    gpkg_touch_command_->reset();
  }
  grow_extent_(envelope);
}

void Table::delete_rows(const std::vector<long long>& object_ids)
{
  if_not_editable_throw(definition_);
  if (object_ids.empty())
    throw No_rows_affected_exception("", component);
  if (!can_delete_(object_ids))
    throw Access_control_denied(
        "Feature is owned by a different user and allow others to delete is false.", component);
  delete_rows_(object_ids, definition_.get_change_tracked());
}

void Table::delete_rows_(const std::vector<long long>& object_ids, bool through_view)
{
  Visited_rows_ visited;
  delete_visiting_(object_ids, through_view, visited);
}

void Table::cascade_deletes(const std::vector<long long>& object_ids, bool through_view)
{
  Visited_rows_ visited;
  const std::string key = table_key(definition_.get_name());
  for (long long id : object_ids)
    visited.emplace(key, check_negative_id(id));
  cascade_visiting_(object_ids, through_view, visited);
}

// Each (table, id) is taken once: a cycle of composite classes, or a class
// of a table to itself, reaches rows it has already taken and stops there.
void Table::delete_visiting_(const std::vector<long long>& object_ids, bool through_view,
                             Visited_rows_& visited)
{
  const std::string key = table_key(definition_.get_name());
  std::vector<long long> fresh;
  for (long long id : object_ids)
    if (visited.emplace(key, id).second)
      fresh.push_back(id);
  if (fresh.empty())
    return;
  // The rows must still exist while the cascade finds what hangs on them.
  cascade_visiting_(fresh, through_view, visited);

  const bool view = through_view && definition_.get_change_tracked();
  const std::string target =
      view ? get_table_view(db_, definition_.get_name()) : unquote_name(definition_.get_name());
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  command->set_spatial_index(definition_.get_spatial_index_name());
  command->set_table_to_write(target);
  const std::string oid_field = definition_.get_field_name(Value_type::OID);
  command->set_oid_field(oid_field.empty() ? std::string("rowid") : oid_field);
  command->prepare(Database_command::Type::delete_, &definition_);
  command->bind_rows(fresh);
  if (view)
    wait_past_last_upload_();
  command->execute();
  if (gpkg_touch_command_) {
    gpkg_touch_command_->execute();
    gpkg_touch_command_->reset();
  }
}

void Table::cascade_visiting_(const std::vector<long long>& object_ids, bool through_view,
                              Visited_rows_& visited)
{
  if (object_ids.empty() || !db_->has_catalog_dataset_() ||
      !db_->get_catalog_dataset_().is_geodatabase())
    return;
  std::vector<long long> ids;
  ids.reserve(object_ids.size());
  for (long long id : object_ids)
    ids.push_back(check_negative_id(id));

  // The name of a table as edits see it, in a definition's form: its edit
  // view when tracked.
  const auto edited_name = [this](const std::string& table, bool tracked) {
    return tracked ? held_name(get_table_view(db_, table)) : table;
  };
  std::vector<Row_set> composite;
  std::vector<Row_set> relationship_rows;
  std::vector<Relationship_class_definition> classes;
  Catalog_item_reference self{Item_type::table_item_type, definition_.get_name()};
  db_->get_catalog_dataset_().for_each_relationship_class(
      self, [&](Relationship_class_definition& relationship) {
        if (item_names_equal(relationship.get_origin_table(), definition_.get_name()))
          classes.push_back(relationship);
        return false;
      });
  for (const Relationship_class_definition& relationship : classes) {
    const bool with_table = relationship.requires_table_();
    std::shared_ptr<Table> destination = db_->open<Table>(relationship.get_destination_table());
    const Table_definition& destination_definition = destination->describe();
    const std::string d =
        edited_name(destination_definition.get_name(), destination_definition.get_change_tracked());
    const std::string o = edited_name(definition_.get_name(), definition_.get_change_tracked());
    const std::string r =
        with_table ? edited_name(relationship.get_name(), relationship.get_change_tracked())
                   : std::string();
    const std::string d_oid = destination_definition.get_field_name(Value_type::OID);
    const std::string key = qualified(with_table ? r : d, relationship.get_origin_foreign_key());
    const std::string this_oid = definition_.get_field_name(Value_type::OID);
    const auto sql = [&](const std::string& rows) {
      std::string text = "select ";
      if (with_table)
        text += qualified(r, relationship.get_field_name(Value_type::OID)) + " as RelID, ";
      text += qualified(d, d_oid) + " as DestID from " + requoted_name(d);
      if (with_table)
        text += " join " + requoted_name(r) + " on (" +
                qualified(d, relationship.get_destination_primary_key()) + " = " +
                qualified(r, relationship.get_destination_foreign_key()) + ")";
      text += " where " + key + " in (select " +
              requoted_name(relationship.get_origin_primary_key()) + " from " + requoted_name(o) +
              " where " + requoted_name(this_oid.empty() ? std::string("rowid") : this_oid) +
              " in " + rows + ")";
      return text;
    };
    std::vector<long long> related;
    std::vector<long long> found;
    {
      std::unique_ptr<Database_command> query =
          row_set_command(*db_, sql, ids, Database_command::Type::query);
      while (query->next()) {
        if (with_table)
          related.push_back(query->get_as_int64(0));
        found.push_back(query->get_as_int64(with_table ? 1 : 0));
      }
    }
    if (found.empty())
      continue;
    if (with_table)
      relationship_rows.push_back(
          {r, relationship.get_field_name(Value_type::OID), std::move(related)});
    if (relationship.get_composite()) {
      composite.push_back({destination_definition.get_name(), d_oid, std::move(found)});
    } else if (!with_table) {
      // A simple class: the related rows stay and lose their link.
      const auto clear = [&](const std::string& rows) {
        return "update " + requoted_name(d) + " set " +
               requoted_name(relationship.get_origin_foreign_key()) + " = null where " +
               requoted_name(d_oid) + " in " + rows;
      };
      row_set_command(*db_, clear, found, Database_command::Type::update)->execute();
    }
  }
  for (const Row_set& rows : composite) {
    std::shared_ptr<Table> child = db_->open<Table>(rows.table);
    child->delete_visiting_(rows.values, through_view, visited);
  }
  for (const Row_set& rows : relationship_rows)
    delete_relationship_table_entries_(rows);
}

void Table::delete_relationship_table_entries_(const Row_set& rows)
{
  if (rows.values.empty())
    return;
  const auto sql = [&](const std::string& set) {
    return "DELETE FROM " + requoted_name(rows.table) + " WHERE " + requoted_name(rows.key_field) +
           " IN " + set;
  };
  row_set_command(*db_, sql, rows.values, Database_command::Type::delete_)->execute();
}

void Table::truncate_table()
{
  db_->execute_sql_("delete from " + requoted_name(definition_.get_name()));
  if (attachment_manager_ && !attachment_manager_->get_attachment_table_name().empty())
    db_->execute_sql_("delete from " +
                      requoted_name(attachment_manager_->get_attachment_table_name()));
  if (!db_->has_catalog_dataset_() || !db_->get_catalog_dataset_().is_geodatabase())
    return;
  std::vector<std::string> tables;
  Catalog_item_reference self{Item_type::table_item_type, definition_.get_name()};
  db_->get_catalog_dataset_().for_each_relationship_class(
      self, [&](Relationship_class_definition& relationship) {
        if (relationship.requires_table_())
          tables.push_back(relationship.get_name());
        return false;
      });
  for (const std::string& table : tables)
    db_->execute_sql_("delete from " + requoted_name(table));
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
