// Service areas from an online network-analysis service's
// "/solveServiceArea". Everything runs on the calling thread: solve()
// answers through the event loop with one signal per request, the waiting
// calls spin a local one (a slot may delete the task meanwhile: the call
// then returns null and emits nothing). A service error, or an answer that
// is no JSON object, is reported as serviceAreaTaskError.
#pragma once

#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class ServiceAreaResult;
class ServiceAreaTaskParameters;
class Service_area_task_impl;
class UserCredentials;

class ServiceAreaTask : public Object {
  Q_OBJECT
public:
  explicit ServiceAreaTask(QObject* parent = nullptr);
  ServiceAreaTask(const QString& url, QObject* parent = nullptr);
  // Null credentials: the task makes and owns its own.
  ServiceAreaTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~ServiceAreaTask() override;

  QString url() const;
  UserCredentials* credentials() const;

  // A child of the task; null after an error.
  ServiceAreaTaskParameters* defaultParameters();
  void solve(ServiceAreaTaskParameters* parameters);
  // Null after an error, which is signalled.
  ServiceAreaResult* solveAndWait(ServiceAreaTaskParameters* parameters);

signals:
  void serviceAreaTaskComplete(Gavlin::ServiceAreaResult* result);
  void serviceAreaTaskError(const Gavlin::ServiceError& error);

private:
  void connect_signals_();
  Service_area_task_impl* impl_;
};

} // namespace Gavlin
