// The local feature service against the project's own local-server program:
// the editable map-service form the program records, the feature service
// end point and description a start reads, what a stop and clear keep, the
// path kept as given, and a description request that fails ending the
// start's wait at once.
#include "local_server_fixture.h"

#include "qt_api/internal/local_feature_service_impl.h"
#include "qt_api/local_feature_service.h"
#include "qt_api/local_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

class Test_feature_service : public LocalFeatureService {
public:
  using LocalFeatureService::LocalFeatureService;
  Local_feature_service_impl& kind() const { return static_cast<Local_feature_service_impl&>(*impl()); }
};

class Local_feature_service : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir_.isValid());
    gavlin_test::use_test_local_server();
    file_ = QDir(dir_.path()).canonicalPath() + QStringLiteral("/parcels.geodatabase");
    QFile file(file_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void TearDown() override
  {
    gavlin_test::stop_test_local_server();
    QDir::setCurrent(working_dir_);
  }

  void start_server(const QString& flags = QString())
  {
    qputenv("GAVLIN_LOCAL_SERVER_FLAGS", (QStringLiteral("--request-log=") +
                                          dir_.filePath(QStringLiteral("requests.jsonl")) + QLatin1Char(' ') + flags)
                                             .toLocal8Bit());
    ASSERT_EQ(LocalServer::instance().initializeAndWait(), Running);
  }

  // What the program recorded of the administration requests: the last
  // part of the path and the body.
  QStringList admin_requests() const
  {
    QStringList requests;
    QFile file(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
      return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QJsonObject record = QJsonDocument::fromJson(line).object();
      const QString path = record.value(QStringLiteral("path")).toString();
      if (path.contains(QLatin1String("/admin/")) && path.endsWith(QLatin1String("Service")))
        requests << path.section(QLatin1Char('/'), -1) + QLatin1Char(' ') +
                        record.value(QStringLiteral("body")).toString();
    }
    return requests;
  }

  QTemporaryDir dir_;
  QString file_;
  QString working_dir_ = QDir::currentPath();
};

TEST_F(Local_feature_service, start_reads_the_feature_service_and_its_description)
{
  start_server();
  LocalFeatureService service(file_);
  QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();

  const QString services = Local_server_impl::instance()->base_url() + QStringLiteral("/services/");
  const QString feature_url = services + QStringLiteral("parcels.geodatabase/FeatureServer");
  EXPECT_EQ(service.url(), feature_url);
  EXPECT_EQ(service.urlFeatureService(), feature_url);
  EXPECT_EQ(service.urlMapService(), services + QStringLiteral("parcels.geodatabase/MapServer"));
  ASSERT_EQ(created.count(), 1);
  EXPECT_EQ(created.front().at(0).toString(), feature_url);
  EXPECT_EQ(service.mapServiceInfo().serviceDescription(), QStringLiteral("parcels.geodatabase"));
  const FeatureServiceInfo info = service.featureServiceInfo();
  EXPECT_EQ(info.url(), feature_url);
  EXPECT_EQ(info.serviceDescription(), QStringLiteral("parcels.geodatabase"));
  EXPECT_EQ(info.capabilities(), QStringLiteral("Create,Delete,Query,Update,Editing"));
  EXPECT_EQ(info.maximumRecordCount(), 1000);
  EXPECT_EQ(service.description(),
            QStringLiteral("LocalMapService path=") + file_ + QStringLiteral(" (status=Running) url=") + feature_url);

  // A copy has the description and both URLs.
  const LocalFeatureService copy(service);
  EXPECT_EQ(copy.urlFeatureService(), feature_url);
  EXPECT_EQ(copy.featureServiceInfo().serviceDescription(), QStringLiteral("parcels.geodatabase"));
  EXPECT_EQ(copy.url(), feature_url);

  // A stop empties the service's URL only; clear the feature service URL,
  // and the description stays.
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  EXPECT_TRUE(service.url().isEmpty());
  EXPECT_EQ(service.urlFeatureService(), feature_url);
  service.clear();
  EXPECT_TRUE(service.urlFeatureService().isEmpty());
  EXPECT_EQ(service.featureServiceInfo().serviceDescription(), QStringLiteral("parcels.geodatabase"));
  EXPECT_TRUE(service.isEmpty());

  // A map service with editing; the keys in ascending order.
  EXPECT_EQ(admin_requests(),
            (QStringList{QStringLiteral("createService editable=&filePath=") + file_ +
                             QStringLiteral("&maxRecords=1000&name=parcels.geodatabase&type=MapServer"),
                         QStringLiteral("deleteService name=parcels.geodatabase")}));
}

