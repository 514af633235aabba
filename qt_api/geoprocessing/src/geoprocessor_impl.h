// The geoprocessor's workers. The running job ids tell cancelAllJobs what
// to cancel; they and the current job id are read and written under the
// lock, which is never held across a request.
#pragma once

#include "qt_api/future_synchronizer.h"
#include "qt_api/geoprocessor.h"
#include "qt_api/object.h"
#include "qt_api/user_credentials.h"

#include <QMutex>
#include <QUrl>

namespace Gavlin {

class Geoprocessor_impl : public Object_impl {
  Q_OBJECT
public:
  Geoprocessor_impl(const QString& task_url, UserCredentials* given, QObject* parent);
  ~Geoprocessor_impl() override;

  // The task name written fully percent-encoded after the last "/".
  static QString task_url_of(const QString& url);

  GPServiceInfo run_service_info();
  GPTaskInfo run_task_info();
  QList<GPParameter*> run_execute(const QList<GPParameter*>& inputs);
  GPJobResource run_submit(const QList<GPParameter*>& inputs);
  GPJobResource run_job_status(const QString& job_id);
  GPParameter* run_result(const GPJobResource& job, const QString& name, bool as_url);
  void run_submit_and_get_results(const QList<GPParameter*>& inputs, const QStringList& data_names,
                                  const QStringList& url_names);
  void run_cancel(const QString& job_id);
  // The id to cancel (the current one for an empty id), no longer running.
  QString take_job_for_cancel(const QString& job_id);
  void cancel_all_jobs();

  // A copy of the running job ids, for tests and diagnostics.
  QStringList running_jobs() const;

  template <class F>
  void start(F&& work);

  QString url;
  UserCredentials* credentials;
  QString current_job_id;
  SpatialReference out_sr;
  SpatialReference process_sr;
  int status_polling_interval = 1000;
  bool return_z = false;
  bool return_m = false;
  QStringList running_job_ids;

signals:
  void GP_execute_complete(const QList<Gavlin::GPParameter*>& params);
  void GP_service_info_complete(const Gavlin::GPServiceInfo& serviceInfo);
  void GP_task_info_complete(const Gavlin::GPTaskInfo& taskInfo);
  void GP_job_status_complete(const Gavlin::GPJobResource& jobResource);
  void GP_result_complete(Gavlin::GPParameter* result);
  void GP_submit_job_complete(const Gavlin::GPJobResource& jobResource);
  void GP_submit_job_and_get_result_complete(const Gavlin::GPJobResource& jobResource,
                                             const QList<Gavlin::GPParameter*>& outParameters);
  void status_updated(const Gavlin::GPJobResource& jobResource, const QList<Gavlin::GPMessage>& messages);
  void GP_error(const Gavlin::ServiceError& error);

private:
  // One exchange; a service error in the answer is signalled, and the
  // answer is read as the operation's result in every case.
  QString send_(const QUrl& request_url);
  void add_parameter_items_(QUrl& request_url, const QList<GPParameter*>& inputs) const;
  GPJobResource poll_job_();
  void forget_job_(const QString& job_id);
  QString job_id_or_current_(const QString& job_id) const;
  GPParameter* adopt_(GPParameter* output);

  mutable QMutex lock_;
  // Last: destroyed first, so workers end before what they read.
  Future_synchronizer futures_;
};

} // namespace Gavlin
