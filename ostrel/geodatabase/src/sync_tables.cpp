// The replica bookkeeping that reads the replica's tables: which datasets
// have changes to send, and the exchange record the public sync API works
// with, whose geometry is given in the reference of the replica's first
// spatial table.
#include "geodatabase/sync_utility.h"

#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/table.h"

namespace Wexo_ostrel {
namespace Geodatabase {

std::vector<std::pair<Sync_dataset_definition, Common::Date_time>>
get_sync_tables(std::shared_ptr<Database>& db, const Sync_replica_definition& replica,
                Difference_from from, const boost::optional<Common::Date_time>& moment, bool upload)
{
  std::vector<std::pair<Sync_dataset_definition, Common::Date_time>> tables;
  const bool per_layer = replica.sync_model == Sync_model::per_layer;
  if (!per_layer && upload && !can_upload(replica))
    return tables;
  for (const Sync_dataset_definition& dataset : replica.sync_datasets) {
    if (dataset.layer_id < 0)
      continue;
    if (per_layer && upload && !can_upload(dataset))
      continue;
    // A relationship class without a table of its own has no rows to send.
    if (dataset.dataset_type == dataset_type_relationship_class &&
        !db->exists_(Item_type::table_item_type, dataset.get_name()))
      continue;
    const Common::Date_time since = get_last_upload_time(replica, dataset.get_name(), from, false);
    std::shared_ptr<Table> table = db->open<Table>(dataset.get_name());
    if (table->has_changes(from, moment))
      tables.emplace_back(dataset, since);
  }
  return tables;
}

Sync_replica_info get_sync_replica_info_from_replica_def(const Sync_replica_definition& replica,
                                                         std::shared_ptr<Database>& db)
{
  Sync_replica_info info;
  info.replica_id = replica.replica_id;
  info.sync_model = replica.sync_model;
  info.service_name = replica.service_name;
  info.replica_server_gen = replica.replica_server_gen;
  info.replica_client_acknowledge_upload_gen = replica.replica_client_acknowledge_upload_gen;
  info.direction = replica.direction;
  std::shared_ptr<Geometry::Spatial_reference> reference;
  bool found = false;
  for (const Sync_dataset_definition& dataset : replica.sync_datasets) {
    Sync_dataset_info entry;
    entry.layer_id = dataset.layer_id;
    entry.replica_server_gen = dataset.replica_server_gen;
    entry.replica_client_acknowledge_upload_gen = dataset.replica_client_acknowledge_upload_gen;
    entry.name = dataset.get_name();
    entry.direction = dataset.direction;
    entry.is_attachment = dataset.is_attachment;
    info.sync_dataset_infos.push_back(entry);
    if (found)
      continue;
    const Table_definition definition = db->describe<Table>(dataset.get_name());
    const std::string geometry = definition.get_field_name(Value_type::geometry);
    if (geometry.empty())
      continue;
    for (const Field_definition& field : definition.get_fields_())
      if (field.get_type() == Value_type::geometry) {
        reference = field.get_spatial_reference();
        break;
      }
    found = true;
  }
  info.geometry = replica.query_geometry.get_geometry(reference);
  return info;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
