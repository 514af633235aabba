// The closest facility task and its parameters and result: the
// "/solveClosestFacility" fields of each setting, a layer's defaults, the
// answer's routes matched to their directions, and the task against the
// local test service: rescaled totals, errors from every call, and the
// waits a slot interrupts by deleting the task.
#include "online_test_service.h"

#include "qt_api/closest_facility_result.h"
#include "qt_api/closest_facility_task.h"
#include "qt_api/closest_facility_task_parameters.h"
#include "qt_api/feature_set.h"
#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace online_test;
using Gavlin_test::Local_service;

namespace {

// A task is handed the layer address alone, so the solve path on the next line is what it must
// build for itself. If either string changes without the other, the service has no answer at the
// address the task asks.
const QString layer = QStringLiteral("/na/ClosestFacility");
const QString solve_path = QStringLiteral("/na/ClosestFacility/solveClosestFacility");

// Sent by fresh parameters besides the common fields.
const QMap<QString, QString> fresh_fields = {{"returnDirections", "true"},
                                             {"directionsOutputType", "wexoDOTStandard"},
                                             {"returnCFRoutes", "true"},
                                             {"returnFacilities", "false"},
                                             {"returnIncidents", "false"}};

// Turning each value into text lets one comparison cover the whole map, whatever type a field was
// stored as: a bool true and the text "true" come out alike. The expected tables can therefore be
// plain strings.
QMap<QString, QString> texts_of(const QVariantMap& fields)
{
  QMap<QString, QString> texts;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    texts.insert(it.key(), it.value().toString());
  return texts;
}

// The tolerance grows with the expected value: for 12.0 it is 1.2e-8. An expected 0 would leave no
// tolerance at all and demand an exact match.
void expect_relative(double expected, double actual, const char* what)
{
  EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-9) << what;
}

} // namespace

// Each case edits a fresh parameters object and compares the complete set of generated fields, so
// a field too many fails just as a missing or wrong one does.
TEST(Closest_facility_task_parameters, request_fields_of_each_setting)
{
  using Edit = std::function<void(ClosestFacilityTaskParameters&)>;
  // Only the difference from the fresh fields is kept in added. An empty map therefore states that
  // the edit must leave the request exactly as a fresh object sends it.
  struct Case {
    const char* label;
    Edit edit;
    QMap<QString, QString> added;
  };
  const Case cases[] = {
      {"fresh", [](ClosestFacilityTaskParameters&) {}, {}},
      {"cutoff 5",
       [](ClosestFacilityTaskParameters& p) { p.setDefaultCutoff(5); },
       {{"defaultCutoff", "5.00000000000000"}}},
      {"count 0",
       [](ClosestFacilityTaskParameters& p) { p.setDefaultTargetFacilityCount(0); },
       {{"defaultTargetFacilityCount", "0"}}},
      {"count unset",
       [](ClosestFacilityTaskParameters& p) {
         // A real count goes in first, so the case shows that the smallest int takes an existing
         // count away again. Zero does not do that: the case before this one expects "0" to be
         // sent.
         p.setDefaultTargetFacilityCount(3);
         p.setDefaultTargetFacilityCount(std::numeric_limits<int>::min());
       },
       {}},
      {"length unit (singular)",
       [](ClosestFacilityTaskParameters& p) { p.setDirectionsLengthUnit(DirectionsLengthUnit::Meters); },
       {{"directionsLengthUnit", "wexoTNUMeters"}}},
      {"output lines",
       [](ClosestFacilityTaskParameters& p) { p.setOutputLines(TNOutputLine::TrueShapeWithMeasure); },
       {{"outputLines", "wexoTNOutputLineTrueShapeWithMeasure"}}},
      {"default output lines",
       [](ClosestFacilityTaskParameters& p) { p.setOutputLines(TNOutputLine::ServerDefault); },
       {}},
      {"flags",
       [](ClosestFacilityTaskParameters& p) {
         // Each of the four flags is set to the opposite of its fresh value, so a setter that did
         // nothing would leave the old text in the map and fail the comparison.
         p.setReturnDirections(false);
         p.setReturnCFRoutes(false);
         p.setReturnFacilities(true);
         p.setReturnIncidents(true);
       },
       {{"returnDirections", "false"},
        {"returnCFRoutes", "false"},
        {"returnFacilities", "true"},
        {"returnIncidents", "true"}}},
      {"texts",
       [](ClosestFacilityTaskParameters& p) {
         p.setDirectionsLanguage(QStringLiteral("de"));
         p.setDirectionsStyleName(QStringLiteral("NA Desktop"));
         p.setDirectionsTimeAttributeName(QStringLiteral("Minutes"));
       },
       {{"directionsLanguage", "de"},
        {"directionsStyleName", "NA Desktop"},
        {"directionsTimeAttributeName", "Minutes"}}},
      {"time of day",
       [](ClosestFacilityTaskParameters& p) {
         // The value needs more than 32 bits, so a narrowing anywhere on the way would show in the
         // text. The last case of the table sets 0 instead and expects no field, which makes 0 the
         // mark for no time.
         p.setTimeOfDay(1767225600000);
         p.setTimeOfDayUsage(TNTimeOfDayUsage::EndTime);
         p.setTravelDirection(TNTravelDirection::FromFacility);
       },
       {{"timeOfDay", "1767225600000"},
        {"timeOfDayUsage", "wexoTNTimeOfDayUseAsEndTime"},
        {"travelDirection", "wexoTNTravelDirectionFromFacility"}}},
      {"time of day 0", [](ClosestFacilityTaskParameters& p) { p.setTimeOfDay(0); }, {}},
  };
  for (const Case& c : cases) {
    ClosestFacilityTaskParameters parameters;
    c.edit(parameters);
    QMap<QString, QString> expected = fresh_fields;
    // Inserting replaces an entry that has the same key. The flags case relies on this: its
    // "returnDirections" of "false" overwrites the "true" copied from the fresh fields.
    for (auto it = c.added.cbegin(); it != c.added.cend(); ++it)
      expected.insert(it.key(), it.value());
    EXPECT_EQ(expected, texts_of(parameters.generateRequestParams())) << c.label;
  }
}

