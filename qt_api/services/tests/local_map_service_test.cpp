// The local map service against the project's own local-server program:
// the property refusals while active, the path checks before a start, the
// create form as the program's request log records it, the description the
// start reads, and the dynamic workspaces that are read-only while running.
#include "local_service_request_log.h"

#include "qt_api/internal/local_map_service_impl.h"
#include "qt_api/local_map_service.h"
#include "qt_api/local_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Gavlin;

// Reaches the implementation, as the kinds of service built on the map
// service do.
class Test_map_service : public LocalMapService {
public:
  Local_map_service_impl& kind() const { return static_cast<Local_map_service_impl&>(*impl()); }
  using LocalMapService::isHttp;
};

class Local_map_service : public gavlin_test::Local_service_request_log {
protected:
  void SetUp() override
  {
    Local_service_request_log::SetUp();
    file_ = make_file(QStringLiteral("parcels.mpk"));
  }

  QString file_;
};

TEST_F(Local_map_service, setters_refuse_while_active)
{
  const struct {
    const char* message;
    std::function<void(LocalMapService&)> call;
  } setters[] = {
      {"Cannot set the path when the service is running.", [](LocalMapService& s) { s.setPath(QStringLiteral("x")); }},
      {"Maximum records must be set before service is started.", [](LocalMapService& s) { s.setMaximumRecords(5); }},
      {"Dynamic layers value must be set before service is started.",
       [](LocalMapService& s) { s.setEnableDynamicLayers(true); }},
      {"DynamicWorkspaces property cannot be changed when the service is running.",
       [](LocalMapService& s) { s.setDynamicWorkspaces(WorkspaceInfoSet()); }},
  };
  LocalMapService service(file_);
  for (const LocalServiceStatus status : {LocalServiceStatus::Starting, LocalServiceStatus::Running}) {
    service.setStatus(status);
    for (const auto& setter : setters) {
      try {
        setter.call(service);
        ADD_FAILURE() << "no refusal: " << setter.message;
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), setter.message);
      }
    }
  }
  EXPECT_EQ(service.path(), file_);
  EXPECT_EQ(service.maximumRecords(), 1000);
  EXPECT_FALSE(service.enableDynamicLayers());

  for (const LocalServiceStatus status : {LocalServiceStatus::StartError, LocalServiceStatus::Stopped}) {
    service.setStatus(status);
    for (const auto& setter : setters)
      EXPECT_NO_THROW(setter.call(service));
  }
  service.setMaximumRecords(0);
  EXPECT_EQ(service.maximumRecords(), 0);
  try {
    service.setMaximumRecords(-1);
    ADD_FAILURE() << "a negative record count was taken";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Number of maximum records cannot be negative.");
  }
  EXPECT_EQ(service.maximumRecords(), 0);

  service.setEnableDynamicLayers(true);
  service.clear();
  EXPECT_EQ(service.maximumRecords(), 1000);
  EXPECT_FALSE(service.enableDynamicLayers());
  EXPECT_EQ(service.status(), LocalServiceStatus::Stopped);
  EXPECT_TRUE(service.isEmpty());
}

TEST_F(Local_map_service, path_checks_fail_the_start)
{
  const QString missing = dir_.filePath(QStringLiteral("none.mpk"));
  const struct {
    std::function<void(LocalMapService&)> set_path;
    QString expected;
  } cases[] = {
      {[](LocalMapService&) {}, QStringLiteral("Path property is not set, cannot create a service.")},
      // setPath stores a missing file as the empty text.
      {[&](LocalMapService& s) { s.setPath(missing); },
       QStringLiteral("Path property is not set, cannot create a service.")},
      {[&](LocalMapService& s) { s = LocalMapService(missing); },
       QStringLiteral("The file ") + missing + QStringLiteral(" does not exist.")},
  };
  for (const auto& c : cases) {
    LocalMapService service;
    c.set_path(service);
    QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::StartError);
    EXPECT_EQ(QString::fromUtf8(service.error().what()), c.expected);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(service.description(),
              QStringLiteral("LocalMapService path=") + service.path() + QStringLiteral(" (status=Start Error) url="));
  }

  Test_map_service http;
  EXPECT_TRUE(http.isHttp(QStringLiteral("HTTPS://host/a.mpk")));
  EXPECT_TRUE(http.isHttp(QStringLiteral("http:x")));
  EXPECT_FALSE(http.isHttp(QStringLiteral("/http:/a")));
  http.setPath(QStringLiteral("HTTPS://host/a.mpk"));
  EXPECT_EQ(http.path(), QStringLiteral("HTTPS://host/a.mpk"));
  // The file check is skipped; without a server the start still fails, by
  // then with a UUID as the preferred name.
  http.startAndWait();
  EXPECT_STRNE(http.error().what(), "The file HTTPS://host/a.mpk does not exist.");
}

