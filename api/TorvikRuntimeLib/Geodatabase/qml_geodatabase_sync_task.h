// QML's replica task: generates a local geodatabase from a feature service,
// syncs a geodatabase with its service, registers and unregisters replicas
// and cancels a server job. Generate and sync each keep their own status and
// error; the last progress report and the last sync's edit errors are kept
// until replaced. A new URL or credentials replace the task, keeping the
// statuses; the old task's answers no longer arrive.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geodatabase_feature_table_edit_errors.h>
#include <qt_api/geodatabase_sync_status_info.h>
#include <qt_api/geodatabase_sync_task.h>
#include <qt_api/service_error.h>

#include <QPointer>

#include <memory>

class QmlGeodatabase;
class QmlGeodatabaseFeatureTableEditErrors;
class QmlGeodatabaseSyncStatusInfo;
class QmlServiceError;
class QmlUserCredentials;

class QmlGeodatabaseSyncTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QString recoveryDir READ recoveryDir WRITE setRecoveryDir NOTIFY recoveryDirChanged)
  Q_PROPERTY(QmlGeodatabaseFeatureTableEditErrors* syncErrors READ syncErrors NOTIFY syncStatusChanged)
  Q_PROPERTY(QString geodatabasePath READ geodatabasePath NOTIFY generateStatusChanged)
  Q_PROPERTY(QmlEnums::SyncStatus syncStatus READ syncStatus NOTIFY syncStatusChanged)
  Q_PROPERTY(QmlEnums::GenerateStatus generateStatus READ generateStatus NOTIFY generateStatusChanged)
  Q_PROPERTY(QmlGeodatabaseSyncStatusInfo* geodatabaseSyncStatusInfo READ geodatabaseSyncStatusInfo NOTIFY
                 geodatabaseSyncStatusInfoChanged)
  Q_PROPERTY(QmlServiceError* generateGeodatabaseError READ generateGeodatabaseError NOTIFY generateStatusChanged)
  Q_PROPERTY(QmlServiceError* syncGeodatabaseError READ syncGeodatabaseError NOTIFY syncStatusChanged)

public:
  explicit QmlGeodatabaseSyncTask(QObject* parent = nullptr);
  ~QmlGeodatabaseSyncTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::GeodatabaseSyncTask* rtSyncTask() const { return task_; }

  QString url() const { return url_; }
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const { return credentials_.get(); }
  void setCredentials(QmlUserCredentials* credentials);
  QString recoveryDir() const;
  void setRecoveryDir(const QString& recoveryDir);
  // Null while no sync delivered errors; else a new wrapper per read.
  QmlGeodatabaseFeatureTableEditErrors* syncErrors() const;
  QString geodatabasePath() const { return geodatabasePath_; }
  QmlEnums::SyncStatus syncStatus() const { return syncStatus_; }
  QmlEnums::GenerateStatus generateStatus() const { return generateStatus_; }
  QmlGeodatabaseSyncStatusInfo* geodatabaseSyncStatusInfo() const;
  QmlServiceError* generateGeodatabaseError() const;
  QmlServiceError* syncGeodatabaseError() const;

  Q_INVOKABLE void generateGeodatabase(const QVariant& parameters, const QString& filename, bool useCachedJob = true);
  // A null geodatabase is ignored, as by the three below.
  Q_INVOKABLE void syncGeodatabase(const QVariant& parameters, QmlGeodatabase* geodatabase);
  Q_INVOKABLE void registerGeodatabase(QmlGeodatabase* geodatabase);
  Q_INVOKABLE void unregisterGeodatabase(QmlGeodatabase* geodatabase);
  // Returns both operations to Ready; a null report cancels nothing but
  // still resets them.
  Q_INVOKABLE void cancelJob(QmlGeodatabaseSyncStatusInfo* status);

signals:
  void urlChanged();
  void credentialsChanged();
  void recoveryDirChanged();
  void syncStatusChanged();
  void generateStatusChanged();
  void geodatabaseSyncStatusInfoChanged();

private slots:
  void onGenerateGeodatabaseComplete(const QString& path);
  void onGeodatabaseStatus(const Gavlin::GeodatabaseSyncStatusInfo& status);
  void onSyncGeodatabaseComplete(Gavlin::GeodatabaseFeatureTableEditErrors* errors);
  void onGenerateGeodatabaseError(const Gavlin::ServiceError& error);
  void onSyncGeodatabaseError(const Gavlin::ServiceError& error);

private:
  void adopt_(Gavlin::GeodatabaseSyncTask* task);
  void connectSignals_();
  void disconnectSignals_();

  QPointer<Gavlin::GeodatabaseSyncTask> task_;
  QString url_;
  std::unique_ptr<QmlUserCredentials> credentials_;
  QMetaObject::Connection credentialsWatch_;
  std::shared_ptr<Gavlin::GeodatabaseFeatureTableEditErrors> syncErrors_;
  QString geodatabasePath_;
  QmlEnums::GenerateStatus generateStatus_ = QmlEnums::GenerateStatusReady;
  QmlEnums::SyncStatus syncStatus_ = QmlEnums::SyncStatusReady;
  Gavlin::ServiceError generateError_;
  Gavlin::ServiceError syncError_;
  Gavlin::GeodatabaseSyncStatusInfo statusInfo_;
};
