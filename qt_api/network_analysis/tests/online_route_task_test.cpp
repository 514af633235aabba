// The online route task against the local test service playing a route
// layer: the "/solve" request it sends, the description and default
// parameters it reads, the completed parameters and rescaled totals, the
// errors it reports and the waits a slot interrupts by deleting the task.
#include "online_route_task_impl.h"
#include "online_test_service.h"

#include "qt_api/online_route_task.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/geometry/point.h"
#include "qt_api/routing_result.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/user_credentials.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace online_test;
using Gavlin_test::Local_service;

namespace {

// The tests count requests per path: a request to this one is a description or default-parameters
// read, a request to solve_path is a solve.
const QString layer = QStringLiteral("/na/Route");
const QString solve_path = QStringLiteral("/na/Route/solve");

// 16093.44 m of Total_Meters with the miles factor of unit_factors.csv.
constexpr double meters_total = 16093.44;
// The product with meters_total is 10 miles, and the same length times 0.001 is 16.09344 km.
constexpr double miles_per_meter = 0.0006213711922373339;

// Each test gets its own service, so request counts start at zero. Members are destroyed in
// reverse order: stops goes before owner, to which its graphics were given, and the service goes
// last, after any task a test body held.
class Online_route_task_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start_on_own_thread());
    // These are the quick, valid answers. A test that needs another calls route() again for the
    // same path, which replaces the one set here.
    service.route(layer, Http_response::json(answer("route_layer.json")));
    service.route(solve_path, Http_response::json(answer("solve_totals.json")));
    stops.setCompressedRequest(true);
  }

  // Objects released with deleteLater() are freed here, because no event loop runs after a test
  // body and processEvents() alone does not deliver DeferredDelete events.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Gives a new object on each call because a solve writes the attribute names it resolved back
  // into the parameters it was given. Only the stops are set, so everything else in a request is a
  // default or was completed by the task. The stops stay with the fixture, which must outlive the
  // parameters.
  std::unique_ptr<OnlineRouteTaskParameters> parameters()
  {
    auto p = std::make_unique<OnlineRouteTaskParameters>();
    p->setStops(&stops);
    return p;
  }

  Local_service service;
  QObject owner;
  TNFeaturesAsFeature stops{{new StopGraphic(Point(1, 2), &owner), new StopGraphic(Point(3, 4), &owner)}};
};

void expect_relative(double expected, double actual, const char* what)
{
  // The bound scales with the expected value: 10 miles may differ by 1e-8. An expected value of 0
  // would leave no tolerance at all.
  EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-9) << what;
}

} // namespace

TEST_F(Online_route_task_test, solve_sends_the_completed_fields_in_key_order_and_rescales_totals)
{
  OnlineRouteTask task(service.url(layer));
  QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
  auto p = parameters();
  // The caller owns the returned result. The blocking call hands it over only this way, so the
  // completion signal below stays at zero.
  std::unique_ptr<RoutingResult> result(task.solveAndWait(p.get()));
  ASSERT_TRUE(result);
  EXPECT_EQ(0, complete.count());

  ASSERT_EQ(1, service.count(solve_path));
  const Http_request request = service.log_of(solve_path)[0];
  // The map checks names and values but not their order, since QMap sorts its keys. The three
  // attribute names were never set on the parameters; they come from the layer description.
  const QMap<QString, QString> expected = {{"stops", stops.toJson()},
                                           {"returnDirections", "true"},
                                           {"returnRoutes", "true"},
                                           {"returnStops", "false"},
                                           {"ignoreInvalidLocations", "false"},
                                           {"findBestSequence", "false"},
                                           {"preserveFirstStop", "false"},
                                           {"preserveLastStop", "false"},
                                           {"useTimeWindows", "false"},
                                           {"directionsOutputType", "wexoDOTStandard"},
                                           {"impedanceAttributeName", "Minutes"},
                                           {"accumulateAttributeNames", "Meters"},
                                           {"directionsTimeAttributeName", "Minutes"}};
  EXPECT_EQ(expected, request_fields(request));
  // Read as a list this time, in the order sent and with duplicates kept, which the map above
  // would hide. Sorted order puts "accumulateAttributeNames" first and "useTimeWindows" last.
  QStringList names = request_field_names(request);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, names);
  // request_fields() leaves "f" out, so it is read from the raw query.
  EXPECT_EQ(QStringLiteral("json"), QUrlQuery(request.query).queryItemValue(QStringLiteral("f")));

  // The caller's parameters keep what the task completed.
  EXPECT_EQ(QStringLiteral("Minutes"), p->impedanceAttributeName());
  // The names were written into the caller's object, so a second solve with it would start from
  // these names and not from empty ones.
  EXPECT_EQ(QStringList{"Meters"}, p->accumulateAttributeNames());
  EXPECT_EQ(QStringLiteral("Minutes"), p->directionsTimeAttributeName());

  ASSERT_EQ(1, result->routes().size());
  const Route route = result->routes()[0];
  // Minutes have factor 1, so 30 stays 30. Miles and kilometres both come from the one accumulated
  // attribute, Meters, each with its own factor: 10 miles and 16.09344 km.
  expect_relative(30.0, route.totalMinutes(), "minutes");
  expect_relative(meters_total * miles_per_meter, route.totalMiles(), "miles");
  expect_relative(meters_total * 0.001, route.totalKilometers(), "kilometres");
}

