// The network-analysis tasks from QML over the local test service playing
// the route, closest-facility and service-area layers with recorded
// replies: the state before any answer, the refused second solve, errors
// that stay through a later completion, results that outlive newer ones,
// rebuilds on every url, and the on-device task's database and network.
#include "declaring_test.h"
#include "online_test_service.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_local_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_route_task.h>
#include <TorvikRuntimeLib/TN/qml_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_tn_results.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Quenfel_test;
using namespace online_test;

namespace {

// Each service has two paths: the layer, which is the url given to a task, and the solve path
// below it, where the task sends its request. The last segment differs from service to service, so
// the tests register and count each solve path separately.
const QString route_layer = QStringLiteral("/na/Route");
const QString route_solve = QStringLiteral("/na/Route/solve");
const QString facility_layer = QStringLiteral("/na/ClosestFacility");
const QString facility_solve = QStringLiteral("/na/ClosestFacility/solveClosestFacility");
const QString area_layer = QStringLiteral("/na/ServiceArea");
const QString area_solve = QStringLiteral("/na/ServiceArea/solveServiceArea");

// One stop in the features input the parameters' stops or facilities name.
const char* const stops_input = "TNFeaturesAsFeature { compressedRequest: true; Component.onCompleted: "
                                "addFeature({geometry: {x: 1, y: 1, spatialReference: {wkid: 4326}}}) }";

// GoogleTest builds a new fixture for each test, so every test starts with its own service, an
// empty request log and the answers registered in SetUp. A test that needs another reply registers
// it again for the same path.
class Quenfel_tn_tasks : public Declaring_test {
protected:
  void SetUp() override
  {
    Declaring_test::SetUp();
    // On a thread of its own the service can answer even while the test's thread is held inside a
    // call and runs no event loop.
    ASSERT_TRUE(service_.start_on_own_thread());
    // All three layers share one description, which is why a test may point any kind of task at
    // any of these urls.
    for (const QString& layer : {route_layer, facility_layer, area_layer})
      service_.route(layer, Http_response::json(answer("route_layer.json")));
    Http_response routes = Http_response::json(answer("solve_two_routes.json"));
    // The delay keeps a route solve running for a while, so that a second one started at once
    // meets it in progress.
    routes.delay_ms = 50;
    service_.route(route_solve, routes);
    service_.route(facility_solve, Http_response::json(answer("closest_facility.json")));
    service_.route(area_solve, Http_response::json(answer("service_area.json")));
  }
  void TearDown() override
  {
    // Objects released with deleteLater go only when their event is delivered, and a test need not
    // return to an event loop. Delivering the events here destroys them before the base class and
    // the service are taken down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Declaring_test::TearDown();
  }

  QString url(const QString& path) const { return service_.url(path); }
  std::unique_ptr<QmlOnlineRouteTaskParameters> routeParameters()
  {
    // The features input is pasted in as QML text, so the stop is added by its
    // Component.onCompleted handler while the parameters are being declared.
    return declare<QmlOnlineRouteTaskParameters>(
        QStringLiteral("OnlineRouteTaskParameters { returnDirections: true; stops: %1 }")
            .arg(QLatin1String(stops_input)));
  }

