// The delta files a replica exchanges with its service: the upload delta of
// the local edits since the last acknowledged upload (which starts an
// upload), the snapshot of the changed tables, applying a downloaded delta,
// and the sync lock that ties a replica to one device and file location so
// that a copy of the file cannot upload the same edits again.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_exchange.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/workspace_definition.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

const Common::Component component = Common::component_geodatabase;

// The latest upload generation the replica holds: the replica's own, or per
// layer the latest of its datasets'.
std::int64_t latest_upload(const Sync_replica_definition& replica)
{
  std::int64_t latest = replica.replica_client_upload_gen;
  if (replica.sync_model == Sync_model::per_layer)
    for (const Sync_dataset_definition& dataset : replica.sync_datasets)
      latest = std::max(latest, dataset.replica_client_upload_gen);
  return latest;
}

// Makes the path free for a new delta as the option allows. This
// database's own file is never given up, whatever name leads to it.
void free_path(const std::string& path, const std::string& source, Create_option option)
{
  std::error_code error;
  if (!std::filesystem::exists(path, error))
    return;
  if (option != Create_option::overwrite_existing ||
      (!source.empty() && std::filesystem::equivalent(path, source, error)))
    throw Database_already_exists_exception(path, component);
  std::filesystem::remove(path);
}

// Building a delta starts an upload: the generation rule of start_upload,
// after the previous upload and every stored edit, never back with the
// clock. A failure closes the delta and removes the file this call made.
void record_delta_upload(Database& db, Sync_replica_definition& replica,
                         std::shared_ptr<Database>& delta, const std::string& made_file)
{
  try {
    const std::int64_t generation = next_upload_generation(
        latest_upload(replica), get_maximum_write_time(&db).to_unix_milliseconds());
    update_last_upload_time(replica, false, Common::Date_time::from_unix_milliseconds(generation));
    db.update_replica_definition_(replica);
  } catch (...) {
    close(delta);
    if (!made_file.empty())
      std::remove(made_file.c_str());
    throw;
  }
}

} // namespace

std::shared_ptr<Database>
Database::create_delta_database(const std::string& path,
                                const std::vector<unsigned char>& device_id, Create_option option,
                                bool omit_read_only_fields)
{
  if (!read_workspace(get_catalog_dataset_()).can_sync(get_file(), device_id))
    throw Cannot_sync_copy_exception("", component);
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  free_path(path, get_file(), option);
  std::shared_ptr<Database> self = shared_from_this();
  std::shared_ptr<Database> delta =
      create_upload_delta_database(self, replica, path, false, omit_read_only_fields);
  record_delta_upload(*this, replica, delta, path);
  return delta;
}

std::shared_ptr<Database>
Database::create_delta_database(bool in_memory, const std::vector<unsigned char>& device_id,
                                bool omit_read_only_fields)
{
  if (!read_workspace(get_catalog_dataset_()).can_sync(get_file(), device_id))
    throw Cannot_sync_copy_exception("", component);
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  std::shared_ptr<Database> self = shared_from_this();
  std::shared_ptr<Database> delta =
      create_upload_delta_database(self, replica, in_memory, false, omit_read_only_fields);
  record_delta_upload(*this, replica, delta, "");
  return delta;
}

std::shared_ptr<Database> Database::create_delta_database(bool in_memory,
                                                          bool omit_read_only_fields)
{
  return create_delta_database(in_memory, {}, omit_read_only_fields);
}

std::shared_ptr<Database> Database::create_snapshot_database(bool in_memory)
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  std::shared_ptr<Database> self = shared_from_this();
  return create_upload_delta_database(self, replica, in_memory, true, false);
}

std::vector<Sync_error> Database::get_data_changes_edit_results(std::shared_ptr<Database> delta,
                                                                bool errors_only)
{
  std::shared_ptr<Database> self = shared_from_this();
  auto catalog = std::make_unique<Catalog_delta_dataset>();
  catalog->open_catalog_delta_dataset(delta);
  std::vector<Sync_error> results = catalog->get_edit_results(errors_only);
  if (!results.empty())
    add_parent_ids_for_attachments(self, results);
  return results;
}

std::shared_ptr<Database> Database::create_delta_database(const std::string& path,
                                                          Create_option option,
                                                          bool omit_read_only_fields)
{
  return create_delta_database(path, {}, option, omit_read_only_fields);
}

std::shared_ptr<Database> Database::create_snapshot_database(const std::string& path,
                                                             Create_option option)
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  free_path(path, get_file(), option);
  std::shared_ptr<Database> self = shared_from_this();
  return create_upload_delta_database(self, replica, path, true, false);
}

void Database::sync_replica_database(std::shared_ptr<Database> delta,
                                     std::vector<Sync_error>& errors)
{
  std::shared_ptr<Database> self = shared_from_this();
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  std::unique_ptr<Transaction> transaction = create_transaction();
  transaction->start();
  auto catalog = std::make_unique<Catalog_delta_dataset>();
  catalog->open_catalog_delta_dataset(delta);
  const Common::Date_time moment = connection().get_transaction_time();
  copy_delta_tables(self, replica, delta, catalog, moment, errors);
  add_parent_ids_for_attachments(self, errors);
  replica.last_sync_date = moment;
  catalog_->update_replica_definition(replica);
  transaction->commit();
}

void Database::sync_replica_database(std::shared_ptr<Database> delta)
{
  std::vector<Sync_error> errors;
  sync_replica_database(std::move(delta), errors);
}

void Database::lock_for_sync(const std::vector<unsigned char>& device_id)
{
  Catalog_dataset_base& catalog = get_catalog_dataset_();
  Workspace_definition workspace = read_workspace(catalog);
  workspace.lock_for_sync(get_file(), device_id, false);
  store_workspace(catalog, workspace);
}

void Database::reregister_replica(const boost::uuids::uuid& replica_id,
                                  const std::vector<unsigned char>& device_id,
                                  const std::string& user)
{
  Catalog_dataset_base& catalog = get_catalog_dataset_();
  Workspace_definition workspace = read_workspace(catalog);
  if (!user.empty() && user != workspace.get_user() && is_obac_enabled_()) {
    Cursor tables = query("SELECT DatasetName FROM GDB_ServiceItems WHERE ItemType = 1");
    while (tables.next())
      if (!open<Table>(static_cast<std::string>(tables["DatasetName"]))->allow_others_to_query_())
        throw Access_control_denied(
            "Cannot register to a different user when allowOthersToQuery to query is false",
            component);
  }
  std::unique_ptr<Transaction> transaction = create_transaction();
  transaction->start();
  if (!device_id.empty()) {
    workspace.lock_for_sync(get_file(), device_id, true);
    store_workspace(catalog, workspace);
  }
  Sync_replica_definition replica;
  if (catalog.get_replica_definition(replica)) {
    replica.replica_id = replica_id;
    catalog.update_replica_definition(replica);
  }
  // Last: it also hands the new editor name to the open tables.
  if (!user.empty())
    store_workspace_(&user, nullptr);
  transaction->commit();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