TEST_F(Online_route_task_test, solve_urls_of_unusual_service_urls)
{
  // With an empty service URL the operation is still appended, which leaves a bare "/solve".
  Online_route_task_impl bare(QString(), nullptr);
  EXPECT_EQ(QStringLiteral("/solve"), bare.build_solve_url(OnlineRouteTaskParameters()).toString());

  // A trailing "/" doubles the slash before the operation.
  service.route(QStringLiteral("/na/Route/"), Http_response::json(answer("route_layer.json")));
  // "/na/Route/" plus "/solve" gives "/na/Route//solve". Both paths need an answer, because the
  // task reads the description from the first before it posts its solve to the second.
  service.route(QStringLiteral("/na/Route//solve"), Http_response::json(answer("solve_totals.json")));
  OnlineRouteTask task(service.url(QStringLiteral("/na/Route/")));
  auto p = parameters();
  std::unique_ptr<RoutingResult> result(task.solveAndWait(p.get()));
  EXPECT_TRUE(result);
  EXPECT_EQ(1, service.count(QStringLiteral("/na/Route//solve")));
}

TEST_F(Online_route_task_test, constructors_and_credentials)
{
  // Declared before the task so that it outlives it. It lives on the stack, so the task must use
  // it without ever deleting it.
  UserCredentials mine;
  OnlineRouteTask given(service.url(layer), &mine);
  EXPECT_EQ(&mine, given.credentials());
  EXPECT_EQ(service.url(layer), given.url());

  // A QPointer turns null when its object is destroyed. It is declared outside the block so that
  // it can be checked after the task is gone.
  QPointer<UserCredentials> own;
  {
    OnlineRouteTask task(service.url(layer));
    own = task.credentials();
    ASSERT_TRUE(own);
    OnlineRouteTask bare;
    EXPECT_TRUE(bare.url().isEmpty());
    EXPECT_TRUE(bare.credentials());
  }
  EXPECT_FALSE(own); // the task's own credentials go with it
}

TEST_F(Online_route_task_test, the_description_is_cached_and_asked_again_while_empty)
{
  // Atomic because the handler runs for the service, which has its own thread, and not in the
  // test's code.
  std::atomic<int> calls{0};
  service.route(layer, [&calls](const Http_request&) {
    return ++calls == 1 ? Http_response::json("{}") : Http_response::json(answer("route_layer.json"));
  });
  OnlineRouteTask task(service.url(layer));
  // The first answer, "{}", gives an empty description, which is not kept. The second call
  // therefore asks again and gets the name, and the third is served from the cache: three calls,
  // two requests.
  EXPECT_TRUE(task.networkDescription().isEmpty());
  EXPECT_EQ(QStringLiteral("Town_ND"), task.networkDescription().name());
  EXPECT_EQ(QStringLiteral("Town_ND"), task.networkDescription().name());
  EXPECT_EQ(2, service.count(layer));
  EXPECT_TRUE(request_fields(service.log_of(layer)[0]).isEmpty());
}

