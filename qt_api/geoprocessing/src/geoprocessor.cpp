// The geoprocessor's requests. Each request has a network manager of its
// own, made and released in the thread that sends it, so workers share
// nothing but the job lists. Job and result URLs are built from the task
// URL; credentials go only to the task's own host.
#include "geoprocessor_impl.h"

#include "gp_result_resource.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

// Without given credentials, a default object is made as a Qt child and goes with this one. Given
// credentials are only pointed at, so they must outlive the requests that use them.
Geoprocessor_impl::Geoprocessor_impl(const QString& task_url, UserCredentials* given, QObject* parent)
    : Object_impl(parent), url(task_url), credentials(given ? given : new UserCredentials(this))
{
}

Geoprocessor_impl::~Geoprocessor_impl()
{
  // The futures go first of the members: they wait for the cancels
  // started here and for every other worker, polling ones included.
  cancel_all_jobs();
}

// Runs work on the global thread pool and keeps its future, so that destruction waits for it. That
// wait is what lets workers hold a bare pointer to this object. The template's body stands in this
// source file, so only code here can instantiate it.
template <class F>
void Geoprocessor_impl::start(F&& work)
{
  futures_.add_future(QtConcurrent::run(std::forward<F>(work)));
}

// "/GPServer/Buffer Points" becomes "/GPServer/Buffer%20Points"; everything up to the last slash
// stays as given. The tolerant mode leaves an existing "%20" alone, so a name that is already
// encoded is not encoded twice. Text without a slash is returned unchanged.
QString Geoprocessor_impl::task_url_of(const QString& given)
{
  const int slash = given.lastIndexOf(QLatin1Char('/'));
  if (slash < 0)
    return given;
  const QString name = given.mid(slash + 1);
  return given.left(slash + 1) + QUrl(name, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

QStringList Geoprocessor_impl::running_jobs() const
{
  // The return value is copied before the locker is destroyed, so a worker cannot change the list
  // during the copy.
  QMutexLocker locker(&lock_);
  return running_job_ids;
}

QString Geoprocessor_impl::send_(const QUrl& request_url)
{
  const QString text = fetch_service_text(request_url, credentials_for_url(request_url, QUrl(url), credentials));
  ServiceError error;
  error.fromJson(text);
  // The error does not replace the operation's completion signal: a refused execute sends GP_error
  // first and GP_execute_complete afterwards.
  if (!error.isEmpty())
    emit GP_error(error);
  return text;
}

void Geoprocessor_impl::add_parameter_items_(QUrl& request_url, const QList<GPParameter*>& inputs) const
{
  QList<QPair<QString, QString>> items;
  // Null inputs are skipped, so the list may contain gaps.
  for (GPParameter* input : inputs)
    if (input)
      items.append(qMakePair(input->paramName(), request_item_text(input->generateValueParams())));
  // Execute and submit requests name the spatial references with the prefix "env:", while
  // run_result writes a plain "outSR". A wkid of 4326 gives env:outSR=4326; an empty reference
  // sends no item.
  if (!out_sr.isEmpty())
    items.append(qMakePair(QStringLiteral("env:outSR"), QString::number(out_sr.wkid())));
  if (!process_sr.isEmpty())
    items.append(qMakePair(QStringLiteral("env:processSR"), QString::number(process_sr.wkid())));
  if (return_z)
    items.append(qMakePair(QStringLiteral("returnZ"), QStringLiteral("true")));
  if (return_m)
    items.append(qMakePair(QStringLiteral("returnM"), QStringLiteral("true")));
  add_url_query_items(request_url, items);
}

// Outputs are created in the worker's thread. Qt moves an object only if it has no parent and only
// from the thread it lives in, so the parent is dropped first and the move is made here, before a
// signal carries the pointer. The output is left without a parent, so its receiver has to delete
// it. Null passes through.
GPParameter* Geoprocessor_impl::adopt_(GPParameter* output)
{
  if (output) {
    output->setParent(nullptr);
    output->moveToThread(thread());
  }
  return output;
}

// Takes lock_, which is not recursive, so the caller must not hold it. An id that is no longer
// listed is ignored, which lets several steps of one job call this.
void Geoprocessor_impl::forget_job_(const QString& job_id)
{
  QMutexLocker locker(&lock_);
  running_job_ids.removeAll(job_id);
}

QString Geoprocessor_impl::job_id_or_current_(const QString& job_id) const
{
  if (!job_id.isEmpty())
    return job_id;
  QMutexLocker locker(&lock_);
  return current_job_id;
}

GPServiceInfo Geoprocessor_impl::run_service_info()
{
  // The service's URL is the task URL up to its "GPServer" segment, in
  // whatever case the task URL writes it.
  const int at = url.toLower().lastIndexOf(QLatin1String("gpserver"));
  // 8 is the length of "gpserver". For "/Tools/GPServer/Buffer", at is 7 and left(15) gives
  // "/Tools/GPServer".
  const QString service_url = at < 0 ? url : url.left(at + 8);
  GPServiceInfo info;
  info.fromUrl(service_url, credentials);
  emit GP_service_info_complete(info);
  return info;
}

GPTaskInfo Geoprocessor_impl::run_task_info()
{
  GPTaskInfo info;
  info.fromUrl(url, credentials);
  emit GP_task_info_complete(info);
  return info;
}

QList<GPParameter*> Geoprocessor_impl::run_execute(const QList<GPParameter*>& inputs)
{
  QUrl request_url(url + QStringLiteral("/execute"));
  add_parameter_items_(request_url, inputs);
  GP_result_resource resource;
  resource.from_json(send_(request_url));
  QList<GPParameter*> outputs;
  for (GPParameter* result : resource.results)
    outputs.append(adopt_(result));
  // The outputs have been handed out, so resource must not refer to them any more when it ends
  // with this method.
  resource.results.clear();
  // The signal and the return value carry the same pointers; with executeAndWait, a slot and the
  // caller must agree on which of them deletes the outputs.
  emit GP_execute_complete(outputs);
  return outputs;
}

GPJobResource Geoprocessor_impl::run_submit(const QList<GPParameter*>& inputs)
{
  QUrl request_url(url + QStringLiteral("/submitJob"));
  add_parameter_items_(request_url, inputs);
  GPJobResource job;
  job.fromJson(send_(request_url));
  emit status_updated(job, job.messages());
  {
    // The block releases the lock before the completion signal, so a directly called slot that
    // asks for the job ids does not deadlock. The contains test keeps one entry per id, and so one
    // cancel request per job.
    QMutexLocker locker(&lock_);
    current_job_id = job.jobId();
    if (!running_job_ids.contains(job.jobId()))
      running_job_ids.append(job.jobId());
  }
  emit GP_submit_job_complete(job);
  return job;
}

GPJobResource Geoprocessor_impl::run_job_status(const QString& job_id)
{
  const QUrl request_url(url + QStringLiteral("/jobs/") + url_path_segment(job_id_or_current_(job_id)));
  GPJobResource job;
  job.fromJson(send_(request_url));
  emit GP_job_status_complete(job);
  return job;
}

GPJobResource Geoprocessor_impl::poll_job_()
{
  // Read once: a new polling interval does not affect a job that is already being polled.
  const int interval = status_polling_interval;
  qint64 reference = QDateTime::currentMSecsSinceEpoch();
  GPJobResource job = run_job_status(QString());
  while (!is_terminal_job_status(job.jobStatus())) {
    // The first wait counts from before the first request: with an interval of 1000 ms and an
    // answer after 300 ms, it is 700 ms. Later waits count from just after the previous answer, so
    // they last about the full interval.
    const qint64 wait = reference + interval - QDateTime::currentMSecsSinceEpoch();
    // A slow answer can make wait zero or negative. Cast to unsigned, a negative value would
    // become an enormous sleep.
    if (wait > 0)
      QThread::msleep(static_cast<unsigned long>(wait));
    job = run_job_status(QString());
    // The answer fetched before the loop is announced only by GP_job_status_complete; those
    // fetched in the loop, the terminal one included, send both signals.
    emit status_updated(job, job.messages());
    reference = QDateTime::currentMSecsSinceEpoch();
  }
  forget_job_(job.jobId());
  return job;
}

GPParameter* Geoprocessor_impl::run_result(const GPJobResource& job, const QString& name, bool as_url)
{
  QUrl request_url(url + QStringLiteral("/jobs/") + url_path_segment(job.jobId()) + QStringLiteral("/results/") + name);
  QList<QPair<QString, QString>> items;
  if (!as_url)
    items.append(qMakePair(QStringLiteral("returnType"), QStringLiteral("data")));
  if (!out_sr.isEmpty())
    items.append(qMakePair(QStringLiteral("outSR"), QString::number(out_sr.wkid())));
  if (return_z)
    items.append(qMakePair(QStringLiteral("returnZ"), QStringLiteral("true")));
  if (return_m)
    items.append(qMakePair(QStringLiteral("returnM"), QStringLiteral("true")));
  add_url_query_items(request_url, items);
  // An answer without a known data type, such as an error body, gives null. The completion signal
  // is sent all the same, so receivers have to check the pointer.
  GPParameter* output = adopt_(GPParameter::createFromJson(send_(request_url), nullptr));
  emit GP_result_complete(output);
  // Once a result has been asked for, the job leaves the running list and cancelAllJobs passes it
  // over.
  forget_job_(job.jobId());
  return output;
}

// Does the whole sequence in one worker: submit, poll to the end, then fetch. Data names come
// before URL names: {"a", "b"} and {"c"} give outputs for a, b, c, with null where a result could
// not be read. Each fetch also sends GP_result_complete with the same pointer the final signal
// repeats, so a listener to both must delete it once. A job that did not succeed still gets the
// final signal, with an empty list.
void Geoprocessor_impl::run_submit_and_get_results(const QList<GPParameter*>& inputs, const QStringList& data_names,
                                                   const QStringList& url_names)
{
  GPJobResource job = run_submit(inputs);
  emit status_updated(job, job.messages());
  {
    QMutexLocker locker(&lock_);
    current_job_id = job.jobId();
  }
  job = poll_job_();
  QList<GPParameter*> outputs;
  if (job.jobStatus() == JobStatus::Succeeded) {
    for (const QString& name : data_names)
      outputs.append(run_result(job, name, false));
    for (const QString& name : url_names)
      outputs.append(run_result(job, name, true));
  }
  forget_job_(job.jobId());
  emit GP_submit_job_and_get_result_complete(job, outputs);
}

// Calls fetch_service_text itself instead of send_, so the answer is dropped and a refused cancel
// raises no GP_error.
void Geoprocessor_impl::run_cancel(const QString& job_id)
{
  const QUrl request_url(url + QStringLiteral("/jobs/") + url_path_segment(job_id) + QStringLiteral("/cancel"));
  (void)fetch_service_text(request_url, credentials_for_url(request_url, QUrl(url), credentials));
}

// Runs in the caller's thread, before the cancel request is queued. An empty id is resolved now,
// so a submit that finishes later cannot change which job is meant, and a cancelAllJobs right
// after this does not cancel the job again.
QString Geoprocessor_impl::take_job_for_cancel(const QString& job_id)
{
  const QString id = job_id_or_current_(job_id);
  forget_job_(id);
  return id;
}

void Geoprocessor_impl::cancel_all_jobs()
{
  // Held over both the loop and the clear: an id added between them would be wiped without being
  // cancelled. start() only queues the requests, and run_cancel does not take this lock, so the
  // workers do not wait for it.
  QMutexLocker locker(&lock_);
  for (const QString& id : running_job_ids)
    start([this, id]() { run_cancel(id); });
  running_job_ids.clear();
}

// ---- the public class

Geoprocessor::Geoprocessor(QObject* parent) : Object(parent), impl_(new Geoprocessor_impl(QString(), nullptr, this))
{
  initConnections();
}

Geoprocessor::Geoprocessor(const QString& url, QObject* parent) : Geoprocessor(url, nullptr, parent) {}

Geoprocessor::Geoprocessor(const QString& url, UserCredentials* credentials, QObject* parent) : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Geoprocessor_impl(Geoprocessor_impl::task_url_of(url), credentials, this);
  initConnections();
}

// Deleted here rather than by Qt's cleanup of children, so the wait for the workers takes place
// while this object is still a whole Geoprocessor.
Geoprocessor::~Geoprocessor() { delete impl_; }

void Geoprocessor::initConnections()
{
  if (!impl_)
    return;
  // Signals sent from a worker reach this object through queued calls, which need their argument
  // types registered with Qt.
  qRegisterMetaType<QList<GPParameter*>>("QList<Gavlin::GPParameter*>");
  qRegisterMetaType<GPJobResource>("Gavlin::GPJobResource");
  qRegisterMetaType<GPParameter*>("Gavlin::GPParameter*");
  qRegisterMetaType<GPServiceInfo>("Gavlin::GPServiceInfo");
  qRegisterMetaType<GPTaskInfo>("Gavlin::GPTaskInfo");
  qRegisterMetaType<QList<GPMessage>>("QList<Gavlin::GPMessage>");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  // Makes a repeated call harmless: without it, each signal would be delivered twice.
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Geoprocessor_impl::GP_execute_complete, this, &Geoprocessor::gpExecuteComplete);
  connect(impl_, &Geoprocessor_impl::GP_service_info_complete, this, &Geoprocessor::gpServiceInfoComplete);
  connect(impl_, &Geoprocessor_impl::GP_task_info_complete, this, &Geoprocessor::gpTaskInfoComplete);
  connect(impl_, &Geoprocessor_impl::GP_job_status_complete, this, &Geoprocessor::gpJobStatusComplete);
  connect(impl_, &Geoprocessor_impl::GP_result_complete, this, &Geoprocessor::gpResultComplete);
  connect(impl_, &Geoprocessor_impl::GP_submit_job_complete, this, &Geoprocessor::gpSubmitJobComplete);
  connect(impl_, &Geoprocessor_impl::GP_submit_job_and_get_result_complete, this,
          &Geoprocessor::gpSubmitJobAndGetResultComplete);
  connect(impl_, &Geoprocessor_impl::status_updated, this, &Geoprocessor::statusUpdated);
  connect(impl_, &Geoprocessor_impl::GP_error, this, &Geoprocessor::gpError);
}

