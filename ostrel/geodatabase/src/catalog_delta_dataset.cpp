// The system tables of a delta database: creating them, recognising a
// delta file, and writing and reading its replica row, changed datasets,
// delta tables and edit results. Values are always bound.
#include "geodatabase/delta_database.h"

#include "delta_statements.h"
#include "kept_statement.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_types.h"
#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"

#include <algorithm>
#include <charconv>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

std::unique_ptr<Database_command> run(Database& db, const char* sql, bool query)
{
  // Each call compiles its own statement and hands the caller sole ownership, so destroying the
  // pointer is what ends the statement. Nothing is bound or stepped yet: callers bind their values
  // afterwards and then call execute() for a plain statement or next() for a query.
  auto command = db.create_database_command_();
  command->set_sql(sql);
  command->prepare(query ? Database_command::Type::query : Database_command::Type::plain, nullptr);
  return command;
}

// A server generation as the file keeps it: decimal text of a 64-bit
// number, nothing else.
std::int64_t server_generation(Database_command& row, int column)
{
  // A NULL is reported apart from malformed text, so a caller can tell a generation that was never
  // written from one that cannot be read.
  if (row.is_null(column))
    throw Common::Null_value_exception("", component);
  const std::string text = row.get_as_text(column);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "12a",
  // which would otherwise read as 12. Leading blanks and a plus sign fail as well, and a number
  // beyond 64 bits comes back as an error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw Common::Conversion_failed_exception("server generation \"" + text + "\"", component);
  return value;
}

// For columns that must hold a value: a NULL raises an exception here instead of being passed on
// as a number.
std::int64_t required_int64(Database_command& row, int column)
{
  if (row.is_null(column))
    throw Common::Null_value_exception("", component);
  return row.get_as_int64(column);
}

// Only the stored values 1, 2, 3 and 7 pass, and they are cast unchanged, so the enumerators must
// keep these numbers. A stored 4 throws, and that ends the whole listing in get_changed_datasets.
DataChangesDatasets_type dataset_type(std::int64_t stored)
{
  switch (stored) {
  case 1:
  case 2:
  case 3:
  case 7:
    return static_cast<DataChangesDatasets_type>(stored);
  default:
    throw Common::Conversion_failed_exception("changed dataset type " + std::to_string(stored),
                                              component);
  }
}

// The kind of a delta table as the file states it. A kind this system does
// not know is refused rather than passed over: its rows would be dropped
// while the replica took the delta's server generation as applied.
DataChangesDelta_type delta_kind(std::int64_t stored)
{
  switch (stored) {
  case 1:
  case 2:
  case 3:
  case 4:
    return static_cast<DataChangesDelta_type>(stored);
  default:
    throw Common::Conversion_failed_exception("delta table kind " + std::to_string(stored),
                                              component);
  }
}

} // namespace

// Gives a method a strong pointer to hold while it works, so the database cannot go away in the
// middle. The object itself keeps just a weak one and does not prolong the database's life. Throws
// an internal error before create or open has succeeded; if the database has since been destroyed,
// the shared_ptr constructor throws std::bad_weak_ptr.
std::shared_ptr<Database> Catalog_delta_dataset::database_() const
{
  if (!initialized_)
    throw Common::Internal_error_exception("", component);
  return std::shared_ptr<Database>(database_weak_);
}

void Catalog_delta_dataset::create_delta_dataset_tables(const std::shared_ptr<Database>& db)
{
  // The object is marked unusable first and usable only after the last table exists. If a CREATE
  // throws, later calls fail in database_() rather than work on a half-made set of tables.
  initialized_ = false;
  database_weak_.reset();
  for (const char* sql :
       {Delta_statements::create_data_changes, Delta_statements::create_data_changes_datasets,
        Delta_statements::create_data_changes_edit_results,
        Delta_statements::create_data_changes_deltas})
    db->execute_sql_(sql);
  database_weak_ = db;
  initialized_ = true;
}

