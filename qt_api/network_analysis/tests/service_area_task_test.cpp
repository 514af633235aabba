// The service area task and its parameters and result: the
// "/solveServiceArea" fields of each setting, a layer's defaults, the
// answer's feature sets, and the task against the local test service with
// its errors and a wait a slot interrupts by deleting the task.
#include "online_test_service.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/feature_set.h"
#include "qt_api/geometry/point.h"
#include "qt_api/service_area_result.h"
#include "qt_api/service_area_task.h"
#include "qt_api/service_area_task_parameters.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/url_query_item.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace online_test;
using Gavlin_test::Local_service;

namespace {

// The task is given only the layer path and adds the operation itself, so solve requests are
// routed and counted under the second path, while requests for the layer's defaults go to the
// first.
const QString layer = QStringLiteral("/na/ServiceArea");
const QString solve_path = QStringLiteral("/na/ServiceArea/solveServiceArea");

// Turns the fields into a map of texts so that one comparison covers the whole request: a field
// that should not be sent fails a case just as a missing one does.
QMap<QString, QString> texts_of(const QVariantMap& fields)
{
  QMap<QString, QString> texts;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    texts.insert(it.key(), request_item_text(it.value()));
  return texts;
}

} // namespace

TEST(Service_area_task_parameters, request_fields_of_each_setting)
{
  const double nan = std::nan("");
  using Edit = std::function<void(ServiceAreaTaskParameters&)>;
  // One setting or combination of settings with the complete set of fields it must produce. An
  // empty map means that nothing at all may be sent.
  struct Case {
    const char* label;
    Edit edit;
    QMap<QString, QString> fields;
  };
  // Breaks are written with six significant digits, so 1234567 goes out as 1.23457e+06. A list
  // holding only NaN still sends the field, with an empty text, whereas parameters nobody touched
  // send no "defaultBreaks" at all.
  const Case cases[] = {
      {"fresh", [](ServiceAreaTaskParameters&) {}, {}},
      {"detailed polygons",
       [](ServiceAreaTaskParameters& p) { p.setOutputPolygons(TNOutputPolygon::Detailed); },
       {{"outputPolygons", "wexoTNOutputPolygonDetailed"}}},
      {"straight lines keep the other fields",
       [](ServiceAreaTaskParameters& p) {
         // Two unrelated settings in one case: the outputs "outputLines" and
         // "impedanceAttributeName" must both appear, so neither setter may displace the other's
         // field.
         p.setOutputLines(TNOutputLine::Straight);
         p.setImpedanceAttributeName(QStringLiteral("Minutes"));
       },
       {{"outputLines", "wexoTNOutputLineStraight"}, {"impedanceAttributeName", "Minutes"}}},
      {"true shape lines",
       [](ServiceAreaTaskParameters& p) { p.setOutputLines(TNOutputLine::TrueShape); },
       {{"outputLines", "wexoTNOutputLineTrueShape"}}},
      {"breaks with NaN",
       [nan](ServiceAreaTaskParameters& p) {
         // The NaN is dropped together with its separator: {5, 2.5, nan} gives "5,2.5" without a
         // trailing comma.
         p.setDefaultBreaks({5, 2.5, nan});
       },
       {{"defaultBreaks", "5,2.5"}}},
      {"six digits",
       [](ServiceAreaTaskParameters& p) { p.setDefaultBreaks({1234567}); },
       {{"defaultBreaks", "1.23457e+06"}}},
      {"only NaN", [nan](ServiceAreaTaskParameters& p) { p.setDefaultBreaks({nan}); }, {{"defaultBreaks", ""}}},
      {"excludes",
       [](ServiceAreaTaskParameters& p) {
         p.setExcludeSourcesFromPolygons({"Ferries", "Trails"});
       },
       {{"excludeSourcesFromPolygons", "Ferries,Trails"}}},
      {"overlap polygons false only",
       [](ServiceAreaTaskParameters& p) { p.setOverlapPolygons(false); },
       {{"overlapPolygons", "false"}}},
      {"every tri-state",
       [](ServiceAreaTaskParameters& p) {
         // These flags have three states: unset sends nothing, as in the "fresh" case, while true
         // and false are both sent. The facilities flag below differs, since its false is not
         // sent.
         p.setMergeSimilarPolygonRanges(true);
         p.setOverlapLines(true);
         p.setSplitLinesAtBreaks(false);
         p.setSplitPolygonsAtBreaks(true);
         p.setTrimOuterPolygon(false);
       },
       {{"mergeSimilarPolygonRanges", "true"},
        {"overlapLines", "true"},
        {"splitLinesAtBreaks", "false"},
        {"splitPolygonsAtBreaks", "true"},
        {"trimOuterPolygon", "false"}}},
      {"facilities false", [](ServiceAreaTaskParameters& p) { p.setReturnFacilities(false); }, {}},
      {"facilities true",
       [](ServiceAreaTaskParameters& p) { p.setReturnFacilities(true); },
       {{"returnFacilities", "true"}}},
      {"trim distance 0 and units",
       [](ServiceAreaTaskParameters& p) {
         // A distance of 0 is a real value and is sent as "0". The time of day in the next case
         // treats 0 as unset and sends nothing.
         p.setTrimPolygonDistance(0);
         p.setTrimPolygonDistanceUnits(WexoUnitMeters);
       },
       {{"trimPolygonDistance", "0"}, {"trimPolygonDistanceUnits", "wexoMeters"}}},
      {"time of day 0", [](ServiceAreaTaskParameters& p) { p.setTimeOfDay(0); }, {}},
      {"time of day and direction",
       [](ServiceAreaTaskParameters& p) {
         // The value does not fit 32 bits and has to come out with all its digits, unlike the
         // breaks, which are cut to six.
         p.setTimeOfDay(1767225600000);
         p.setTravelDirection(TNTravelDirection::ToFacility);
       },
       {{"timeOfDay", "1767225600000"}, {"travelDirection", "wexoTNTravelDirectionToFacility"}}},
  };
  for (const Case& c : cases) {
    // Fresh parameters for each case keep one case's settings out of the next one's fields.
    ServiceAreaTaskParameters parameters;
    c.edit(parameters);
    EXPECT_EQ(c.fields, texts_of(parameters.generateRequestParams())) << c.label;
  }
}

