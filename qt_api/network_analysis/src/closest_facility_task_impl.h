// The closest facility task's record and its solve worker. The state that
// solves share is guarded by one mutex, held while it is prepared and read
// and never across a network wait. A worker never touches the caller's
// parameters or inputs: it solves from what was read of them on the
// caller's thread, and the names it resolves are written back there.
#pragma once

#include "route_attribute_resolution.h"

#include "qt_api/future_synchronizer.h"
#include "qt_api/network_description.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <mutex>

namespace Gavlin {

class ClosestFacilityResult;
class ClosestFacilityTaskParameters;
class UserCredentials;

// What a solve reads of its parameters, taken on their thread before the
// solve starts: the request fields (inputs included) and the names the
// resolver completes. The pointer is only followed on that thread.
struct Closest_facility_solve_input {
  explicit Closest_facility_solve_input(ClosestFacilityTaskParameters* parameters);

  QPointer<ClosestFacilityTaskParameters> parameters;
  bool given = false;
  QVariantMap request;
  QString impedance;
  QStringList accumulate;
};

class Closest_facility_task_impl : public Object_impl {
  Q_OBJECT
public:
  Closest_facility_task_impl(const QString& url, UserCredentials* credentials, QObject* parent);

  // The worker of solve (deliver: the result goes out through the
  // completion signal) and of solveAndWait (it is returned).
  ClosestFacilityResult* run_solve(Closest_facility_solve_input input, bool deliver);
  void solve(ClosestFacilityTaskParameters* parameters);
  ClosestFacilityTaskParameters* default_parameters();

  const QString service_url;
  UserCredentials* const credentials;

signals:
  void closest_facility_task_complete(Gavlin::ClosestFacilityResult* result);
  void closest_facility_task_error(const Gavlin::ServiceError& error);

private:
  // Builds the resolver when there is none and completes the request's
  // names and the parameters' (on their thread, before the solve's
  // signal); returns the names and factors this solve rescales with.
  Route_rescale prepare_attributes_(Closest_facility_solve_input& input, bool deliver);
  // One exchange on a network manager made for it and deleted by the
  // thread that made it. Empty, with alive false, when the task went
  // during a wait on its own thread.
  QByteArray exchange_(const QUrl& url, bool& alive);

  std::mutex mutex_;
  Route_rescale rescale_;          // as last resolved; guarded
  Attribute_resolver resolver_;    // guarded
  NetworkDescription description_; // guarded
  // Last: destroyed first, so workers end before what they use.
  Future_synchronizer futures_;
};

} // namespace Gavlin