  // Declared in the fixture so that it outlasts the tasks a test body holds in local variables.
  Gavlin_test::Local_service service_;
};

TEST_F(Quenfel_tn_tasks, before_any_answer_there_is_no_result_and_a_default_error)
{
  const char* const declarations[] = {"OnlineRouteTask {}", "LocalRouteTask {}", "ClosestFacilityTask {}",
                                      "ServiceAreaTask {}"};
  for (const char* declaration : declarations) {
    SCOPED_TRACE(declaration);
    // The four task types are held as QmlObject so that one loop can serve them, with every
    // property read by name through QML.
    auto task = declare<QmlObject>(QString::fromLatin1(declaration));
    ASSERT_TRUE(task);
    EXPECT_EQ(eval(task.get(), "solveResult === null").toBool(), true);
    // The error object exists before anything has failed, so a binding to its code or message
    // needs no null check. The result, in contrast, is null until a solve has completed.
    EXPECT_EQ(eval(task.get(), "solveError.code").toInt(), -1);
    EXPECT_EQ(eval(task.get(), "solveError.message").toString(), QString());
    EXPECT_EQ(eval(task.get(), "solveStatus").toInt(), static_cast<int>(QmlEnums::SolveStatusReady));
  }
}

TEST_F(Quenfel_tn_tasks, a_second_online_solve_is_refused_while_the_first_runs)
{
  auto task = declare<QmlOnlineRouteTask>(QStringLiteral("OnlineRouteTask { url: '%1' }").arg(url(route_layer)));
  auto parameters = routeParameters();
  QSignalSpy status(task.get(), &QmlRouteTask::solveStatusChanged);
  Log_capture log;
  task->solve(parameters.get());
  task->solve(parameters.get());
  // The refusal is reported in the log only. The status signal count below stays at 1, from the
  // first solve's start.
  EXPECT_EQ(log.count(QStringLiteral("Solve blocked. There is a solve operation currently in progress. Please try "
                                     "again when the current operation has completed.")),
            1);
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(task->solveStatus(), QmlEnums::SolveStatusInProgress);
  // The first signal was emitted inside `solve`, before this wait began, so the wait ends at the
  // next one, the completion. QSignalSpy takes milliseconds, hence the factor of 1000.
  ASSERT_TRUE(status.wait(static_cast<int>(gavlin_test::wait_limit.count() * 1000)));
  EXPECT_EQ(task->solveStatus(), QmlEnums::SolveStatusCompleted);
  // One request at the service shows that the refused solve was dropped and not queued for later.
  EXPECT_EQ(service_.count(route_solve), 1);
  EXPECT_EQ(eval(task.get(), "solveResult.routes.length").toInt(), 2);
  EXPECT_EQ(eval(task.get(), "solveResult.routes[1].routingDirections.length").toInt(), 2);

  const QMap<QString, QString> sent = request_fields(service_.log_of(route_solve)[0]);
  EXPECT_EQ(sent.value("returnDirections"), QStringLiteral("true"));
  // With `compressedRequest` set, the stop at x 1, y 1 travels as a plain coordinate pair with
  // fourteen decimals, not as a JSON feature.
  EXPECT_EQ(sent.value("stops"), QStringLiteral("1.00000000000000,1.00000000000000")) << "one compressed stop";
}

TEST_F(Quenfel_tn_tasks, a_completion_after_an_error_keeps_the_error_and_old_results_live_on)
{
  // Registering the path again replaces the answer from SetUp, so this reply comes without its
  // delay.
  service_.route(route_solve, Http_response::json(answer("solve_error.json")));
  auto task = declare<QmlOnlineRouteTask>(QStringLiteral("OnlineRouteTask { url: '%1' }").arg(url(route_layer)));
  auto parameters = routeParameters();
  QSignalSpy status(task.get(), &QmlRouteTask::solveStatusChanged);
  const int limit = static_cast<int>(gavlin_test::wait_limit.count() * 1000);

  task->solve(parameters.get());
  // Each solve in this test signals twice: the start inside the call, then the outcome during the
  // wait. The wait must therefore follow directly after `solve`, as it does in all three rounds.
  ASSERT_TRUE(status.wait(limit));
  ASSERT_EQ(task->solveStatus(), QmlEnums::SolveStatusErrored);
  EXPECT_EQ(eval(task.get(), "solveError.code").toInt(), 400);
  EXPECT_EQ(eval(task.get(), "solveResult === null").toBool(), true);

  service_.route(route_solve, Http_response::json(answer("solve_two_routes.json")));
  task->solve(parameters.get());
  ASSERT_TRUE(status.wait(limit));
  ASSERT_EQ(task->solveStatus(), QmlEnums::SolveStatusCompleted);
  // Result and error are kept independently of each other. After this solve both are set, and only
  // the status tells which of them belongs to the latest one.
  EXPECT_EQ(eval(task.get(), "solveError.code").toInt(), 400) << "the earlier error stays";
  // The caller owns the returned wrapper. It is held across the next solve to show that a newer
  // answer does not alter it.
  std::unique_ptr<QmlRoutingResult> first(task->solveResult());
  ASSERT_TRUE(first);

  service_.route(route_solve, Http_response::json(answer("solve_totals.json")));
  task->solve(parameters.get());
  ASSERT_TRUE(status.wait(limit));
  ASSERT_EQ(task->solveStatus(), QmlEnums::SolveStatusCompleted);
  // The newer reply holds a single route, so a count of 2 can only come from the earlier result.
  EXPECT_EQ(eval(first.get(), "routes.length").toInt(), 2) << "a result outlives a newer one";
  EXPECT_EQ(eval(first.get(), "routes[0].routeName").toString(), QStringLiteral("Harbour - Mill"));
}

TEST_F(Quenfel_tn_tasks, every_url_assignment_rebuilds_the_public_task)
{
  auto task = declare<QmlOnlineRouteTask>(QStringLiteral("OnlineRouteTask {}"));
  QSignalSpy changed(task.get(), &QmlOnlineRouteTask::urlChanged);
  // A QPointer turns null when its object is destroyed, which lets the test see the replaced tasks
  // go.
  std::vector<QPointer<QObject>> tasks{task->rtObject()};
  for (int i = 0; i < 2; ++i) {
    // The same url is assigned both times. The second assignment must still signal and build a new
    // task, so the setter may not return early on an equal value.
    task->setUrl(url(route_layer));
    tasks.emplace_back(task->rtObject());
  }
  EXPECT_EQ(changed.count(), 2);
  // Compared before the deferred deletions run. While both tasks still exist their addresses must
  // differ, whereas afterwards a new object could reuse an old address.
  EXPECT_NE(tasks[1], tasks[2]);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tasks[0].isNull() && tasks[1].isNull()) << "replaced tasks of the wrapper go";
  EXPECT_EQ(task->url(), url(route_layer));

