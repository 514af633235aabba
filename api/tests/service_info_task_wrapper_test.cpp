// The service information task from QML: descriptions readable before any
// fetch, the feature-service and map-service operations apart from each
// other, and a task made anew on every url assignment.
#include "declaring_test.h"
#include "local_service.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/Tasks/qml_service_info_task.h>

#include <QSignalSpy>

#include <atomic>

using namespace Quenfel_test;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// Runs the task wrapper against a local HTTP service, or with no service at all, and checks
// status, error and description for the two operations. Each fetch is started from script and ends
// in a status signal, which the test waits for before going on. An error code of -1 stands for no
// error, both before a fetch and after a successful one.
class Quenfel_service_info_task : public Declaring_test {};

TEST_F(Quenfel_service_info_task, descriptions_read_before_any_fetch_are_empty_but_there)
{
  auto task = declare<QmlServiceInfoTask>(QStringLiteral("ServiceInfoTask {}"));
  EXPECT_TRUE(eval(task.get(), "mapServiceInfo !== null").toBool());
  EXPECT_TRUE(eval(task.get(), "featureServiceInfo !== null").toBool());
  EXPECT_EQ(eval(task.get(), "mapServiceInfoError.code").toInt(), -1);
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusReady);
}

TEST_F(Quenfel_service_info_task, a_failing_feature_fetch_leaves_the_map_fetch_alone)
{
  Gavlin_test::Local_service http;
  ASSERT_TRUE(http.start_on_own_thread());
  // Atomic because the route handler runs on the service's own thread.
  std::atomic<int> requests{0};
  http.route(QStringLiteral("/svc/MapServer"), [&requests](const Http_request&) {
    // The first request sees 0 and gets the error; later ones get the real description. The
    // feature fetch must therefore come first.
    if (requests++ == 0)
      return Http_response::json(R"({"error":{"code":498,"message":"Invalid token.","details":[]}})");
    return Http_response::json(layers_test::read_data("map_server.json"));
  });
  auto task = declare<QmlServiceInfoTask>(QStringLiteral("ServiceInfoTask {}"));
  task->setUrl(http.url(QStringLiteral("/svc/MapServer")));
  QSignalSpy feature(task.get(), &QmlServiceInfoTask::featureServiceInfoStatusChanged);
  QSignalSpy map(task.get(), &QmlServiceInfoTask::mapServiceInfoStatusChanged);

  eval(task.get(), "fetchFeatureServiceInfo()");
  // No in-progress state: the status stays Ready until the answer.
  EXPECT_EQ(task->featureServiceInfoStatus(), QmlEnums::FeatureServiceInfoStatusReady);
  // Waiting here keeps the two requests in order; started together, either could receive the
  // error.
  ASSERT_TRUE(feature.wait(5000));
  eval(task.get(), "fetchMapServiceInfo()");
  ASSERT_TRUE(map.wait(5000));

  EXPECT_EQ(task->featureServiceInfoStatus(), QmlEnums::FeatureServiceInfoStatusErrored);
  EXPECT_EQ(eval(task.get(), "featureServiceInfoError.code").toInt(), 498);
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusCompleted);
  EXPECT_EQ(eval(task.get(), "mapServiceInfoError.code").toInt(), -1);
  EXPECT_FALSE(eval(task.get(), "mapServiceInfo.mapName").toString().isEmpty());
  // One signal each: neither fetch disturbed the status of the other operation.
  EXPECT_EQ(feature.count(), 1);
  EXPECT_EQ(map.count(), 1);
}

TEST_F(Quenfel_service_info_task, the_same_url_twice_makes_two_tasks)
{
  auto task = declare<QmlServiceInfoTask>(QStringLiteral("ServiceInfoTask {}"));
  QSignalSpy url(task.get(), &QmlServiceInfoTask::urlChanged);
  // No fetch is made, so nothing has to answer at this address.
  const QString address = QStringLiteral("http://127.0.0.1:1/svc/MapServer");
  task->setUrl(address);
  // Kept only to compare addresses, never read through after the next assignment replaces the
  // task.
  const Gavlin::ServiceInfoTask* first = task->rtServiceInfoTask();
  task->setUrl(address);
  EXPECT_NE(task->rtServiceInfoTask(), first);
  // Equal urls are still announced, since each assignment brings a new task.
  EXPECT_EQ(url.count(), 2);
  EXPECT_EQ(task->url(), address);
}

} // namespace
