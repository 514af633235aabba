// The local server against the project's own local-server program, started
// as a real child process through the runtime's install search: start,
// announcement, console lines, start failures, shutdown, the server's end
// and what it leaves running. The program takes its test switches from
// GAVLIN_LOCAL_SERVER_FLAGS, since the server passes it exactly one
// argument. Every process a test ends is ended by its id.
#include "local_server_impl.h"

#include "local_server_fixture.h"
#include "qt_wait_until.h"

#include "platform/process_table.h"
#include "qt_api/torvik_runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace Gavlin;

class Local_server : public ::testing::Test {
protected:
  void SetUp() override
  {
    impl_ = Local_server_impl::instance();
    gavlin_test::use_test_local_server();
    impl_->set_log_sink([this](const QString& line) { log_ << line; });
    impl_->set_exit_wait_ms(30000);
    impl_->set_left_over_wait_ms(30000);
    // A server that ended on its own rests in ShuttingDown, which admits a
    // start as NotInitialized does.
    const LocalServerStatus status = LocalServer::instance().status();
    ASSERT_TRUE(status == NotInitialized || status == ShuttingDown || status == InitializationFailed) << status;
  }

  void TearDown() override
  {
    if (impl_->status() == Running)
      impl_->stop_and_wait();
    // A server that ended or never announced itself: end it by its id.
    if (impl_->status() == Initializing && impl_->process_id() > 0)
      ::kill(static_cast<pid_t>(impl_->process_id()), SIGKILL);
    EXPECT_TRUE(gavlin_test::wait_with_events("the server's end is noticed",
                                              [this] { return impl_->status() != Initializing; }));
    impl_->set_left_over_wait_ms(0);
    EXPECT_TRUE(gavlin_test::wait_with_events("the watch ends", [this] { return !impl_->watching_left_overs(); }));
    qunsetenv("GAVLIN_LOCAL_SERVER_FLAGS");
    impl_->set_log_sink(nullptr);
  }

  static void use_flags(const QString& flags) { qputenv("GAVLIN_LOCAL_SERVER_FLAGS", flags.toLocal8Bit()); }

  Local_server_impl* impl_ = nullptr;
  QStringList log_;
};

