// Replica bookkeeping over the definition values: directions, upload and
// download moments, the exchange record and sync errors.
#include "geodatabase/sync_utility.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class_definition.h"

#include <algorithm>
#include <chrono>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

bool upload_allowed(Sync_direction direction)
{
  return direction == Sync_direction::bidirectional || direction == Sync_direction::upload;
}

bool download_allowed(Sync_direction direction)
{
  return direction == Sync_direction::bidirectional || direction == Sync_direction::download ||
         direction == Sync_direction::snapshot;
}

const Sync_dataset_definition* find_dataset(const Sync_replica_definition& replica,
                                            const std::string& name)
{
  const auto found =
      std::find_if(replica.sync_datasets.begin(), replica.sync_datasets.end(), Name_equals(name));
  return found == replica.sync_datasets.end() ? nullptr : &*found;
}

Common::Date_time from_milliseconds(std::int64_t milliseconds)
{
  return Common::Date_time(std::chrono::milliseconds(milliseconds));
}

// Records the moment on a dataset, or acknowledges its pending upload;
// true when the dataset changed.
bool record_upload(std::int64_t& upload, std::int64_t& acknowledged, bool acknowledge,
                   const Common::Date_time& moment)
{
  const std::int64_t milliseconds = moment.to_unix_milliseconds();
  if (milliseconds != 0) {
    (acknowledge ? acknowledged : upload) = milliseconds;
    return true;
  }
  if (upload <= 0 || upload == acknowledged)
    return false;
  acknowledged = upload;
  return true;
}

} // namespace

bool can_upload(const Sync_replica_definition& replica)
{
  return upload_allowed(replica.direction);
}
bool can_download(const Sync_replica_definition& replica)
{
  return download_allowed(replica.direction);
}
bool can_upload(const Sync_dataset_definition& dataset)
{
  return upload_allowed(dataset.direction);
}
bool can_download(const Sync_dataset_definition& dataset)
{
  return download_allowed(dataset.direction);
}

bool can_download(const Sync_replica_definition& replica, const std::string& name)
{
  if (replica.sync_model == Sync_model::per_replica)
    return can_download(replica);
  const Sync_dataset_definition* dataset = find_dataset(replica, name);
  return dataset != nullptr && can_download(*dataset);
}

bool is_attachment_table(const Sync_replica_definition& replica, const std::string& name)
{
  const Sync_dataset_definition* dataset = find_dataset(replica, name);
  return dataset != nullptr && dataset->is_attachment;
}

Common::Date_time get_last_upload_time(const Sync_replica_definition& replica,
                                       const std::string& name, Difference_from from,
                                       bool local_replica)
{
  const bool last_upload = from == Difference_from::last_upload ||
                           (from == Difference_from::default_moment && local_replica);
  if (replica.sync_model == Sync_model::per_replica)
    return from_milliseconds(last_upload ? replica.replica_client_upload_gen
                                         : replica.replica_client_acknowledge_upload_gen);
  const Sync_dataset_definition* dataset = find_dataset(replica, name);
  if (dataset == nullptr)
    return Common::Date_time();
  return from_milliseconds(last_upload ? dataset->replica_client_upload_gen
                                       : dataset->replica_client_acknowledge_upload_gen);
}

void update_last_upload_time(Sync_replica_definition& replica, bool acknowledge,
                             const Common::Date_time& moment)
{
  if (replica.sync_model == Sync_model::per_layer) {
    update_last_upload_time_per_layer(replica, acknowledge, moment, {});
    return;
  }
  const bool acknowledging = moment.to_unix_milliseconds() == 0;
  // The zero moment asks for an acknowledgement; it is no sync date.
  if (!acknowledging)
    replica.last_sync_date = moment;
  if (!can_upload(replica))
    return;
  if (!record_upload(replica.replica_client_upload_gen,
                     replica.replica_client_acknowledge_upload_gen, acknowledge, moment))
    throw Replica_no_upload_to_acknowledge_exception("", component);
}

void update_last_upload_time_per_layer(Sync_replica_definition& replica, bool acknowledge,
                                       const Common::Date_time& moment,
                                       const std::vector<std::int64_t>& layer_ids)
{
  std::vector<Sync_dataset_definition> datasets = replica.sync_datasets;
  bool updated = false;
  for (Sync_dataset_definition& dataset : datasets) {
    if (!can_upload(dataset))
      continue;
    if (!layer_ids.empty() &&
        std::find(layer_ids.begin(), layer_ids.end(), dataset.layer_id) == layer_ids.end())
      continue;
    if (record_upload(dataset.replica_client_upload_gen,
                      dataset.replica_client_acknowledge_upload_gen, acknowledge, moment))
      updated = true;
    replica.alter_sync_dataset(dataset);
  }
  if (!updated)
    throw Replica_no_upload_to_acknowledge_exception("", component);
}

void update_server_gen(Sync_replica_definition& replica, std::int64_t server_gen,
                       const Common::Date_time& moment)
{
  if (replica.sync_model != Sync_model::per_replica)
    throw Replica_model_error_exception("", component);
  replica.last_sync_date = moment;
  if (!can_download(replica))
    return;
  replica.replica_server_gen = server_gen;
  replica.replica_client_download_gen = moment.to_unix_milliseconds();
}

