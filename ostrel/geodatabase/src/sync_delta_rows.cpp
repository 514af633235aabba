// Applying one delta table of a downloaded delta to its replica table:
// inserts, updates, deletes and snapshots, every row matched by GlobalID.
// Object ids are local to each file, so a new row takes the replica's next
// id, never the delta's. The GlobalIDs looked up are bound into a
// temporary table rather than written into statements, and the lookups are
// hashed, so a delta of any size is matched with one read of each table.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// The parameters one statement may carry in older SQLite builds.
constexpr int parameters_per_statement = 999;

using Global_id_set = std::unordered_set<boost::uuids::uuid, boost::hash<boost::uuids::uuid>>;

// The edit view of a tracked table, else the table.
std::string write_target(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  return definition.get_change_tracked() ? get_table_view(db, definition.get_name())
                                         : unquote_name(definition.get_name());
}

// Whether the relation holds any row: one without rows pairs no GlobalID.
bool has_any_row(std::shared_ptr<Database>& db, const std::string& relation)
{
  Cursor rows = db->query("select 1 from " + quote_identifier(relation) + " limit 1");
  return rows.next();
}

std::vector<boost::uuids::uuid> global_ids_of(Cursor& rows)
{
  std::vector<boost::uuids::uuid> global_ids;
  rows.reset();
  while (rows.next())
    global_ids.push_back(rows.get_global_id());
  return global_ids;
}

// The GlobalIDs a lookup asks for, bound into a temporary table of the
// connection: a statement names the table, never the ids, so a delta of
// any size is matched with one read of the replica table. Dropped with the
// object.
class Global_id_table {
public:
  Global_id_table(std::shared_ptr<Database>& db, const std::vector<boost::uuids::uuid>& ids)
      : db_(db)
  {
    name_ =
        "temp." + quote_name("sync_ids_" + to_string(db->create_guid(), Guid_option::digits_only));
    db_->execute_sql_("create table " + name_ + " (id text primary key) without rowid");
    if (ids.empty())
      return;
    // Many ids a statement: one statement each would cost more than the id.
    const std::size_t batch = std::min<std::size_t>(ids.size(), ids_per_statement);
    Command insert = db_->create_command(insert_sql(batch));
    std::size_t next = 0;
    for (; ids.size() - next >= batch; next += batch)
      bind_and_run(insert, ids, next, batch);
    if (next < ids.size()) {
      Command rest = db_->create_command(insert_sql(ids.size() - next));
      bind_and_run(rest, ids, next, ids.size() - next);
    }
  }
  ~Global_id_table()
  {
    try {
      db_->execute_sql_("drop table if exists " + name_);
    } catch (const std::exception&) {
      // A connection that cannot drop it drops it when it closes.
    }
  }
  Global_id_table(const Global_id_table&) = delete;
  Global_id_table& operator=(const Global_id_table&) = delete;

  const std::string& name() const { return name_; }

private:
  static constexpr std::size_t ids_per_statement = 500;
  static_assert(ids_per_statement <= parameters_per_statement);

  std::string insert_sql(std::size_t rows) const
  {
    std::string sql = "insert or ignore into " + name_ + " values (?)";
    for (std::size_t i = 1; i < rows; ++i)
      sql += ",(?)";
    return sql;
  }
  static void bind_and_run(Command& insert, const std::vector<boost::uuids::uuid>& ids,
                           std::size_t first, std::size_t count)
  {
    insert.clear_bindings();
    for (std::size_t i = 0; i < count; ++i)
      insert.bind(static_cast<int>(i + 1), ids[first + i]);
    insert.execute();
  }

  std::shared_ptr<Database>& db_;
  std::string name_;
};

// Object id and GlobalID of the rows of the relation with those GlobalIDs.
Global_id_map select_pairs(std::shared_ptr<Database>& db, const Table_definition& definition,
                           const std::string& relation,
                           const std::vector<boost::uuids::uuid>& global_ids, bool distinct)
{
  // As the definition holds them: the query's SQL and its column roles
  // each unquote them once.
  const std::string oid = definition.get_field_name(Value_type::OID);
  const std::string global_id = definition.get_field_name(Value_type::globalID);
  Global_id_map map;
  if (global_ids.empty())
    return map;
  const Global_id_table ids(db, global_ids);
  Cursor rows =
      db->query(std::string("select ") + (distinct ? "distinct " : "") + requoted_name(oid) + ", " +
                    requoted_name(global_id) + " from " + quote_identifier(relation) + " where " +
                    requoted_name(global_id) + " in (select id from " + ids.name() + ")",
                oid, global_id);
  while (rows.next())
    map.add(rows.get_global_id(), rows.get_id());
  return map;
}

