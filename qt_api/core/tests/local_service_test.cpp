// The local service base against the project's own local-server program:
// names and registration, the create and delete requests as the program's
// request log records them, the answers that fail a start, and the stop. A
// small kind of service of the test's own supplies the create parameters
// and takes its URL from the answer's first end point.
#include "local_server_impl.h"

#include "local_server_fixture.h"
#include "qt_wait_until.h"

#include "test_local_service_kind.h"
#include "qt_api/network_settings.h"
#include "qt_api/torvik_runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;
using Gavlin_test::Test_service;

class Local_service : public ::testing::Test {
protected:
  void SetUp() override
  {
    gavlin_test::use_test_local_server();
    request_log_ = dir_.filePath(QStringLiteral("requests.jsonl"));
  }

  void TearDown() override
  {
    gavlin_test::stop_test_local_server();
    for (const LocalService& left : Local_server_impl::instance()->services())
      Local_server_impl::instance()->remove_service(left);
    NetworkSettings::setTransferTimeoutSeconds(60);
  }

  void start_server(const QString& flags = QString())
  {
    qputenv("GAVLIN_LOCAL_SERVER_FLAGS",
            (QStringLiteral("--request-log=") + request_log_ + QLatin1Char(' ') + flags).toLocal8Bit());
    ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  }

  // The program's record of its administration requests: path, body.
  QList<QPair<QString, QString>> admin_requests() const
  {
    QList<QPair<QString, QString>> out;
    QFile file(request_log_);
    if (!file.open(QIODevice::ReadOnly))
      return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QJsonObject record = QJsonDocument::fromJson(line).object();
      const QString path = record.value(QStringLiteral("path")).toString();
      if (!path.contains(QStringLiteral("Service")))
        continue;
      out.append({path.section(QLatin1Char('/'), -1), record.value(QStringLiteral("body")).toString()});
      EXPECT_EQ(record.value(QStringLiteral("contentType")).toString(), QStringLiteral("text/xml"));
    }
    return out;
  }

  static QStringList registered()
  {
    QStringList names;
    for (const LocalService& service : Local_server_impl::instance()->services())
      names << static_cast<const Test_service&>(service).name();
    return names;
  }

  QTemporaryDir dir_;
  QString request_log_;
};

using Requests = QList<QPair<QString, QString>>;

TEST_F(Local_service, status_texts_and_copies)
{
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "NoStatus"}, {1, "Starting"}, {2, "Running"}, {3, "StartError"},
               {4, "Stopping"}, {5, "Stopped"},  {6, ""},        {-1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(LocalService::localServiceStatusToString(static_cast<LocalServiceStatus>(c.value)),
              QString::fromLatin1(c.text))
        << c.value;
  EXPECT_TRUE(LocalService().isEmpty());

  Test_service first;
  Test_service second;
  EXPECT_TRUE(first == second); // both without a name
  LocalService copy(first);
  copy.setStatus(LocalServiceStatus::Stopping);
  EXPECT_EQ(first.status(), LocalServiceStatus::NoStatus);
  EXPECT_TRUE(copy == first);
  second.setName(QStringLiteral("Other"));
  EXPECT_FALSE(first == second);
  EXPECT_EQ(first.description(), QStringLiteral("Local Service (status=NoStatus)"));
}