TEST(Service_area_task_parameters, a_layer_description_sets_the_defaults)
{
  ServiceAreaTaskParameters parameters;
  // Set before the description is read, to show that this list is extended and not replaced:
  // "Piers" stays first and the layer's "Ferries" follows it.
  parameters.setExcludeSourcesFromPolygons({"Piers"});
  parameters.fromJSON(network_test_data("route_layer.json"));
  EXPECT_EQ(QStringLiteral("Minutes"), parameters.impedanceAttributeName());
  EXPECT_EQ(QStringList{"Oneway"}, parameters.restrictionAttributeNames());
  EXPECT_EQ(QStringList{"Meters"}, parameters.accumulateAttributeNames());
  EXPECT_EQ(UTurnRestriction::AtDeadEndsOnly, parameters.restrictUTurns());
  EXPECT_EQ(1, parameters.attributeParameterValues().size());
  EXPECT_TRUE(parameters.useHierarchy());
  // The task test below expects these same breaks from defaultParameters(), which reads the same
  // description from the service.
  EXPECT_EQ((QList<double>{5, 10}), parameters.defaultBreaks());
  EXPECT_EQ((QStringList{"Piers", "Ferries"}), parameters.excludeSourcesFromPolygons()); // appended
  // "outputLines" overrides "outputLineType".
  EXPECT_EQ(TNOutputLine::Straight, parameters.outputLines());
  EXPECT_EQ(TNOutputPolygon::Detailed, parameters.outputPolygons());
  EXPECT_TRUE(parameters.overlapLines());
  EXPECT_EQ(100.0, parameters.trimPolygonDistance());
  EXPECT_EQ(WexoUnitMeters, parameters.trimPolygonDistanceUnits());
  EXPECT_EQ(TNTravelDirection::ToFacility, parameters.travelDirection());
  EXPECT_EQ(1767225600000, parameters.timeOfDay());

  // Without the flags all five tri-states and the merge flag are set to
  // false, and so sent.
  ServiceAreaTaskParameters bare;
  // Reading an empty object differs from reading nothing: the "fresh" case above sends no fields,
  // but after this read the flags count as set.
  bare.fromJSON(QStringLiteral("{}"));
  const QVariantMap fields = bare.generateRequestParams();
  for (const char* key : {"mergeSimilarPolygonRanges", "overlapLines", "overlapPolygons", "splitLinesAtBreaks",
                          "splitPolygonsAtBreaks", "trimOuterPolygon"})
    EXPECT_EQ(QStringLiteral("false"), request_item_text(fields.value(QLatin1String(key)))) << key;
  // The missing distance is set to 0 by the read as well, and a distance of 0 is sent.
  EXPECT_EQ(QStringLiteral("0"), request_item_text(fields.value(QStringLiteral("trimPolygonDistance"))));
}

