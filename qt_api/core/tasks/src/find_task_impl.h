// The find task's workers.
#pragma once

#include "qt_api/find_parameters.h"
#include "qt_api/find_result.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/user_credentials.h"

#include <QList>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

// Runs each find request in a worker on Qt's global thread pool. execute() starts run_find() there
// and leaves the future with the synchronizer, and the two signals carry the outcome.
class Find_task_impl : public Object_impl {
  Q_OBJECT
public:
  Find_task_impl(const QString& task_url, UserCredentials* given, QObject* parent)
      : Object_impl(parent), url(task_url), credentials(given ? given : new UserCredentials(this))
  {
  }

  QList<FindResult*> run_find(const FindParameters& parameters, bool move_to_thread);
  void execute(const FindParameters& parameters)
  {
    // The parameters are captured by value, so the caller's object may change or go away before
    // the worker runs.
    futures.add_future(QtConcurrent::run([this, parameters]() { run_find(parameters, true); }));
  }

  QString url;
  // Made as a child of this object when none is given; a given one is only pointed to.
  UserCredentials* credentials;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures;

signals:
  void find_task_complete(const QList<Gavlin::FindResult*>& results);
  void find_task_error(const Gavlin::ServiceError& error);
};

} // namespace Gavlin