// The statement storing new rows in batches, or none for a table whose
// two rows would not fit one statement's parameters. It is used only
// where the edit view carries no triggers but those this system writes
// (else each row goes through the view): the versions go into the table
// itself exactly as the view's insert trigger stores them; a trigger would
// also make SQLite keep a statement journal for every row, which costs
// more than the row.
std::unique_ptr<Database_command> prepare_batch_insert(std::shared_ptr<Database>& replica_db,
                                                       const Table_definition& definition,
                                                       int& rows_per_statement)
{
  // Two parameters give the range.
  const int fields = static_cast<int>(definition.get_fields_().size());
  rows_per_statement = std::min(200, (parameters_per_statement - 2) / std::max(fields, 1));
  if (rows_per_statement < 2)
    return nullptr;
  std::unique_ptr<Database_command> command = replica_db->create_database_command_();
  command->set_fields_to_write(get_fields_to_copy(definition, false, false));
  command->set_global_id_field(definition.get_field_name(Value_type::globalID));
  command->set_oid_field(definition.get_field_name(Value_type::OID));
  command->set_spatial_index(definition.get_spatial_index_name());
  command->set_table_to_write(unquote_name(definition.get_name()));
  command->set_sql(version_insert_rows_sql(definition, rows_per_statement));
  command->prepare(Database_command::Type::insert, nullptr);
  return command;
}

// Inserts rows with ids from the counter (only those known does not pair,
// when given) and moves the generator past every id handed out, also when
// a row fails. Versions stored in the table itself go in one statement
// where that stores every row, else in batches, which tell the failing
// rows apart.
void insert_rows(std::shared_ptr<Database>& replica_db, const Table_definition& definition,
                 Cursor& rows, std::int64_t& next_oid, std::vector<Sync_error>& errors,
                 const Sync_properties& properties, const Global_id_map* known)
{
  const std::int64_t first = next_oid;
  const auto advance = [&] {
    if (next_oid > first)
      update_rowid_generator(replica_db.get(), unquote_name(definition.get_name()),
                             static_cast<int>(next_oid - first));
  };
  // The one statement checks the GlobalIDs as it reads them and refuses a
  // repeat with nothing stored. The other ways write as they go, so they
  // read every GlobalID first; with a map the caller has checked the rows
  // it does not pair.
  const bool direct = versions_insert_directly(replica_db, definition);
  if (direct && copy_new_rows_at_once(replica_db, definition, rows, properties, next_oid, known)) {
    advance();
    return;
  }
  if (known == nullptr)
    refuse_repeated_global_ids(global_ids_of(rows), definition);
  int rows_per_statement = 0;
  std::unique_ptr<Database_command> batch =
      direct ? prepare_batch_insert(replica_db, definition, rows_per_statement) : nullptr;
  std::unique_ptr<Database_command> command;
  if (!batch)
    command = prepare_command(replica_db, get_fields_to_copy(definition, false, false),
                              definition.get_field_name(Value_type::globalID),
                              definition.get_field_name(Value_type::OID),
                              definition.get_spatial_index_name(),
                              write_target(replica_db, definition), Database_command::Type::insert);
  try {
    if (batch)
      copy_new_rows_in_batches(*replica_db, *batch, rows_per_statement, definition, rows,
                               properties, errors, next_oid, known);
    else if (known != nullptr)
      copy_new_rows(*command, definition, rows, properties, errors, &next_oid, *known);
    else
      copy_rows(*command, definition, rows, properties, errors, false, &next_oid, nullptr);
  } catch (...) {
    advance();
    throw;
  }
  advance();
}

} // namespace

Repeated_global_id_exception::Repeated_global_id_exception(const boost::uuids::uuid& global_id,
                                                           const std::string& table)
    : Invalid_argument_exception("GlobalID " + to_string(global_id, Guid_option::braced) +
                                     " is new to " + table + " more than once in the delta",
                                 Common::component_geodatabase),
      global_id_(global_id)
{
}

// A delta whose new rows repeat a GlobalID contradicts itself: each copy
// would become a row of its own, and the replica would hold two features
// of one identity that no later delta or upload could tell apart. Sorted
// first, as nearly every delta repeats none: a sort allocates once where a
// set allocates for each id, and takes n log n steps whatever ids a file
// holds; only a delta with a repeat is walked again to name the first.
void refuse_repeated_global_ids(const std::vector<boost::uuids::uuid>& new_ids,
                                const Table_definition& definition)
{
  std::vector<boost::uuids::uuid> sorted(new_ids);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
    return;
  Global_id_set seen;
  for (const boost::uuids::uuid& global_id : new_ids)
    if (!seen.insert(global_id).second)
      throw Repeated_global_id_exception(global_id, definition.get_name());
}

Global_id_map get_id_map(std::shared_ptr<Database>& replica_db, const Table_definition& definition,
                         Cursor& rows, std::vector<boost::uuids::uuid>& missing)
{
  const std::vector<boost::uuids::uuid> global_ids = global_ids_of(rows);
  Global_id_map map =
      select_pairs(replica_db, definition, write_target(replica_db, definition), global_ids, false);
  missing.clear();
  for (const boost::uuids::uuid& global_id : global_ids)
    if (!map.contains(global_id))
      missing.push_back(global_id);
  return map;
}