TEST(Service_area_result, reads_the_feature_sets_barriers_and_messages)
{
  ServiceAreaResult result;
  result.fromJSON(network_test_data("service_area.json"));
  // The pointers can be null, so each one is asserted before the next line dereferences it.
  ASSERT_TRUE(result.serviceAreaPolygons());
  EXPECT_EQ(2, result.serviceAreaPolygons()->graphics().size());
  ASSERT_TRUE(result.serviceAreaPolylines());
  EXPECT_EQ(1, result.serviceAreaPolylines()->graphics().size());
  ASSERT_TRUE(result.facilities());
  ASSERT_TRUE(result.pointBarriers());
  EXPECT_EQ(nullptr, result.polylineBarriers()); // an empty object
  EXPECT_EQ(nullptr, result.polygonBarriers());
  ASSERT_EQ(1, result.messages().size());
  // The expected text is built from the facilities' own text, so only the wrapping around it is
  // fixed here.
  EXPECT_EQ(QStringLiteral("ServiceAreaResult [Facilities=") + result.facilities()->toString() + "]",
            result.toString());

  ServiceAreaResult empty;
  // Text that does not parse leaves the feature sets null, and toString() must then write nothing
  // after "Facilities=" instead of following a null pointer.
  empty.fromJSON(QStringLiteral("not JSON"));
  EXPECT_EQ(nullptr, empty.serviceAreaPolygons());
  EXPECT_EQ(QStringLiteral("ServiceAreaResult [Facilities=]"), empty.toString());
}

// Gives each test its own service with good answers for the layer and the solve path; a test that
// needs another answer routes the same path again. The service has its own thread, so it can
// answer while the test's thread is inside solveAndWait().
class Service_area_task_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // service that did not start.
    ASSERT_TRUE(service.start_on_own_thread());
    service.route(layer, Http_response::json(answer("route_layer.json")));
    service.route(solve_path, Http_response::json(answer("service_area.json")));
    facilities.setCompressedRequest(true);
    parameters.setFacilities(&facilities);
  }
  // Deletions requested with deleteLater() wait for an event loop; this carries out those still
  // pending on the test's thread before the members go.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  Local_service service;
  // Members are destroyed in reverse order, so the parameters go before the facilities they point
  // to, and the graphic's parent goes after both.
  QObject owner;
  TNFeaturesAsFeature facilities{{new StopGraphic(Point(1, 1), &owner)}};
  ServiceAreaTaskParameters parameters;
};

TEST_F(Service_area_task_test, solves_waiting_and_by_signal)
{
  ServiceAreaTask task(service.url(layer));
  QSignalSpy complete(&task, &ServiceAreaTask::serviceAreaTaskComplete);
  QSignalSpy error(&task, &ServiceAreaTask::serviceAreaTaskError);
  parameters.setDefaultBreaks({5, 10});
  // The caller owns the returned result, hence the unique_ptr.
  std::unique_ptr<ServiceAreaResult> waited(task.solveAndWait(&parameters));
  ASSERT_TRUE(waited);
  EXPECT_EQ(2, waited->serviceAreaPolygons()->graphics().size());
  // A successful wait hands over its result by return value only and does not emit the signal as
  // well.
  EXPECT_EQ(0, complete.count());

  // Two calls in a row with the same parameters: the second must not cancel or replace the first,
  // so two answers are due.
  task.solve(&parameters);
  task.solve(&parameters);
  ASSERT_TRUE(gavlin_test::wait_for_signals(complete, 2, "both answers"));
  // One more turn lets a surplus signal arrive before the counts are checked.
  gavlin_test::turn_event_loop();
  EXPECT_EQ(2, complete.count());
  EXPECT_EQ(0, error.count());
  // Results sent by signal belong to the receiver. The spy stores only the pointers, so they are
  // deleted here.
  for (const auto& arguments : complete)
    delete arguments[0].value<ServiceAreaResult*>();

  // One request from the wait and two from the signalled solves.
  ASSERT_EQ(3, service.count(solve_path));
  const QMap<QString, QString> expected = {{"facilities", facilities.toJson()}, {"defaultBreaks", "5,10"}};
  EXPECT_EQ(expected, request_fields(service.log_of(solve_path)[0]));
}