// Attaches to a database whose tables already exist. Nothing is read or checked here;
// is_delta_database is the separate test for that.
void Catalog_delta_dataset::open_catalog_delta_dataset(const std::shared_ptr<Database>& db)
{
  database_weak_ = db;
  initialized_ = true;
}

// Preparing a SELECT fails when its table does not exist, so compiling the three statements is the
// whole test. No row is stepped, and empty tables still count as a delta. The edit results table
// is left out of the test; get_edit_results copes with its absence. Any exception at all, whatever
// its cause, is answered with false.
bool Catalog_delta_dataset::is_delta_database(const std::shared_ptr<Database>& db)
{
  try {
    for (const char* sql :
         {"SELECT 1 FROM GDB_DataChanges", "SELECT 1 FROM GDB_DataChangesDatasets",
          "SELECT 1 FROM GDB_DataChangesDeltas"})
      run(*db, sql, true);
    return true;
  } catch (...) {
    return false;
  }
}

// The generation is bound as decimal text, the form server_generation parses when get_server_gen
// reads it back.
void Catalog_delta_dataset::create_data_changes_item(const boost::uuids::uuid& replica_id,
                                                     std::int64_t server_gen)
{
  std::shared_ptr<Database> db = database_();
  auto insert = run(*db, Delta_statements::insert_data_changes, false);
  insert->bind(1, replica_id);
  insert->bind(2, std::to_string(server_gen));
  insert->execute();
}

// Adds one changed dataset and returns the row id SQLite gave it. The type is stored as its plain
// number, which dataset_type must accept on reading, and the generation as decimal text.
std::int64_t Catalog_delta_dataset::create_changes_dataset_item(const Table_definition& table,
                                                                std::int64_t layer_id,
                                                                std::int64_t server_gen,
                                                                DataChangesDatasets_type type)
{
  std::shared_ptr<Database> db = database_();
  auto insert = run(*db, Delta_statements::insert_dataset, false);
  insert->bind(1, table.get_name());
  insert->bind(2, static_cast<int>(type));
  insert->bind(3, static_cast<long long>(layer_id));
  insert->bind(4, std::to_string(server_gen));
  insert->execute();
  // The insert is finished before its row id is asked for. last_insert_rowid() answers for the
  // latest insert on this connection, so no other insert may come between the two statements.
  insert.reset();
  auto last = run(*db, "select last_insert_rowid()", true);
  if (!last->next())
    throw Common::Internal_error_exception("", component);
  return last->get_as_int64(0);
}

// Records a delta table under a changed dataset. The row refers to the table by the id looked up
// in the catalog, not by its name, so the table has to be registered there first; otherwise
// Item_not_found_exception is thrown and nothing is inserted.
void Catalog_delta_dataset::create_delta_table_item(std::int64_t changed_dataset_id,
                                                    const std::string& table_name,
                                                    DataChangesDelta_type type)
{
  std::shared_ptr<Database> db = database_();
  auto find = run(*db, Delta_statements::delta_rowid, true);
  find->bind(1, qualified_catalog_name(Item_type::table_item_type, table_name));
  const std::vector<boost::uuids::uuid> guids = map_type_to_guid(Item_type::table_item_type);
  // Position 1 holds the name, so GUID 0 goes to position 2 and GUID 1 to position 3. At most two
  // are bound. With a single GUID, position 3 stays unbound, which SQLite treats as NULL, and an
  // equality with NULL matches no row.
  for (std::size_t i = 0; i < guids.size() && i < 2; ++i)
    find->bind(static_cast<int>(i) + 2, guids[i]);
  if (!find->next())
    throw Item_not_found_exception(table_name, component);
  const long long rowid = find->get_as_int64(0);
  // Ends the lookup, so that no read is still open when the insert runs. The id has already been
  // copied out.
  find.reset();
  auto insert = run(*db, Delta_statements::insert_delta, false);
  insert->bind(1, rowid);
  insert->bind(2, static_cast<int>(type));
  insert->bind(3, static_cast<long long>(changed_dataset_id));
  insert->execute();
}