Global_id_map get_row_ids(std::shared_ptr<Database>& replica_db,
                          const std::vector<boost::uuids::uuid>& global_ids,
                          const Table_definition& definition)
{
  if (global_ids.empty())
    return {};
  return select_pairs(replica_db, definition, unquote_name(definition.get_name()), global_ids,
                      true);
}

void copy_delta_table_inserts(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows,
                              std::int64_t& next_oid, std::vector<Sync_error>& errors,
                              const Sync_properties& properties)
{
  insert_rows(replica_db, definition, rows, next_oid, errors, properties, nullptr);
}

void copy_delta_table_updates(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows, Table& table,
                              std::int64_t& next_oid, std::vector<Sync_error>& errors,
                              const Sync_properties& properties)
{
  const std::string target = write_target(replica_db, definition);
  // A table without current rows has nothing to pair: every delta row is
  // new to it, and the look-up of all their GlobalIDs is spared.
  if (!has_any_row(replica_db, target)) {
    insert_rows(replica_db, definition, rows, next_oid, errors, properties, nullptr);
    return;
  }
  const std::string global_id = definition.get_field_name(Value_type::globalID);
  std::unique_ptr<Database_command> command =
      prepare_command(replica_db, get_fields_to_copy(definition, true, false), global_id,
                      definition.get_field_name(Value_type::OID),
                      definition.get_spatial_index_name(), target, Database_command::Type::update);
  std::vector<boost::uuids::uuid> missing;
  const Global_id_map map = get_id_map(replica_db, definition, rows, missing);
  refuse_repeated_global_ids(missing, definition);
  // Only rows the map pairs are updated: none to pair, no pass.
  if (!map.empty())
    copy_updated_rows(*command, table, definition, rows, properties, errors, map);
  // Rows the replica does not have yet are new to it: a second pass over
  // the delta rows takes them.
  if (!missing.empty())
    insert_rows(replica_db, definition, rows, next_oid, errors, properties, &map);
}

void copy_delta_table_deletes(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows,
                              std::vector<Sync_error>& errors, const Sync_properties& properties)
{
  Global_id_map found;
  try {
    found = get_row_ids(replica_db, global_ids_of(rows), definition);
    std::shared_ptr<Table> table = replica_db->open<Table>(definition.get_name());
    const Global_id_set pending(properties.pending_edit_ids.begin(),
                                properties.pending_edit_ids.end());
    const Global_id_set written(properties.written_global_ids.begin(),
                                properties.written_global_ids.end());
    std::vector<Global_id_map::Pair> kept;
    std::vector<long long> doomed;
    for (const Global_id_map::Pair& pair : found.pairs()) {
      if (written.count(pair.first) > 0)
        continue;
      if (pending.count(pair.first) > 0)
        kept.push_back(pair);
      else
        doomed.push_back(pair.second);
    }
    // From the base table: the service's deletion is no local edit.
    if (!doomed.empty())
      table->delete_rows_(doomed, false);
    if (!kept.empty()) {
      const std::string text =
          "There are pending edits on the feature. This feature will not be synchronized.";
      add_sync_error(errors,
                     Feature_has_pending_edits_exception(text, Common::component_geodatabase), kept,
                     definition.get_name(), text, -1, properties.is_attachment);
    }
  } catch (const Geodatabase_exception& failure) {
    add_sync_error(errors, failure, found.pairs(), definition.get_name(),
                   std::string("Error synchronizing deletes. ") + failure.message(),
                   static_cast<std::int16_t>(properties.delta_type), properties.is_attachment);
    if (!properties.continue_on_error)
      throw;
  }
}

void copy_delta_table_snapshot(std::shared_ptr<Database>& replica_db,
                               const Table_definition& definition, Cursor& rows,
                               std::int64_t& next_oid, std::vector<Sync_error>& errors,
                               const Sync_properties& properties)
{
  const std::string table = requoted_name(definition.get_name());
  // Rows with pending local edits keep their local values: they are spared
  // here, and the copy below refuses (and reports) their delta rows.
  std::vector<long long> spared;
  if (properties.check_pending_edits && !properties.pending_edit_ids.empty()) {
    const Global_id_map pending = get_row_ids(replica_db, properties.pending_edit_ids, definition);
    for (const Global_id_map::Pair& pair : pending.pairs())
      spared.push_back(pair.second);
  }
  if (spared.empty()) {
    replica_db->execute_sql_("delete from " + table);
  } else {
    std::unique_ptr<Database_command> command = replica_db->create_database_command_();
    const std::string ids = command->setup_bind_rows();
    command->set_sql("delete from " + table + " where " +
                     requoted_name(definition.get_field_name(Value_type::OID)) + " not in " + ids);
    command->prepare(Database_command::Type::delete_, nullptr);
    command->bind_rows(spared);
    command->execute();
  }
  copy_delta_table_inserts(replica_db, definition, rows, next_oid, errors, properties);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
