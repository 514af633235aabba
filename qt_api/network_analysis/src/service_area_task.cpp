// The service area task: one network manager, made on the first request
// and kept, whose completion signal reaches the task through one
// connection however many solves are in flight.
#include "service_area_task_impl.h"

#include "online_answer.h"

#include "qt_api/network_manager.h"
#include "qt_api/service_area_result.h"
#include "qt_api/service_area_task.h"
#include "qt_api/service_area_task_parameters.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"

namespace Gavlin {

namespace {

// Sends service area requests and turns the replies into result objects; the public class forwards
// to a record and passes its signals on. solve only starts a request, whose reply arrives in
// on_finished_service_area_task, while solve_and_wait gets the reply within the call. Both refuse
// null parameters with an error signal, call ensure_network_manager_ before using the link and
// leave the reply to read_result_.
ServiceError no_parameters_error()
{
  return ServiceError(-1, QStringLiteral("No parameters provided for service area task."), QString());
}

} // namespace

ServiceAreaTask::ServiceAreaTask(QObject* parent)
    : Object(parent), impl_(new Service_area_task_impl(QString(), nullptr, this))
{
  connect_signals_();
}

ServiceAreaTask::ServiceAreaTask(const QString& url, QObject* parent) : ServiceAreaTask(url, nullptr, parent) {}

ServiceAreaTask::ServiceAreaTask(const QString& url, UserCredentials* credentials, QObject* parent) : Object(parent)
{
  // Runs before the record is made, which is why impl_ is assigned in the body and not in the
  // initializer list.
  TorvikRuntime::initialize();
  impl_ = new Service_area_task_impl(url, credentials, this);
  connect_signals_();
}

ServiceAreaTask::~ServiceAreaTask() = default;

QString ServiceAreaTask::url() const { return impl_->service_url; }
UserCredentials* ServiceAreaTask::credentials() const { return impl_->link.credentials(); }
ServiceAreaTaskParameters* ServiceAreaTask::defaultParameters() { return impl_->default_parameters(); }
void ServiceAreaTask::solve(ServiceAreaTaskParameters* parameters) { impl_->solve(parameters); }
ServiceAreaResult* ServiceAreaTask::solveAndWait(ServiceAreaTaskParameters* parameters)
{
  return impl_->solve_and_wait(parameters);
}

// Needs impl_ to be set, so the constructors call it last.
void ServiceAreaTask::connect_signals_()
{
  // Qt needs these types registered by name to carry them through queued connections; the names
  // match the qualified spelling in the record's signals.
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  qRegisterMetaType<ServiceAreaResult*>("Gavlin::ServiceAreaResult*");
  connect(impl_, &Service_area_task_impl::service_area_task_complete, this, &ServiceAreaTask::serviceAreaTaskComplete);
  connect(impl_, &Service_area_task_impl::service_area_task_error, this, &ServiceAreaTask::serviceAreaTaskError);
}

Service_area_task_impl::Service_area_task_impl(const QString& url, UserCredentials* credentials, QObject* parent)
    : Object_impl(parent), service_url(url), link(this, credentials)
{
}

// Connects only when this call made the manager. Connecting on every request would run the slot
// several times for one reply: after three solves, three times.
void Service_area_task_impl::ensure_network_manager_()
{
  bool created = false;
  Network_manager* manager = link.manager(&created);
  if (created)
    connect(manager, &Network_manager::signal_connect_response, this,
            &Service_area_task_impl::on_finished_service_area_task);
}

QUrl Service_area_task_impl::request_url_(const ServiceAreaTaskParameters& parameters) const
{
  return operation_request_url(service_url, QStringLiteral("/solveServiceArea"), parameters.generateRequestParams());
}

ServiceAreaTaskParameters* Service_area_task_impl::default_parameters()
{
  // Called before the wait too, so that a manager made for this request is already connected when
  // a later solve uses it.
  ensure_network_manager_();
  QByteArray reply;
  // Asks for the service address itself, without an operation or parameters. A failed wait returns
  // null, and no error signal is emitted at this point.
  if (!link.wait(operation_message(QUrl(service_url, QUrl::TolerantMode), link.credentials()), reply))
    return nullptr;
  const Online_answer read = read_online_answer(reply);
  if (!read.error.isEmpty()) {
    emit service_area_task_error(read.error);
    return nullptr;
  }
  // The record is the parent of the new parameters, unlike a result, which has none.
  auto* parameters = new ServiceAreaTaskParameters(this);
  parameters->fromJSON(service_text_of(reply));
  return parameters;
}

void Service_area_task_impl::solve(ServiceAreaTaskParameters* parameters)
{
  if (!parameters) {
    emit service_area_task_error(no_parameters_error());
    return;
  }
  ensure_network_manager_();
  link.manager()->start_connect_message(operation_message(request_url_(*parameters), link.credentials()));
}

void Service_area_task_impl::on_finished_service_area_task(Connect_message message)
{
  // Null needs no handling here, since read_result_ has already emitted the error.
  if (ServiceAreaResult* result = read_result_(message.response))
    emit service_area_task_complete(result);
}

ServiceAreaResult* Service_area_task_impl::solve_and_wait(ServiceAreaTaskParameters* parameters)
{
  if (!parameters) {
    emit service_area_task_error(no_parameters_error());
    return nullptr;
  }
  ensure_network_manager_();
  QByteArray reply;
  if (!link.wait(operation_message(request_url_(*parameters), link.credentials()), reply))
    return nullptr;
  // The result goes back as the return value; no completion signal is emitted here.
  return read_result_(reply);
}

ServiceAreaResult* Service_area_task_impl::read_result_(const QByteArray& reply)
{
  const Online_answer read = read_online_answer(reply);
  if (!read.error.isEmpty()) {
    emit service_area_task_error(read.error);
    return nullptr;
  }
  // Made without a parent, so whoever receives it, through the signal or from solve_and_wait, has
  // to take ownership.
  auto* result = new ServiceAreaResult();
  result->fromJSON(service_text_of(reply));
  return result;
}

} // namespace Gavlin