// The defaults are checked through the getters, one by one, because reading a description has to
// fill the parameters object itself and not just the next request.
TEST(Closest_facility_task_parameters, a_layer_description_sets_the_defaults)
{
  ClosestFacilityTaskParameters parameters;
  parameters.fromJSON(network_test_data("route_layer.json"));
  EXPECT_EQ(QStringLiteral("Minutes"), parameters.impedanceAttributeName());
  EXPECT_EQ(15.0, parameters.defaultCutoff());
  EXPECT_EQ(2, parameters.defaultTargetFacilityCount());
  EXPECT_EQ(TNTravelDirection::ToFacility, parameters.travelDirection());
  EXPECT_TRUE(parameters.useHierarchy());
  EXPECT_EQ(TNOutputLine::TrueShape, parameters.outputLines());
  EXPECT_EQ(QStringLiteral("en"), parameters.directionsLanguage());
  EXPECT_EQ(DirectionsLengthUnit::Kilometers, parameters.directionsLengthUnit());
  EXPECT_EQ(QStringLiteral("Minutes"), parameters.directionsTimeAttributeName());
  EXPECT_EQ(1767225600000, parameters.timeOfDay());
  EXPECT_EQ(TNTimeOfDayUsage::StartTime, parameters.timeOfDayUsage());

  // Missing cutoff and count become 0, which are then sent.
  ClosestFacilityTaskParameters bare;
  // A fresh object sends neither of these two fields, as the table test shows. Reading even an
  // empty description therefore changes the request, and code that wants them left out must not
  // pass through here.
  bare.fromJSON(QStringLiteral("{}"));
  const QMap<QString, QString> fields = texts_of(bare.generateRequestParams());
  EXPECT_EQ(QStringLiteral("0.00000000000000"), fields.value(QStringLiteral("defaultCutoff")));
  EXPECT_EQ(QStringLiteral("0"), fields.value(QStringLiteral("defaultTargetFacilityCount")));
}

