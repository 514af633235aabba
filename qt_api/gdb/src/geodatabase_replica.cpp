// The replica side of a local geodatabase: the sync and register requests
// it prefills from the file, and the local edits, acknowledgement,
// generations and server deltas a sync reads and writes through the open
// file it holds.
#include "qt_api/geodatabase.h"
#include "geodatabase_edit_error_impl.h"
#include "geodatabase_helpers.h"
#include "geodatabase_impl.h"
#include "table_error.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"
#include "qt_api/geodatabase_sync_status_info.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/utf8_text.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/table.h"
#include "geometry/envelope.h"

#include <QDebug>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace Gavlin {

namespace {

namespace core = Wexo_ostrel::Geodatabase;

// A row the service refused in the upload's results and the import kept
// for its pending edit is one error, not one per reason: the import's, as
// it names the edit that stays to be uploaded, with the service's reason
// after it, which that upload may meet again. The service's result then
// goes from the results.
void fold_kept_rows(std::vector<core::Sync_error>& results, std::vector<core::Sync_error>& refused)
{
  const std::int64_t pending = core::Feature_has_pending_edits_exception("", 0).code();
  for (auto result = results.begin(); result != results.end();) {
    const auto kept = std::find_if(refused.begin(), refused.end(), [&](const core::Sync_error& row) {
      return row.error_code == pending && !row.global_id.is_nil() && row.global_id == result->global_id &&
             row.is_attachment == result->is_attachment &&
             utf8_text(row.table_name).compare(utf8_text(result->table_name), Qt::CaseInsensitive) == 0;
    });
    if (kept == refused.end()) {
      ++result;
      continue;
    }
    kept->description += " The service refused the uploaded edit: " + result->description;
    result = results.erase(result);
  }
}

SyncDirection direction_of(core::Sync_direction code)
{
  switch (code) {
  case core::Sync_direction::upload:
    return SyncDirection::Upload;
  case core::Sync_direction::download:
    return SyncDirection::Download;
  default:
    return SyncDirection::Bidirectional;
  }
}

// One entry per layer: its attachment table's entry is the same layer.
QList<LayerSyncInfo> layer_infos(const core::Sync_replica_info& info)
{
  QList<LayerSyncInfo> layers;
  for (const core::Sync_dataset_info& dataset : info.sync_dataset_infos) {
    if (dataset.is_attachment)
      continue;
    LayerSyncInfo layer;
    layer.setLayerId(static_cast<int>(dataset.layer_id));
    layer.getImpl().server_generation = dataset.replica_server_gen;
    layer.setSyncDirection(direction_of(dataset.direction));
    layers.append(layer);
  }
  return layers;
}

} // namespace

Replica_file::Replica_file(std::shared_ptr<Feature_cache> opened, const QString& name)
    : cache(std::move(opened)), path(name)
{
}

bool Replica_file::has_local_edits() const
{
  if (!cache)
    return false;
  using Wexo_ostrel::Geodatabase::Difference_from;
  auto changed = [](const std::shared_ptr<Feature_cache::Data_source>& source) {
    // A table without change tracking has no local edits to tell.
    try {
      const auto connection = source->lock_connection();
      return source->get_table()->has_changes(Difference_from::default_moment);
    } catch (...) {
      return false;
    }
  };
  for (const auto& source : cache->get_feature_sources())
    if (changed(source))
      return true;
  for (const auto& source : cache->get_data_sources())
    if (changed(source))
      return true;
  return false;
}

bool Replica_file::acknowledge_upload(QString* error)
{
  if (!cache)
    return true;
  try {
    // The sync's worker thread shares the connection with the owner's edits.
    const auto connection = cache->lock_connection();
    cache->get_database()->acknowledge_upload();
    return true;
  } catch (const std::exception& e) {
    if (error)
      *error = QString::fromUtf8(e.what());
  } catch (...) {
    if (error)
      *error = QStringLiteral("The upload could not be acknowledged.");
  }
  return false;
}

SyncGeodatabaseParameters Geodatabase::syncGeodatabaseParameters() const { return impl_->file->sync_parameters(); }

SyncGeodatabaseParameters Replica_file::sync_parameters() const
{
  SyncGeodatabaseParameters parameters;
  if (!cache)
    return parameters;
  const auto connection = cache->lock_connection();
  const core::Sync_replica_info info = cache->get_database()->get_sync_replica_info();
  Sync_geodatabase_parameters_impl& d = parameters.getImpl();
  d.replica_id = uuid_to_text(info.replica_id);
  d.replica_server_generation = info.replica_server_gen;
  d.sync_direction = direction_of(info.direction);
  d.sync_model = info.sync_model == core::Sync_model::per_layer ? SyncModel::Layer : SyncModel::Geodatabase;
  d.layer_sync_infos = layer_infos(info);
  return parameters;
}

