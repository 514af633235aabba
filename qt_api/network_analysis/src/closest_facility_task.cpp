// The closest facility task. A worker's result reaches the task's thread
// inside a queued call that owns it until it is emitted: when the task
// goes first, the call is dropped and the result with it. The parameters
// are read once, on the thread that asks for the solve, so that the caller
// may change or destroy them, or hand them to another task, while it runs.
#include "closest_facility_task_impl.h"

#include "closest_facility_result_impl.h"
#include "online_answer.h"

#include "qt_api/closest_facility_result.h"
#include "qt_api/closest_facility_task.h"
#include "qt_api/closest_facility_task_parameters.h"
#include "qt_api/network_manager.h"
#include "qt_api/service_text.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace Gavlin {

namespace {

Closest_facility_task_impl* make_impl(const QString& url, UserCredentials* credentials)
{
  TorvikRuntime::initialize();
  return new Closest_facility_task_impl(url, credentials, nullptr);
}

} // namespace

ClosestFacilityTask::ClosestFacilityTask(QObject* parent)
    : ClosestFacilityTask(new Closest_facility_task_impl(QString(), nullptr, nullptr), parent)
{
}

ClosestFacilityTask::ClosestFacilityTask(const QString& url, QObject* parent)
    : ClosestFacilityTask(url, nullptr, parent)
{
}

ClosestFacilityTask::ClosestFacilityTask(const QString& url, UserCredentials* credentials, QObject* parent)
    : ClosestFacilityTask(make_impl(url, credentials), parent)
{
}

ClosestFacilityTask::ClosestFacilityTask(Closest_facility_task_impl* impl, QObject* parent)
    : Object(parent), impl_(impl)
{
  impl_->setParent(this);
  qRegisterMetaType<ClosestFacilityResult*>("Gavlin::ClosestFacilityResult*");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Closest_facility_task_impl::closest_facility_task_complete, this,
          &ClosestFacilityTask::closestFacilityTaskComplete);
  connect(impl_, &Closest_facility_task_impl::closest_facility_task_error, this,
          &ClosestFacilityTask::closestFacilityTaskError);
}

ClosestFacilityTask::~ClosestFacilityTask()
{
  // Workers still running deliver nothing.
  disconnect(impl_, nullptr, this, nullptr);
  delete impl_;
}

QString ClosestFacilityTask::url() const { return impl_->service_url; }
UserCredentials* ClosestFacilityTask::credentials() const { return impl_->credentials; }
ClosestFacilityTaskParameters* ClosestFacilityTask::defaultParameters() const { return impl_->default_parameters(); }
void ClosestFacilityTask::solve(ClosestFacilityTaskParameters* parameters) { impl_->solve(parameters); }
ClosestFacilityResult* ClosestFacilityTask::solveAndWait(ClosestFacilityTaskParameters* parameters)
{
  return impl_->run_solve(Closest_facility_solve_input(parameters), false);
}

Closest_facility_solve_input::Closest_facility_solve_input(ClosestFacilityTaskParameters* given_parameters)
    : parameters(given_parameters), given(given_parameters != nullptr)
{
  if (!given_parameters)
    return;
  request = given_parameters->generateRequestParams();
  impedance = given_parameters->impedanceAttributeName();
  accumulate = given_parameters->accumulateAttributeNames();
}

Closest_facility_task_impl::Closest_facility_task_impl(const QString& url, UserCredentials* given, QObject* parent)
    : Object_impl(parent), service_url(url), credentials(given ? given : new UserCredentials(this))
{
}

void Closest_facility_task_impl::solve(ClosestFacilityTaskParameters* parameters)
{
  futures_.add_future(
      QtConcurrent::run([this, input = Closest_facility_solve_input(parameters)] { run_solve(input, true); }));
}

QByteArray Closest_facility_task_impl::exchange_(const QUrl& url, bool& alive)
{
  const bool own_thread = QThread::currentThread() == thread();
  const QPointer<Closest_facility_task_impl> guard(this);
  QByteArray reply;
  {
    Network_manager manager;
    manager.initialize();
    reply = manager.send_connect_message_and_wait(operation_message(url, credentials));
  }
  // A pool thread has no event loop to run the exchange's deferred
  // deletes; left to the thread's end they would pile up.
  if (!own_thread)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  alive = !own_thread || guard;
  return reply;
}