// Reads a result directly from JSON, without a task, so the totals are the plain numbers of the
// answer and no layer description has touched them.
TEST(Closest_facility_result, routes_follow_the_graphics_and_the_later_directions)
{
  ClosestFacilityResult result;
  result.fromJSON(network_test_data("closest_facility.json"));
  const QList<Route> routes = result.routes();
  ASSERT_EQ(2, routes.size());
  // ObjectID 2: the later of the two directions entries of route id 2.
  EXPECT_EQ(QStringLiteral("Incident 2 - Station 1"), routes[0].routeName());
  // Miles and kilometres both hold the same 6.0, since the result alone cannot tell the unit of
  // the length it read. The task turns them into real miles and kilometres later, using the
  // layer's cost attributes.
  EXPECT_EQ(6.0, routes[0].totalMiles());
  EXPECT_EQ(6.0, routes[0].totalKilometers());
  EXPECT_EQ(12.0, routes[0].totalMinutes());
  ASSERT_TRUE(routes[0].route());
  // ObjectID 7 names no directions entry: a default route with its graphic.
  EXPECT_TRUE(routes[1].routeName().isEmpty());
  ASSERT_TRUE(routes[1].route());
  // These two are asserted because the text comparison below dereferences the facilities; a null
  // pointer has to end the test here.
  ASSERT_TRUE(result.facilities());
  ASSERT_TRUE(result.incidents());
  EXPECT_TRUE(result.polygonBarriers());
  EXPECT_EQ(1, result.messages().size());
  EXPECT_EQ(QStringLiteral("ClosestFacilityResult [Facilities=") + result.facilities()->toString() + "]",
            result.toString());

  // Directions alone produce no route: the list is led by the route graphics, and the directions
  // only add names and totals to them. With no facilities read, their place in the text stays
  // empty.
  ClosestFacilityResult without_routes;
  without_routes.fromJSON(QStringLiteral(R"({"directions": [{"routeId": 1, "summary": {"totalLength": 2}}]})"));
  EXPECT_TRUE(without_routes.routes().isEmpty());
  EXPECT_EQ(QStringLiteral("ClosestFacilityResult [Facilities=]"), without_routes.toString());
}

// Members are destroyed in reverse order, so the parameters go before the points they were given,
// the points before the owner of their graphic, and the service last. Keep that order when adding
// a member.
class Closest_facility_task_test : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test waits on a service that did
  // not start. The routes are defaults: a test that needs another answer sets the same path again
  // before its task asks.
  void SetUp() override
  {
    ASSERT_TRUE(service.start_on_own_thread());
    service.route(layer, Http_response::json(answer("route_layer.json")));
    service.route(solve_path, Http_response::json(answer("closest_facility.json")));
    // With this setting the inputs travel as bare coordinate pairs, which lets a later test
    // recognise a facility in the request by its text alone.
    points.setCompressedRequest(true);
    parameters.setFacilities(&points);
    parameters.setIncidents(&points);
  }
  // Objects released with a deferred delete are destroyed here, after the locals of the test are
  // gone and while the service still exists. Without this call they would stay until some later
  // event loop ran, and could look like leaks.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  Local_service service;
  QObject owner;
  // The graphic has the fixture's owner object as its parent, and that parent deletes it; the list
  // must not be relied on to do so.
  TNFeaturesAsFeature points{{new StopGraphic(Point(1, 1), &owner)}};
  ClosestFacilityTaskParameters parameters;
};

