// The on-device route task. A solve completes the parameters' attributes
// with the resolver, hands the core the directions resource the parameters
// name, solves over the shared core route task and converts the core
// result. Every failure reaches the caller as one error: the solver's own
// message, or the exception a worker met, so that a background solve
// always ends in exactly one signal (none when a newer solve cancelled it).
#include "local_route_task_impl.h"

#include "local_route_task_parameters_impl.h"
#include "network_description_impl.h"
#include "route_impl.h"
#include "routing_result_impl.h"

#include "qt_api/graphic.h"
#include "qt_api/local_route_task.h"
#include "qt_api/routing_result.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/internal/utf8_text.h"

#include "trevan/route_task.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/transportation_network.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;
namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

const char* const unknown_error = "An unknown error occurred.";

ServiceError task_error(const QString& message, const QString& details = QLatin1String(""))
{
  return ServiceError(-1, message, details);
}

double attribute_number(const trevan::Attribute_value& value)
{
  using Type = gdb::Transportation_network_definition::Attribute_value_type;
  switch (value.type) {
  case Type::float64:
    return value.value.float64;
  case Type::boolean:
    return value.value.boolean ? 1.0 : 0.0;
  case Type::integer:
    return value.value.integer;
  case Type::float32:
    return value.value.float32;
  default:
    return 0.0;
  }
}

QList<AttributeParameter> attribute_parameters(const std::vector<trevan::Route_task_attribute_parameter>& parameters)
{
  QList<AttributeParameter> list;
  for (const trevan::Route_task_attribute_parameter& parameter : parameters)
    list.append(AttributeParameter(utf8_text(parameter.m_name),
                                   QString::number(attribute_number(parameter.m_default_value), 'g', 6)));
  return list;
}

// Runs step, turning what it throws into the solve's error: a background
// solve always ends in exactly one signal.
template <typename Step>
bool guarded(Step step, ServiceError& error)
{
  try {
    return step();
  } catch (const std::exception& e) {
    error = task_error(QString::fromUtf8(e.what()));
  } catch (...) {
    error = task_error(QLatin1String(unknown_error));
  }
  return false;
}

// Whether the caller's inputs are still at the places a solve was made
// from: a list set again to the same places takes the solver's outputs,
// one set to other places keeps what the caller set.
template <typename Input, typename Shape>
bool same_inputs(const std::vector<Input>& live, const std::vector<Input>& solved,
                 std::shared_ptr<Shape> Input::*geometry)
{
  return std::equal(live.begin(), live.end(), solved.begin(), solved.end(), [geometry](const Input& a, const Input& b) {
    const auto& first = a.*geometry;
    const auto& second = b.*geometry;
    return first == second || (first && second && first->equals(*second));
  });
}

} // namespace

LocalRouteTask::LocalRouteTask(QObject* parent) : LocalRouteTask(QString(), QString(), true, parent) {}

LocalRouteTask::LocalRouteTask(const QString& database, const QString& network, QObject* parent)
    : LocalRouteTask(database, network, true, parent)
{
}

LocalRouteTask::LocalRouteTask(const QString& database, const QString& network, bool concurrentSolves, QObject* parent)
    : LocalRouteTask(new Local_route_task_impl(database, network, concurrentSolves), parent)
{
}

LocalRouteTask::LocalRouteTask(Local_route_task_impl* impl, QObject* parent)
    : RouteTask(impl, parent), local_impl_(impl)
{
}

LocalRouteTask::~LocalRouteTask()
{
  // Workers still running deliver nothing.
  disconnect(local_impl_, nullptr, this, nullptr);
  local_impl_->wait_for_workers();
}

QString LocalRouteTask::network() const { return local_impl_->network_name; }
QString LocalRouteTask::database() const { return local_impl_->database_path; }
bool LocalRouteTask::concurrentSolves() const { return local_impl_->concurrent_solves; }
bool LocalRouteTask::isValid() const { return local_impl_->is_valid(); }

Local_route_task_impl::Local_route_task_impl(const QString& database, const QString& network, bool concurrent)
    : database_path(database), network_name(network), concurrent_solves(concurrent)
{
  if (database.isEmpty() && network.isEmpty())
    return;
  TorvikRuntime::initialize();
  try {
    const std::shared_ptr<gdb::Database> opened = gdb::open_database(database.toStdString());
    const std::shared_ptr<gdb::Database> shared = opened->shared_from_this();
    route_task_ = std::make_shared<trevan::Route_task>(
        gdb::Details::Transportation_network_schema::open(shared, network.toStdString()));
  } catch (...) {
    // Whatever failed, there is no network: the task stays invalid.
    route_task_.reset();
  }
}

