// The asynchronous start and shutdown of the local server and the
// asynchronous start and stop of a local service: each runs through a job
// thread whose signal reaches the implementation's thread queued, against
// the build's own local-server program.
#include "local_server_fixture.h"
#include "qt_wait_until.h"
#include "test_local_service_kind.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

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

// A start that finds no program to run fails at once; the caller that
// started it in the background hears of it like of any other failed start.
TEST_F(Local_server_concurrency, a_start_without_a_program_completes_as_failed)
{
  const struct {
    const char* what;
    const char* made; // under the install folder
    const char* error;
  } cases[] = {
      {"an install without the runtime", "", "Failed to find an TorvikRuntime install"},
      {"a folder in the place of the program", "/TorvikRuntime10.2.6/LocalServer64/bin/TorvikLocalServer",
       "Invalid install, failed to find server exe."},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    if (*c.made != '\0')
      QDir().mkpath(dir.path() + QLatin1String(c.made));
    TorvikRuntime::setInstallDirectory(dir.path());
    LocalServer& server = LocalServer::instance();
    QSignalSpy initialized(&server, &LocalServer::initializeCompleted);
    server.initialize();
    ASSERT_TRUE(gavlin_test::wait_for_signals(initialized, 1, "initializeCompleted")) << c.what;
    EXPECT_EQ(server.status(), InitializationFailed) << c.what;
    EXPECT_TRUE(QString::fromUtf8(server.initializationError().what()).contains(QLatin1String(c.error)))
        << c.what << ": " << server.initializationError().what();
  }
}

} // namespace