  // The caller owns the default parameters. Their values come from the layer description that the
  // service plays for this url.
  auto parameters = std::unique_ptr<QmlOnlineRouteTaskParameters>(task->defaultParameters());
  ASSERT_TRUE(parameters);
  EXPECT_EQ(parameters->impedanceAttributeName(), QStringLiteral("Minutes"));
  EXPECT_EQ(eval(task.get(), "networkDescription.name").toString(), QStringLiteral("Town_ND"));
}

TEST_F(Quenfel_tn_tasks, assigned_credentials_follow_every_new_url_until_they_go)
{
  for (const char* declaration : {"OnlineRouteTask {}", "ClosestFacilityTask {}", "ServiceAreaTask {}"}) {
    SCOPED_TRACE(declaration);
    auto task = declare<QmlObject>(QString::fromLatin1(declaration));
    // A url first: the task's own default credentials must not outlive it.
    task->setProperty("url", url(route_layer));
    // The second url replaces the first task, and the events delivered next destroy it. Reading
    // the credentials after that would fail if the wrapper still pointed at those of the old task.
    task->setProperty("url", url(facility_layer));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eval(task.get(), "credentials.userName").toString(), QString());

    auto credentials = declare<QmlUserCredentials>(QStringLiteral("UserCredentials { userName: 'ann' }"));
    // `setProperty` returns true only for a property the class declares, so a misspelt name or a
    // type without credentials stops the test here.
    ASSERT_TRUE(task->setProperty("credentials", QVariant::fromValue(credentials.get())));
    // This url builds yet another task, and the assigned credentials have to be carried over to
    // it.
    task->setProperty("url", url(area_layer));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eval(task.get(), "credentials.userName").toString(), QStringLiteral("ann"));
    EXPECT_EQ(eval(task.get(), "url").toString(), url(area_layer));

    // Destroying the credentials object is the only step taken here. The task has to notice it,
    // drop the user name and keep the url it had.
    credentials.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eval(task.get(), "credentials.userName").toString(), QString()) << "a new task without them";
    EXPECT_EQ(eval(task.get(), "url").toString(), url(area_layer));
  }
}

