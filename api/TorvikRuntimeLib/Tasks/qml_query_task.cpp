// The query task wrapper. A replaced task's signals are disconnected before
// it goes, so an answer of the old task never reaches this wrapper; its
// credentials are kept as our child, since the new task reuses them.
#include "qml_query_task.h"

#include "qml_query_related_records_parameters.h"
#include "qml_task_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>

#include <qt_api/feature_set.h>
#include <qt_api/redacted_text.h>
#include <qt_api/related_record_set.h>
#include <qt_api/user_credentials.h>

// Runs feature queries and relationship queries for QML on one replaceable task. The two kinds
// have separate status, result and error, so one of each may run together while a second of the
// same kind is refused. A new url or new credentials go through rebuild, which swaps the task,
// connects it and returns running operations to Ready. Answers arrive in the four slots, which
// store the outcome first and then signal the status.
QmlQueryTask::QmlQueryTask(QObject* parent)
    : QmlObject(parent), task_(new Gavlin::QueryTask(this)), credentialsHolder_(new QmlUserCredentials(nullptr))
{
  connectSignals();
  setupNewRtPtr(task_.data());
}

QmlQueryTask::QmlQueryTask(const QVariantMap& properties, QObject* parent) : QmlQueryTask(parent)
{
  // Without a url entry the task made by the delegated constructor stays in use. Other entries of
  // the map are not read here.
  if (!properties.contains(QStringLiteral("url")))
    return;
  // Signals are cut before the delete and connected again after the new task is in place, because
  // connectSignals works on whatever task_ holds at that moment.
  disconnectSignals();
  delete task_.data();
  task_ = new Gavlin::QueryTask(properties.value(QStringLiteral("url")).toString(), this);
  connectSignals();
  setupNewRtPtr(task_.data());
}

QmlQueryTask::~QmlQueryTask()
{
  // Must come first: the watch calls rebuild, which would create a new task in an object that is
  // being destroyed.
  QObject::disconnect(credentialsWatch_);
  disconnectSignals();
  QmlTaskSupport::deleteTasksBeforeCredentials<Gavlin::QueryTask>(this);
}

void QmlQueryTask::connectSignals()
{
  if (!task_)
    return;
  connect(task_, &Gavlin::QueryTask::queryTaskComplete, this, &QmlQueryTask::onQueryTaskComplete);
  connect(task_, &Gavlin::QueryTask::queryTaskError, this, &QmlQueryTask::onQueryTaskError);
  connect(task_, &Gavlin::QueryTask::relationshipQueryTaskComplete, this,
          &QmlQueryTask::onRelationshipQueryTaskComplete);
  connect(task_, &Gavlin::QueryTask::relationshipQueryTaskError, this, &QmlQueryTask::onRelationshipQueryTaskError);
}

void QmlQueryTask::disconnectSignals()
{
  // Cuts the connections from the task to this wrapper; other receivers of the task's signals keep
  // theirs.
  if (task_)
    disconnect(task_, nullptr, this, nullptr);
}

void QmlQueryTask::rebuild(const QString& url, Gavlin::UserCredentials* credentials)
{
  // Everything below works on task_, so the new pointer has to be stored before signals are
  // connected. Earlier results and errors are kept and stay readable after the swap.
  task_ = QmlTaskSupport::replaceTask(this, task_.data(), url, credentials);
  connectSignals();
  setupNewRtPtr(task_.data());
  // The replaced task's answers never arrive: a running operation is over,
  // and the next start must not be refused for it.
  if (queryStatus_ == QmlEnums::QueryTaskStatusInProgress) {
    // The two operations are reset independently: with a query in progress and a relationship
    // query completed, the first goes back to Ready and the second stays Completed.
    queryStatus_ = QmlEnums::QueryTaskStatusReady;
    emit queryTaskStatusChanged();
  }
  if (relationshipStatus_ == QmlEnums::RelationshipQueryTaskStatusInProgress) {
    relationshipStatus_ = QmlEnums::RelationshipQueryTaskStatusReady;
    emit relationshipQueryTaskStatusChanged();
  }
}

QString QmlQueryTask::url() const { return task_ ? task_->url() : QString(); }

void QmlQueryTask::setUrl(const QString& url)
{
  if (url == url_)
    return;
  // Has to happen before rebuild, since the credentials are taken from the task that rebuild
  // replaces.
  Gavlin::UserCredentials* credentials = QmlTaskSupport::keepCredentials(this, task_.data());
  url_ = url;
  rebuild(url_, credentials);
  emit urlChanged();
}

QmlUserCredentials* QmlQueryTask::credentials() const
{
  return getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr, nullptr);
}