TEST_F(Online_route_task_test, each_default_parameters_call_asks_once_and_gives_a_new_object)
{
  OnlineRouteTask task(service.url(layer));
  RouteTaskParameters* first = task.defaultParameters();
  ASSERT_TRUE(first);
  EXPECT_EQ(2, service.count(layer)); // the parameters, then the description
  // The description is cached by now, so this call adds only the request for the parameters: 2 + 1
  // = 3.
  RouteTaskParameters* second = task.defaultParameters();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(3, service.count(layer));
  // The declared return type is the base class; the cast shows that the object really is the
  // online kind, which carries the layer's defaults.
  auto* online = qobject_cast<OnlineRouteTaskParameters*>(second);
  ASSERT_TRUE(online);
  EXPECT_EQ(QStringLiteral("Minutes"), online->impedanceAttributeName());
  EXPECT_EQ(DirectionsLengthUnit::Kilometers, online->directionsLengthUnit());
  QPointer<RouteTaskParameters> kept(first);
  EXPECT_TRUE(kept);
}

TEST_F(Online_route_task_test, preconditions_give_one_error_and_no_request)
{
  OnlineRouteTask task(service.url(layer));
  QSignalSpy error(&task, &RouteTask::solveRouteError);
  QSignalSpy complete(&task, &RouteTask::solveTaskComplete);

  // Both forms report a null argument before they return, so the errors can be counted without
  // running the event loop.
  task.solve(nullptr);
  EXPECT_EQ(nullptr, task.solveAndWait(nullptr));
  ASSERT_EQ(2, error.count());
  for (const auto& arguments : error) {
    const auto e = arguments[0].value<ServiceError>();
    EXPECT_EQ(-1, e.code());
    EXPECT_EQ(QStringLiteral("No parameters provided for solve task."), e.message());
  }

  // Base-class parameters are not null but cannot be used for an online solve. Here the two forms
  // differ: solveAndWait() returns null without a signal and the count stays at 2, while solve()
  // reports an error and raises it to 3.
  RouteTaskParameters plain;
  EXPECT_EQ(nullptr, task.solveAndWait(&plain)); // silently
  EXPECT_EQ(2, error.count());
  task.solve(&plain);
  ASSERT_EQ(3, error.count());
  EXPECT_EQ(QStringLiteral("Unable to solve. Error processing route task parameters."),
            error[2][0].value<ServiceError>().message());
  EXPECT_EQ(0, service.count(solve_path));
  EXPECT_EQ(0, complete.count());
}

TEST_F(Online_route_task_test, error_and_invalid_answers_give_only_the_error)
{
  // The second case carries routes next to an error; the error wins and the routes are dropped.
  struct Case {
    const char* label;
    Http_response response;
    int code;
    QString message;
  };
  const Case cases[] = {{"service error", Http_response::json(answer("solve_error.json")), 400,
                         QStringLiteral("Unable to complete operation.")},
                        {"routes and an error", Http_response::json(answer("solve_routes_and_error.json")), 500,
                         QStringLiteral("Solve failed.")}};
  // Runs the blocking and the signalling form on one new task and collects the error of each. The
  // blocking call has already signalled when solve() starts, so the wait is for a total of two.
  const auto solve_both_ways = [this](const Http_response& response, QList<ServiceError>& errors) {
    service.route(solve_path, response);
    OnlineRouteTask task(service.url(layer));
    QSignalSpy error(&task, &RouteTask::solveRouteError);
    QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
    auto p = parameters();
    EXPECT_EQ(nullptr, task.solveAndWait(p.get()));
    task.solve(p.get());
    EXPECT_TRUE(gavlin_test::wait_for_signals(error, 2, "both errors"));
    EXPECT_EQ(0, complete.count());
    for (const auto& arguments : error)
      errors.append(arguments[0].value<ServiceError>());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QList<ServiceError> errors;
    solve_both_ways(c.response, errors);
    // Without this check an empty list would let the loop below pass with nothing compared.
    ASSERT_EQ(2, errors.size());
    for (const ServiceError& e : errors) {
      EXPECT_EQ(c.code, e.code());
      EXPECT_EQ(c.message, e.message());
    }
  }
  // A broken exchange must give a positive code with a text, while a body that is no JSON object,
  // such as "[1, 2]", must give -1 and the fixed message. is_error_of() picks the rule for each.
  for (const Bad_answer& bad : bad_answers()) {
    SCOPED_TRACE(bad.label);
    QList<ServiceError> errors;
    solve_both_ways(bad.response, errors);
    ASSERT_EQ(2, errors.size());
    for (const ServiceError& e : errors)
      EXPECT_TRUE(is_error_of(bad, e));
  }
}

