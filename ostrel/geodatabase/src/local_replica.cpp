// The local replica a database keeps when it was never downloaded from a
// service, so that its own edits are still counted as changes, the
// membership of the replica's datasets following the tables' change
// tracking, and the maintenance that spans every table of the database:
// trimming the kept history, reverting all changes and listing the changed
// tables.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_history.h"

#include <exception>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Where the generations of a new local dataset start: at the latest stored
// edit, so that everything already stored counts as acknowledged; a second
// before now when nothing was written yet.
std::int64_t starting_generation(const Common::Date_time& latest_write)
{
  const std::int64_t latest = latest_write.to_unix_milliseconds();
  return latest != 0 ? latest : Common::Date_time::now().to_unix_milliseconds() - 1000;
}

} // namespace

void Database::create_local_replica(const std::string& service_name, Sync_model model)
{
  Catalog_dataset_base& catalog = get_catalog_dataset_();
  std::unique_ptr<Transaction> transaction = create_transaction();
  transaction->start();

  Sync_replica_definition replica;
  replica.set_name(local_replica_name);
  replica.clear_change_tracking_();
  replica.service_name = service_name;
  replica.replica_id = create_guid();
  replica.sync_model = model;
  replica.direction = Sync_direction::bidirectional;
  replica.creation_date = Common::Date_time::now();
  replica.replica_server_gen = 0;
  replica.replica_client_download_gen = 0;
  if (model == Sync_model::per_replica) {
    const std::int64_t start = starting_generation(get_maximum_write_time(this));
    replica.replica_client_upload_gen = start;
    replica.replica_client_acknowledge_upload_gen = start;
  }
  catalog.create_item({Item_type::sync_replica_item_type, replica.get_name()}, replica, nullptr);
  for (const std::string& table : get_change_tracked_tables(this))
    add_to_replica_(describe<Table>(table), Item_type::table_item_type);
  transaction->commit();
}

void Database::add_to_replica_(const Item_definition& definition, Item_type item_type)
{
  if (!catalog_)
    return;
  Sync_replica_definition replica;
  if (!catalog_->get_replica_definition(replica))
    return;
  Sync_dataset_definition dataset =
      Sync_dataset_definition::create_local_replica_dataset(definition, item_type);
  if (find_by_name(replica.sync_datasets, definition.get_name()) != replica.sync_datasets.end())
    return;
  if (replica.sync_model == Sync_model::per_layer) {
    const std::int64_t start =
        starting_generation(get_maximum_write_time(this, unquote_name(definition.get_name())));
    dataset.replica_client_upload_gen = start;
    dataset.replica_client_acknowledge_upload_gen = start;
  }
  replica.sync_datasets.push_back(dataset);
  catalog_->update_replica_definition(replica);
}

void Database::remove_from_replica_(const std::string& name)
{
  if (!catalog_)
    return;
  Sync_replica_definition replica;
  if (!catalog_->get_replica_definition(replica))
    return;
  const auto found = find_by_name(replica.sync_datasets, name);
  if (found == replica.sync_datasets.end())
    return;
  replica.sync_datasets.erase(found);
  catalog_->update_replica_definition(replica);
}

bool Database::belongs_to_replica_(const std::string& name)
{
  Sync_replica_definition replica;
  if (!catalog_ || !catalog_->get_replica_definition(replica))
    return false;
  return find_by_name(replica.sync_datasets, name) != replica.sync_datasets.end();
}

void Database::trim_history(std::vector<std::string> tables)
{
  std::shared_ptr<Database> self = shared_from_this();
  {
    std::unique_ptr<Transaction> transaction = create_transaction();
    transaction->start();
    if (tables.empty())
      tables = list_(table_item_type);
    for (const std::string& table : tables) {
      Table_definition definition = describe<Table>(table);
      if (definition.get_change_tracked())
        trim_table_history(self, definition);
    }
    transaction->commit();
  }
  try {
    execute_sql_("VACUUM");
  } catch (const std::exception&) {
    // Inside a caller's transaction the file cannot be compacted; the trim
    // stands all the same.
  }
}

void Database::revert_database(Difference_from from,
                               const boost::optional<Common::Date_time>& moment)
{
  std::shared_ptr<Database> self = shared_from_this();
  // Each table reverts as a unit of its own; one that fails must neither
  // keep the others from reverting nor pass for reverted.
  std::exception_ptr first_failure;
  for (const std::string& table : list_(table_item_type)) {
    try {
      open<Table>(table)->revert_changes(from, moment);
    } catch (const std::exception&) {
      if (!first_failure)
        first_failure = std::current_exception();
    }
  }
  if (first_failure)
    std::rethrow_exception(first_failure);
}

std::vector<std::string>
Database::get_changed_tables(Difference_from from, const boost::optional<Common::Date_time>& moment)
{
  std::shared_ptr<Database> self = shared_from_this();
  std::vector<std::string> names;
  Sync_replica_definition replica;
  bool has_replica = true;
  try {
    get_sync_replica_definition_(replica);
  } catch (const Replica_does_not_exist_exception&) {
    has_replica = false;
  }
  if (has_replica) {
    for (const auto& dataset : get_sync_tables(self, replica, from, moment, false))
      names.push_back(dataset.first.get_name());
    return names;
  }
  for (const std::string& table : list_(table_item_type)) {
    std::shared_ptr<Table> opened = open<Table>(table);
    if (opened->describe().get_change_tracked() && opened->has_changes(from, moment))
      names.push_back(table);
  }
  return names;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
