// One progress report of a replica job, as QML reads it: the job, its
// server generation, its state and the URLs of its results. The sync task
// hands out a new one per read; QML gives one back to cancel its job.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geodatabase_sync_status_info.h>

#include <QDateTime>

// Holds a copy of one job report and exposes its fields to QML through getters that read the copy
// on demand. The properties are CONSTANT, so bindings are not re-evaluated after setJson(); a
// script has to read them again. rtStatusInfo() gives C++ callers the whole report, which is how
// the sync task learns which job to cancel.
class QmlGeodatabaseSyncStatusInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString geodatabaseName READ geodatabaseName CONSTANT)
  Q_PROPERTY(QString jobId READ jobId CONSTANT)
  Q_PROPERTY(QString replicaServerGen READ replicaServerGen CONSTANT)
  Q_PROPERTY(QDateTime submissionTime READ submissionTime CONSTANT)
  Q_PROPERTY(QDateTime lastUpdatedTime READ lastUpdatedTime CONSTANT)
  Q_PROPERTY(QString resultsUrl READ resultsUrl CONSTANT)
  Q_PROPERTY(QString updateUrl READ updateUrl CONSTANT)
  Q_PROPERTY(QmlEnums::GeodatabaseStatus status READ status CONSTANT)
  Q_PROPERTY(QmlEnums::GeodatabaseResponseType responseType READ responseType CONSTANT)
  Q_PROPERTY(QString deltaSize READ deltaSize CONSTANT)
  Q_PROPERTY(QString deltaUploadProgress READ deltaUploadProgress CONSTANT)
  Q_PROPERTY(QString statusString READ statusString CONSTANT)
  Q_PROPERTY(QString responseTypeString READ responseTypeString CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Starts with a default-constructed report, to be filled by setJson().
  explicit QmlGeodatabaseSyncStatusInfo(QObject* parent = nullptr);
  QmlGeodatabaseSyncStatusInfo(const Gavlin::GeodatabaseSyncStatusInfo& info, QObject* parent);

  // A reference into this wrapper: it is valid only while the wrapper lives, and setJson() changes
  // what it shows.
  const Gavlin::GeodatabaseSyncStatusInfo& rtStatusInfo() const { return info_; }

  QString toJsonString() const override { return info_.toJson(); }
  QVariantMap json() const override;
  // Replaces the report without a signal.
  void setJson(const QVariantMap& json) override;

  QString geodatabaseName() const { return info_.geodatabaseName(); }
  QString jobId() const { return info_.jobId(); }
  // Text, not a number: in script, adding 1 to a generation of 5 gives "51" unless it is converted
  // first.
  QString replicaServerGen() const { return QString::number(info_.replicaServerGen()); }
  QDateTime submissionTime() const { return info_.submissionTime(); }
  QDateTime lastUpdatedTime() const { return info_.lastUpdatedTime(); }
  QString resultsUrl() const { return info_.resultsUrl(); }
  QString updateUrl() const { return info_.updateUrl(); }
  // Converted by number, so both enums must give the same state the same value; a state added to
  // one has to be added to the other.
  QmlEnums::GeodatabaseStatus status() const { return static_cast<QmlEnums::GeodatabaseStatus>(info_.status()); }
  QmlEnums::GeodatabaseResponseType responseType() const
  {
    return static_cast<QmlEnums::GeodatabaseResponseType>(info_.responseType());
  }
  QString deltaSize() const { return QString::number(info_.deltaSize()); }
  QString deltaUploadProgress() const { return QString::number(info_.deltaUploadProgress()); }
  // Named from the Gavlin status itself, so the text does not depend on the QML enum.
  QString statusString() const { return Gavlin::GeodatabaseSyncStatusInfo::statusToString(info_.status()); }
  QString responseTypeString() const
  {
    return Gavlin::GeodatabaseSyncStatusInfo::responseTypeToString(info_.responseType());
  }

private:
  // Own copy, so a later report reaching the task leaves this one as it was.
  Gavlin::GeodatabaseSyncStatusInfo info_;
};