// Runs the same solve both ways, by signal and by waiting, and holds the two results to the same
// totals.
TEST_F(Closest_facility_task_test, solves_on_the_pool_and_waiting_with_rescaled_totals)
{
  ClosestFacilityTask task(service.url(layer));
  QSignalSpy complete(&task, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy error(&task, &ClosestFacilityTask::closestFacilityTaskError);
  task.solve(&parameters);
  ASSERT_TRUE(gavlin_test::wait_for_signals(complete, 1, "the answer"));
  // The signal carries a raw pointer and the spy merely records it, so the receiver has to take
  // ownership. Without the unique_ptr the result would leak.
  std::unique_ptr<ClosestFacilityResult> signalled(complete[0][0].value<ClosestFacilityResult*>());
  // The work is done on a pool thread, but the result must belong to the receiving thread, which
  // is the one that uses and deletes it.
  EXPECT_EQ(QThread::currentThread(), signalled->thread());
  std::unique_ptr<ClosestFacilityResult> waited(task.solveAndWait(&parameters));
  ASSERT_TRUE(waited);
  // Any signal still queued is delivered by this turn, so the counts below are final. The one
  // completion comes from the solve on the pool: the waiting call hands over its result by return
  // value and emits nothing.
  gavlin_test::turn_event_loop();
  EXPECT_EQ(1, complete.count());
  EXPECT_EQ(0, error.count());
  EXPECT_EQ(1, service.count(layer)); // the description, once

  // The layer's impedance and accumulate names complete the parameters.
  EXPECT_EQ(QStringLiteral("Minutes"), parameters.impedanceAttributeName());
  EXPECT_EQ(QStringList{"Meters"}, parameters.accumulateAttributeNames());
  const QMap<QString, QString> sent = request_fields(service.log_of(solve_path)[0]);
  EXPECT_EQ(QStringLiteral("Minutes"), sent.value(QStringLiteral("impedanceAttributeName")));
  EXPECT_EQ(QStringLiteral("Meters"), sent.value(QStringLiteral("accumulateAttributeNames")));
  EXPECT_EQ(QStringLiteral("true"), sent.value(QStringLiteral("returnCFRoutes")));

  for (const ClosestFacilityResult* result : {signalled.get(), waited.get()}) {
    ASSERT_EQ(2, result->routes().size());
    const Route route = result->routes()[0];
    expect_relative(12.0, route.totalMinutes(), "minutes");
    // The layer's cost attribute gives the length in metres: 9656.064 m times
    // 0.0006213711922373339 is 6 miles, and divided by 1000 it is 9.656064 km. Before the task
    // rescales, both totals read 6.0.
    expect_relative(9656.064 * 0.0006213711922373339, route.totalMiles(), "miles");
    expect_relative(9.656064, route.totalKilometers(), "kilometres");
  }
}

// A solve reads its parameters and inputs when it is asked for: what the
// caller changes or destroys afterwards never reaches the worker, and the
// names the layer resolved are in the parameters when the answer arrives.
TEST_F(Closest_facility_task_test, a_solve_sends_its_parameters_as_they_were_when_it_was_asked_for)
{
  Http_response slow_layer = Http_response::json(answer("route_layer.json"));
  // The delay holds back the description, and with it the requests. The edits and deletions below
  // therefore happen while both solves are still under way.
  slow_layer.delay_ms = 150;
  service.route(layer, slow_layer);
  ClosestFacilityTask task(service.url(layer));
  QSignalSpy complete(&task, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy error(&task, &ClosestFacilityTask::closestFacilityTaskError);
  QStringList seen_at_the_answer;
  // The names are read inside the slot because they have to be in place when the signal is
  // delivered, not merely some time later. The impedance is put in front, which gives the order
  // "Minutes", "Meters".
  QObject::connect(&task, &ClosestFacilityTask::closestFacilityTaskComplete, &task,
                   [this, &seen_at_the_answer](ClosestFacilityResult*) {
                     seen_at_the_answer = parameters.accumulateAttributeNames();
                     seen_at_the_answer.prepend(parameters.impedanceAttributeName());
                   });

  task.solve(&parameters);
  // This cutoff comes after the call and must stay out of the request; the loop at the end checks
  // that neither request carries a "defaultCutoff".
  parameters.setDefaultCutoff(99);
  auto* gone = new ClosestFacilityTaskParameters();
  auto* gone_points = new TNFeaturesAsFeature();
  gone_points->addFeature(new StopGraphic(Point(2, 2), gone_points));
  gone_points->setCompressedRequest(true);
  gone->setFacilities(gone_points);
  gone->setIncidents(gone_points);
  task.solve(gone);
  // From here on the second solve has nothing of the caller's left to read. A worker that still
  // followed these pointers would touch freed memory once the delayed description arrived.
  delete gone;
  delete gone_points;

  ASSERT_TRUE(gavlin_test::wait_for_signals(complete, 2, "both answers"));
  gavlin_test::turn_event_loop();
  EXPECT_EQ(0, error.count());
  for (const auto& arguments : complete) {
    std::unique_ptr<ClosestFacilityResult> result(arguments[0].value<ClosestFacilityResult*>());
    ASSERT_EQ(2, result->routes().size());
    expect_relative(12.0, result->routes()[0].totalMinutes(), "minutes");
  }
  EXPECT_EQ((QStringList{"Minutes", "Meters"}), seen_at_the_answer);
  ASSERT_EQ(2, service.count(solve_path));
  // Two solves on a pool may reach the service in either order, so the facility texts are
  // collected first and then searched, with no index tied to a solve.
  QStringList facilities;
  for (const Http_request& request : service.log_of(solve_path)) {
    const QMap<QString, QString> sent = request_fields(request);
    facilities.append(sent.value(QStringLiteral("facilities")));
    EXPECT_FALSE(sent.contains(QStringLiteral("defaultCutoff")));
    EXPECT_EQ(QStringLiteral("Minutes"), sent.value(QStringLiteral("impedanceAttributeName")));
    EXPECT_EQ(QStringLiteral("Meters"), sent.value(QStringLiteral("accumulateAttributeNames")));
  }
  // The destroyed parameters' facility went out as it was.
  EXPECT_TRUE(facilities.contains(QStringLiteral("2.00000000000000,2.00000000000000")))
      << facilities.join('|').toStdString();
}

// A solve on the pool makes a network manager of its own there. Left to a
// deferred delete on a pool thread, which runs no event loop, it would live
// (with its open connections) until the thread expires; with expiry off,
// for good.
TEST_F(Closest_facility_task_test, a_background_solve_releases_its_network_manager_and_connections)
{
  // The global pool is shared by the whole process, so the old timeout must come back even when an
  // assertion leaves the test early; the destructor sees to that. The pool member has to stay
  // above kept, whose initializer reads it. An expiry of -1 lets idle threads live on.
  struct Expiry_off {
    QThreadPool* pool = QThreadPool::globalInstance();
    int kept = pool->expiryTimeout();
    Expiry_off() { pool->setExpiryTimeout(-1); }
    ~Expiry_off() { pool->setExpiryTimeout(kept); }
  } expiry_off;
  ClosestFacilityTask task(service.url(layer));
  QSignalSpy complete(&task, &ClosestFacilityTask::closestFacilityTaskComplete);
  // The spy keeps its earlier entries, so round 2 waits for a total of two signals and takes entry
  // 1. Repeating the solve shows connections that pile up from one round to the next.
  for (int solve = 1; solve <= 3; ++solve) {
    task.solve(&parameters);
    ASSERT_TRUE(gavlin_test::wait_for_signals(complete, solve, "the answer"));
    delete complete[solve - 1][0].value<ClosestFacilityResult*>();
    // The service may notice a closed connection slightly after the answer has been signalled, so
    // the count is polled and not read once.
    EXPECT_TRUE(
        gavlin_test::wait_until("the solve's connections closed", [this] { return service.open_connections() == 0; }))
        << "solve " << solve << ": " << service.open_connections() << " open";
  }
}

TEST_F(Closest_facility_task_test, without_cost_attributes_the_totals_stay_as_read)
{
  // Replacing the route before the first solve matters, because the task asks for the description
  // once and keeps it.
  service.route(layer, Http_response::json(answer("route_layer_no_costs.json")));
  ClosestFacilityTask task(service.url(layer));
  std::unique_ptr<ClosestFacilityResult> result(task.solveAndWait(&parameters));
  ASSERT_TRUE(result);
  ASSERT_EQ(2, result->routes().size());
  // Exact comparisons fit here, since no factor was applied: minutes and miles are the very
  // numbers of the JSON.
  EXPECT_EQ(12.0, result->routes()[0].totalMinutes());
  EXPECT_EQ(6.0, result->routes()[0].totalMiles());
  EXPECT_TRUE(parameters.impedanceAttributeName().isEmpty());
}

// Goes through missing parameters, service errors and then each bad answer. The spy is cleared
// between stages so that every wait counts only the errors of its own stage.
TEST_F(Closest_facility_task_test, errors_from_every_call)
{
  ClosestFacilityTask task(service.url(layer));
  QSignalSpy complete(&task, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy error(&task, &ClosestFacilityTask::closestFacilityTaskError);
  // The waiting call reports its error by signal as well as by returning null, so this line and
  // the next together account for the two signals awaited.
  EXPECT_EQ(nullptr, task.solveAndWait(nullptr));
  task.solve(nullptr);
  ASSERT_TRUE(gavlin_test::wait_for_signals(error, 2, "the precondition errors"));
  for (const auto& arguments : error)
    EXPECT_EQ(QStringLiteral("No parameters provided for closest facility task."),
              arguments[0].value<ServiceError>().message());

  service.route(layer, Http_response::json(answer("solve_error.json")));
  service.route(solve_path, Http_response::json(answer("solve_error.json")));
  error.clear();
  // Three calls follow, each expected to give exactly one error: fetching the defaults, solving
  // while waiting, and solving on the pool.
  EXPECT_EQ(nullptr, task.defaultParameters());
  EXPECT_EQ(nullptr, task.solveAndWait(&parameters));
  task.solve(&parameters);
  ASSERT_TRUE(gavlin_test::wait_for_signals(error, 3, "three service errors"));
  for (const auto& arguments : error)
    EXPECT_EQ(400, arguments[0].value<ServiceError>().code());

  // The layer path keeps the error answer set above, while only the solve path changes. The error
  // expected is the one of the bad solve answer.
  for (const Bad_answer& bad : bad_answers()) {
    service.route(solve_path, bad.response);
    error.clear();
    EXPECT_EQ(nullptr, task.solveAndWait(&parameters)) << bad.label;
    task.solve(&parameters);
    ASSERT_TRUE(gavlin_test::wait_for_signals(error, 2, bad.label));
    for (const auto& arguments : error)
      EXPECT_TRUE(is_error_of(bad, arguments[0].value<ServiceError>()));
  }
  // A completion queued late would arrive during this turn, so the zero below also covers signals
  // that were still on their way.
  gavlin_test::turn_event_loop();
  EXPECT_EQ(0, complete.count());
}

TEST_F(Closest_facility_task_test, default_parameters_are_children_of_the_task)
{
  // A QPointer turns null when its object is destroyed, which makes the ownership visible after
  // the scope closes. Callers must not delete these defaults or keep them longer than the task.
  QPointer<ClosestFacilityTaskParameters> defaults;
  {
    ClosestFacilityTask task(service.url(layer));
    defaults = task.defaultParameters();
    ASSERT_TRUE(defaults);
    EXPECT_EQ(15.0, defaults->defaultCutoff());
  }
  EXPECT_FALSE(defaults);
}

// The waiting call has to handle events while it waits, or the timer could not fire. After the
// slot has run, the call must return null without touching a member of the destroyed task.
TEST_F(Closest_facility_task_test, a_slot_that_deletes_the_task_during_solve_and_wait)
{
  Http_response slow = Http_response::json(answer("closest_facility.json"));
  slow.delay_ms = 300;
  service.route(solve_path, slow);
  // The task lives on the heap because the slot deletes it. After the wait its raw pointer
  // dangles, so only the QPointer made here is asked whether it still exists.
  auto* task = new ClosestFacilityTask(service.url(layer));
  QPointer<ClosestFacilityTask> alive(task);
  QSignalSpy complete(task, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy error(task, &ClosestFacilityTask::closestFacilityTaskError);
  // 50 ms falls well inside the 300 ms the answer takes, so the deletion meets a solve still in
  // progress.
  QTimer::singleShot(50, task, [task] { delete task; });
  EXPECT_EQ(nullptr, task->solveAndWait(&parameters));
  EXPECT_FALSE(alive);
  EXPECT_EQ(0, complete.count());
  EXPECT_EQ(0, error.count());
}

TEST_F(Closest_facility_task_test, destroying_the_task_waits_for_its_pending_solves)
{
  Http_response slow = Http_response::json(answer("closest_facility.json"));
  slow.delay_ms = 200;
  service.route(solve_path, slow);
  {
    ClosestFacilityTask task(service.url(layer));
    task.solve(&parameters);
    task.solve(&parameters);
    // Leaving the scope only after both requests have arrived makes the destructor meet two solves
    // in flight. Their answers are held back for 200 ms, so neither can have finished long before.
    ASSERT_TRUE(gavlin_test::wait_until("both requests", [this] { return service.count(solve_path) == 2; }));
  }
  // The results made for nobody went with the task (the leak check says so).
  gavlin_test::turn_event_loop();
}