TEST_F(Local_service, unique_names_and_registration)
{
  const struct {
    QStringList registered;
    const char* expected;
  } cases[] = {
      {{}, "Parcels"},
      {{QStringLiteral("Parcels")}, "Parcels2"},
      {{QStringLiteral("Parcels"), QStringLiteral("Parcels2")}, "Parcels3"},
      {{QStringLiteral("Parcels2")}, "Parcels"},
      {{QStringLiteral("parcels")}, "Parcels"}, // names are case-sensitive
  };
  Local_server_impl* server = Local_server_impl::instance();
  for (const auto& c : cases) {
    QList<Test_service*> made;
    for (const QString& name : c.registered) {
      made << new Test_service;
      made.back()->setName(name);
      server->add_service(*made.back());
    }
    EXPECT_EQ(server->generate_unique_name_for_service(Test_service()), QString::fromLatin1(c.expected));
    for (Test_service* service : made) {
      server->add_service(*service); // equal to a registered one: not again
      EXPECT_TRUE(server->remove_service(*service));
      delete service;
    }
    EXPECT_TRUE(server->services().isEmpty());
  }
  Test_service unknown;
  unknown.setName(QStringLiteral("Unknown"));
  EXPECT_FALSE(server->remove_service(unknown));
}

TEST_F(Local_service, creates_and_deletes_on_the_server)
{
  start_server();
  Test_service service;
  QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  const QString base = Local_server_impl::instance()->base_url();
  EXPECT_EQ(service.url(), base + QStringLiteral("/services/Parcels/MapServer"));
  ASSERT_EQ(created.count(), 1);
  EXPECT_EQ(created.front().at(0).toString(), service.url());
  EXPECT_EQ(created.front().at(1).toString(), QStringLiteral("Parcels"));
  EXPECT_EQ(registered(), QStringList{QStringLiteral("Parcels")});
  EXPECT_EQ(Local_server_impl::instance()->services().front().status(), LocalServiceStatus::Running);

  Test_service second;
  ASSERT_EQ(second.startAndWait(), LocalServiceStatus::Running);
  EXPECT_EQ(second.name(), QStringLiteral("Parcels2"));

  QSignalSpy stopped(&service, &LocalService::stopCompleted);
  QStringList statuses;
  QObject witness;
  QObject::connect(&service, &LocalService::propertyChanged, &witness, [&](const QString& name) {
    if (name == QLatin1String("status"))
      statuses << LocalService::localServiceStatusToString(service.status());
  });
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  EXPECT_EQ(statuses, (QStringList{QStringLiteral("Stopping"), QStringLiteral("Stopped"), QStringLiteral("Stopped")}));
  EXPECT_EQ(stopped.count(), 2);
  EXPECT_STREQ(service.error().what(), "");
  EXPECT_TRUE(service.url().isEmpty());
  EXPECT_EQ(registered(), QStringList{QStringLiteral("Parcels2")});

  EXPECT_EQ(admin_requests(), (Requests{{QStringLiteral("createService"),
                                         QStringLiteral("filePath=/data/parcels.mpk&name=Parcels&type=MapServer")},
                                        {QStringLiteral("createService"),
                                         QStringLiteral("filePath=/data/parcels.mpk&name=Parcels2&type=MapServer")},
                                        {QStringLiteral("deleteService"), QStringLiteral("name=Parcels")}}));
}

TEST_F(Local_service, answers_that_fail_a_start)
{
  start_server();
  {
    // The server refuses a create without a type.
    Test_service service;
    service.kind().type_sent_.clear();
    QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::StartError);
    EXPECT_STREQ(service.error().what(), "Service name and type are required.");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(registered().isEmpty());
  }
  {
    // Braces are not sent, and the answer's name is compared without them.
    Test_service service;
    service.kind().set_preferred_name(QStringLiteral("{Roads}"));
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_EQ(admin_requests().back().second, QStringLiteral("filePath=/data/parcels.mpk&name=Roads&type=MapServer"));
    // A second start of a running service fails and unregisters it.
    QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::StartError);
    EXPECT_STREQ(service.error().what(), "The service is currently in progress and cannot be started.");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(registered().isEmpty());
  }
  {
    // The kind of service found no URL in the answer: still Starting.
    Test_service service;
    service.kind().keep_url_ = false;
    QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::Starting);
    EXPECT_EQ(failed.count(), 1);
  }
}