void QmlQueryTask::setCredentials(QmlUserCredentials* credentials)
{
  // Null is ignored: the current task and its credentials stay, and no signal is emitted.
  if (!credentials)
    return;
  // The map constructor gives its url to the task without storing it in url_, so the url is read
  // back from the task; otherwise the rebuild below could lose it.
  url_ = url();
  credentialsHolder_->setUserCredentials(credentials);
  // Assigning credentials replaces the task even if they are the same as before, so operations
  // still running are abandoned and return to Ready.
  rebuild(url_, credentials->rtUserCredentials());
  QmlTaskSupport::watchCredentials(credentialsWatch_, this, credentials->rtUserCredentials(), [this] {
    // The task gets credentials of its own in place of the destroyed ones.
    url_ = url();
    rebuild(url_, nullptr);
  });
  emit credentialsChanged();
}

QmlFeatureSet* QmlQueryTask::queryResult() const
{
  // A new wrapper per read, null until a first query has completed. Two reads therefore give
  // different QML objects for the same result.
  return queryResult_ ? engineOwned(new QmlFeatureSet(queryResult_, nullptr)) : nullptr;
}

QmlServiceError* QmlQueryTask::queryError() const { return QmlTaskSupport::errorObject(queryError_); }

QmlRelatedRecordSet* QmlQueryTask::relationshipQueryResult() const
{
  return relationshipResult_ ? engineOwned(new QmlRelatedRecordSet(relationshipResult_, nullptr)) : nullptr;
}

QmlServiceError* QmlQueryTask::relationshipQueryError() const
{
  return QmlTaskSupport::errorObject(relationshipError_);
}

void QmlQueryTask::execute(const QVariant& query)
{
  // Checked before the query is converted, so a refused call changes neither the status nor the
  // running query.
  if (queryStatus_ == QmlEnums::QueryTaskStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "query");
    return;
  }
  const Gavlin::Query rtQuery = QmlQuery::rtQuery(query);
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_body(rtQuery.toJson().toUtf8());
  if (task_)
    task_->execute(rtQuery);
  queryStatus_ = QmlEnums::QueryTaskStatusInProgress;
  emit queryTaskStatusChanged();
}

void QmlQueryTask::executeRelationshipQuery(const QVariant& query)
{
  // Looks at the relationship status alone; a feature query in progress does not block this call.
  if (relationshipStatus_ == QmlEnums::RelationshipQueryTaskStatusInProgress) {
    QmlTaskSupport::logRefused(Q_FUNC_INFO, "relationship query");
    return;
  }
  const Gavlin::QueryRelatedRecordsParameters parameters =
      QmlQueryRelatedRecordsParameters::rtQueryRelatedRecordsParameters(query);
  if (QML_TASK().isDebugEnabled())
    qCDebug(QML_TASK).noquote() << Q_FUNC_INFO << Gavlin::redacted_body(parameters.toJson().toUtf8());
  if (task_)
    task_->executeRelationshipQuery(parameters);
  relationshipStatus_ = QmlEnums::RelationshipQueryTaskStatusInProgress;
  emit relationshipQueryTaskStatusChanged();
}

void QmlQueryTask::onQueryTaskComplete(Gavlin::FeatureSet* featureSet)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  // Stored before the signal, because QML reads queryResult in answer to the status change. reset
  // lets go of the previous feature set.
  queryResult_.reset(featureSet);
  queryStatus_ = QmlEnums::QueryTaskStatusCompleted;
  emit queryTaskStatusChanged();
}

void QmlQueryTask::onQueryTaskError(Gavlin::ServiceError error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  // The last good result is not cleared, so after an error QML has to go by the status to know
  // that queryResult is from an earlier run.
  queryError_ = error;
  queryStatus_ = QmlEnums::QueryTaskStatusErrored;
  emit queryTaskStatusChanged();
}

void QmlQueryTask::onRelationshipQueryTaskComplete(Gavlin::RelatedRecordSet* relatedRecordSet)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  // Replaces the previous record set and leaves the feature query's result alone.
  relationshipResult_.reset(relatedRecordSet);
  relationshipStatus_ = QmlEnums::RelationshipQueryTaskStatusCompleted;
  emit relationshipQueryTaskStatusChanged();
}

void QmlQueryTask::onRelationshipQueryTaskError(Gavlin::ServiceError error)
{
  qCDebug(QML_TASK) << Q_FUNC_INFO;
  // Kept apart from queryError_, so a failed relationship query does not overwrite the error of a
  // feature query.
  relationshipError_ = error;
  relationshipStatus_ = QmlEnums::RelationshipQueryTaskStatusErrored;
  emit relationshipQueryTaskStatusChanged();
}