// Fails in three distinct ways: no row for the replica, a NULL generation, or text that is not a
// whole decimal number.
std::int64_t Catalog_delta_dataset::get_server_gen(const boost::uuids::uuid& replica_id)
{
  std::shared_ptr<Database> db = database_();
  auto find = run(*db, Delta_statements::server_gen, true);
  find->bind(1, replica_id);
  if (!find->next())
    throw Item_not_found_exception("Replica", component);
  return server_generation(*find, 0);
}

// Reads the complete list or throws: one NULL or out-of-range value in any row discards everything
// gathered so far, so a caller never works from a partial list.
std::vector<Changed_dataset> Catalog_delta_dataset::get_changed_datasets()
{
  std::shared_ptr<Database> db = database_();
  auto rows = run(*db, Delta_statements::changed, true);
  std::vector<Changed_dataset> datasets;
  while (rows->next()) {
    Changed_dataset dataset;
    const std::int64_t id = required_int64(*rows, 0);
    // The id is read as 64 bits but kept in 32. Checking before the cast refuses 2147483648, which
    // would otherwise turn into a different id.
    if (id < INT32_MIN || id > INT32_MAX)
      throw Common::Conversion_failed_exception("changed dataset id " + std::to_string(id),
                                                component);
    dataset.id = static_cast<std::int32_t>(id);
    if (rows->is_null(1))
      throw Common::Null_value_exception("", component);
    // The file holds the qualified name; callers get the bare table name, the same form
    // get_delta_tables returns.
    dataset.name = held_name(unqualify(rows->get_as_text(1)));
    dataset.type = dataset_type(required_int64(*rows, 2));
    dataset.layer_id = required_int64(*rows, 3);
    dataset.server_gen = server_generation(*rows, 4);
    datasets.push_back(std::move(dataset));
  }
  return datasets;
}

// Lists the delta tables of one changed dataset as name and kind. An id without delta tables gives
// an empty list, while an unknown kind or a NULL one throws.
std::vector<std::pair<std::string, DataChangesDelta_type>>
Catalog_delta_dataset::get_delta_tables(std::int64_t changed_dataset_id)
{
  std::shared_ptr<Database> db = database_();
  auto rows = run(*db, Delta_statements::delta_tables, true);
  rows->bind(1, static_cast<long long>(changed_dataset_id));
  std::vector<std::pair<std::string, DataChangesDelta_type>> tables;
  while (rows->next())
    tables.emplace_back(held_name(unqualify(rows->get_as_text(0))),
                        delta_kind(required_int64(*rows, 1)));
  return tables;
}

