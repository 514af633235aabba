// Searches the attribute values of a map service's layers ("/find").
// execute runs on Qt's global thread pool and answers by signal;
// executeAndWait runs on the caller's thread, emits the same signals and
// returns the results. Results have no Qt parent: their receiver owns them.
#pragma once

#include "qt_api/find_parameters.h"
#include "qt_api/find_result.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"

#include <QList>

namespace Gavlin {

class Find_task_impl;
class UserCredentials;

class FindTask : public Object {
  Q_OBJECT
public:
  explicit FindTask(QObject* parent = nullptr);
  FindTask(const QString& url, QObject* parent = nullptr);
  FindTask(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  ~FindTask() override;

  QString url() const;
  void setUrl(const QString& url);
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);

  void execute(const FindParameters& parameters);
  QList<FindResult*> executeAndWait(const FindParameters& parameters);

signals:
  void findTaskComplete(const QList<Gavlin::FindResult*>& results);
  void findTaskError(const Gavlin::ServiceError& error);

private:
  void initConnections();

  Find_task_impl* impl_;
};

} // namespace Gavlin