TEST_F(Local_feature_service, path_is_kept_as_given_and_sent_absolute)
{
  Test_feature_service service;
  QSignalSpy changed(&service, &LocalService::propertyChanged);
  service.setPath(QStringLiteral("missing/../none.geodatabase"));
  EXPECT_EQ(service.path(), QStringLiteral("missing/../none.geodatabase"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(LocalFeatureService().isEmpty());
  EXPECT_FALSE(service.isEmpty());

  for (const LocalServiceStatus status : {LocalServiceStatus::Starting, LocalServiceStatus::Running}) {
    service.setStatus(status);
    try {
      service.setPath(QStringLiteral("other.geodatabase"));
      ADD_FAILURE() << "the path changed while active";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Cannot set the path when the service is running.");
    }
    EXPECT_EQ(service.path(), QStringLiteral("missing/../none.geodatabase"));
  }

  // Not empty while only the feature service URL is set.
  Test_feature_service bare;
  bare.kind().feature_service_url_ = QStringLiteral("http://127.0.0.1:1/FeatureServer");
  EXPECT_FALSE(bare.isEmpty());

  start_server();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  Test_feature_service relative;
  relative.setPath(QStringLiteral("parcels.geodatabase"));
  ASSERT_EQ(relative.startAndWait(), LocalServiceStatus::Running) << relative.error().what();
  EXPECT_EQ(relative.path(), QStringLiteral("parcels.geodatabase"));
  ASSERT_FALSE(admin_requests().isEmpty());
  EXPECT_TRUE(admin_requests().front().contains(
      QStringLiteral("&filePath=") + QDir::current().absoluteFilePath(QStringLiteral("parcels.geodatabase")) +
      QLatin1Char('&')))
      << admin_requests().front().toStdString();
}

TEST_F(Local_feature_service, an_answer_without_feature_end_point_keeps_the_earlier_url)
{
  // Without a "FeatureServer" end point the URL is the last start's
  // feature service URL: none at a first start, which then fails.
  Test_feature_service service;
  Create_service_response response;
  service.kind().complete_start_service(response);
  EXPECT_TRUE(service.url().isEmpty());
  service.kind().feature_service_url_ = QStringLiteral("http://127.0.0.1:1/torvik/rest/services/p/FeatureServer");
  service.kind().complete_start_service(response);
  EXPECT_EQ(service.url(), service.urlFeatureService());
}

TEST_F(Local_feature_service, a_failed_description_ends_the_wait_with_its_error)
{
  // A first start reads the description; the second one's request fails.
  start_server();
  Test_feature_service service(file_);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  ASSERT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  gavlin_test::stop_test_local_server();
  gavlin_test::use_test_local_server();
  start_server(QStringLiteral("--feature-info-error"));
  // A bound well above the test's own: only the failure can end the wait
  // in time.
  service.kind().service_info_wait_ms_ = 30000;
  QElapsedTimer clock;
  clock.start();
  // The URL decides the outcome: the service runs without a description.
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running);
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(service.url(), service.urlFeatureService());
  EXPECT_EQ(service.url(),
            Local_server_impl::instance()->base_url() + QStringLiteral("/services/parcels.geodatabase/FeatureServer"));
  EXPECT_STREQ(service.error().what(), "The feature service cannot be described.");
  // The description of the first start stays.
  EXPECT_EQ(service.featureServiceInfo().serviceDescription(), QStringLiteral("parcels.geodatabase"));
}

} // namespace
