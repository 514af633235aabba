// The state of a replica job as the feature service reports it (or as a
// recovery folder saved it), with the wire names of job states and of the
// kinds of result a replica request gives.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

enum class GeodatabaseStatus {
  Pending = 0,
  InProgress = 1,
  UploadingDelta = 2,
  Completed = 3,
  Cancelled = 4,
  Failed = 5,
  FailedImportChanges = 6,
  ExportChanges = 7,
  ExportingData = 8,
  ExportingSnapshot = 9,
  ExportAttachments = 10,
  ImportAttachments = 11,
  ProvisioningReplica = 12,
  UnregisteringReplica = 13,
  CompletedWithErrors = 14
};

enum class GeodatabaseResponseType { Data = 0, Info = 1, Edits = 2, NoEdits = 3 };

struct Geodatabase_sync_status_info_impl {
  QString geodatabase_name;
  QString replica_id;
  QDateTime submission_time;
  QDateTime last_updated_time;
  GeodatabaseStatus status = GeodatabaseStatus::Pending;
  QString results_url;
  QString update_url;
  GeodatabaseResponseType response_type = GeodatabaseResponseType::Data;
  qint64 replica_server_generation = -1;
  QMap<int, qint64> layer_server_generations;
  QString job_id;
  qint64 delta_size = 0;
  qint64 delta_upload_progress = 0;
};

class GeodatabaseSyncStatusInfo {
public:
  GeodatabaseSyncStatusInfo();
  GeodatabaseSyncStatusInfo(const GeodatabaseSyncStatusInfo& other);
  GeodatabaseSyncStatusInfo(GeodatabaseSyncStatusInfo&& other) noexcept;
  GeodatabaseSyncStatusInfo& operator=(const GeodatabaseSyncStatusInfo& other);
  GeodatabaseSyncStatusInfo& operator=(GeodatabaseSyncStatusInfo&& other) noexcept;
  ~GeodatabaseSyncStatusInfo();

  QString geodatabaseName() const;
  QDateTime submissionTime() const;
  QDateTime lastUpdatedTime() const;
  GeodatabaseStatus status() const;
  QString resultsUrl() const;
  QString updateUrl() const;
  void setUpdateUrl(const QString& url);
  GeodatabaseResponseType responseType() const;
  void setResponseType(GeodatabaseResponseType type);
  qint64 replicaServerGen() const;
  QMap<int, qint64> layerServerGens() const;
  QString jobId() const;
  void setJobId(const QString& id);
  qint64 deltaSize() const;
  qint64 deltaUploadProgress() const;

  // The status and response type are not considered.
  bool isEmpty() const;
  void clear();

  // A job status object: an "error" member makes it Failed, a "success"
  // member Completed. The delta counters are kept.
  void fromJson(const QString& json);
  QString toJson() const;

  // Case-sensitive; any value outside 1 to 14 is "Pending", unknown text
  // is Pending.
  static QString statusToString(GeodatabaseStatus status);
  static GeodatabaseStatus statusFromString(const QString& text);
  // Empty for other values; unknown text is Data.
  static QString responseTypeToString(GeodatabaseResponseType type);
  static GeodatabaseResponseType responseTypeFromString(const QString& text);

  Geodatabase_sync_status_info_impl& getImpl() { return impl_.write(); }
  const Geodatabase_sync_status_info_impl& getImpl() const { return impl_.read(); }

private:
  Value_record<Geodatabase_sync_status_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GeodatabaseSyncStatusInfo)
