// The asynchronous start and shutdown of the local server and the
// asynchronous start and stop of a local service: each runs through a job
// thread whose signal reaches the implementation's thread queued, against
// the build's own local-server program.
#include "local_server_fixture.h"
#include "qt_wait_until.h"
#include "test_local_service_kind.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

class Local_server_concurrency : public ::testing::Test {
protected:
  void SetUp() override { gavlin_test::use_test_local_server(); }
  void TearDown() override { gavlin_test::stop_test_local_server(); }
};

TEST_F(Local_server_concurrency, starts_and_shuts_down_through_its_jobs)
{
  LocalServer& server = LocalServer::instance();
  ASSERT_NE(server.status(), Running);
  QSignalSpy initialized(&server, &LocalServer::initializeCompleted);
  server.initialize();
  ASSERT_TRUE(gavlin_test::wait_for_signals(initialized, 1, "initializeCompleted"));
  ASSERT_EQ(server.status(), Running);
  server.shutdown();
  EXPECT_TRUE(gavlin_test::wait_with_events("the shutdown", [&] { return server.status() == NotInitialized; }));
}

TEST_F(Local_server_concurrency, a_service_starts_the_server_and_stops_through_its_jobs)
{
  ASSERT_NE(LocalServer::instance().status(), Running);
  Gavlin_test::Test_service service;
  QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
  service.start();
  ASSERT_TRUE(gavlin_test::wait_for_signals(created, 1, "serviceCreationSuccess"));
  EXPECT_EQ(service.status(), LocalServiceStatus::Running);
  EXPECT_TRUE(LocalServer::instance().isRunning());
  QSignalSpy stopped(&service, &LocalService::stopCompleted);
  service.stop();
  ASSERT_TRUE(gavlin_test::wait_for_signals(stopped, 2, "two stopCompleted"));
  EXPECT_EQ(service.status(), LocalServiceStatus::Stopped);
  EXPECT_TRUE(LocalServer::instance().services().isEmpty());
}

} // namespace
