// The service information task against the local test service: map and
// feature service descriptions, layer requests in order, errors.
#include "qt_api/service_info_task.h"

#include "qt_api/feature_layer_info.h"

#include "local_service.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

using namespace Gavlin;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

// The signals the tests wait for may need this thread's event loop, so the loop is run between
// checks of the condition. A returned AssertionResult lets ASSERT_TRUE print why the wait failed.
testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_until("the test's condition", done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gavlin_test::nap();
  });
}

// GoogleTest builds a new fixture object for each test, so every test has its own service with its
// own routes and request log.
class Service_info_concurrency : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(service.start_on_own_thread()); }
  // The layer list is pasted into the answer as raw JSON, so it must be a complete array. Layers 0
  // to 2 each get an answer named "layer " plus the id, which differs from the names in the list
  // and so shows which description was kept.
  void feature_service(const QByteArray& layers)
  {
    service.route("/fs/FeatureServer",
                  Http_response::json(R"({"serviceDescription":"parcels","layers":)" + layers + "}"));
    for (int id : {0, 1, 2})
      service.route("/fs/FeatureServer/" + QString::number(id),
                    Http_response::json(R"({"id":)" + QByteArray::number(id) + R"(,"name":"layer )" +
                                        QByteArray::number(id) + "\"}"));
  }
  // The paths come in the order of the service's log, so comparing the list also checks the order
  // of the requests.
  QStringList paths() const
  {
    QStringList out;
    for (const auto& r : service.log())
      out.append(r.path);
    return out;
  }
  Local_service service;
};

} // namespace

TEST_F(Service_info_concurrency, feature_service_with_layers_asks_for_each_in_order)
{
  // The ids are listed as 2, 0, 1 so that following the list can be told apart from sorting by id.
  feature_service(R"([{"id":2,"name":"c"},{"id":0,"name":"a"},{"id":1,"name":"b"}])");
  ServiceInfoTask task(service.url("/fs/FeatureServer"));
  // The spy is connected before the fetch starts, so the completion signal cannot be missed.
  QSignalSpy complete(&task, &ServiceInfoTask::featureServiceInfoComplete);
  task.featureServiceInfo();
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_EQ(paths(),
            (QStringList{"/fs/FeatureServer", "/fs/FeatureServer/2", "/fs/FeatureServer/0", "/fs/FeatureServer/1"}));
  const auto info = complete[0][0].value<FeatureServiceInfo>();
  ASSERT_EQ(info.layers().size(), 3);
  EXPECT_EQ(info.layers()[0]->name(), "layer 2") << "the layer's own description replaced the listed one";
  // Index 2 is the third listed layer, id 1: results keep the order of the list, and the URL is
  // the service's URL plus the id.
  EXPECT_EQ(info.layers()[2]->url(), service.url("/fs/FeatureServer/1"));
  EXPECT_EQ(info.serviceDescription(), "parcels");
}

TEST_F(Service_info_concurrency, feature_service_without_layers_makes_one_request)
{
  // With no layers to ask for, the answer about the service itself must be enough to complete the
  // fetch.
  feature_service("[]");
  ServiceInfoTask task(service.url("/fs/FeatureServer"));
  QSignalSpy complete(&task, &ServiceInfoTask::featureServiceInfoComplete);
  task.featureServiceInfo();
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1; }));
  EXPECT_EQ(paths(), QStringList{"/fs/FeatureServer"});
}

TEST_F(Service_info_concurrency, a_layer_error_ends_the_fetch_without_completion)
{
  feature_service(R"([{"id":0},{"id":1},{"id":2}])");
  // This route is set after the helper's, so layer 1 answers with an error while layers 0 and 2
  // keep their normal descriptions.
  service.route("/fs/FeatureServer/1", Http_response::json(R"({"error":{"code":403,"message":"no access"}})"));
  ServiceInfoTask task(service.url("/fs/FeatureServer"));
  QSignalSpy complete(&task, &ServiceInfoTask::featureServiceInfoComplete);
  QSignalSpy errors(&task, &ServiceInfoTask::featureServiceInfoError);
  task.featureServiceInfo();
  ASSERT_TRUE(wait_for([&] { return errors.count() == 1; }));
  // One more pass through the event loop gives a late completion signal the chance to arrive
  // before its count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(errors[0][0].value<ServiceError>().message(), "no access");
  // Layers are asked for one after another, so the error from layer 1 must end the fetch before
  // layer 2 is requested.
  EXPECT_EQ(service.count("/fs/FeatureServer/2"), 0);
}

TEST_F(Service_info_concurrency, map_service_description_and_error)
{
  service.route("/ms/MapServer", Http_response::json(R"({"mapName":"Base","serviceDescription":"d"})"));
  service.route("/bad/MapServer", Http_response::json(R"({"error":{"code":500,"message":"down"}})"));
  ServiceInfoTask good(service.url("/ms/MapServer"));
  ServiceInfoTask bad(service.url("/bad/MapServer"));
  QSignalSpy complete(&good, &ServiceInfoTask::mapServiceInfoComplete);
  QSignalSpy error(&bad, &ServiceInfoTask::mapServiceInfoError);
  good.mapServiceInfo();
  bad.mapServiceInfo();
  // Both tasks are under way at once and may finish in either order, so the wait covers both
  // signals before either is read.
  ASSERT_TRUE(wait_for([&] { return complete.count() == 1 && error.count() == 1; }));
  EXPECT_EQ(complete[0][0].value<MapServiceInfo>().mapName(), "Base");
  EXPECT_EQ(error[0][0].value<ServiceError>().message(), "down");
}