Local_route_task_impl::~Local_route_task_impl() { workers_.wait_for_all(); }

void Local_route_task_impl::attach_default_settings_(Local_route_task_parameters_impl& parameters) const
{
  auto settings = std::make_shared<trevan::Route_settings>(route_task_->get_default_settings());
  settings->m_directions_language = "en";
  settings->m_directions_style_name = "TN Desktop";
  parameters.set_route_settings(std::move(settings));
}

RouteTaskParameters* Local_route_task_impl::defaultParameters()
{
  if (!route_task_)
    return nullptr;
  LocalRouteTaskParameters* parameters = make_local_route_task_parameters(this);
  attach_default_settings_(*parameters->getImpl());
  networkDescription();
  return parameters;
}

NetworkDescription Local_route_task_impl::networkDescription()
{
  const std::lock_guard<std::mutex> lock(mutex_);
  Network_description& fields = Network_description_fields::of(description_);
  if (route_task_ && description_.isEmpty()) {
    const trevan::Route_task_network_description core = route_task_->get_network_description();
    fields.name = utf8_text(core.m_name);
    for (const trevan::Route_task_restriction_attribute& attribute : core.m_restriction_attributes)
      fields.restriction_attributes.append(RestrictionAttribute(utf8_text(attribute.m_name),
                                                                utf8_text(attribute.m_restriction_usage_parameter_name),
                                                                attribute_parameters(attribute.m_parameters)));
    for (const trevan::Route_task_cost_attribute& attribute : core.m_cost_attributes) {
      const int units = static_cast<int>(attribute.m_units);
      fields.cost_attributes.append(
          CostAttribute(utf8_text(attribute.m_name),
                        units >= 1 && units <= 8 ? static_cast<AttributeUnits>(units) : AttributeUnits::Unknown,
                        attribute_parameters(attribute.m_parameters)));
    }
  }
  fields.supported_directions_languages = supported_directions_languages();
  fields.supported_directions_styles = supported_directions_styles();
  if (route_task_ && !resolver_)
    create_attribute_helper(resolver_, route_task_.get(), {}, {}, {}, {}, {});
  return description_;
}

bool Local_route_task_impl::prepare_(RouteTaskParameters* parameters, Prepared& prepared)
{
  const auto fail = [&prepared](const ServiceError& error) {
    prepared.error = error;
    return false;
  };
  if (!route_task_)
    return fail(task_error(QStringLiteral("Local route task is not initialized")));
  if (!parameters)
    return fail(task_error(QStringLiteral("No routing parameters provided for the solve task."), QString()));
  auto* local = qobject_cast<Local_route_task_parameters_impl*>(parameters->getImpl());
  if (!local)
    return fail(task_error(QStringLiteral("Unable to solve. Error processing route task parameters.")));
  if (!local->route_settings())
    attach_default_settings_(*local);
  directions.update(*route_task_, *parameters);

  QStringList accumulate;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!resolver_)
      create_attribute_helper(resolver_, route_task_.get(), {}, {}, {}, {}, {});
    accumulate = augment_route_attributes(resolver_, parameters->impedanceAttributeName(),
                                          parameters->accumulateAttributeNames(), prepared.rescale.names,
                                          prepared.rescale.factors);
  }
  if (!prepared.rescale.names[0].isEmpty() && !accumulate.isEmpty()) {
    parameters->setImpedanceAttributeName(prepared.rescale.names[0]);
    parameters->setAccumulateAttributeNames(accumulate);
    parameters->setDirectionsTimeAttributeName(prepared.rescale.names[1]);
  }
  prepared.parameters = parameters;
  prepared.settings = std::make_shared<trevan::Route_settings>(*local->route_settings());
  return true;
}

Local_route_task_impl::Outcome Local_route_task_impl::solve_prepared_(const Prepared& prepared,
                                                                      const trevan::Route_cancel& cancel)
{
  Outcome outcome;
  try {
    outcome.core = std::make_shared<trevan::Route_result>(route_task_->solve(*prepared.settings, cancel));
  } catch (const trevan::Trevan_exception& e) {
    if (cancel.is_set() || e.m_value == trevan::Exception_value::task_canceled)
      return outcome;
    outcome.failed = true;
    outcome.error = task_error(QString::fromUtf8(e.what()));
    return outcome;
  }
  if (cancel.is_set())
    outcome.core.reset();
  return outcome;
}