Route_rescale Closest_facility_task_impl::prepare_attributes_(Closest_facility_solve_input& input, bool deliver)
{
  bool fetch = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    fetch = !resolver_ && description_.isEmpty();
  }
  if (fetch) {
    // The description has no error check: what cannot be read leaves it
    // empty, and the next solve asks again.
    bool alive = true;
    NetworkDescription fetched;
    fetched.fromJson(service_text_of(exchange_(QUrl(service_url, QUrl::TolerantMode), alive)));
    if (!alive)
      return {};
    const std::lock_guard<std::mutex> lock(mutex_);
    if (description_.isEmpty())
      description_ = fetched;
  }
  Route_rescale own;
  QStringList accumulate;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!resolver_)
      create_attribute_helper(resolver_, description_);
    accumulate =
        augment_route_attributes(resolver_, input.impedance, input.accumulate, rescale_.names, rescale_.factors);
    own = rescale_;
  }
  if (own.names[0].isEmpty() || accumulate.isEmpty())
    return own;
  // The request as the completed parameters would have written it.
  input.request.insert(QStringLiteral("impedanceAttributeName"), own.names[0]);
  input.request.insert(QStringLiteral("accumulateAttributeNames"), accumulate.join(QLatin1Char(',')));
  const QPointer<ClosestFacilityTaskParameters> parameters = input.parameters;
  const QString impedance = own.names[0];
  const auto write_back = [parameters, impedance, accumulate] {
    if (!parameters)
      return;
    parameters->setImpedanceAttributeName(impedance);
    parameters->setAccumulateAttributeNames(accumulate);
  };
  // Queued on the task's thread ahead of the solve's signal, which the
  // caller may answer by reading the parameters.
  if (deliver)
    QMetaObject::invokeMethod(this, write_back, Qt::QueuedConnection);
  else
    write_back();
  return own;
}

ClosestFacilityResult* Closest_facility_task_impl::run_solve(Closest_facility_solve_input input, bool deliver)
{
  if (!input.given) {
    emit closest_facility_task_error(
        ServiceError(-1, QStringLiteral("No parameters provided for closest facility task."), QString()));
    return nullptr;
  }
  const QPointer<Closest_facility_task_impl> guard(this);
  const Route_rescale own = prepare_attributes_(input, deliver);
  if (!deliver && !guard)
    return nullptr;
  bool alive = true;
  const QUrl url = operation_request_url(service_url, QStringLiteral("/solveClosestFacility"), input.request);
  const QByteArray reply = exchange_(url, alive);
  if (!alive)
    return nullptr;
  const Online_answer read = read_online_answer(reply);
  if (!read.error.isEmpty()) {
    emit closest_facility_task_error(read.error);
    return nullptr;
  }
  auto* result = new ClosestFacilityResult();
  result->getImpl()->read(read.answer);
  result->getImpl()->apply_unit_factors(own.names[1], own.names[2], own.factors[0], own.factors[1], own.factors[2]);
  if (!deliver)
    return result;
  result->moveToThread(thread());
  auto held = std::make_shared<std::unique_ptr<ClosestFacilityResult>>(result);
  QMetaObject::invokeMethod(
      this, [this, held] { emit closest_facility_task_complete(held->release()); }, Qt::QueuedConnection);
  return result;
}

ClosestFacilityTaskParameters* Closest_facility_task_impl::default_parameters()
{
  bool alive = true;
  const QByteArray reply = exchange_(QUrl(service_url, QUrl::TolerantMode), alive);
  if (!alive)
    return nullptr;
  const Online_answer read = read_online_answer(reply);
  if (!read.error.isEmpty()) {
    emit closest_facility_task_error(read.error);
    return nullptr;
  }
  auto* parameters = new ClosestFacilityTaskParameters(this);
  parameters->fromJSON(service_text_of(reply));
  return parameters;
}

} // namespace Gavlin
