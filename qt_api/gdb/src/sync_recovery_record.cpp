// The recovery record as a JSON object, rewritten whole at each step.
#include "sync_recovery_record.h"

#include "qt_api/json_conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariantMap>

namespace Gavlin {

// Keeps a sync's progress in one JSON file, so that an object made later with the same path starts
// from the last step saved. The constructor loads the fields, which keep their defaults when the
// file is missing or cannot be opened. Each mark_ method changes its fields and then calls save_,
// which writes the whole record. The fields are public, and one changed directly reaches the file
// only with the next mark_ call.
Sync_recovery_record::Sync_recovery_record(const QString& file_path) : file_path_(file_path)
{
  if (!QFileInfo::exists(file_path_))
    return;
  QFile file(file_path_);
  if (!file.open(QIODevice::ReadOnly)) {
    QDir().mkpath(QFileInfo(file_path_).absolutePath());
    return;
  }
  QVariantMap map;
  json_to_variant_map(map, QString::fromUtf8(file.readAll()));
  // A key the file lacks gives an empty string or false, so a record saved without
  // unimportedServerDelta loads as one with no failed delta.
  upload_id = map.value(QStringLiteral("uploadId")).toString();
  client_delta_path = map.value(QStringLiteral("clientDeltaPath")).toString();
  created = map.value(QStringLiteral("createdClientDelta")).toBool();
  uploaded = map.value(QStringLiteral("uploadedClientDelta")).toBool();
  acknowledged = map.value(QStringLiteral("acknowledgedUpload")).toBool();
  submitted = map.value(QStringLiteral("syncComplete")).toBool();
  imported = map.value(QStringLiteral("importedServerDelta")).toBool();
  unimported_delta = map.value(QStringLiteral("unimportedServerDelta")).toString();
  status_url = map.value(QStringLiteral("syncStatusUrl")).toString();
}

void Sync_recovery_record::mark_created(const QString& path)
{
  client_delta_path = path;
  created = true;
  save_();
}

void Sync_recovery_record::mark_uploaded(const QString& id)
{
  upload_id = id;
  // An uploaded delta must have been made, so created is set too, even if mark_created was not
  // called on this record.
  created = true;
  uploaded = true;
  save_();
}

void Sync_recovery_record::mark_submitted(const QString& url)
{
  submitted = true;
  status_url = url;
  save_();
}

void Sync_recovery_record::mark_acknowledged()
{
  acknowledged = true;
  save_();
}

void Sync_recovery_record::mark_imported()
{
  imported = true;
  save_();
}

void Sync_recovery_record::mark_unimported(const QString& digest)
{
  unimported_delta = digest;
  save_();
}

void Sync_recovery_record::save_() const
{
  QVariantMap map;
  map.insert(QStringLiteral("acknowledgedUpload"), acknowledged);
  map.insert(QStringLiteral("clientDeltaPath"), client_delta_path);
  map.insert(QStringLiteral("createdClientDelta"), created);
  map.insert(QStringLiteral("importedServerDelta"), imported);
  // syncComplete stands for submitted: it turns true once the request is sent, not when the
  // server's changes are in, which importedServerDelta tells.
  map.insert(QStringLiteral("syncComplete"), submitted);
  map.insert(QStringLiteral("syncStatusUrl"), status_url);
  map.insert(QStringLiteral("uploadId"), upload_id);
  map.insert(QStringLiteral("uploadedClientDelta"), uploaded);
  // Only once a delta failed: every other record keeps its bytes.
  if (!unimported_delta.isEmpty())
    map.insert(QStringLiteral("unimportedServerDelta"), unimported_delta);
  // Replaced in one step: a worker killed while writing keeps the last step.
  QSaveFile file(file_path_);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(variant_map_to_json(map).toUtf8());
    file.commit();
  }
}

} // namespace Gavlin