TEST_F(Service_area_task_test, default_parameters_are_children_of_the_task)
{
  // A QPointer becomes null when its object is destroyed, so it can still be checked after the
  // block has ended the task.
  QPointer<ServiceAreaTaskParameters> defaults;
  {
    ServiceAreaTask task(service.url(layer));
    defaults = task.defaultParameters();
    ASSERT_TRUE(defaults);
    EXPECT_EQ((QList<double>{5, 10}), defaults->defaultBreaks());
    // Creating the task and asking for its defaults together cost exactly one request to the
    // layer.
    EXPECT_EQ(1, service.count(layer));
  }
  EXPECT_FALSE(defaults);
}

TEST_F(Service_area_task_test, errors_reach_the_error_signal)
{
  ServiceAreaTask task(service.url(layer));
  QSignalSpy complete(&task, &ServiceAreaTask::serviceAreaTaskComplete);
  QSignalSpy error(&task, &ServiceAreaTask::serviceAreaTaskError);
  // Both null calls report their error at once: the count of 2 is reached without waiting for
  // signals, and no request goes out.
  task.solve(nullptr);
  EXPECT_EQ(nullptr, task.solveAndWait(nullptr));
  ASSERT_EQ(2, error.count());
  EXPECT_EQ(QStringLiteral("No parameters provided for service area task."),
            error[0][0].value<ServiceError>().message());
  EXPECT_EQ(0, service.count(solve_path));

  // A service error, from each of the three calls.
  service.route(layer, Http_response::json(answer("solve_error.json")));
  service.route(solve_path, Http_response::json(answer("solve_error.json")));
  // Without this the two errors from above would count towards the three awaited below.
  error.clear();
  // A failed wait returns null and emits the error signal too, unlike a successful one, which
  // emits nothing. The two waiting calls and the signalled solve therefore add up to three errors.
  EXPECT_EQ(nullptr, task.solveAndWait(&parameters));
  EXPECT_EQ(nullptr, task.defaultParameters());
  task.solve(&parameters);
  ASSERT_TRUE(gavlin_test::wait_for_signals(error, 3, "three errors"));
  for (const auto& arguments : error)
    EXPECT_EQ(400, arguments[0].value<ServiceError>().code());

  // Each bad answer is tried through the wait and through the signal, so two errors are due per
  // answer.
  for (const Bad_answer& bad : bad_answers()) {
    service.route(solve_path, bad.response);
    error.clear();
    EXPECT_EQ(nullptr, task.solveAndWait(&parameters)) << bad.label;
    task.solve(&parameters);
    ASSERT_TRUE(gavlin_test::wait_for_signals(error, 2, bad.label));
    for (const auto& arguments : error)
      EXPECT_TRUE(is_error_of(bad, arguments[0].value<ServiceError>()));
  }
  EXPECT_EQ(0, complete.count());
}

TEST_F(Service_area_task_test, a_trailing_slash_doubles_before_the_operation)
{
  // The operation is appended to the URL as given, so "/na/ServiceArea/" leads to a path with two
  // slashes, which needs a route of its own.
  service.route(QStringLiteral("/na/ServiceArea//solveServiceArea"), Http_response::json(answer("service_area.json")));
  ServiceAreaTask task(service.url(QStringLiteral("/na/ServiceArea/")));
  std::unique_ptr<ServiceAreaResult> result(task.solveAndWait(&parameters));
  EXPECT_TRUE(result);
  EXPECT_EQ(1, service.count(QStringLiteral("/na/ServiceArea//solveServiceArea")));
}

TEST_F(Service_area_task_test, a_slot_that_deletes_the_task_during_a_wait)
{
  Http_response slow = Http_response::json(answer("service_area.json"));
  // The answer takes longer than the 50 ms timer below, so the deletion falls inside the wait.
  slow.delay_ms = 300;
  service.route(solve_path, slow);
  auto* task = new ServiceAreaTask(service.url(layer));
  QPointer<ServiceAreaTask> alive(task);
  QSignalSpy complete(task, &ServiceAreaTask::serviceAreaTaskComplete);
  // The timer fires in the events handled during the wait. From then on solveAndWait() runs for an
  // object that is gone: it must return null without touching its members.
  QTimer::singleShot(50, task, [task] { delete task; });
  EXPECT_EQ(nullptr, task->solveAndWait(&parameters));
  EXPECT_FALSE(alive);
  EXPECT_EQ(0, complete.count());
}