// Turns the stored results into errors that name their table, by matching each row's layer to a
// changed dataset. With failures_only, rows whose Success is 1 are left out; any other value
// counts as a failure.
std::vector<Sync_error> Catalog_delta_dataset::get_edit_results(bool failures_only)
{
  std::shared_ptr<Database> db = database_();
  std::vector<Sync_error> errors;
  // A delta without the results table simply has nothing to report. This is asked first because
  // preparing a SELECT on a missing table would throw.
  if (!run(*db, Delta_statements::edit_table, true)->next())
    return errors;
  // Loaded once, before the loop, since every result row searches it. A malformed dataset row
  // therefore throws here, before any result is read.
  const std::vector<Changed_dataset> datasets = get_changed_datasets();
  // An upload's results may run to every row it sent: room for all of them
  // at once rather than copying the list at each doubling. Failures alone
  // are few.
  if (!failures_only) {
    auto count = run(*db, "SELECT count(*) FROM GDB_DataChangesEditResults", true);
    if (count->next())
      errors.reserve(static_cast<std::size_t>(count->get_as_int64(0)));
  }
  // The table as this module creates it has no ObjectType column (its
  // CREATE text stays as files keep it); the service adds one when it
  // reports on attachments. Without it every result is a row's.
  const bool typed = run(*db, Delta_statements::edit_object_type_column, true)->next();
  // Both texts yield eight columns in the same order, the second with a constant 0 in place of
  // ObjectType, so the loop can read column 7 either way.
  auto rows = run(*db,
                  typed ? "SELECT ObjectId, ObjectGuid, Success, Code, Description, ChangeType, "
                          "SyncedLayerId, ObjectType FROM GDB_DataChangesEditResults"
                        : "SELECT ObjectId, ObjectGuid, Success, Code, Description, ChangeType, "
                          "SyncedLayerId, 0 FROM GDB_DataChangesEditResults",
                  true);
  while (rows->next()) {
    const std::int64_t layer = rows->get_as_int64(6);
    const bool is_attachment = rows->get_as_int32(7) == 1;
    // The layer id alone is not enough, because a feature class and its attachment table may share
    // it. If both have layer 0, a row with ObjectType 1 goes to the attachment table and one with
    // 0 to the feature class.
    const auto dataset = std::find_if(datasets.begin(), datasets.end(), [&](const auto& d) {
      return d.layer_id == layer &&
             (d.type == DataChangesDatasets_type::attachment_table) == is_attachment;
    });
    // A result for a layer the delta does not hold cannot be told to any
    // table; the results after it still are.
    if (dataset == datasets.end())
      continue;
    if (failures_only && rows->get_as_int32(2) == 1)
      continue;
    errors.emplace_back(rows->get_as_guid(1), rows->get_as_int64(3), dataset->name,
                        rows->get_as_text(4), rows->get_as_int64(0),
                        static_cast<std::int16_t>(rows->get_as_int32(5)), is_attachment);
  }
  return errors;
}

// Decides in a fixed order: geometry, then attachment table, then relationship table, then plain
// table. The first match wins, so a table with geometry never reaches the catalog queries.
DataChangesDatasets_type
Catalog_delta_dataset::get_table_type(const Table_definition& table,
                                      const std::shared_ptr<Database>& replica)
{
  if (!table.get_field_name(Value_type::geometry).empty())
    return DataChangesDatasets_type::feature_class;
  bool attachment = false;
  bool relationship_table = false;
  Catalog_item_reference item{Item_type::table_item_type, table.get_name()};
  replica->get_catalog_dataset_().for_each_relationship_class(
      item, [&](Relationship_class_definition& related) {
        // The table must be the destination of an attachment relationship. The origin also meets
        // that relationship in this loop, and without the name test it would be classed as an
        // attachment table itself.
        if (related.get_is_attachment_relationship() &&
            names_equal(related.get_destination_table(), table.get_name()))
          attachment = true;
        else if (!related.get_fields_().empty() &&
                 names_equal(related.get_name(), table.get_name()))
          relationship_table = true;
        // Returning false tells for_each_relationship_class that the definition is unchanged, so
        // this query writes nothing to the catalog.
        return false;
      });
  if (attachment)
    return DataChangesDatasets_type::attachment_table;
  // The table of an attributed class is stored as the class's own item.
  Catalog_dataset_base& catalog = replica->get_catalog_dataset_();
  const Catalog_item_reference as_class{Item_type::relationship_class_item_type, table.get_name()};
  // Reached when the loop found no class of this name among the table's own relationships. A class
  // with no fields of its own does not count, and the result is then a plain table.
  if (!relationship_table && catalog.item_exists(as_class)) {
    Relationship_class_definition related;
    catalog.get_item_definition(as_class).get_item_definition(related);
    relationship_table = !related.get_fields_().empty();
  }
  return relationship_table ? DataChangesDatasets_type::relationship_table
                            : DataChangesDatasets_type::table;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
