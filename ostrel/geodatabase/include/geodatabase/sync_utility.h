// The bookkeeping of a replica while it synchronises: which direction lets
// changes go up or down, the moment local changes count from, how an
// upload is recorded and acknowledged and a download recorded, the record
// the public sync API exchanges with the definition, and the sync errors
// met while applying a delta. Nothing here touches the file: callers read
// the replica through the catalog, change it here and store it back inside
// one transaction.
#pragma once

#include "geodatabase/delta_database.h"
#include "geodatabase/row_value.h"
#include "geodatabase/sync_replica_definition.h"

#include "common/date_time.h"
#include "common/exception.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Relationship_class;

struct Sync_dataset_info {
  std::int64_t layer_id = -1;
  std::int64_t replica_server_gen = 0;
  std::int64_t replica_client_acknowledge_upload_gen = 0;
  std::string name;
  Sync_direction direction = Sync_direction::bidirectional;
  bool is_attachment = false;
};

struct Sync_replica_info {
  boost::uuids::uuid replica_id{};
  Sync_model sync_model = Sync_model::per_replica;
  std::string service_name;
  std::int64_t replica_server_gen = 0;
  std::int64_t replica_client_acknowledge_upload_gen = 0;
  Sync_direction direction = Sync_direction::bidirectional;
  std::vector<Sync_dataset_info> sync_dataset_infos;
  std::shared_ptr<Geometry::Geometry> geometry;
};

bool can_upload(const Sync_replica_definition& replica);
bool can_download(const Sync_replica_definition& replica);
bool can_upload(const Sync_dataset_definition& dataset);
bool can_download(const Sync_dataset_definition& dataset);
// Per layer the named dataset's direction (false for an unknown name), per
// replica the replica's.
bool can_download(const Sync_replica_definition& replica, const std::string& name);
bool is_attachment_table(const Sync_replica_definition& replica, const std::string& name);

// The moment the dataset's local changes count from; the zero moment for a
// per-layer replica without that dataset.
Common::Date_time get_last_upload_time(const Sync_replica_definition& replica,
                                       const std::string& name, Difference_from from,
                                       bool local_replica);

// The datasets whose tables changed since the moment of the reference
// (the given one for Difference_from::given_moment), each with the moment
// its changes count from, in the replica's order. Datasets without a layer
// are passed over, and so are, for an upload, those that may not send;
// relationship classes without a table have nothing to send.
std::vector<std::pair<Sync_dataset_definition, Common::Date_time>>
get_sync_tables(std::shared_ptr<Database>& db, const Sync_replica_definition& replica,
                Difference_from from, const boost::optional<Common::Date_time>& moment,
                bool upload);

// The exchange record of the replica; its geometry in the reference of the
// first dataset whose table has a geometry field.
Sync_replica_info get_sync_replica_info_from_replica_def(const Sync_replica_definition& replica,
                                                         std::shared_ptr<Database>& db);

// A new upload generation: the current millisecond once it differs from
// the previous generation and lies more than 88 ms past the latest stored
// edit (waiting in 10 ms steps), and one past the later of the two when the
// clock stands behind them, so that generations only grow.
//
// The clock is the system's unless a test scripts it: now gives the
// current time in milliseconds, step pauses for one 10 ms step.
struct Generation_clock {
  std::function<std::int64_t()> now;
  std::function<void()> step;
  static const Generation_clock& system();
};
std::int64_t next_upload_generation(std::int64_t previous, std::int64_t latest_write,
                                    const Generation_clock& clock = Generation_clock::system());

// Records an upload at the moment, or with the zero moment acknowledges
// the pending one: Replica_no_upload_to_acknowledge_exception when nothing
// is pending. Acknowledging leaves the last sync date as it was.
void update_last_upload_time(Sync_replica_definition& replica, bool acknowledge,
                             const Common::Date_time& moment);
// The same per layer, for the uploadable datasets of the listed layers
// (every one when the list is empty).
void update_last_upload_time_per_layer(Sync_replica_definition& replica, bool acknowledge,
                                       const Common::Date_time& moment,
                                       const std::vector<std::int64_t>& layer_ids);

// Records a download. Replica_model_error_exception for a replica of the
// other model.
void update_server_gen(Sync_replica_definition& replica, std::int64_t server_gen,
                       const Common::Date_time& moment);
void update_server_gen(Sync_replica_definition& replica, const Changed_dataset& changed,
                       const Common::Date_time& moment);

// Takes what the exchange record changed; true when the replica must be
// stored again. Upload and download moments are never taken from it.
bool update_replica_def_from_sync_replica_info(Sync_replica_definition& replica,
                                               const Sync_replica_info& info);

// The order in which a delta's changed datasets are applied: tables that
// are only origins of relationship classes (or unrelated) first, then
// those that are origin and destination, then, latest first, the
// destination-only tables with the relationship and attachment tables.
// Names are compared by the catalog's rule. Item_not_found_exception for a
// table the catalog does not know.
std::vector<std::int32_t> sort_datasets(std::shared_ptr<Database>& db,
                                        const std::vector<Changed_dataset>& datasets);

// One error per row, with the exception's code.
void add_sync_error(std::vector<Sync_error>& errors, const Common::Exception& error,
                    const std::vector<std::pair<boost::uuids::uuid, std::int64_t>>& rows,
                    const std::string& table_name, const std::string& description,
                    std::int16_t edit_type, bool is_attachment);
// Completes every attachment error whose parent is not known yet through
// the attachment relationship classes of its table: one related-row query
// per attachment row.
void add_parent_ids_for_attachments(std::shared_ptr<Database>& db, std::vector<Sync_error>& errors);
// The same through one attachment class, for those attachment rows.
void add_parent_ids_for_attachments(const std::shared_ptr<Relationship_class>& relationship,
                                    std::vector<Sync_error>& errors,
                                    const std::vector<std::int64_t>& attachment_object_ids);
// Gives the parent feature to every attachment error of that row.
void add_parent_ids_for_attachments(std::vector<Sync_error>& errors,
                                    std::int64_t attachment_object_id,
                                    const std::string& parent_table_name,
                                    std::int64_t parent_object_id,
                                    const boost::uuids::uuid& parent_global_id);

} // namespace Geodatabase
} // namespace Wexo_ostrel
