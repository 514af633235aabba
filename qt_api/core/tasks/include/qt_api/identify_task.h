// Asks a map service which features of its layers lie at a location of a
// map view ("/identify"). execute runs on Qt's global thread pool and
// answers by signal; executeAndWait runs on the caller's thread, emits the
// same signals and returns the results (empty after a service error). The
// results have no Qt parent: their receiver owns them.
#pragma once

#include "qt_api/identify_parameters.h"
#include "qt_api/identify_result.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QList>

namespace Gavlin {

class Identify_task_impl;
class UserCredentials;

class IdentifyTask : public Object {
  Q_OBJECT
public:
  explicit IdentifyTask(QObject* parent = nullptr);
  IdentifyTask(const QString& url, QObject* parent = nullptr);
  IdentifyTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~IdentifyTask() override;

  QString url() const;
  // Only while no request of the task runs.
  void setUrl(const QString& url);
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);

  void execute(const IdentifyParameters& parameters);
  QList<IdentifyResult*> executeAndWait(const IdentifyParameters& parameters);

signals:
  void identifyTaskComplete(const QList<Gavlin::IdentifyResult*>& results);
  void identifyTaskError(const Gavlin::ServiceError& error);

private:
  void connectSignals();

  Identify_task_impl* impl_;
};

} // namespace Gavlin