GenerateGeodatabaseParameters Geodatabase::registerParameters() const
{
  QVariantMap reference;
  reference.insert(QStringLiteral("refReplicaId"), QString());
  reference.insert(QStringLiteral("refReplicaServerGen"), 0);
  if (impl_->feature_cache) {
    const auto connection = impl_->feature_cache->lock_connection();
    const core::Sync_replica_info info = impl_->feature_cache->get_database()->get_sync_replica_info();
    reference.insert(QStringLiteral("refReplicaId"), uuid_to_text(info.replica_id));
    if (info.sync_model == core::Sync_model::per_layer) {
      reference.remove(QStringLiteral("refReplicaServerGen"));
      QVariantList layers;
      for (const LayerSyncInfo& layer : layer_infos(info)) {
        QVariantMap entry;
        json_to_variant_map(entry, layer.toJson());
        layers.append(entry);
      }
      if (!layers.isEmpty())
        reference.insert(QStringLiteral("refLayerServerGens"), layers);
    } else {
      reference.insert(QStringLiteral("refReplicaServerGen"), static_cast<qint64>(info.replica_server_gen));
    }
  }
  GenerateGeodatabaseParameters parameters;
  parameters.getImpl().set_register_option(variant_map_to_json(reference));
  return parameters;
}

bool Replica_file::apply_sync_status(const GeodatabaseSyncStatusInfo& status, QString* error)
{
  if (!cache)
    return true;
  try {
    const auto connection = cache->lock_connection();
    auto database = cache->get_database();
    core::Sync_replica_info info = database->get_sync_replica_info();
    const Geodatabase_sync_status_info_impl& d = status.getImpl();
    if (!d.replica_id.isEmpty())
      info.replica_id = text_to_uuid(d.replica_id.toStdString());
    if (info.sync_model == core::Sync_model::per_layer) {
      for (core::Sync_dataset_info& dataset : info.sync_dataset_infos) {
        const auto found = d.layer_server_generations.constFind(static_cast<int>(dataset.layer_id));
        if (found != d.layer_server_generations.constEnd())
          dataset.replica_server_gen = found.value();
      }
    } else {
      info.replica_server_gen = d.replica_server_generation;
    }
    database->update_sync_replica_info(info);
    return true;
  } catch (const std::exception& e) {
    if (error)
      *error = QString::fromUtf8(e.what());
  } catch (...) {
    if (error)
      *error = QStringLiteral("The sync generations could not be written.");
  }
  return false;
}

GeodatabaseFeatureTableEditErrors* Replica_file::import_delta(const QString& delta_path, QString* unread_results)
{
  if (!cache)
    return nullptr;
  const std::string file = QFile::encodeName(delta_path).toStdString();
  // The service's failed results of the upload, then the rows the import
  // refused: a per-layer replica refuses rows and whole tables and goes
  // on, and both kinds keep rows with pending edits as they are, so that
  // these are the only word the user gets of them. A row named by both is
  // told once (fold_kept_rows).
  std::vector<core::Sync_error> records;
  std::shared_ptr<core::Database> database;
  const auto connection = cache->lock_connection();
  try {
    database = cache->get_database();
    database->sync_replica_database(core::open_database(file), records);
  } catch (...) {
    qWarning() << "Unable to import the server changes:" << current_exception_reason();
    return nullptr;
  }
  // The server's changes are in the file from here on: nothing below may
  // tell the caller otherwise, or its next start imports them again.
  for (const auto& source : cache->get_feature_sources()) {
    // Layers over the file draw again: any row of a layer may have changed.
    try {
      const std::shared_ptr<Wexo_ostrel::Geometry::Envelope> extent = source->get_table()->get_extent();
      source->dispatch_data_changed_({}, extent ? *extent : Wexo_ostrel::Geometry::Envelope(), false);
    } catch (...) {
      qWarning() << "Unable to redraw a layer over the imported changes:" << current_exception_reason();
    }
  }
  try {
    std::vector<core::Sync_error> results = database->get_data_changes_edit_results(core::open_database(file), true);
    fold_kept_rows(results, records);
    records.insert(records.begin(), std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()));
  } catch (...) {
    if (unread_results)
      *unread_results =
          QStringLiteral("The server changes were imported, but the service's edit results could not be read: ") +
          current_exception_reason();
  }

  QHash<QString, int> layer_of_table;
  try {
    for (const core::Sync_dataset_info& dataset : database->get_sync_replica_info().sync_dataset_infos)
      layer_of_table.insert(utf8_text(dataset.name), static_cast<int>(dataset.layer_id));
  } catch (...) {
    // The errors are told without their layers.
    qWarning() << "Unable to read the layers of the replica:" << current_exception_reason();
  }
  auto errors = std::make_unique<GeodatabaseFeatureTableEditErrors>();
  for (const core::Sync_error& record : records) {
    GeodatabaseEditError edit_error = Geodatabase_edit_error_access::from_sync_error(record);
    const auto layer = layer_of_table.constFind(utf8_text(record.table_name));
    if (layer != layer_of_table.constEnd())
      Geodatabase_edit_error_access::impl(edit_error).set_layer_id(layer.value());
    if (record.is_attachment)
      Geodatabase_feature_table_edit_errors_access::append_attachment_edit_error(*errors, edit_error);
    else
      Geodatabase_feature_table_edit_errors_access::append_feature_edit_error(*errors, edit_error);
  }
  return errors.release();
}

} // namespace Gavlin