TEST_F(Online_route_task_test, overlapping_solves_signal_once_each_with_their_own_factors)
{
  // The first solve (minutes and metres) is answered last; the second
  // (hours and miles) resolves other names and factors meanwhile.
  service.route(solve_path, [](const Http_request& request) {
    // Only the minutes request is held back, by 400 ms, so the answers arrive in the reverse order
    // of the calls.
    Http_response response = Http_response::json(answer("solve_totals.json"));
    if (request_fields(request).value(QStringLiteral("impedanceAttributeName")) == QLatin1String("Minutes"))
      response.delay_ms = 400;
    return response;
  });
  OnlineRouteTask task(service.url(layer));
  QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
  QSignalSpy error(&task, &RouteTask::solveRouteError);
  // Two objects are needed because each solve completes its own parameters. Both stay alive until
  // the answers are in.
  auto by_minutes = parameters();
  auto by_hours = parameters();
  by_hours->setImpedanceAttributeName(QStringLiteral("Hours"));
  by_hours->setAccumulateAttributeNames({QStringLiteral("Miles")});
  task.solve(by_minutes.get());
  task.solve(by_hours.get());
  ASSERT_TRUE(gavlin_test::wait_for_signals(complete, 2, "both answers"));
  // One more turn after the second signal gives a surplus signal the chance to show up in the
  // count.
  gavlin_test::turn_event_loop();
  EXPECT_EQ(2, complete.count());
  EXPECT_EQ(0, error.count());

  // Index 0 is the hours solve because its answer came first. The receiver of the signal owns the
  // result, hence the unique_ptr.
  std::unique_ptr<RoutingResult> hours(complete[0][0].value<RoutingResult*>());
  std::unique_ptr<RoutingResult> minutes(complete[1][0].value<RoutingResult*>());
  ASSERT_EQ(1, hours->routes().size());
  ASSERT_EQ(1, minutes->routes().size());
  // 2 hours × 60 = 120 minutes; the 7.5 miles keep factor 1 and give 12.07008 km. Factors shared
  // between the two solves would spoil one of these results.
  expect_relative(120.0, hours->routes()[0].totalMinutes(), "2 hours");
  expect_relative(7.5, hours->routes()[0].totalMiles(), "miles");
  expect_relative(7.5 * 1.609344, hours->routes()[0].totalKilometers(), "kilometres of miles");
  expect_relative(30.0, minutes->routes()[0].totalMinutes(), "30 minutes");
  expect_relative(meters_total * miles_per_meter, minutes->routes()[0].totalMiles(), "miles of metres");
}