QString Geoprocessor::url() const { return impl_->url; }
UserCredentials* Geoprocessor::credentials() const { return impl_->credentials; }
// Does not take ownership. Like the settings below, the pointer is read without a lock when a
// worker runs, not when it is queued, so set it before starting a request.
void Geoprocessor::setCredentials(UserCredentials* credentials) { impl_->credentials = credentials; }
int Geoprocessor::statusPollingInterval() const { return impl_->status_polling_interval; }
void Geoprocessor::setStatusPollingInterval(int interval) { impl_->status_polling_interval = interval; }
SpatialReference Geoprocessor::outSR() const { return impl_->out_sr; }
void Geoprocessor::setOutSR(const SpatialReference& sr) { impl_->out_sr = sr; }
SpatialReference Geoprocessor::processSR() const { return impl_->process_sr; }
void Geoprocessor::setProcessSR(const SpatialReference& sr) { impl_->process_sr = sr; }
bool Geoprocessor::isReturnZ() const { return impl_->return_z; }
void Geoprocessor::setReturnZ(bool returnZ) { impl_->return_z = returnZ; }
bool Geoprocessor::isReturnM() const { return impl_->return_m; }
void Geoprocessor::setReturnM(bool returnM) { impl_->return_m = returnM; }

void Geoprocessor::gpServiceInfo()
{
  // The lambda captures the private object, not this, because that is the object whose destructor
  // waits for the worker.
  impl_->start([impl = impl_]() { impl->run_service_info(); });
}
// Runs in the calling thread and blocks it; the completion signal is sent as well, before the
// method returns.
GPServiceInfo Geoprocessor::gpServiceInfoAndWait() const { return impl_->run_service_info(); }
void Geoprocessor::gpTaskInfo()
{
  impl_->start([impl = impl_]() { impl->run_task_info(); });
}
GPTaskInfo Geoprocessor::gpTaskInfoAndWait() const { return impl_->run_task_info(); }
void Geoprocessor::execute(const QList<GPParameter*>& inputs)
{
  // Copying the list copies only pointers. The inputs must stay alive and unchanged until the
  // worker has read them; gpExecuteComplete shows that it has.
  impl_->start([impl = impl_, inputs]() { impl->run_execute(inputs); });
}
QList<GPParameter*> Geoprocessor::executeAndWait(const QList<GPParameter*>& inputs) const
{
  return impl_->run_execute(inputs);
}
void Geoprocessor::submitJob(const QList<GPParameter*>& inputs)
{
  impl_->start([impl = impl_, inputs]() { impl->run_submit(inputs); });
}
void Geoprocessor::jobStatus(const QString& jobId)
{
  impl_->start([impl = impl_, jobId]() { impl->run_job_status(jobId); });
}
GPJobResource Geoprocessor::jobStatusAndWait(const QString& jobId) const { return impl_->run_job_status(jobId); }
void Geoprocessor::result(const GPJobResource& job, const QString& paramName, bool asUrl)
{
  impl_->start([impl = impl_, job, paramName, asUrl]() { impl->run_result(job, paramName, asUrl); });
}
GPParameter* Geoprocessor::resultAndWait(const GPJobResource& job, const QString& paramName, bool asUrl) const
{
  return impl_->run_result(job, paramName, asUrl);
}
void Geoprocessor::submitJobAndGetResults(const QList<GPParameter*>& inputs, const QStringList& dataNames,
                                          const QStringList& urlNames)
{
  impl_->start(
      [impl = impl_, inputs, dataNames, urlNames]() { impl->run_submit_and_get_results(inputs, dataNames, urlNames); });
}
void Geoprocessor::cancelJob(const QString& jobId)
{
  const QString id = impl_->take_job_for_cancel(jobId);
  impl_->start([impl = impl_, id]() { impl->run_cancel(id); });
}
void Geoprocessor::cancelAllJobs() { impl_->cancel_all_jobs(); }

} // namespace Gavlin
