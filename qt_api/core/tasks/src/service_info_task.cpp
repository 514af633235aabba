// Map and feature service descriptions. A feature service's layers are
// fetched in the order of its description, on the worker's own network
// manager; the first layer error ends the fetch without a completion.
#include "service_info_task_impl.h"

#include "qt_api/internal/feature_service_info_impl.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/service_text.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

namespace Gavlin {

namespace {

// Fills the caller's `error` from the reply text as well as answering, so the caller can emit that
// same object when the answer is true.
bool has_error(const QString& text, ServiceError& error)
{
  error.fromJson(text);
  return !error.isEmpty();
}

} // namespace

// Runs the given member function on the global thread pool and returns at once. The lambda holds a
// bare `this`, so the future is handed to `futures_`, which ends the workers before the fields
// they use are destroyed.
void Service_info_task_impl::start(void (Service_info_task_impl::*work)())
{
  futures_.add_future(QtConcurrent::run([this, work]() { (this->*work)(); }));
}

// Works on a local `info` and takes no lock, so several map fetches may run side by side. Each run
// emits exactly one signal, either the error or the completion.
void Service_info_task_impl::fetch_map_service_info()
{
  const QString text = fetch_service_text(QUrl(url), credentials);
  ServiceError error;
  if (has_error(text, error)) {
    emit map_service_info_error(error);
    return;
  }
  MapServiceInfo info;
  info.fromJson(text, url);
  emit map_service_info_complete(info);
}

void Service_info_task_impl::fetch_feature_service_info()
{
  // Held until the function returns, signals included, because every run rewrites the one
  // `feature_service_info`. A second fetch waits here and then starts over from the description.
  QMutexLocker locker(&feature_mutex_);
  Network_manager manager;
  manager.initialize();
  // The description and its layers share this manager, which is created on the worker's thread and
  // lives as long as the run.
  auto fetch = [&](const QString& address) {
    return fetch_service_text(manager, Connect_message(0, QUrl(address), credentials, 1, QByteArray(), QString()));
  };
  const QString text = fetch(url);
  ServiceError error;
  if (has_error(text, error)) {
    emit feature_service_info_error(error);
    return;
  }
  // Reached only once the reply is known to be no error, so a failed description request leaves
  // the kept description as it was.
  feature_service_info.fromJson(text, url);
  const QList<FeatureLayerInfo*> listed = feature_service_info.layers();
  if (listed.isEmpty()) {
    emit feature_service_info_complete(feature_service_info);
    return;
  }
  QList<FeatureLayerInfo*> layer_infos;
  for (FeatureLayerInfo* layer : listed) {
    // A null entry is skipped, so the fetched list can be shorter than the listed one.
    if (!layer)
      continue;
    const QString layer_url = layer->url();
    const QString layer_text = fetch(layer_url);
    if (has_error(layer_text, error)) {
      // The layers read so far belong to this function until `set_layers` is called, so leaving
      // early has to delete them.
      qDeleteAll(layer_infos);
      emit feature_service_info_error(error);
      return;
    }
    auto* info = new FeatureLayerInfo;
    info->fromJson(layer_text, layer_url);
    layer_infos.append(info);
  }
  feature_service_info.getImpl().set_layers(layer_infos);
  emit feature_service_info_complete(feature_service_info);
}

ServiceInfoTask::ServiceInfoTask(QObject* parent)
    : Object(parent), impl_(new Service_info_task_impl(QString(), nullptr, this))
{
  initConnections();
}
ServiceInfoTask::ServiceInfoTask(const QString& url, QObject* parent) : ServiceInfoTask(url, nullptr, parent) {}
ServiceInfoTask::ServiceInfoTask(const QString& url, UserCredentials* credentials, QObject* parent)
    : Object(parent), impl_(new Service_info_task_impl(url, credentials, this))
{
  initConnections();
}
// Deleting the implementation runs the destructor of `futures_` first, so this can block until
// running fetches have ended.
ServiceInfoTask::~ServiceInfoTask() { delete impl_; }

// The implementation emits from pool threads, so its signals reach this object as queued calls. Qt
// can queue an argument only if its type is registered under the name used in the signal, which is
// why the namespace is spelled out.
void ServiceInfoTask::initConnections()
{
  qRegisterMetaType<MapServiceInfo>("Gavlin::MapServiceInfo");
  qRegisterMetaType<FeatureServiceInfo>("Gavlin::FeatureServiceInfo");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Service_info_task_impl::map_service_info_complete, this, &ServiceInfoTask::mapServiceInfoComplete);
  connect(impl_, &Service_info_task_impl::map_service_info_error, this, &ServiceInfoTask::mapServiceInfoError);
  connect(impl_, &Service_info_task_impl::feature_service_info_complete, this,
          &ServiceInfoTask::featureServiceInfoComplete);
  connect(impl_, &Service_info_task_impl::feature_service_info_error, this, &ServiceInfoTask::featureServiceInfoError);
}

QString ServiceInfoTask::url() const { return impl_->url; }
UserCredentials* ServiceInfoTask::credentials() const { return impl_->credentials; }
void ServiceInfoTask::setCredentials(UserCredentials* credentials) { impl_->credentials = credentials; }
void ServiceInfoTask::mapServiceInfo() const { impl_->start(&Service_info_task_impl::fetch_map_service_info); }
void ServiceInfoTask::featureServiceInfo() const { impl_->start(&Service_info_task_impl::fetch_feature_service_info); }

} // namespace Gavlin
