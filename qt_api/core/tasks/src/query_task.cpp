// The query task: workers on the global thread pool or the caller's
// thread, each with its own network manager and a blocking exchange.
#include "qt_api/query_task.h"

#include "query_task_impl.h"
#include "task_request.h"

#include "qt_api/internal/query_request.h"

#include "qt_api/feature_set.h"
#include "qt_api/related_record_set.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials.h"

#include <QMetaMethod>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

// Runs feature queries and related record queries against one service URL. The execute methods
// start a pool worker, the waiting ones use the caller's thread, and both go through the same run
// methods, which fetch, check for an error, parse and emit. Results made in a worker are moved to
// the task's thread before they are announced. The public task forwards the signals and cuts them
// off before it destroys the implementation.
Query_task_impl::Query_task_impl(const QString& task_url, UserCredentials* given, QObject* parent)
    : Object_impl(parent), url(task_url), credentials(given ? given : new UserCredentials(this))
{
}

void Query_task_impl::execute(const Query& query)
{
  // The query is copied into the worker, and the future is kept so that destruction can wait for
  // it.
  futures_.add_future(QtConcurrent::run([this, query]() { run_query(query, true); }));
}

void Query_task_impl::execute_relationship_query(const QueryRelatedRecordsParameters& parameters)
{
  futures_.add_future(QtConcurrent::run([this, parameters]() { run_relationship_query(parameters, true); }));
}

QUrl Query_task_impl::build_query_url(const Query& query) const { return query_request_url(url, query); }

QUrl Query_task_impl::build_related_records_url(const QueryRelatedRecordsParameters& parameters) const
{
  return related_records_request_url(url, parameters);
}

bool Query_task_impl::fetch_answer(const Query& query, QString& text, ServiceError& error)
{
  text = fetch_service_text(build_query_url(query), credentials);
  // Clears whatever the caller passed in, so that the test below depends on this answer alone.
  error = ServiceError();
  error.fromJson(text);
  if (!error.isEmpty()) {
    emit query_task_error(error);
    return false;
  }
  return true;
}

// Returns null when the service reports an error or when a worker finds no receiver. Otherwise the
// result is emitted and returned as the same pointer.
FeatureSet* Query_task_impl::run_query(const Query& query, bool move_to_thread)
{
  const int cap = query.maxFeatures();
  QString text;
  ServiceError error;
  if (!fetch_answer(query, text, error))
    return nullptr;
  // Has no parent, as moving it to another thread requires.
  auto* result = new FeatureSet(nullptr);
  result->fromJson(text, cap);
  if (move_to_thread) {
    // A task that is going away has let go of its signals: nobody would
    // receive, and so own, the result.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Query_task_impl::query_task_complete))) {
      delete result;
      return nullptr;
    }
    // Done by the worker, in which the object lives until now, and before the emit, so that
    // receivers get an object of their own thread.
    result->moveToThread(thread());
  }
  emit query_task_complete(result);
  return result;
}

// Follows the same steps as run_query() with its own pair of signals, so an error here does not
// show up as query_task_error.
RelatedRecordSet* Query_task_impl::run_relationship_query(const QueryRelatedRecordsParameters& parameters,
                                                          bool move_to_thread)
{
  const QString text = fetch_service_text(build_related_records_url(parameters), credentials);
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty()) {
    emit relationship_query_task_error(error);
    return nullptr;
  }
  auto* result = new RelatedRecordSet(nullptr);
  result->fromJson(text);
  if (move_to_thread) {
    // Checks this query's own completion signal; a connection to the other one would not take over
    // the result.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Query_task_impl::relationship_query_task_complete))) {
      delete result;
      return nullptr;
    }
    result->moveToThread(thread());
  }
  emit relationship_query_task_complete(result);
  return result;
}

QueryTask::QueryTask(QObject* parent) : Object(parent), impl_(new Query_task_impl(QString(), nullptr, this))
{
  initConnections();
}

QueryTask::QueryTask(const QString& url, QObject* parent) : QueryTask(url, nullptr, parent) {}

QueryTask::QueryTask(const QString& url, UserCredentials* credentials, QObject* parent) : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Query_task_impl(url, credentials, this);
  initConnections();
}

QueryTask::~QueryTask()
{
  // Workers still running deliver nothing: their results are dropped
  // instead of reaching a task that is going away.
  disconnect(impl_, nullptr, this, nullptr);
  // The disconnect has to come first: workers that end during this delete then see an unconnected
  // signal and drop their results.
  delete impl_;
}

QString QueryTask::url() const { return impl_->url; }
UserCredentials* QueryTask::credentials() const { return impl_->credentials; }

void QueryTask::execute(const Query& query) { impl_->execute(query); }

// Blocks the calling thread. The result has no parent and is also passed to receivers of the
// completion signal, so its ownership must be settled between them and the caller.
FeatureSet* QueryTask::executeAndWait(const Query& query) { return impl_->run_query(query, false); }

void QueryTask::executeRelationshipQuery(const QueryRelatedRecordsParameters& parameters)
{
  impl_->execute_relationship_query(parameters);
}

RelatedRecordSet* QueryTask::executeRelationshipQueryAndWait(const QueryRelatedRecordsParameters& parameters)
{
  return impl_->run_relationship_query(parameters, false);
}

void QueryTask::initConnections()
{
  // Needed for the queued calls that carry these types from a worker to the task's thread; the
  // names match those in the signal declarations.
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  qRegisterMetaType<FeatureSet*>("Gavlin::FeatureSet*");
  qRegisterMetaType<RelatedRecordSet*>("Gavlin::RelatedRecordSet*");
  // Makes a second call harmless, as the connections below would otherwise be doubled.
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Query_task_impl::query_task_complete, this, &QueryTask::queryTaskComplete);
  connect(impl_, &Query_task_impl::query_task_error, this, &QueryTask::queryTaskError);
  connect(impl_, &Query_task_impl::relationship_query_task_complete, this, &QueryTask::relationshipQueryTaskComplete);
  connect(impl_, &Query_task_impl::relationship_query_task_error, this, &QueryTask::relationshipQueryTaskError);
}

} // namespace Gavlin
