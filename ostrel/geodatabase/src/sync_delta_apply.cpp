// Applying a downloaded delta database to the replica: the changed
// datasets in dependency order, each through its delta tables. A per-layer
// replica commits table by table, so one failing table costs only itself;
// a per-replica replica takes the delta whole or not at all.
//
// While a table is applied its changes are stamped with its last
// acknowledged upload, so that they never look like local edits to the
// next upload. The stamping belongs to the connection, so it is switched
// off again on every way out, failures included.
#include "geodatabase/sync_exchange.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/transaction.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Switches the last-upload stamping on for its lifetime.
class Last_upload_stamping {
public:
  explicit Last_upload_stamping(std::shared_ptr<Table>& table) : table_(table)
  {
    table_->use_last_upload_as_transaction_time(true);
  }
  ~Last_upload_stamping() { table_->use_last_upload_as_transaction_time(false); }
  Last_upload_stamping(const Last_upload_stamping&) = delete;
  Last_upload_stamping& operator=(const Last_upload_stamping&) = delete;

private:
  std::shared_ptr<Table>& table_;
};

// The delta tables of the changed dataset. A kind the file states that
// this system does not know, or none, is damage of this table alone: it is
// refused as a geodatabase failure, so that a per-layer replica rolls back
// and reports this table and applies the others, as for other damage.
std::vector<std::pair<std::string, DataChangesDelta_type>>
delta_tables_of(Catalog_delta_dataset& catalog, std::int64_t changed_dataset_id)
{
  try {
    return catalog.get_delta_tables(changed_dataset_id);
  } catch (const Common::Conversion_failed_exception& failure) {
    throw Invalid_argument_exception(failure.message(), Common::component_geodatabase);
  } catch (const Common::Null_value_exception&) {
    throw Invalid_argument_exception("a delta table's name or kind is missing",
                                     Common::component_geodatabase);
  }
}

// The GlobalIDs of the inserts and updates tables, read only when the
// dataset deletes rows too (otherwise no delete can meet one of them).
std::vector<boost::uuids::uuid>
written_global_ids(Database& delta_db,
                   const std::vector<std::pair<std::string, DataChangesDelta_type>>& delta_tables)
{
  std::vector<boost::uuids::uuid> written;
  const auto deletes = [](const auto& table) {
    return table.second == DataChangesDelta_type::deletes;
  };
  if (std::none_of(delta_tables.begin(), delta_tables.end(), deletes))
    return written;
  for (const auto& [delta_name, kind] : delta_tables) {
    if (kind != DataChangesDelta_type::inserts && kind != DataChangesDelta_type::updates)
      continue;
    std::shared_ptr<Table> delta_table = delta_db.open<Table>(delta_name);
    const std::string global_id = delta_table->describe().get_field_name(Value_type::globalID);
    if (global_id.empty())
      continue;
    Query_filter filter;
    filter.set_subfields(requoted_name(global_id));
    Cursor rows = delta_table->query(filter);
    while (rows.next())
      written.push_back(rows.get_global_id());
  }
  return written;
}

} // namespace

Global_id_map get_pending_edits(std::shared_ptr<Table>& table, const std::string& global_id_field,
                                const std::string& oid_field,
                                const std::vector<boost::uuids::uuid>& restrict_to)
{
  const std::string global_id = unquote_name(global_id_field);
  const std::string oid = unquote_name(oid_field);
  Cursor rows = table->get_all_edited_rows_(Difference_from::last_acknowledged_upload, boost::none,
                                            {global_id, oid}, restrict_to);
  Global_id_map pending;
  while (rows.next()) {
    const boost::uuids::uuid value = rows[global_id];
    pending.add(value, static_cast<long long>(rows[oid]));
  }
  return pending;
}