RoutingResult* Local_route_task_impl::finish_(const Prepared& prepared, const Outcome& outcome,
                                              ServiceError& error) const
{
  error = outcome.error;
  RouteTaskParameters* parameters = prepared.parameters;
  if (!parameters) {
    if (!outcome.failed)
      error = task_error(QStringLiteral("The route task parameters were destroyed during the solve."));
    return nullptr;
  }
  // The solver's per-stop outputs, also of a solve that failed, as it left
  // them: the result pairs them with the inputs, and the caller reads them
  // from the settings afterwards.
  const auto* local = qobject_cast<Local_route_task_parameters_impl*>(parameters->getImpl());
  // Inputs the caller set again after solve() are left as set: the next
  // solve routes through them, not through the ones this solve took.
  if (const std::shared_ptr<trevan::Route_settings> live = local ? local->route_settings() : nullptr) {
    const trevan::Route_settings& solved = *prepared.settings;
    if (same_inputs(live->m_stops, solved.m_stops, &trevan::Stop::m_point)) {
      live->m_stops = solved.m_stops;
      live->m_relocate_stops = solved.m_relocate_stops;
    }
    const bool point_barriers =
        same_inputs(live->m_point_barriers, solved.m_point_barriers, &trevan::Point_barrier::m_point);
    const bool line_barriers =
        same_inputs(live->m_line_barriers, solved.m_line_barriers, &trevan::Line_barrier::m_geometry);
    const bool polygon_barriers =
        same_inputs(live->m_polygon_barriers, solved.m_polygon_barriers, &trevan::Polygon_barrier::m_geometry);
    if (point_barriers)
      live->m_point_barriers = solved.m_point_barriers;
    if (line_barriers)
      live->m_line_barriers = solved.m_line_barriers;
    if (polygon_barriers)
      live->m_polygon_barriers = solved.m_polygon_barriers;
    if (point_barriers && line_barriers && polygon_barriers)
      live->m_relocate_barriers = solved.m_relocate_barriers;
  }
  if (!outcome.core)
    return nullptr;
  auto* impl = new Routing_result_impl(*outcome.core, parameters, nullptr);
  const Route_rescale& rescale = prepared.rescale;
  impl->apply_unit_factors(rescale.names[1], rescale.names[2], rescale.factors[0], rescale.factors[1],
                           rescale.factors[2]);
  return new RoutingResult(impl, nullptr);
}

RoutingResult* Local_route_task_impl::solveAndWait(RouteTaskParameters* parameters)
{
  const trevan::Route_cancel never;
  Prepared prepared;
  if (!prepare_(parameters, prepared)) {
    emit routing_error(prepared.error);
    return nullptr;
  }
  ServiceError error;
  RoutingResult* result = finish_(prepared, solve_prepared_(prepared, never), error);
  if (!result)
    emit routing_error(error);
  return result;
}

void Local_route_task_impl::solve(RouteTaskParameters* parameters)
{
  auto cancel = std::make_shared<trevan::Route_cancel>();
  if (!concurrent_solves) {
    // The superseded solve signals nothing, even when it has finished but
    // its answer has not been delivered yet.
    if (running_cancel_)
      running_cancel_->set();
    running_.waitForFinished();
    running_cancel_ = cancel;
  }
  // The parameters and their inputs are read here, on the caller's thread;
  // the worker solves on a copy of their settings.
  auto prepared = std::make_shared<Prepared>();
  prepared->ready = guarded([&] { return prepare_(parameters, *prepared); }, prepared->error);
  QFuture<void> future = QtConcurrent::run([this, prepared, cancel] { background_solve_(prepared, cancel); });
  if (!concurrent_solves)
    running_ = future;
  workers_.add_future(future);
}

void Local_route_task_impl::background_solve_(const std::shared_ptr<Prepared>& prepared,
                                              const std::shared_ptr<trevan::Route_cancel>& cancel)
{
  Outcome outcome;
  if (!prepared->ready) {
    outcome.failed = true;
    outcome.error = prepared->error;
  } else {
    ServiceError thrown;
    if (!guarded(
            [&] {
              outcome = solve_prepared_(*prepared, *cancel);
              return true;
            },
            thrown)) {
      outcome.failed = true;
      outcome.error = thrown;
    }
  }
  if (!outcome.core && !outcome.failed && !cancel->is_set()) {
    outcome.failed = true;
    outcome.error = task_error(QLatin1String(unknown_error));
  }
  // Turned into a result on the task's thread, where the parameters and
  // their inputs are read again: a cancelled solve, or one made for a task
  // that went, is dropped with the call.
  QMetaObject::invokeMethod(
      this,
      [this, prepared, cancel, outcome] {
        if (cancel->is_set())
          return;
        ServiceError error = outcome.error;
        RoutingResult* result = nullptr;
        if (prepared->ready)
          guarded([&] { return (result = finish_(*prepared, outcome, error)) != nullptr; }, error);
        if (result)
          emit solve_task_complete(result);
        else
          emit routing_error(error);
      },
      Qt::QueuedConnection);
}

} // namespace Gavlin