TEST_F(Local_service, a_create_without_answer_fails_within_the_transfer_time_out)
{
  start_server(QStringLiteral("--no-create-answer"));
  NetworkSettings::setTransferTimeoutSeconds(1);
  Test_service service;
  EXPECT_EQ(service.startAndWait(), LocalServiceStatus::StartError);
  EXPECT_STREQ(service.error().what(), "Failed to create local service.");
  EXPECT_TRUE(registered().isEmpty());
}

TEST_F(Local_service, stop_of_a_service_never_started_sends_nothing)
{
  start_server();
  Test_service service;
  QSignalSpy stopped(&service, &LocalService::stopCompleted);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_STREQ(service.error().what(), "");
  EXPECT_TRUE(admin_requests().isEmpty());
}

TEST_F(Local_service, a_service_exit_stops_the_applications_service)
{
  start_server(QStringLiteral("--socexit"));
  Test_service service;
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running);
  ASSERT_EQ(registered(), QStringList{QStringLiteral("Parcels")});
  QSignalSpy stopped(&service, &LocalService::stopCompleted);
  EXPECT_TRUE(gavlin_test::wait_with_events("the service exit", [] { return registered().isEmpty(); }));
  // The application's object follows, not only the registry's copy.
  EXPECT_EQ(service.status(), LocalServiceStatus::Stopped);
  EXPECT_STREQ(service.error().what(), "Service stopped unexpectedly. The service process ended.");
  EXPECT_TRUE(service.url().isEmpty());
  EXPECT_EQ(stopped.count(), 1);
  // Stopped, it starts again under its name.
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_EQ(service.name(), QStringLiteral("Parcels"));
}

TEST_F(Local_service, a_service_dropped_while_its_create_waits)
{
  // The application drops the service from a timer that runs in the
  // create's wait: the wait returns into nothing of the service's (the
  // sanitizers watch), its failed start leaves the registry, and the name is
  // free for the next service.
  start_server(QStringLiteral("--no-create-answer"));
  NetworkSettings::setTransferTimeoutSeconds(1);
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "startAndWait" : "start");
    auto* service = new Test_service;
    QTimer::singleShot(300, [service] { delete service; });
    if (wait)
      service->startAndWait();
    else
      service->start();
    EXPECT_TRUE(gavlin_test::wait_with_events("the dropped start's end", [] { return registered().isEmpty(); }));
    QTest::qWait(1500);
  }
  Test_service next;
  next.start();
  EXPECT_EQ(next.name(), QStringLiteral("Parcels"));
}

TEST_F(Local_service, a_server_that_ends_before_it_announces_fails_the_waiting_start)
{
  // A server that ended on its own earlier rests in ShuttingDown, in which
  // a service's start waits for nothing: begin from a finished shutdown.
  if (LocalServer::instance().status() == ShuttingDown) {
    start_server();
    ASSERT_EQ(LocalServer::instance().shutdownAndWait(), NotInitialized);
  }
  // The program ends a second into its start, long before its
  // announcement: the service that started the server hears of it and
  // fails, instead of staying Starting.
  qputenv("GAVLIN_LOCAL_SERVER_FLAGS", "--announce-after=8000 --die-after=1");
  Test_service service;
  QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
  QSignalSpy initialized(&LocalServer::instance(), &LocalServer::initializeCompleted);
  service.start();
  EXPECT_TRUE(gavlin_test::wait_for_signals(failed, 1, "the failed start"));
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_EQ(service.status(), LocalServiceStatus::StartError);
  EXPECT_TRUE(QString::fromUtf8(service.error().what()).startsWith(QStringLiteral("LocalServer startup failed: ")))
      << service.error().what();
  EXPECT_TRUE(registered().isEmpty());
  // The ended process still rests the server in ShuttingDown.
  EXPECT_TRUE(gavlin_test::wait_with_events("the server's end",
                                            [] { return LocalServer::instance().status() == ShuttingDown; }));
}

} // namespace
