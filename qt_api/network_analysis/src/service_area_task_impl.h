// The service area task's record and operations.
#pragma once

#include "online_task_link.h"

#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class ServiceAreaResult;
class ServiceAreaTaskParameters;

class Service_area_task_impl : public Object_impl {
  Q_OBJECT
public:
  Service_area_task_impl(const QString& url, UserCredentials* credentials, QObject* parent);

  ServiceAreaTaskParameters* default_parameters();
  void solve(ServiceAreaTaskParameters* parameters);
  ServiceAreaResult* solve_and_wait(ServiceAreaTaskParameters* parameters);

  QString service_url;
  Online_task_link link;

signals:
  void service_area_task_complete(Gavlin::ServiceAreaResult* result);
  void service_area_task_error(const Gavlin::ServiceError& error);

public slots:
  void on_finished_service_area_task(Gavlin::Connect_message message);

private:
  void ensure_network_manager_();
  QUrl request_url_(const ServiceAreaTaskParameters& parameters) const;
  // Null, after the error signal, for an error or invalid answer.
  ServiceAreaResult* read_result_(const QByteArray& reply);
};

} // namespace Gavlin
