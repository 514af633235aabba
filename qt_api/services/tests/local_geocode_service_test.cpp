// The local geocode service against the project's own local-server program:
// the paths it stores, the data-file checks before a start, the preferred
// name of file and locator, the create form as the program's request log
// records it, and settings changed while it runs that only the next start
// sends.
#include "local_service_request_log.h"

#include "qt_api/local_geocode_service.h"

#include <QDir>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

using Local_geocode_service = gavlin_test::Local_service_request_log;

TEST_F(Local_geocode_service, stored_paths_and_emptiness)
{
  LocalGeocodeService service;
  EXPECT_TRUE(service.isEmpty());
  EXPECT_EQ(service.description(), QStringLiteral("LocalGeocodeService geodatabase= (status=NoStatus) locator= url="));
  // Neither class has a meta-object of its own.
  EXPECT_STREQ(service.metaObject()->className(), "Gavlin::LocalService");

  const QString streets = make_file(QStringLiteral("streets"));
  ASSERT_TRUE(QDir(canonical_dir()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(streets, canonical_dir() + QStringLiteral("/link")));
  const QString missing = canonical_dir() + QStringLiteral("/sub/../none");
  const struct {
    QString given;
    QString stored;
  } paths[] = {
      {canonical_dir() + QStringLiteral("/sub/./../streets"), streets},
      {canonical_dir() + QStringLiteral("/link"), streets},
      {canonical_dir() + QStringLiteral("/sub/"), canonical_dir() + QStringLiteral("/sub")},
      {missing, missing},
      {QStringLiteral("relative/none"), QStringLiteral("relative/none")},
  };
  for (const auto& p : paths) {
    service.setPath(p.given);
    EXPECT_EQ(service.path(), p.stored) << p.given.toStdString();
    EXPECT_EQ(LocalGeocodeService(p.given, QStringLiteral("Addr")).path(), p.stored);
  }

  // Any of path, locator name and name makes a service not empty.
  LocalGeocodeService locator_only;
  locator_only.setLocatorName(QStringLiteral("Addr"));
  EXPECT_FALSE(locator_only.isEmpty());
  LocalGeocodeService both(streets, QStringLiteral("Addr"));
  EXPECT_FALSE(both.isEmpty());
  const LocalGeocodeService copy(both);
  both.clear();
  EXPECT_TRUE(both.isEmpty());
  EXPECT_TRUE(both.locatorName().isEmpty());
  EXPECT_EQ(copy.locatorName(), QStringLiteral("Addr"));
  EXPECT_EQ(copy.path(), streets);
}

TEST_F(Local_geocode_service, data_file_checks_fail_the_start_without_a_request)
{
  start_server();
  const QString missing = canonical_dir() + QStringLiteral("/none");
  const struct {
    QString path;
    QString expected;
  } cases[] = {
      {QString(), QStringLiteral("Path property is not set, cannot create a service.")},
      {missing, QStringLiteral("The file ") + missing + QStringLiteral(" does not exist.")},
  };
  for (const auto& c : cases) {
    for (const bool wait : {true, false}) {
      LocalGeocodeService service(c.path, QStringLiteral("Addr"));
      expect_refused_start(service, wait, c.expected);
    }
  }
  EXPECT_TRUE(create_bodies().isEmpty()) << create_bodies().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Local_geocode_service, create_form_names_the_service_after_file_and_locator)
{
  start_server(QStringLiteral("--stale-end-point"));
  const QString base = Local_server_impl::instance()->base_url() + QStringLiteral("/services/");
  const struct {
    QString file;
    QString locator;
    QString name;
  } cases[] = {
      {QStringLiteral("streets"), QStringLiteral("Addr"), QStringLiteral("streetsAddr")},
      {QStringLiteral("streets.loc"), QStringLiteral("Addr"), QStringLiteral("streets.locAddr")},
      // An empty locator name is sent as it is.
      {QStringLiteral("places.loc"), QString(), QStringLiteral("places.loc")},
  };
  for (const auto& c : cases) {
    const QString file = make_file(c.file);
    LocalGeocodeService service(file, c.locator);
    QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_EQ(created.count(), 1);
    // The second of the answer's two end points.
    EXPECT_EQ(service.url(), base + c.name + QStringLiteral("/GeocodeServer"));
    EXPECT_EQ(service.urlGeocodeService(), service.url());
    EXPECT_EQ(service.description(), QStringLiteral("LocalGeocodeService geodatabase=") + file +
                                         QStringLiteral(" (status=Running) locator=") + c.locator +
                                         QStringLiteral(" url=") + service.url());
    const QJsonObject description = description_at(service.url());
    EXPECT_EQ(description.value(QStringLiteral("locatorName")).toString(), c.locator);
    EXPECT_EQ(description.value(QStringLiteral("dataPath")).toString(), file);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
    ASSERT_FALSE(create_bodies().isEmpty());
    EXPECT_EQ(create_bodies().back(), QStringLiteral("filePath=") + file + QStringLiteral("&locator=") + c.locator +
                                          QStringLiteral("&name=") + c.name + QStringLiteral("&type=GeocodeServer"));
  }
}

// A locator name is one value of the create form, whatever it holds: it
// cannot add a create parameter nor override the service's type.
TEST_F(Local_geocode_service, a_locator_name_cannot_add_create_parameters)
{
  start_server();
  const QString file = make_file(QStringLiteral("streets"));
  const QString locator = QStringLiteral("Addr&type=MapServer&maxRecords=5+y");
  LocalGeocodeService service(file, locator);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_TRUE(service.url().endsWith(QLatin1String("/GeocodeServer"))) << service.url().toStdString();
  EXPECT_EQ(description_at(service.url()).value(QStringLiteral("locatorName")).toString(), locator);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  ASSERT_FALSE(create_bodies().isEmpty());
  const QUrlQuery form(create_bodies().back());
  EXPECT_EQ(form.allQueryItemValues(QStringLiteral("type")), QStringList{QStringLiteral("GeocodeServer")});
  EXPECT_FALSE(form.hasQueryItem(QStringLiteral("maxRecords")));
  EXPECT_EQ(form.queryItemValue(QStringLiteral("locator"), QUrl::FullyDecoded), locator);
}

TEST_F(Local_geocode_service, settings_changed_while_running_reach_the_next_start)
{
  start_server();
  const QString streets = make_file(QStringLiteral("streets"));
  const QString places = make_file(QStringLiteral("places"));
  LocalGeocodeService service(streets, QStringLiteral("Addr"));
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  const QString first_url = service.url();
  EXPECT_NO_THROW(service.setPath(places));
  EXPECT_NO_THROW(service.setLocatorName(QStringLiteral("Poi")));
  EXPECT_EQ(service.url(), first_url);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);

  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_TRUE(service.url().endsWith(QLatin1String("/services/placesPoi/GeocodeServer")))
      << service.url().toStdString();
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  const QStringList bodies = create_bodies();
  ASSERT_EQ(bodies.size(), 2);
  EXPECT_EQ(bodies.at(1),
            QStringLiteral("filePath=") + places + QStringLiteral("&locator=Poi&name=placesPoi&type=GeocodeServer"));
}

} // namespace
