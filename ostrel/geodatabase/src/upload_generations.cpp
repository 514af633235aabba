// The upload cycle of a replica: starting an upload fixes the moment up to
// which local edits count as sent, acknowledging it once the service has
// taken them makes that moment the one later changes count from. Per
// replica the whole replica holds the two generations, per layer each
// dataset holds its own.
#include "geodatabase/database.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

const Common::Component component = Common::component_geodatabase;

Sync_dataset_definition& dataset_of(Sync_replica_definition& replica, const std::string& table)
{
  // By the name as a definition holds it: the lookup unquotes it once.
  auto found = find_by_name(replica.sync_datasets, table);
  if (found == replica.sync_datasets.end())
    throw Replica_does_not_exist_exception("", component);
  return *found;
}

// The delete trigger of a tracked table drops, instead of closing, a
// version begun within 0.000001 of a day (86.4 ms) of its transaction's
// time, taking it for one the transaction wrote itself. A generation that
// close after the latest stored edit would let a delete right after the
// acknowledgement drop a version the service already holds, leaving no
// trace of the delete for the next upload. The span is rounded up past
// the millisecond the latest write time is cut to.
constexpr std::int64_t delete_trigger_span = 88;

bool within_delete_trigger_span(std::int64_t candidate, std::int64_t latest_write)
{
  return candidate >= latest_write && candidate - latest_write <= delete_trigger_span;
}

} // namespace

const Generation_clock& Generation_clock::system()
{
  static const Generation_clock clock{
      [] { return Common::Date_time::now().to_unix_milliseconds(); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }};
  return clock;
}

std::int64_t next_upload_generation(std::int64_t previous, std::int64_t latest_write,
                                    const Generation_clock& clock)
{
  std::int64_t candidate = clock.now();
  while (candidate == previous || within_delete_trigger_span(candidate, latest_write)) {
    clock.step();
    candidate = clock.now();
  }
  // A clock set back would give a generation below the previous one, and
  // the edits since would be sent again as new rows.
  const std::int64_t floor = std::max(previous, latest_write);
  return candidate < floor ? floor + 1 : candidate;
}

std::int64_t Database::start_upload()
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  if (replica.sync_model == Sync_model::per_layer)
    throw Replica_model_error_exception("", component);
  const std::int64_t generation = next_upload_generation(
      replica.replica_client_upload_gen, get_maximum_write_time(this).to_unix_milliseconds());
  replica.replica_client_upload_gen = generation;
  catalog_->update_replica_definition(replica);
  return generation;
}

std::int64_t Database::start_upload(const std::string& table)
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  if (replica.sync_model == Sync_model::per_replica)
    throw Replica_model_error_exception("", component);
  // The dataset first: a table of no dataset may not exist at all.
  Sync_dataset_definition& dataset = dataset_of(replica, table);
  const std::int64_t latest =
      get_maximum_write_time(this, unquote_name(table)).to_unix_milliseconds();
  const std::int64_t generation = next_upload_generation(dataset.replica_client_upload_gen, latest);
  dataset.replica_client_upload_gen = generation;

  // The attachments of deleted rows go up with the deletions.
  std::shared_ptr<Table> opened = open<Table>(table);
  if (opened->describe().get_attachments_enabled() &&
      opened->get_deleted_rows_count(Difference_from::default_moment) != 0) {
    const std::shared_ptr<Attachment_manager>& manager = opened->get_attachment_manager_();
    const std::string attachments = manager ? manager->get_attachment_table_name() : "";
    dataset_of(replica, attachments).replica_client_upload_gen = generation;
  }
  catalog_->update_replica_definition(replica);
  return generation;
}

void Database::acknowledge_upload()
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  update_last_upload_time(replica, true, Common::Date_time());
  update_replica_definition_(replica);
}

void Database::acknowledge_upload_per_layer(std::vector<std::int64_t> layer_ids)
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  if (replica.sync_model == Sync_model::per_replica)
    throw Replica_model_error_exception("", component);
  update_last_upload_time_per_layer(replica, true, Common::Date_time(), layer_ids);
  update_replica_definition_(replica);
}

Sync_replica_info Database::get_sync_replica_info()
{
  Sync_replica_definition replica;
  if (!catalog_ || !catalog_->get_replica_definition(replica))
    return Sync_replica_info();
  std::shared_ptr<Database> self = shared_from_this();
  return get_sync_replica_info_from_replica_def(replica, self);
}

void Database::update_sync_replica_info(const Sync_replica_info& info)
{
  Sync_replica_definition replica;
  get_sync_replica_definition_(replica);
  if (update_replica_def_from_sync_replica_info(replica, info))
    update_replica_definition_(replica);
}

void Database::update_replica_definition_(Sync_replica_definition& definition)
{
  std::unique_ptr<Transaction> transaction = create_transaction();
  transaction->start();
  catalog_->update_replica_definition(definition);
  transaction->commit();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
