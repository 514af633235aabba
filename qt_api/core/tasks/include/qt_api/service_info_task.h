// Fetches the description of a map service, or of a feature service with
// the full description of each of its layers, on a worker thread; results
// and errors arrive by signal on the task's thread.
#pragma once

#include <QString>

#include "qt_api/feature_service_info.h"
#include "qt_api/map_service_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class Service_info_task_impl;
class UserCredentials;

class ServiceInfoTask : public Object {
  Q_OBJECT
public:
  explicit ServiceInfoTask(QObject* parent = nullptr);
  ServiceInfoTask(const QString& url, QObject* parent = nullptr);
  ServiceInfoTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Waits for the running fetches.
  ~ServiceInfoTask() override;

  QString url() const;
  UserCredentials* credentials() const;
  // Replaces the pointer only; the task does not own it.
  void setCredentials(UserCredentials* credentials);

  void mapServiceInfo() const;
  void featureServiceInfo() const;

  Service_info_task_impl* getImpl() const { return impl_; }

signals:
  void mapServiceInfoComplete(const Gavlin::MapServiceInfo& serviceInfo);
  void mapServiceInfoError(const Gavlin::ServiceError& error);
  void featureServiceInfoComplete(const Gavlin::FeatureServiceInfo& serviceInfo);
  void featureServiceInfoError(const Gavlin::ServiceError& error);

private:
  void initConnections();
  Service_info_task_impl* impl_;
};

} // namespace Gavlin
