// QML exports tile caches, and estimates their size first, through this
// wrapper of one ExportTileCacheTask. Each of the two operations is
// refused while it runs and shows InProgress from the moment it starts;
// the job's progress reports arrive as tileCacheJobStatus. The API task
// reports failures of both operations through one signal: a failure is
// booked to the estimate when only the estimate runs, or when both run and
// its texts speak of estimating; otherwise to the export.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/export_tile_cache_task.h>

#include <QPointer>
#include <QStringList>

#include <memory>

class QmlExportTileCacheStatus;

class QmlExportTileCacheTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QString recoveryDir READ recoveryDir WRITE setRecoveryDir NOTIFY recoveryDirChanged)
  Q_PROPERTY(QString tileCachePath READ tileCachePath NOTIFY exportStatusChanged)
  Q_PROPERTY(QStringList tileCacheErrors READ tileCacheErrors NOTIFY exportStatusChanged)
  Q_PROPERTY(QString estimatedSize READ estimatedSize NOTIFY estimateStatusChanged)
  Q_PROPERTY(QmlEnums::ExportStatus exportStatus READ exportStatus NOTIFY exportStatusChanged)
  Q_PROPERTY(QmlEnums::EstimateStatus estimateStatus READ estimateStatus NOTIFY estimateStatusChanged)
  Q_PROPERTY(QmlExportTileCacheStatus* tileCacheJobStatus READ tileCacheJobStatus NOTIFY tileCacheJobStatusChanged)

public:
  explicit QmlExportTileCacheTask(QObject* parent = nullptr);
  ~QmlExportTileCacheTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::ExportTileCacheTask* rtExportTileCacheTask() const { return task_; }

  QString url() const;
  // Makes a new task on every assignment.
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null is ignored.
  void setCredentials(QmlUserCredentials* credentials);
  QString recoveryDir() const;
  void setRecoveryDir(const QString& recoveryDir);

  QString tileCachePath() const { return tileCachePath_; }
  QStringList tileCacheErrors() const { return tileCacheErrors_; }
  // Bytes, as decimal text: sizes pass the 32-bit range.
  QString estimatedSize() const { return QString::number(estimatedSize_); }
  QmlEnums::ExportStatus exportStatus() const { return exportStatus_; }
  QmlEnums::EstimateStatus estimateStatus() const { return estimateStatus_; }
  // A new wrapper of the last report per read.
  QmlExportTileCacheStatus* tileCacheJobStatus() const;

  // An ExportTileCacheParameters object or a parameters map.
  Q_INVOKABLE void estimateTileCacheSize(const QVariant& parameters);
  // The path may begin with "~" or a path variable.
  Q_INVOKABLE void exportTileCache(const QVariant& parameters, const QString& path);

signals:
  void urlChanged();
  void credentialsChanged();
  void recoveryDirChanged();
  void exportStatusChanged();
  void estimateStatusChanged();
  void tileCacheJobStatusChanged();

private slots:
  void onTileCacheJobStatus(Gavlin::ExportTileCacheStatus status);
  void onExportTileCacheError(QStringList errorStrings);
  void onExportTileCacheComplete(QString tileCachePath);
  void onEstimateTileCacheSizeComplete(qlonglong size);

private:
  void adopt(Gavlin::ExportTileCacheTask* task);
  // Replaces the task by one for the url and credentials, which become the
  // new task's children.
  void rebuild(const QString& url, Gavlin::UserCredentials* credentials);
  bool isEstimateFailure(const QStringList& errorStrings) const;

  QPointer<Gavlin::ExportTileCacheTask> task_;
  QString url_;
  std::unique_ptr<QmlUserCredentials> credentialsHolder_;
  QString tileCachePath_;
  QStringList tileCacheErrors_;
  qint64 estimatedSize_ = 0;
  QmlEnums::ExportStatus exportStatus_ = QmlEnums::ExportStatusReady;
  QmlEnums::EstimateStatus estimateStatus_ = QmlEnums::EstimateStatusReady;
  Gavlin::ExportTileCacheStatus jobStatus_;
};
