// The online route task: one network manager, made on the first request
// and kept (Online_task_link), whose completion signal reaches the task
// through one connection however many solves are in flight.
#include "online_route_task_impl.h"

#include "online_answer.h"
#include "routing_result_impl.h"
#include "solve_answer.h"

#include "qt_api/network_manager.h"
#include "qt_api/online_route_task.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

namespace Gavlin {

namespace {

ServiceError precondition_error(const char* message) { return ServiceError(-1, QLatin1String(message), QString()); }

Online_route_task_impl* make_impl(const QString& url, UserCredentials* credentials)
{
  TorvikRuntime::initialize();
  return new Online_route_task_impl(url, credentials);
}

} // namespace

OnlineRouteTask::OnlineRouteTask(QObject* parent) : OnlineRouteTask(QString(), nullptr, parent) {}

OnlineRouteTask::OnlineRouteTask(const QString& url, QObject* parent) : OnlineRouteTask(url, nullptr, parent) {}

OnlineRouteTask::OnlineRouteTask(const QString& url, UserCredentials* credentials, QObject* parent)
    : OnlineRouteTask(make_impl(url, credentials), parent)
{
}

OnlineRouteTask::OnlineRouteTask(Online_route_task_impl* impl, QObject* parent)
    : RouteTask(impl, parent), online_impl_(impl)
{
}

OnlineRouteTask::~OnlineRouteTask() = default;

QString OnlineRouteTask::url() const { return online_impl_->service_url; }
UserCredentials* OnlineRouteTask::credentials() const { return online_impl_->link.credentials(); }

Online_route_task_impl::Online_route_task_impl(const QString& url, UserCredentials* credentials)
    : service_url(url), link(this, credentials)
{
}

void Online_route_task_impl::ensure_network_manager_()
{
  bool created = false;
  Network_manager* manager = link.manager(&created);
  if (created)
    connect(manager, &Network_manager::signal_connect_response, this, &Online_route_task_impl::on_finished_solve_task);
}

NetworkDescription Online_route_task_impl::networkDescription()
{
  if (description.isEmpty()) {
    ensure_network_manager_();
    QByteArray reply;
    if (!link.wait(operation_message(QUrl(service_url, QUrl::TolerantMode), link.credentials()), reply))
      return NetworkDescription();
    description.fromJson(service_text_of(reply));
  }
  return description;
}

RouteTaskParameters* Online_route_task_impl::defaultParameters()
{
  ensure_network_manager_();
  QByteArray reply;
  if (!link.wait(operation_message(QUrl(service_url, QUrl::TolerantMode), link.credentials()), reply))
    return nullptr;
  auto* parameters = new OnlineRouteTaskParameters(this);
  parameters->fromJson(service_text_of(reply));
  if (description.isEmpty()) {
    const QPointer<Online_route_task_impl> alive(this);
    networkDescription();
    // The parameters were a child of the task.
    if (!alive)
      return nullptr;
  }
  return parameters;
}

bool Online_route_task_impl::prepare_attribute_helper_()
{
  const QPointer<Online_route_task_impl> alive(this);
  networkDescription();
  if (!alive)
    return false;
  create_attribute_helper(resolver, description);
  return true;
}

bool Online_route_task_impl::augment_parameters_(RouteTaskParameters* parameters)
{
  if (!qobject_cast<OnlineRouteTaskParameters*>(parameters))
    return true;
  if (!resolver && !prepare_attribute_helper_())
    return false;
  const QStringList accumulate =
      augment_route_attributes(resolver, parameters->impedanceAttributeName(), parameters->accumulateAttributeNames(),
                               rescale.names, rescale.factors);
  if (!rescale.names[0].isEmpty() && !accumulate.isEmpty()) {
    parameters->setImpedanceAttributeName(rescale.names[0]);
    parameters->setAccumulateAttributeNames(accumulate);
    parameters->setDirectionsTimeAttributeName(rescale.names[1]);
  }
  return true;
}

QUrl Online_route_task_impl::build_solve_url(const OnlineRouteTaskParameters& parameters) const
{
  return operation_request_url(service_url, QStringLiteral("/solve"), parameters.generateRequestParams());
}

void Online_route_task_impl::solve(RouteTaskParameters* parameters)
{
  if (!parameters) {
    emit routing_error(precondition_error("No parameters provided for solve task."));
    return;
  }
  ensure_network_manager_();
  if (!augment_parameters_(parameters))
    return;
  auto* online = qobject_cast<OnlineRouteTaskParameters*>(parameters);
  if (!online) {
    emit routing_error(precondition_error("Unable to solve. Error processing route task parameters."));
    return;
  }
  const int id = next_request_id_++;
  pending_.insert(id, rescale);
  link.manager()->start_connect_message(operation_message(build_solve_url(*online), link.credentials(), id));
}

void Online_route_task_impl::on_finished_solve_task(Connect_message message)
{
  const Route_rescale own = pending_.contains(message.id) ? pending_.take(message.id) : rescale;
  if (RoutingResult* result = read_result_(message.response, own))
    emit solve_task_complete(result);
}

RoutingResult* Online_route_task_impl::solveAndWait(RouteTaskParameters* parameters)
{
  if (!parameters) {
    emit routing_error(precondition_error("No parameters provided for solve task."));
    return nullptr;
  }
  ensure_network_manager_();
  if (!augment_parameters_(parameters))
    return nullptr;
  auto* online = qobject_cast<OnlineRouteTaskParameters*>(parameters);
  if (!online)
    return nullptr;
  const Route_rescale own = rescale;
  QByteArray reply;
  if (!link.wait(operation_message(build_solve_url(*online), link.credentials()), reply))
    return nullptr;
  return read_result_(reply, own);
}

RoutingResult* Online_route_task_impl::read_result_(const QByteArray& reply, const Route_rescale& own)
{
  // Read in one pass from the reply's bytes: a long route's directions go
  // straight into their records, without a variant tree first.
  const Solve_answer answer = read_solve_answer(service_utf8_of(reply));
  const ServiceError error =
      online_answer_error(answer.object, answer.members.contains(QStringLiteral("error")), reply);
  if (!error.isEmpty()) {
    emit routing_error(error);
    return nullptr;
  }
  auto* result = new RoutingResult();
  result->getImpl()->read(answer);
  result->getImpl()->apply_unit_factors(own.names[1], own.names[2], own.factors[0], own.factors[1], own.factors[2]);
  return result;
}

} // namespace Gavlin
