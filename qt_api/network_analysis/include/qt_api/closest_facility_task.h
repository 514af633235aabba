// Closest facilities from an online network-analysis service's
// "/solveClosestFacility". solve() runs on Qt's global thread pool and
// answers on the task's thread with one signal; destroying the task waits
// for the solves it started. Several solves may run at once on one task:
// the layer description, the attribute resolver and the last resolved
// names and factors are shared under a lock, and every solve rescales its
// routes with the names and factors its own parameters resolved to.
// solveAndWait() runs on the calling thread (a slot may delete the task
// while it waits: it then returns null and emits nothing).
#pragma once

#include "qt_api/object.h"
#include "qt_api/service_error.h"

namespace Gavlin {

class ClosestFacilityResult;
class ClosestFacilityTaskParameters;
class Closest_facility_task_impl;
class UserCredentials;

class ClosestFacilityTask : public Object {
  Q_OBJECT
public:
  explicit ClosestFacilityTask(QObject* parent = nullptr);
  ClosestFacilityTask(const QString& url, QObject* parent = nullptr);
  // Null credentials: the task makes and owns its own.
  ClosestFacilityTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~ClosestFacilityTask() override;

  QString url() const;
  UserCredentials* credentials() const;

  // A child of the task; null after an error, which is signalled.
  ClosestFacilityTaskParameters* defaultParameters() const;
  // Reads the parameters and their inputs before it returns; the names the
  // layer resolves are written back into them, while they exist, before
  // the answer or error is signalled.
  void solve(ClosestFacilityTaskParameters* parameters);
  // Null after an error, which is signalled.
  ClosestFacilityResult* solveAndWait(ClosestFacilityTaskParameters* parameters);

signals:
  void closestFacilityTaskComplete(Gavlin::ClosestFacilityResult* result);
  void closestFacilityTaskError(const Gavlin::ServiceError& error);

private:
  ClosestFacilityTask(Closest_facility_task_impl* impl, QObject* parent);
  Closest_facility_task_impl* impl_;
};

} // namespace Gavlin
