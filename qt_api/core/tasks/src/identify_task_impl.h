// The identify task's request URL and workers.
#pragma once

#include "qt_api/future_synchronizer.h"
#include "qt_api/identify_parameters.h"
#include "qt_api/identify_result.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/user_credentials.h"

#include <QList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

// Builds the identify URL and runs the exchange, either directly through run_identify() or in a
// pool worker started by execute(). Outcomes leave through the two signals, and the synchronizer
// keeps the futures of started workers.
class Identify_task_impl : public Object_impl {
  Q_OBJECT
public:
  Identify_task_impl(const QString& task_url, UserCredentials* given, QObject* parent)
      : Object_impl(parent), url(task_url), credentials(given ? given : new UserCredentials(this))
  {
  }

  QUrl build_identify_url(const IdentifyParameters& p) const;
  QList<IdentifyResult*> run_identify(const IdentifyParameters& p, bool move_to_thread);
  void execute(const IdentifyParameters& p)
  {
    // Capturing p makes a deep copy, time and layer objects included, so the worker does not use
    // the caller's.
    futures.add_future(QtConcurrent::run([this, p]() { run_identify(p, true); }));
  }

  QString url;
  // A child of this object if none was given; otherwise the caller's, and not deleted here.
  UserCredentials* credentials;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures;

signals:
  void identify_task_complete(const QList<Gavlin::IdentifyResult*>& results);
  void identify_task_error(const Gavlin::ServiceError& error);
};

} // namespace Gavlin