void update_server_gen(Sync_replica_definition& replica, const Changed_dataset& changed,
                       const Common::Date_time& moment)
{
  if (replica.sync_model == Sync_model::per_replica)
    throw Replica_model_error_exception("", component);
  std::vector<Sync_dataset_definition> datasets = replica.sync_datasets;
  for (Sync_dataset_definition& dataset : datasets) {
    if (!can_download(dataset) || dataset.layer_id != changed.layer_id)
      continue;
    dataset.replica_server_gen = changed.server_gen;
    dataset.replica_client_download_gen = moment.to_unix_milliseconds();
    replica.alter_sync_dataset(dataset);
  }
}

bool update_replica_def_from_sync_replica_info(Sync_replica_definition& replica,
                                               const Sync_replica_info& info)
{
  bool changed = false;
  if (info.replica_id != replica.replica_id) {
    replica.replica_id = info.replica_id;
    changed = true;
  }
  if (replica.sync_model == Sync_model::per_replica) {
    if (info.direction != replica.direction) {
      replica.direction = info.direction;
      changed = true;
    }
    if (info.replica_server_gen != replica.replica_server_gen) {
      replica.replica_server_gen = info.replica_server_gen;
      replica.last_sync_date = Common::Date_time::now();
      changed = true;
    }
    if (info.replica_client_acknowledge_upload_gen !=
        replica.replica_client_acknowledge_upload_gen) {
      replica.replica_client_acknowledge_upload_gen = info.replica_client_acknowledge_upload_gen;
      changed = true;
    }
    return changed;
  }
  std::vector<Sync_dataset_definition> datasets = replica.sync_datasets;
  for (const Sync_dataset_info& dataset_info : info.sync_dataset_infos) {
    const Name_equals same_name(dataset_info.name);
    const auto dataset = std::find_if(datasets.begin(), datasets.end(), [&](const auto& d) {
      return !d.is_attachment && same_name(d);
    });
    if (dataset == datasets.end())
      continue;
    const auto attachments = std::find_if(datasets.begin(), datasets.end(), [&](const auto& d) {
      return d.is_attachment && d.layer_id == dataset_info.layer_id;
    });
    const auto set_both = [&](auto member, const auto& value) {
      if ((*dataset).*member == value)
        return false;
      (*dataset).*member = value;
      if (attachments != datasets.end())
        (*attachments).*member = value;
      return true;
    };
    bool dataset_changed = set_both(&Sync_dataset_definition::direction, dataset_info.direction);
    dataset_changed |=
        set_both(&Sync_dataset_definition::replica_server_gen, dataset_info.replica_server_gen);
    // An acknowledgement alone is a change to store too.
    dataset_changed |= set_both(&Sync_dataset_definition::replica_client_acknowledge_upload_gen,
                                dataset_info.replica_client_acknowledge_upload_gen);
    if (!dataset_changed)
      continue;
    replica.alter_sync_dataset(*dataset);
    if (attachments != datasets.end())
      replica.alter_sync_dataset(*attachments);
    changed = true;
  }
  return changed;
}

std::vector<std::int32_t> sort_datasets(std::shared_ptr<Database>& db,
                                        const std::vector<Changed_dataset>& datasets)
{
  std::vector<std::int32_t> front;
  std::vector<std::int32_t> middle;
  std::vector<std::int32_t> back;
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  for (const Changed_dataset& dataset : datasets) {
    switch (dataset.type) {
    case DataChangesDatasets_type::relationship_table:
    case DataChangesDatasets_type::attachment_table:
      back.push_back(dataset.id);
      break;
    case DataChangesDatasets_type::table:
    case DataChangesDatasets_type::feature_class: {
      Catalog_item_reference table{Item_type::table_item_type, dataset.name};
      catalog.get_item_definition(table);
      const std::string name = unquote_name(dataset.name);
      bool origin = false;
      bool destination = false;
      catalog.for_each_relationship_class(table, [&](Relationship_class_definition& related) {
        origin = origin || names_equal(unquote_name(related.get_origin_table()), name);
        destination =
            destination || names_equal(unquote_name(related.get_destination_table()), name);
        return false;
      });
      if (origin && destination)
        middle.push_back(dataset.id);
      else if (destination)
        back.push_back(dataset.id);
      else
        front.push_back(dataset.id);
      break;
    }
    }
  }
  // Kinds the delta catalog does not record get no place at all.
  front.insert(front.end(), middle.begin(), middle.end());
  front.insert(front.end(), back.rbegin(), back.rend());
  return front;
}

void add_sync_error(std::vector<Sync_error>& errors, const Common::Exception& error,
                    const std::vector<std::pair<boost::uuids::uuid, std::int64_t>>& rows,
                    const std::string& table_name, const std::string& description,
                    std::int16_t edit_type, bool is_attachment)
{
  for (const auto& [global_id, object_id] : rows)
    errors.emplace_back(global_id, error.code(), table_name, description, object_id, edit_type,
                        is_attachment);
}

void add_parent_ids_for_attachments(std::vector<Sync_error>& errors,
                                    std::int64_t attachment_object_id,
                                    const std::string& parent_table_name,
                                    std::int64_t parent_object_id,
                                    const boost::uuids::uuid& parent_global_id)
{
  for (Sync_error& error : errors) {
    if (!error.is_attachment || error.object_id != attachment_object_id)
      continue;
    error.parent_global_id = parent_global_id;
    error.parent_object_id = parent_object_id;
    error.parent_table_name = parent_table_name;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
