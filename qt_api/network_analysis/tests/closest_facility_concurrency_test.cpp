// Closest facility solves running at once on one task: eight workers share
// the layer description, the attribute resolver and the last resolved
// names under the task's lock, each answer rescaled with the factors of
// its own parameters; and a task destroyed while its workers wait for the
// service.
#include "online_test_service.h"

#include "qt_api/closest_facility_result.h"
#include "qt_api/closest_facility_task.h"
#include "qt_api/closest_facility_task_parameters.h"
#include "qt_api/geometry/point.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace Gavlin;
using namespace online_test;
using Gavlin_test::Local_service;

namespace {

const QString layer = QStringLiteral("/na/ClosestFacility");
const QString solve_path = QStringLiteral("/na/ClosestFacility/solveClosestFacility");

// Route 2 of the answer carries these totals in every attribute the
// parameters may name.
const QByteArray totals_answer = R"({"routes": {"geometryType": "wexoGeometryPolyline", "features": [
  {"attributes": {"ObjectID": 2, "Total_Minutes": 30, "Total_Hours": 2, "Total_Meters": 16093.44,
                  "Total_Miles": 7.5}, "geometry": {"paths": [[[0, 0], [5, 5]]]}}]}})";

class Closest_facility_concurrency : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(service.start_on_own_thread());
    service.route(layer, Http_response::json(answer("route_layer.json")));
    service.route(solve_path, [](const Http_request&) {
      Http_response response = Http_response::json(totals_answer);
      response.delay_ms = 20;
      return response;
    });
    points.setCompressedRequest(true);
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  Local_service service;
  QObject owner;
  TNFeaturesAsFeature points{{new StopGraphic(Point(1, 1), &owner)}};
};

} // namespace

TEST_F(Closest_facility_concurrency, eight_solves_on_one_task_each_with_its_own_factors)
{
  ClosestFacilityTask task(service.url(layer));
  QSignalSpy complete(&task, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy error(&task, &ClosestFacilityTask::closestFacilityTaskError);
  std::vector<std::unique_ptr<ClosestFacilityTaskParameters>> parameters;
  for (int i = 0; i < 8; ++i) {
    auto p = std::make_unique<ClosestFacilityTaskParameters>();
    p->setFacilities(&points);
    p->setIncidents(&points);
    // Odd solves by hours and miles, even ones by minutes and metres.
    if (i % 2) {
      p->setImpedanceAttributeName(QStringLiteral("Hours"));
      p->setAccumulateAttributeNames({QStringLiteral("Miles")});
    } else {
      p->setImpedanceAttributeName(QStringLiteral("Minutes"));
      p->setAccumulateAttributeNames({QStringLiteral("Meters")});
    }
    task.solve(p.get());
    parameters.push_back(std::move(p));
  }
  ASSERT_TRUE(gavlin_test::wait_for_signals(complete, 8, "eight answers"));
  gavlin_test::turn_event_loop();
  EXPECT_EQ(8, complete.count());
  EXPECT_EQ(0, error.count());
  int by_hours = 0;
  for (const auto& arguments : complete) {
    std::unique_ptr<ClosestFacilityResult> result(arguments[0].value<ClosestFacilityResult*>());
    ASSERT_EQ(1, result->routes().size());
    const Route route = result->routes()[0];
    // Either pair of names and factors, never a mix of the two.
    if (route.totalMinutes() == 120.0) {
      ++by_hours;
      EXPECT_NEAR(7.5, route.totalMiles(), 7.5e-9);
    } else {
      EXPECT_NEAR(30.0, route.totalMinutes(), 30e-9);
      EXPECT_NEAR(16093.44 * 0.0006213711922373339, route.totalMiles(), 1e-8);
    }
  }
  EXPECT_EQ(4, by_hours);
  // Workers that found no description yet each asked for it.
  EXPECT_LE(1, service.count(layer));
}

TEST_F(Closest_facility_concurrency, destroying_the_task_while_its_solves_wait)
{
  service.route(solve_path, [](const Http_request&) {
    Http_response response = Http_response::json(totals_answer);
    response.delay_ms = 200;
    return response;
  });
  ClosestFacilityTaskParameters p;
  p.setFacilities(&points);
  {
    ClosestFacilityTask task(service.url(layer));
    for (int i = 0; i < 4; ++i)
      task.solve(&p);
    ASSERT_TRUE(gavlin_test::wait_until("the first request", [this] { return service.count(solve_path) >= 1; }));
  }
  gavlin_test::turn_event_loop();
}

// Two tasks solving at once from one parameters object that the caller
// keeps editing: their workers only read what was taken on this thread
// when solve() was called, and write the names they resolved back here.
TEST_F(Closest_facility_concurrency, two_tasks_share_one_parameters_object)
{
  ClosestFacilityTask first(service.url(layer));
  ClosestFacilityTask second(service.url(layer));
  QSignalSpy first_complete(&first, &ClosestFacilityTask::closestFacilityTaskComplete);
  QSignalSpy second_complete(&second, &ClosestFacilityTask::closestFacilityTaskComplete);
  ClosestFacilityTaskParameters shared;
  ClosestFacilityTaskParameters alone;
  for (ClosestFacilityTaskParameters* p : {&shared, &alone}) {
    p->setFacilities(&points);
    p->setIncidents(&points);
    p->setImpedanceAttributeName(QStringLiteral("Hours"));
  }
  // The names a solve of one task, waited for, writes back.
  std::unique_ptr<ClosestFacilityResult> waited(first.solveAndWait(&alone));
  ASSERT_TRUE(waited);
  ASSERT_FALSE(alone.accumulateAttributeNames().isEmpty());
  for (int i = 0; i < 4; ++i) {
    first.solve(&shared);
    second.solve(&shared);
  }
  // The caller goes on editing the parameters while the workers run, with
  // no event turned meanwhile; the solves asked for before send none of it.
  QElapsedTimer editing;
  editing.start();
  for (int cutoff = 1; service.count(solve_path) < 8 && editing.elapsed() < 5000; ++cutoff)
    shared.setDefaultCutoff(cutoff);
  shared.setDefaultCutoff(std::numeric_limits<double>::quiet_NaN());
  ASSERT_TRUE(gavlin_test::wait_for_signals(first_complete, 4, "the first task's answers"));
  ASSERT_TRUE(gavlin_test::wait_for_signals(second_complete, 4, "the second task's answers"));
  for (QSignalSpy* spy : {&first_complete, &second_complete})
    for (const auto& arguments : *spy) {
      std::unique_ptr<ClosestFacilityResult> result(arguments[0].value<ClosestFacilityResult*>());
      ASSERT_EQ(1, result->routes().size());
      EXPECT_EQ(120.0, result->routes()[0].totalMinutes());
    }
  for (const Http_request& request : service.log_of(solve_path))
    EXPECT_FALSE(request_fields(request).contains(QStringLiteral("defaultCutoff")));
  EXPECT_EQ(alone.impedanceAttributeName(), shared.impedanceAttributeName());
  EXPECT_EQ(alone.accumulateAttributeNames(), shared.accumulateAttributeNames());
}
