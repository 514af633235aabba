// QML reads feature-service and map-service descriptions through this
// wrapper of one ServiceInfoTask. The two fetches are independent: each has
// its own status, description and error, and neither is guarded (a second
// fetch starts a second request). A url assignment always makes a new task;
// credentials go to the running task.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/service_info_task.h>

#include <QPointer>

class QmlServiceInfoTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlFeatureServiceInfo* featureServiceInfo READ featureServiceInfo NOTIFY featureServiceInfoStatusChanged)
  Q_PROPERTY(QmlEnums::FeatureServiceInfoStatus featureServiceInfoStatus READ featureServiceInfoStatus NOTIFY
                 featureServiceInfoStatusChanged)
  Q_PROPERTY(
      QmlServiceError* featureServiceInfoError READ featureServiceInfoError NOTIFY featureServiceInfoStatusChanged)
  Q_PROPERTY(QmlMapServiceInfo* mapServiceInfo READ mapServiceInfo NOTIFY mapServiceInfoStatusChanged)
  Q_PROPERTY(
      QmlEnums::MapServiceInfoStatus mapServiceInfoStatus READ mapServiceInfoStatus NOTIFY mapServiceInfoStatusChanged)
  Q_PROPERTY(QmlServiceError* mapServiceInfoError READ mapServiceInfoError NOTIFY mapServiceInfoStatusChanged)

public:
  explicit QmlServiceInfoTask(QObject* parent = nullptr);
  // Wraps a task made elsewhere; it is deleted on replacement only when it
  // is our child.
  QmlServiceInfoTask(Gavlin::ServiceInfoTask* task, QObject* parent);
  ~QmlServiceInfoTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::ServiceInfoTask* rtServiceInfoTask() const { return task_; }

  QString url() const;
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null gives the null-value warning and then clears the task's credentials.
  void setCredentials(QmlUserCredentials* credentials);

  // New wrappers of copies at every read; an empty description before the
  // first answer.
  QmlFeatureServiceInfo* featureServiceInfo() const;
  QmlEnums::FeatureServiceInfoStatus featureServiceInfoStatus() const { return featureStatus_; }
  QmlServiceError* featureServiceInfoError() const;
  QmlMapServiceInfo* mapServiceInfo() const;
  QmlEnums::MapServiceInfoStatus mapServiceInfoStatus() const { return mapStatus_; }
  QmlServiceError* mapServiceInfoError() const;

  Q_INVOKABLE void fetchFeatureServiceInfo();
  Q_INVOKABLE void fetchMapServiceInfo();

signals:
  void urlChanged();
  void credentialsChanged();
  void featureServiceInfoStatusChanged();
  void mapServiceInfoStatusChanged();

private slots:
  void onFeatureServiceInfoComplete(Gavlin::FeatureServiceInfo serviceInfo);
  void onMapServiceInfoComplete(Gavlin::MapServiceInfo serviceInfo);
  void onFeatureServiceInfoError(Gavlin::ServiceError error);
  void onMapServiceInfoError(Gavlin::ServiceError error);

private:
  void connectSignals();
  void disconnectSignals();

  QPointer<Gavlin::ServiceInfoTask> task_;
  QmlEnums::FeatureServiceInfoStatus featureStatus_ = QmlEnums::FeatureServiceInfoStatusReady;
  Gavlin::FeatureServiceInfo featureInfo_;
  Gavlin::ServiceError featureError_;
  QmlEnums::MapServiceInfoStatus mapStatus_ = QmlEnums::MapServiceInfoStatusReady;
  Gavlin::MapServiceInfo mapInfo_;
  Gavlin::ServiceError mapError_;
  QString url_;
  QMetaObject::Connection credentialsWatch_;
};