void copy_delta_tables(std::shared_ptr<Database>& replica_db,
                       const Sync_replica_definition& replica, std::shared_ptr<Database>& delta_db,
                       std::unique_ptr<Catalog_delta_dataset>& catalog,
                       std::int64_t changed_dataset_id, const std::string& table_name,
                       std::vector<Sync_error>& errors, bool continue_on_error,
                       bool check_pending_edits)
{
  if (!can_download(replica, table_name))
    return;
  std::shared_ptr<Table> table = replica_db->open<Table>(table_name);
  const Table_definition definition = table->describe();
  std::int64_t next_oid = generate_oid_for_base_table(replica_db, unquote_name(table_name));
  const Last_upload_stamping stamping(table);

  Sync_properties properties;
  properties.continue_on_error = continue_on_error;
  properties.check_pending_edits = check_pending_edits;
  properties.is_attachment = is_attachment_table(replica, table_name);
  if (check_pending_edits) {
    const Global_id_map pending =
        get_pending_edits(table, definition.get_field_name(Value_type::globalID),
                          definition.get_field_name(Value_type::OID), {});
    for (const Global_id_map::Pair& pair : pending.pairs())
      properties.pending_edit_ids.push_back(pair.first);
  }

  const std::vector<std::pair<std::string, DataChangesDelta_type>> delta_tables =
      delta_tables_of(*catalog, changed_dataset_id);
  properties.written_global_ids = written_global_ids(*delta_db, delta_tables);
  for (const auto& [delta_name, kind] : delta_tables) {
    properties.delta_type = kind;
    std::shared_ptr<Table> delta_table = delta_db->open<Table>(delta_name);
    Cursor rows = delta_table->query(Query_filter());
    switch (kind) {
    case DataChangesDelta_type::inserts:
    case DataChangesDelta_type::updates:
      // Without the pending-edit check the service's rows win over local
      // changes, which are undone first.
      if (!check_pending_edits)
        table->revert_changes(Difference_from::last_acknowledged_upload);
      copy_delta_table_updates(replica_db, definition, rows, *table, next_oid, errors, properties);
      break;
    case DataChangesDelta_type::deletes:
      copy_delta_table_deletes(replica_db, definition, rows, errors, properties);
      break;
    case DataChangesDelta_type::data:
      copy_delta_table_snapshot(replica_db, definition, rows, next_oid, errors, properties);
      break;
    }
  }
}

void copy_delta_tables(std::shared_ptr<Database>& replica_db, Sync_replica_definition& replica,
                       std::shared_ptr<Database>& delta_db,
                       std::unique_ptr<Catalog_delta_dataset>& catalog,
                       const Common::Date_time& moment, std::vector<Sync_error>& errors)
{
  const std::vector<Changed_dataset> changed = catalog->get_changed_datasets();
  const std::vector<std::int32_t> order = sort_datasets(replica_db, changed);
  const bool per_layer = replica.sync_model == Sync_model::per_layer;
  std::unique_ptr<Transaction> transaction;
  for (const std::int32_t id : order) {
    const auto dataset = std::find_if(changed.begin(), changed.end(),
                                      [&](const Changed_dataset& c) { return c.id == id; });
    if (dataset == changed.end())
      continue;
    try {
      if (per_layer) {
        transaction.reset();
        transaction = replica_db->create_transaction();
        transaction->start();
      }
      copy_delta_tables(replica_db, replica, delta_db, catalog, dataset->id, dataset->name, errors,
                        per_layer, true);
      if (per_layer) {
        update_server_gen(replica, *dataset, moment);
        transaction->commit();
      }
    } catch (const Geodatabase_exception& failure) {
      // A repeated GlobalID is named; the text stays the one callers know.
      const auto* repeated = dynamic_cast<const Repeated_global_id_exception*>(&failure);
      errors.emplace_back(repeated != nullptr ? repeated->global_id() : boost::uuids::uuid{},
                          failure.code(), dataset->name, "Failed to sync table.", -1, -1,
                          dataset->type == DataChangesDatasets_type::attachment_table);
      if (!per_layer)
        throw;
      if (transaction && transaction->is_active())
        transaction->abort();
    }
  }
  transaction.reset();
  if (!per_layer)
    update_server_gen(replica, catalog->get_server_gen(replica.replica_id), moment);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