TEST_F(Quenfel_tn_tasks, closest_facility_and_service_area_solves_send_their_fields)
{
  auto facility =
      declare<QmlClosestFacilityTask>(QStringLiteral("ClosestFacilityTask { url: '%1' }").arg(url(facility_layer)));
  // `%1` stands twice in the text, and a single `arg` call fills both places, so facilities and
  // incidents each get their own input with the same point.
  auto facilityParameters = declare<QmlClosestFacilityTaskParameters>(
      QStringLiteral("ClosestFacilityTaskParameters { defaultCutoff: 20; defaultTargetFacilityCount: 3\n"
                     "facilities: %1\nincidents: %1 }")
          .arg(QLatin1String(stops_input)));
  QSignalSpy facilityStatus(facility.get(), &QmlClosestFacilityTask::solveStatusChanged);
  facility->solve(facilityParameters.get());
  facility->solve(facilityParameters.get());
  ASSERT_TRUE(facilityStatus.wait(static_cast<int>(gavlin_test::wait_limit.count() * 1000)));
  ASSERT_EQ(facility->solveStatus(), QmlEnums::SolveStatusCompleted);
  // Two signals are the start and the completion of the first solve. A second accepted solve would
  // have added its own.
  EXPECT_EQ(facilityStatus.count(), 2) << "the second start was refused";
  EXPECT_GT(eval(facility.get(), "solveResult.routes.length").toInt(), 0);
  // `value(0)` gives an empty entry when no request was logged, so the checks below fail cleanly
  // instead of reading past the end.
  const QMap<QString, QString> facilitySent = request_fields(service_.log_of(facility_solve).value(0));
  // The cutoff is compared as a number, which leaves the text form of the double open. The count
  // is an integer and is compared as text.
  EXPECT_EQ(facilitySent.value("defaultCutoff").toDouble(), 20.0);
  EXPECT_EQ(facilitySent.value("defaultTargetFacilityCount"), QStringLiteral("3"));

  auto area = declare<QmlServiceAreaTask>(QStringLiteral("ServiceAreaTask { url: '%1' }").arg(url(area_layer)));
  // The values include edge cases that a field writer can easily lose: Infinity as the last break,
  // a trim distance of 0 and a list of source names.
  auto areaParameters = declare<QmlServiceAreaTaskParameters>(QStringLiteral(R"(
ServiceAreaTaskParameters {
  defaultBreaks: [5, 7.5, Infinity]
  outputPolygons: Enums.TNOutputPolygonDetailed
  excludeSourcesFromPolygons: ["Ferries", "Trails"]
  mergeSimilarPolygonRanges: true
  trimPolygonDistance: 0
  trimPolygonDistanceUnits: Enums.WexoUnitMeters
  isReturnFacilities: true
  impedanceAttributeName: "Minutes"
  facilities: %1
})")
                                                                  .arg(QLatin1String(stops_input)));
  QSignalSpy areaStatus(area.get(), &QmlServiceAreaTask::solveStatusChanged);
  area->solve(areaParameters.get());
  ASSERT_TRUE(areaStatus.wait(static_cast<int>(gavlin_test::wait_limit.count() * 1000)));
  ASSERT_EQ(area->solveStatus(), QmlEnums::SolveStatusCompleted);
  EXPECT_EQ(eval(area.get(), "solveResult.serviceAreaPolygons.graphics.length").toInt(), 2);
  // The request's fields against those written by hand (tests/data/tn).
  QFile expected(QStringLiteral(GAVLIN_TEST_DATA_DIR "/tn/service_area_request.json"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  QVariantMap sent;
  const QMap<QString, QString> areaSent = request_fields(service_.log_of(area_solve).value(0));
  // Every sent value goes in as a string, so the expected file has to hold strings as well, even
  // for numbers and flags. The order of the fields does not matter, but a missing or additional
  // field makes the comparison fail.
  for (auto it = areaSent.cbegin(); it != areaSent.cend(); ++it)
    sent.insert(it.key(), it.value());
  EXPECT_EQ(QJsonDocument::fromVariant(sent), QJsonDocument::fromJson(expected.readAll()))
      << QJsonDocument::fromVariant(sent).toJson().toStdString();
}

TEST_F(Quenfel_tn_tasks, the_local_task_reopens_only_on_a_new_database_or_network)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask {}"));
  QSignalSpy database(task.get(), &QmlLocalRouteTask::databaseChanged);
  QSignalSpy network(task.get(), &QmlLocalRouteTask::networkChanged);
  // Kept only for comparing addresses. It is never followed, since the task it points to may be
  // deleted once it is replaced.
  const QObject* opened = task->rtObject();

  // A new task already has an empty network and database, so assigning empty strings changes
  // nothing: no signal, and the same public task.
  task->setNetwork(QString());
  task->setDatabase(QString());
  EXPECT_EQ(database.count() + network.count(), 0);
  EXPECT_EQ(task->rtObject(), opened);

  // The path variable is set only around the assignment. That `database()` gives the full path
  // afterwards shows that the text was resolved when it was assigned, not when it is read.
  FileUtility::setPathVariable("TNDATA", folder.path());
  task->setDatabase(QStringLiteral("$TNDATA/missing.geodatabase"));
  FileUtility::setPathVariable("TNDATA", QString());
  EXPECT_EQ(database.count(), 1);
  EXPECT_EQ(task->database(), folder.filePath(QStringLiteral("missing.geodatabase")));
  EXPECT_NE(task->rtObject(), opened);
  // The full path now equals the stored one, so the comparison is made on resolved paths and
  // neither signals nor reopens.
  task->setDatabase(folder.filePath(QStringLiteral("missing.geodatabase")));
  EXPECT_EQ(database.count(), 1) << "the same database once resolved";

  task->setNetwork(QStringLiteral("Streets_ND"));
  task->setNetwork(QStringLiteral("Streets_ND"));
  EXPECT_EQ(network.count(), 1);
  EXPECT_EQ(task->network(), QStringLiteral("Streets_ND"));
  // The new folder holds no such geodatabase, so the task stays invalid even with a network name.
  // In that state the default parameters are null, not an empty object.
  EXPECT_FALSE(task->rtLocalRouteTask()->isValid());
  EXPECT_EQ(task->defaultParameters(), nullptr);
}

TEST_F(Quenfel_tn_tasks, every_local_solve_reaches_the_public_task)
{
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask { network: 'Streets_ND' }"));
  auto parameters = declare<QmlLocalRouteTaskParameters>(QStringLiteral("LocalRouteTaskParameters {}"));
  QSignalSpy status(task.get(), &QmlRouteTask::solveStatusChanged);
  Log_capture log;
  task->solve(parameters.get());
  task->solve(parameters.get());
  // Unlike the online task, the local one does not refuse a solve while another is running; each
  // call passes on and signals its own start.
  EXPECT_EQ(log.count(QStringLiteral("Solve blocked")), 0);
  EXPECT_EQ(status.count(), 2) << "both solves started";
  // Without concurrent solves the public task drops the first for the
  // second, which answers.
  ASSERT_TRUE(gavlin_test::wait_for_signals(status, 3, "the second local solve answered"));
  EXPECT_EQ(task->solveStatus(), QmlEnums::SolveStatusErrored) << "no network was opened";
  // A failed local solve must say why: the default error has an empty message, so a text here
  // shows that the error was really replaced.
  EXPECT_FALSE(eval(task.get(), "solveError.message").toString().isEmpty());
}

} // namespace