TEST_F(Local_map_service, start_creates_the_service_and_reads_its_description)
{
  start_server();
  LocalMapService service;
  service.setPath(file_);
  QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_EQ(created.count(), 1);
  EXPECT_EQ(
      service.url().toStdString(),
      (Local_server_impl::instance()->base_url() + QStringLiteral("/services/parcels.mpk/MapServer")).toStdString());
  EXPECT_EQ(service.urlMapService(), service.url());
  // The program describes a service by its name.
  EXPECT_EQ(service.mapServiceInfo().serviceDescription(), QStringLiteral("parcels.mpk"));
  EXPECT_EQ(service.description(),
            QStringLiteral("LocalMapService path=") + file_ + QStringLiteral(" (status=Running) url=") + service.url());

  // A copy keeps the information and the URL, with workspaces of its own.
  service.dynamicWorkspaces().add(WorkspaceInfo(QStringLiteral("w")));
  const LocalMapService copy(service);
  EXPECT_EQ(copy.urlMapService(), service.urlMapService());
  EXPECT_EQ(copy.mapServiceInfo().serviceDescription(), QStringLiteral("parcels.mpk"));
  EXPECT_TRUE(const_cast<LocalMapService&>(copy).dynamicWorkspaces().isEmpty());
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);

  EXPECT_EQ(create_bodies(), (QStringList{QStringLiteral("filePath=") + file_ +
                                          QStringLiteral("&maxRecords=1000&name=parcels.mpk&type=MapServer")}))
      << create_bodies().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Local_map_service, a_file_name_reaches_the_server_as_written)
{
  // The server decodes each form value once; a name that holds escapes
  // must still name this file and this service.
  start_server();
  const QString names[] = {QStringLiteral("x%41y.mpk"), QStringLiteral("my%20map.mpk"), QStringLiteral("a b&c.mpk"),
                           QStringLiteral("\u00e9t\u00e9.mpk"), QStringLiteral("50%.mpk")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString file = make_file(name);
    LocalMapService service(file);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_EQ(service.mapServiceInfo().serviceDescription(), name);
    ASSERT_FALSE(create_bodies().isEmpty());
    const QUrlQuery form(create_bodies().back());
    EXPECT_EQ(form.queryItemValue(QStringLiteral("filePath"), QUrl::FullyDecoded), file);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

// A description that never comes, answered or not, holds the start until
// its bound and no longer; the start still succeeds on the URL, and the
// ended request's late answer neither fails the running service nor stands
// in for the stop's answer.
TEST_F(Local_map_service, a_missing_description_holds_the_start_until_its_bound)
{
  const struct {
    const char* server_switch;
    const char* expected_error;
  } cases[] = {
      {"--no-map-info-answer", "No error."},
      {"--map-info-error", "No error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server_switch);
    start_server(QString::fromLatin1(c.server_switch));
    Test_map_service service;
    service.setPath(file_);
    service.kind().service_info_wait_ms_ = 1500;
    QSignalSpy failed(&service, &LocalService::serviceCreationFailure);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 1400);
    EXPECT_LT(waited, 15000);
    EXPECT_EQ(service.url(), service.urlMapService());
    EXPECT_TRUE(service.mapServiceInfo().serviceDescription().isEmpty());
    EXPECT_STREQ(service.error().what(), c.expected_error);
    // Whatever the ended request still delivers arrives now.
    QCoreApplication::processEvents();
    EXPECT_EQ(service.status(), LocalServiceStatus::Running);
    EXPECT_EQ(failed.count(), 0);
    QSignalSpy stopped(&service, &LocalService::stopCompleted);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
    EXPECT_EQ(stopped.count(), 2);
    EXPECT_STREQ(service.error().what(), "");
    EXPECT_EQ(requests_to(QStringLiteral("/deleteService")), 1);
    gavlin_test::stop_test_local_server();
    gavlin_test::use_test_local_server();
    QFile::remove(log_path());
  }
}

TEST_F(Local_map_service, dynamic_workspaces_are_read_only_while_running)
{
  start_server();
  LocalMapService service;
  service.setPath(file_);
  service.setMaximumRecords(7);
  service.setEnableDynamicLayers(true);
  const WorkspaceInfo shapes =
      WorkspaceInfo::CreateShapefileFolderConnection(QStringLiteral("s"), QStringLiteral("/shapes"));
  ASSERT_TRUE(service.dynamicWorkspaces().add(shapes));
  const QString sent_json = service.dynamicWorkspaces().toJson();
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_FALSE(service.dynamicWorkspaces().add(WorkspaceInfo(QStringLiteral("t"))));
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  EXPECT_TRUE(service.dynamicWorkspaces().add(WorkspaceInfo(QStringLiteral("t"))));

  // The form's keys in order, and the workspaces' JSON as the set wrote
  // it, braces and all.
  const QStringList bodies = create_bodies();
  ASSERT_EQ(bodies.size(), 1);
  QStringList keys;
  QMap<QString, QString> values;
  for (const QString& pair : bodies.first().split(QLatin1Char('&'))) {
    keys << pair.section(QLatin1Char('='), 0, 0);
    values.insert(keys.back(), QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8()));
  }
  EXPECT_EQ(keys, (QStringList{QStringLiteral("dynamicDataWorkspaces"), QStringLiteral("enableDynamicLayers"),
                               QStringLiteral("filePath"), QStringLiteral("maxRecords"), QStringLiteral("name"),
                               QStringLiteral("type")}));
  EXPECT_TRUE(values.value(QStringLiteral("enableDynamicLayers")).isEmpty());
  EXPECT_EQ(values.value(QStringLiteral("maxRecords")), QStringLiteral("7"));
  const QString workspaces = values.value(QStringLiteral("dynamicDataWorkspaces"));
  EXPECT_EQ(workspaces.toStdString(), sent_json.toStdString());
  const QJsonDocument sent = QJsonDocument::fromJson(workspaces.toUtf8());
  ASSERT_TRUE(sent.isArray()) << workspaces.toStdString();
  ASSERT_EQ(sent.array().size(), 1);
  const QJsonObject first = sent.array().first().toObject();
  EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("s"));
  EXPECT_EQ(first.value(QStringLiteral("workspaceFactory")).toString(), QStringLiteral("ShapeFile"));
  EXPECT_EQ(first.value(QStringLiteral("workspaceConnection")).toString(), QStringLiteral("DATABASE=/shapes"));
}

} // namespace