TEST_F(Local_server, starts_announces_and_shuts_down)
{
  QTemporaryDir dir;
  const QString request_log = dir.filePath(QStringLiteral("requests.jsonl"));
  use_flags(QStringLiteral("--request-log=") + request_log);
  LocalServer& server = LocalServer::instance();
  QStringList events;
  QObject witness;
  QObject::connect(&server, &LocalServer::propertyChanged, &witness,
                   [&](const QString& name) { events << QStringLiteral("property ") + name; });
  QObject::connect(&server, &LocalServer::initializeCompleted, &witness,
                   [&] { events << QStringLiteral("initialized"); });
  QObject::connect(&server, &LocalServer::serverMessage, &witness,
                   [&](const QString& message) { events << QStringLiteral("message ") + message.trimmed(); });
  QObject::connect(&server, &LocalServer::shutdownCompleted, &witness, [&] { events << QStringLiteral("shut down"); });

  ASSERT_EQ(server.initializeAndWait(), Running);
  EXPECT_TRUE(server.isRunning());
  EXPECT_STREQ(server.initializationError().what(), "No error.");
  const QString base = impl_->base_url();
  EXPECT_TRUE(base.startsWith(QStringLiteral("http://127.0.0.1:"))) << base.toStdString();
  EXPECT_TRUE(base.endsWith(QStringLiteral("/torvik/rest")));
  EXPECT_EQ(impl_->services_url(), base + QStringLiteral("/services"));
  EXPECT_EQ(impl_->shutdown_url(), base + QStringLiteral("/admin/shutdown?f=json"));
  EXPECT_EQ(impl_->port(), QUrl(base).port());
  EXPECT_GT(impl_->port(), 0);
  EXPECT_TRUE(log_.contains(QStringLiteral("Starting server")));
  EXPECT_TRUE(log_.contains(QStringLiteral("Local server process started")));
  // The web library's INFO line is a server message but not logged.
  EXPECT_FALSE(log_.join(QLatin1Char('\n')).contains(QStringLiteral("INFO pion")));

  const QString announcement = QStringLiteral("message Message : Server listening on : ") + base;
  const int at = int(events.indexOf(QStringLiteral("property Status")));
  ASSERT_GE(at, 0);
  // Initializing, then Running: the second Status change is the start's end.
  const QStringList tail = events.mid(events.lastIndexOf(QStringLiteral("property Status")));
  EXPECT_EQ(tail.mid(0, 4), (QStringList{QStringLiteral("property Status"), QStringLiteral("property IsRunning"),
                                         QStringLiteral("initialized"), announcement}));
  EXPECT_TRUE(events.contains(QStringLiteral("message INFO pion: local server starting")));

  // A second start is refused and changes nothing.
  log_.clear();
  EXPECT_EQ(server.initializeAndWait(), Running);
  EXPECT_TRUE(log_.contains(QStringLiteral("Server is already running")));

  events.clear();
  EXPECT_EQ(server.shutdownAndWait(), NotInitialized);
  EXPECT_TRUE(events.contains(QStringLiteral("message Local server exited, code: 0")));
  EXPECT_EQ(events.count(QStringLiteral("shut down")), 2);
  EXPECT_TRUE(impl_->base_url().isEmpty());
  EXPECT_TRUE(impl_->services_url().isEmpty());
  EXPECT_FALSE(server.isRunning());

  QFile file(request_log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray requests = file.readAll();
  EXPECT_TRUE(requests.contains("\"method\":\"POST\"")) << requests.toStdString();
  EXPECT_TRUE(requests.contains("\"path\":\"/torvik/rest/admin/shutdown\"")) << requests.toStdString();
  EXPECT_TRUE(requests.contains("\"contentType\":\"text/xml\"")) << requests.toStdString();

  log_.clear();
  EXPECT_EQ(server.shutdownAndWait(), NotInitialized);
  EXPECT_TRUE(log_.contains(QStringLiteral("Server is not running")));
}

TEST_F(Local_server, start_failures_the_server_reports)
{
  const struct {
    const char* flags;
    const char* error_start;
  } cases[] = {
      {"--bind-fail", "Server Error Port issue: ERROR: transport error 202: bind failed: Address already in use"},
      {"--startup-fail", "LocalServer startup failed: Message: Server startup failed: "},
  };
  for (const auto& c : cases) {
    use_flags(QString::fromLatin1(c.flags));
    QSignalSpy initialized(&LocalServer::instance(), &LocalServer::initializeCompleted);
    EXPECT_EQ(LocalServer::instance().initializeAndWait(), InitializationFailed) << c.flags;
    EXPECT_TRUE(QString::fromUtf8(LocalServer::instance().initializationError().what())
                    .startsWith(QString::fromLatin1(c.error_start)))
        << LocalServer::instance().initializationError().what();
    EXPECT_EQ(initialized.count(), 1) << c.flags;
    // The failed program ends by itself; a failed start may be tried again.
    EXPECT_TRUE(gavlin_test::wait_with_events("the program's end", [this] { return impl_->status() == ShuttingDown; }));
  }
}

TEST_F(Local_server, a_late_announcement_still_completes_the_start)
{
  // Longer than one console wait: the start returns Initializing, and the
  // line that comes later completes it through the console signal.
  use_flags(QStringLiteral("--announce-after=6000"));
  QSignalSpy initialized(&LocalServer::instance(), &LocalServer::initializeCompleted);
  EXPECT_EQ(LocalServer::instance().initializeAndWait(), Initializing);
  EXPECT_EQ(initialized.count(), 0);
  ASSERT_TRUE(gavlin_test::wait_for_signals(initialized, 1, "the late announcement"));
  EXPECT_EQ(LocalServer::instance().status(), Running);
}

TEST_F(Local_server, a_crashed_server_can_be_started_again)
{
  LocalServer& server = LocalServer::instance();
  ASSERT_EQ(server.initializeAndWait(), Running);
  const QString base = impl_->base_url();
  QSignalSpy shut_down(&server, &LocalServer::shutdownCompleted);
  ASSERT_EQ(::kill(static_cast<pid_t>(impl_->process_id()), SIGKILL), 0);
  ASSERT_TRUE(gavlin_test::wait_for_signals(shut_down, 1, "the crash is noticed"));
  EXPECT_EQ(server.status(), ShuttingDown);
  EXPECT_EQ(impl_->base_url(), base); // kept until a later start replaces it
  ASSERT_EQ(server.initializeAndWait(), Running);
  EXPECT_NE(impl_->base_url(), base);
}

TEST_F(Local_server, a_left_over_child_is_watched_until_the_bound)
{
  use_flags(QStringLiteral("--spawn-child=60"));
  impl_->set_left_over_wait_ms(1500);
  ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  const auto table = Wexo_ostrel::Platform::make_proc_process_table();
  const qint64 server_pid = impl_->process_id();
  const std::vector<std::int64_t> children = Wexo_ostrel::Platform::descendants_of(table->snapshot(), server_pid);
  ASSERT_EQ(children.size(), 1U);
  ASSERT_EQ(::kill(static_cast<pid_t>(server_pid), SIGKILL), 0);
  EXPECT_TRUE(gavlin_test::wait_with_events("the server's end", [this] { return impl_->status() == ShuttingDown; }));
  EXPECT_FALSE(impl_->base_url().isEmpty());
  EXPECT_TRUE(gavlin_test::wait_with_events("the watch's end", [this] { return impl_->status() == NotInitialized; }));
  EXPECT_TRUE(impl_->base_url().isEmpty());
  ::kill(static_cast<pid_t>(children.front()), SIGKILL);
}

TEST_F(Local_server, a_start_during_the_watch_is_left_running)
{
  // A server that crashed while its child lives on is started again before
  // the watch for that child ends: the watch's end belongs to the old server
  // and must not end the new one's state.
  use_flags(QStringLiteral("--spawn-child=60"));
  impl_->set_left_over_wait_ms(1500);
  ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  const auto table = Wexo_ostrel::Platform::make_proc_process_table();
  const std::vector<std::int64_t> children =
      Wexo_ostrel::Platform::descendants_of(table->snapshot(), impl_->process_id());
  ASSERT_EQ(children.size(), 1U);
  ASSERT_EQ(::kill(static_cast<pid_t>(impl_->process_id()), SIGKILL), 0);
  EXPECT_TRUE(gavlin_test::wait_with_events("the server's end", [this] { return impl_->status() == ShuttingDown; }));
  ASSERT_TRUE(impl_->watching_left_overs());
  qunsetenv("GAVLIN_LOCAL_SERVER_FLAGS");
  QSignalSpy shut_down(&LocalServer::instance(), &LocalServer::shutdownCompleted);
  ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  const QString base = impl_->base_url();
  // Past the old watch's bound.
  QTest::qWait(2500);
  EXPECT_EQ(impl_->status(), Running);
  EXPECT_EQ(impl_->base_url(), base);
  EXPECT_EQ(shut_down.count(), 0);
  ::kill(static_cast<pid_t>(children.front()), SIGKILL);
}

TEST_F(Local_server, a_server_that_ignores_the_shutdown_is_ended)
{
  use_flags(QStringLiteral("--ignore-shutdown"));
  impl_->set_exit_wait_ms(500);
  QStringList messages;
  QObject witness;
  QObject::connect(&LocalServer::instance(), &LocalServer::serverMessage, &witness,
                   [&](const QString& message) { messages << message; });
  ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  EXPECT_EQ(LocalServer::instance().shutdownAndWait(), NotInitialized);
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Local server exited, code: ")));
  EXPECT_TRUE(messages.last().contains(QStringLiteral("crashed"))) << messages.last().toStdString();
}

TEST_F(Local_server, console_lines_of_a_running_server)
{
  ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  const QString base = impl_->base_url();
  const struct {
    const char* line;
    bool message;
    bool logged;
  } cases[] = {
      {"", false, false},
      {"Message : Server listening on : http://example.org:6080/torvik/rest\n", true, true}, // not this machine
      {"Message : Server listening on : http://[bad\n", true, true},
      {"Message : Server listening on : ftp://127.0.0.1:21/x\n", true, true},
      {"12:00 INFO pion: request\n", true, false},
      {"12:00 ERROR pion: request\n", true, false},
      {"!message:socexit:{\"name\":\"Unknown\",\"processId\":77,\"error\":\"gone\"}\n", true, true},
      {"!message:socexit:\n", true, true},
      {"!message:other:{\"name\":\"X\"}\n", true, true},
  };
  for (const auto& c : cases) {
    log_.clear();
    QSignalSpy messages(impl_, &Local_server_impl::server_message);
    impl_->process_output_line(QString::fromUtf8(c.line));
    EXPECT_EQ(messages.count(), c.message ? 1 : 0) << c.line;
    EXPECT_EQ(log_.contains(QString::fromUtf8(c.line)), c.logged) << c.line;
    EXPECT_EQ(impl_->base_url(), base) << c.line;
    EXPECT_EQ(impl_->status(), Running) << c.line;
  }
}

TEST_F(Local_server, the_program_ends_once_its_application_is_gone)
{
  // An application that crashed never sends the shutdown: the program
  // watches the process its argument names. Started here directly, for an
  // application that is already gone and for this live one.
  const QString program = QStringLiteral(GAVLIN_LOCAL_SERVER_INSTALL_DIR) +
                          QStringLiteral("/TorvikRuntime10.2.6/LocalServer64/bin/TorvikLocalServer");
  QProcess gone;
  gone.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 gone_pid = gone.processId();
  gone.kill();
  ASSERT_TRUE(gone.waitForFinished());
  const struct {
    qint64 app_pid;
    bool ends;
  } cases[] = {{gone_pid, true}, {QCoreApplication::applicationPid(), false}};
  for (const auto& c : cases) {
    QProcess server;
    server.start(program, {QStringLiteral("appPid=") + QString::number(c.app_pid)});
    ASSERT_TRUE(server.waitForStarted()) << c.app_pid;
    EXPECT_EQ(server.waitForFinished(5000), c.ends) << c.app_pid;
    if (server.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
      server.waitForFinished();
    }
  }
}

// An install folder of its own with a runtime binaries folder holding
// whatever the case puts under the program's name.
QString make_install(const QTemporaryDir& dir)
{
  const QString bin = dir.path() + QStringLiteral("/TorvikRuntime10.2.6/LocalServer64/bin");
  QDir().mkpath(bin);
  return bin;
}

TEST_F(Local_server, only_the_install_program_is_started)
{
  const QString real = QStringLiteral(GAVLIN_LOCAL_SERVER_INSTALL_DIR) +
                       QStringLiteral("/TorvikRuntime10.2.6/LocalServer64/bin/TorvikLocalServer");
  const struct {
    const char* what;
    std::function<void(const QString& bin)> make;
  } cases[] = {
      {"a link to a program outside the folder",
       [&](const QString& bin) {
         QFile::link(QFileInfo(real).absoluteFilePath(), bin + QStringLiteral("/TorvikLocalServer"));
       }},
      {"a folder of the program's name",
       [](const QString& bin) { QDir().mkpath(bin + QStringLiteral("/TorvikLocalServer")); }},
      {"a file that may not be run",
       [](const QString& bin) {
         QFile file(bin + QStringLiteral("/TorvikLocalServer"));
         file.open(QIODevice::WriteOnly);
         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
       }},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    c.make(make_install(dir));
    TorvikRuntime::setInstallDirectory(dir.path());
    QStringList messages;
    QObject witness;
    QObject::connect(&LocalServer::instance(), &LocalServer::serverMessage, &witness,
                     [&](const QString& message) { messages << message; });
    EXPECT_NE(LocalServer::instance().initializeAndWait(), Running) << c.what;
    EXPECT_EQ(impl_->process_id(), 0) << c.what;
    EXPECT_TRUE(
        messages.join(QLatin1Char('\n')).contains(QStringLiteral("Invalid install, failed to find server exe.")))
        << c.what;
    // The refused start leaves the server startable.
    EXPECT_EQ(LocalServer::instance().status(), InitializationFailed) << c.what;
  }
}

TEST_F(Local_server, a_program_that_cannot_run_fails_the_start)
{
  QTemporaryDir dir;
  const QString bin = make_install(dir);
  QFile file(bin + QStringLiteral("/TorvikLocalServer"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a program\n");
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  TorvikRuntime::setInstallDirectory(dir.path());
  QSignalSpy initialized(&LocalServer::instance(), &LocalServer::initializeCompleted);
  EXPECT_EQ(LocalServer::instance().initializeAndWait(), InitializationFailed);
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_TRUE(QString::fromUtf8(LocalServer::instance().initializationError().what())
                  .startsWith(QStringLiteral("LocalServer startup failed: ")))
      << LocalServer::instance().initializationError().what();
}

} // namespace