TEST_F(Online_route_task_test, without_cost_attributes_parameters_and_totals_stay_as_given)
{
  service.route(layer, Http_response::json(answer("route_layer_no_costs.json")));
  OnlineRouteTask task(service.url(layer));
  auto p = parameters();
  std::unique_ptr<RoutingResult> first(task.solveAndWait(p.get()));
  std::unique_ptr<RoutingResult> second(task.solveAndWait(p.get()));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(1, service.count(layer)); // the description is kept
  EXPECT_TRUE(p->impedanceAttributeName().isEmpty());
  EXPECT_FALSE(request_fields(service.log_of(solve_path)[0]).contains(QStringLiteral("impedanceAttributeName")));
  ASSERT_EQ(1, first->routes().size());
  // The figures pass through unscaled, so exact comparison is fine. Equal miles and kilometres
  // show that no unit factor was applied.
  EXPECT_EQ(31.0, first->routes()[0].totalMinutes());
  EXPECT_EQ(9.0, first->routes()[0].totalMiles());
  EXPECT_EQ(9.0, first->routes()[0].totalKilometers());
}

TEST_F(Online_route_task_test, a_slot_that_deletes_the_task_during_a_wait)
{
  using Call = std::function<bool(OnlineRouteTask&, OnlineRouteTaskParameters&)>;
  // slow_path names the answer that is delayed, and so the wait in which the deletion falls.
  // solveAndWait() appears twice because it can wait for the description as well as for the solve.
  struct Case {
    const char* label;
    QString slow_path;
    Call call; // true when the call answered nothing
  };
  const Case cases[] = {
      {"solveAndWait", solve_path,
       [](OnlineRouteTask& t, OnlineRouteTaskParameters& p) { return t.solveAndWait(&p) == nullptr; }},
      {"solveAndWait during the description", layer,
       [](OnlineRouteTask& t, OnlineRouteTaskParameters& p) { return t.solveAndWait(&p) == nullptr; }},
      {"defaultParameters", layer,
       [](OnlineRouteTask& t, OnlineRouteTaskParameters&) { return t.defaultParameters() == nullptr; }},
      {"networkDescription", layer,
       [](OnlineRouteTask& t, OnlineRouteTaskParameters&) { return t.networkDescription().isEmpty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Http_response slow = Http_response::json(answer(c.slow_path == layer ? "route_layer.json" : "solve_totals.json"));
    slow.delay_ms = 300;
    // Both paths are reset first because the previous case left one of them slow; the slow answer
    // must be set last or it would be replaced.
    service.route(layer, Http_response::json(answer("route_layer.json")));
    service.route(solve_path, Http_response::json(answer("solve_totals.json")));
    service.route(c.slow_path, slow);
    // On the heap because a slot deletes it. After the call the raw pointer dangles, so only the
    // QPointer is checked.
    auto* task = new OnlineRouteTask(service.url(layer));
    QPointer<OnlineRouteTask> alive(task);
    QSignalSpy error(task, &RouteTask::solveRouteError);
    QSignalSpy complete(task, &RouteTask::solveTaskComplete);
    // Fires after 50 ms, inside the wait for an answer that takes 300 ms. With the task as context
    // object, the timer is dropped if the task has already gone, so it cannot delete it twice.
    QTimer::singleShot(50, task, [task] { delete task; });
    auto p = parameters();
    EXPECT_TRUE(c.call(*task, *p));
    EXPECT_FALSE(alive);
    // The spies are separate objects and keep their counts after the task is destroyed.
    EXPECT_EQ(0, error.count());
    EXPECT_EQ(0, complete.count());
    // What the task left to a deferred release goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Online_route_task_test, destroying_the_task_with_a_solve_in_flight)
{
  Http_response slow = Http_response::json(answer("solve_totals.json"));
  slow.delay_ms = 200;
  service.route(solve_path, slow);
  // Declared outside the block so that the parameters outlive the task that was solving with them.
  auto p = parameters();
  {
    OnlineRouteTask task(service.url(layer));
    task.solve(p.get());
    // The block may end only once the request has reached the service; otherwise the task could go
    // before anything was in flight.
    ASSERT_TRUE(gavlin_test::wait_with_events("the solve request", [this] { return service.count(solve_path) == 1; }));
  }
  // The answer arrives for nobody.
  QTest::qWait(300);
}
