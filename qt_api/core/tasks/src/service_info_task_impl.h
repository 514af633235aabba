// The service information task's workers. Feature-service fetches fill one
// kept description; a mutex lets two of them run one after the other.
#pragma once

#include "qt_api/future_synchronizer.h"
#include "qt_api/service_info_task.h"
#include "qt_api/user_credentials.h"

#include <QMutex>

namespace Gavlin {

class FeatureLayerInfo;

class Service_info_task_impl : public Object_impl {
  Q_OBJECT
public:
  Service_info_task_impl(const QString& service_url, UserCredentials* given, QObject* parent)
      : Object_impl(parent), url(service_url), credentials(given ? given : new UserCredentials(this))
  {
  }

  void fetch_map_service_info();
  void fetch_feature_service_info();
  void start(void (Service_info_task_impl::*work)());

  QString url;
  UserCredentials* credentials;
  FeatureServiceInfo feature_service_info;

signals:
  void map_service_info_complete(const Gavlin::MapServiceInfo& service_info);
  void map_service_info_error(const Gavlin::ServiceError& error);
  void feature_service_info_complete(const Gavlin::FeatureServiceInfo& service_info);
  void feature_service_info_error(const Gavlin::ServiceError& error);

private:
  QMutex feature_mutex_;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures_;
};

} // namespace Gavlin
