// Runs one task of an online geoprocessing service, addressed by the task's
// URL: synchronously ("/execute") or as a server job that is submitted,
// polled until it ends and whose outputs are fetched one by one. Every
// operation has an asynchronous form, answered by signal from a worker of
// Qt's global thread pool, and most a form ending in AndWait that runs the
// same code on the caller's thread.
//
// Output parameters have no parent and live in the geoprocessor's thread;
// the receiver owns and deletes them. Settings are read by workers without
// a lock: change them between operations, not during one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_parameter.h"
#include "qt_api/gp_service_info.h"
#include "qt_api/gp_task_info.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Geoprocessor_impl;
class UserCredentials;

class Geoprocessor : public Object {
  Q_OBJECT
public:
  explicit Geoprocessor(QObject* parent = nullptr);
  Geoprocessor(const QString& url, QObject* parent = nullptr);
  // Null credentials give the geoprocessor credentials of its own.
  Geoprocessor(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Cancels the running jobs and waits for every worker, polling ones too.
  ~Geoprocessor() override;

  QString url() const;
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);
  // Milliseconds between two status requests of a polled job (1000).
  int statusPollingInterval() const;
  void setStatusPollingInterval(int interval);
  SpatialReference outSR() const;
  void setOutSR(const SpatialReference& sr);
  SpatialReference processSR() const;
  void setProcessSR(const SpatialReference& sr);
  bool isReturnZ() const;
  void setReturnZ(bool returnZ);
  bool isReturnM() const;
  void setReturnM(bool returnM);

  void gpServiceInfo();
  GPServiceInfo gpServiceInfoAndWait() const;
  void gpTaskInfo();
  GPTaskInfo gpTaskInfoAndWait() const;
  void execute(const QList<GPParameter*>& inputs);
  QList<GPParameter*> executeAndWait(const QList<GPParameter*>& inputs) const;
  void submitJob(const QList<GPParameter*>& inputs);
  // An empty id means the job submitted last.
  void jobStatus(const QString& jobId = QString());
  GPJobResource jobStatusAndWait(const QString& jobId = QString()) const;
  // With asUrl false the service returns the data itself.
  void result(const GPJobResource& job, const QString& paramName, bool asUrl);
  GPParameter* resultAndWait(const GPJobResource& job, const QString& paramName, bool asUrl) const;
  // Results by name: the first list as data, the second as URLs.
  void submitJobAndGetResults(const QList<GPParameter*>& inputs, const QStringList& dataNames,
                              const QStringList& urlNames = QStringList());
  void cancelJob(const QString& jobId = QString());
  void cancelAllJobs();

  Geoprocessor_impl* getImpl() const { return impl_; }

signals:
  void gpExecuteComplete(const QList<Gavlin::GPParameter*>& params);
  void gpServiceInfoComplete(const Gavlin::GPServiceInfo& serviceInfo);
  void gpTaskInfoComplete(const Gavlin::GPTaskInfo& taskInfo);
  void gpJobStatusComplete(const Gavlin::GPJobResource& jobResource);
  void gpResultComplete(Gavlin::GPParameter* result);
  void gpSubmitJobComplete(const Gavlin::GPJobResource& jobResource);
  void gpSubmitJobAndGetResultComplete(const Gavlin::GPJobResource& jobResource,
                                       const QList<Gavlin::GPParameter*>& outParameters);
  void statusUpdated(const Gavlin::GPJobResource& jobResource, const QList<Gavlin::GPMessage>& messages);
  void gpError(const Gavlin::ServiceError& error);

private:
  void initConnections();
  Geoprocessor_impl* impl_;
};

} // namespace Gavlin
