// The identify task wrapper. The wrapper's own task keeps the url and the
// credentials; each call copies both into a run task, which goes once it
// has answered. Run tasks are deleted before the wrapper's task, whose
// credentials they may use.
#include "qml_identify_task.h"

#include "qml_identify_parameters.h"
#include "qml_identify_result.h"
#include "qml_task_support.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/redacted_text.h>
#include <qt_api/user_credentials.h>

// Runs identify calls side by side and decides by call number which answers reach QML. execute
// numbers a call, starts it on a child task and remembers that task in runs_; the answer passes
// takeAnswer and then complete or fail, which store the outcome and emit the status signal.
// Answers of the wrapper's own task take the same way through the two slots.
QmlIdentifyTask::QmlIdentifyTask(QObject* parent) : QmlObject(parent), task_(new Gavlin::IdentifyTask(this))
{
  connect(task_, &Gavlin::IdentifyTask::identifyTaskComplete, this, &QmlIdentifyTask::onIdentifyTaskComplete);
  connect(task_, &Gavlin::IdentifyTask::identifyTaskError, this, &QmlIdentifyTask::onIdentifyTaskError);
  setupNewRtPtr(task_);
}

QmlIdentifyTask::~QmlIdentifyTask()
{
  // Ended first, so that credentials destroyed during teardown no longer call back into this
  // object.
  QObject::disconnect(credentialsWatch_);
  // A QPointer whose task is already gone yields null, and deleting null does nothing.
  for (const QPointer<Gavlin::IdentifyTask>& run : runs_)
    delete run.data();
  disconnect(task_, nullptr, this, nullptr);
}

void QmlIdentifyTask::setUrl(const QString& url)
{
  if (url == task_->url())
    return;
  // Calls already started keep the url they were created with; the new one applies from the next
  // execute.
  task_->setUrl(url);
  emit urlChanged();
}

QmlUserCredentials* QmlIdentifyTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_->credentials(), nullptr);
}

void QmlIdentifyTask::setCredentials(QmlUserCredentials* credentials)
{
  if (!credentials)
    setPropertyNullWarning(QStringLiteral("credentials"));
  task_->setCredentials(credentials ? credentials->rtUserCredentials() : nullptr);
  // Without the watch, task_ and the runs created from it later would go on using a pointer to
  // destroyed credentials.
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials ? credentials->rtUserCredentials() : nullptr,
                                   [this] { task_->setCredentials(nullptr); });
  emit credentialsChanged();
}

QVariantList QmlIdentifyTask::identifyResult() const
{
  QVariantList list;
  for (const auto& result : results_)
    list.append(result ? QVariant::fromValue(engineOwned(new QmlIdentifyResult(result, nullptr))) : QVariant());
  return list;
}

QmlServiceError* QmlIdentifyTask::identifyError() const { return QmlTaskSupport::errorObject(error_); }

void QmlIdentifyTask::execute(const QVariant& parameters)
{
  const Gavlin::IdentifyParameters rtParameters = QmlIdentifyParameters::rtIdentifyParameters(parameters);
  // The guard spares building and redacting the JSON text when debug output is off.
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_body(rtParameters.toJson().toUtf8());
  const quint64 run = ++started_;
  QPointer<Gavlin::IdentifyTask> task = new Gavlin::IdentifyTask(task_->url(), task_->credentials(), this);
  runs_.append(task);
  const auto finished = [this, task] {
    runs_.removeAll(task);
    // This runs inside a signal of the task itself, so deleting it at once would destroy the
    // sender in the middle of its emission.
    task->deleteLater();
  };
  connect(task, &Gavlin::IdentifyTask::identifyTaskComplete, this,
          [this, run, finished](const QList<Gavlin::IdentifyResult*>& results) {
            finished();
            if (takeAnswer(run)) {
              complete(results);
              return;
            }
            qCDebug(QML_TASK) << Q_FUNC_INFO << "Dropped the answer of a superseded identify";
            // The answer's objects belong to the receiver; complete would have taken them over, so
            // a dropped answer has to free them here.
            qDeleteAll(results);
          });
  connect(task, &Gavlin::IdentifyTask::identifyTaskError, this,
          [this, run, finished](const Gavlin::ServiceError& error) {
            finished();
            if (takeAnswer(run))
              fail(error);
          });
  task->execute(rtParameters);
}

bool QmlIdentifyTask::takeAnswer(quint64 run)
{
  // If calls 1 and 2 run and 2 answers first, answered_ becomes 2 and the late answer 1 is
  // refused. An error counts as an answer too, so a failed call 2 also shuts out call 1.
  if (run < answered_)
    return false;
  answered_ = run;
  return true;
}

void QmlIdentifyTask::onIdentifyTaskComplete(QList<Gavlin::IdentifyResult*> identifyResults)
{
  // Not one of our calls: it counts as the newest.
  takeAnswer(started_);
  complete(identifyResults);
}

void QmlIdentifyTask::onIdentifyTaskError(Gavlin::ServiceError rtError)
{
  takeAnswer(started_);
  fail(rtError);
}

void QmlIdentifyTask::complete(const QList<Gavlin::IdentifyResult*>& results)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << results.size();
  results_.clear();
  // The shared pointers take ownership, so QML wrappers can keep a result after results_ is
  // cleared. Null entries stay in the list and keep the positions.
  for (Gavlin::IdentifyResult* result : results)
    results_.append(std::shared_ptr<Gavlin::IdentifyResult>(result));
  status_ = QmlEnums::IdentifyTaskStatusCompleted;
  emit identifyTaskStatusChanged();
}

void QmlIdentifyTask::fail(const Gavlin::ServiceError& error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO << error.message();
  status_ = QmlEnums::IdentifyTaskStatusErrored;
  // results_ is left alone, so the previous results stay readable after a failure, and complete
  // likewise leaves error_. The status tells which of the two is current.
  error_ = error;
  emit identifyTaskStatusChanged();
}
