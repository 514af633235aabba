// The asynchronous start and stop of services side by side (a geoprocessing
// and a geocode service; two map services, whose starts each read their own
// description in a wait that the other's start may run inside): each create
// and delete goes through a job thread whose signal reaches the services'
// thread queued, against the build's own local-server program, and each
// service ends with its own URL, form and description.
#include "local_service_request_log.h"
#include "qt_wait_until.h"

#include "qt_api/local_geocode_service.h"
#include "qt_api/local_geoprocessing_service.h"
#include "qt_api/local_map_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

class Local_services_concurrency : public gavlin_test::Local_service_request_log {};

TEST_F(Local_services_concurrency, geoprocessing_and_geocode_start_and_stop_through_their_jobs)
{
  start_server();
  LocalGeoprocessingService tools(make_file(QStringLiteral("tools.gpk")));
  tools.setServiceType(GPServiceType::Synchronous);
  const QString streets = make_file(QStringLiteral("streets"));
  LocalGeocodeService addresses(streets, QStringLiteral("Addr"));
  QSignalSpy tools_created(&tools, &LocalService::serviceCreationSuccess);
  QSignalSpy addresses_created(&addresses, &LocalService::serviceCreationSuccess);
  tools.start();
  addresses.start();
  ASSERT_TRUE(gavlin_test::wait_for_signals(tools_created, 1, "the geoprocessing service's creation"));
  ASSERT_TRUE(gavlin_test::wait_for_signals(addresses_created, 1, "the geocode service's creation"));
  EXPECT_EQ(tools.status(), LocalServiceStatus::Running);
  EXPECT_EQ(addresses.status(), LocalServiceStatus::Running);
  const QString services = Local_server_impl::instance()->base_url() + QStringLiteral("/services/");
  EXPECT_EQ(tools.url(), services + QStringLiteral("tools.gpk/GPServer"));
  EXPECT_EQ(addresses.url(), services + QStringLiteral("streetsAddr/GeocodeServer"));
  EXPECT_EQ(tools_created.first().at(0).toString(), tools.url());
  QStringList bodies = create_bodies();
  bodies.sort();
  EXPECT_EQ(bodies, (QStringList{QStringLiteral("filePath=") + streets +
                                     QStringLiteral("&locator=Addr&name=streetsAddr&type=GeocodeServer"),
                                 QStringLiteral("filePath=") + canonical_dir() +
                                     QStringLiteral("/tools.gpk&maxRecords=1000&name=tools.gpk&type=GPServer")}));

  // A running service's stop completes twice: by the delete answer, then
  // for good.
  QSignalSpy tools_stopped(&tools, &LocalService::stopCompleted);
  QSignalSpy addresses_stopped(&addresses, &LocalService::stopCompleted);
  tools.stop();
  addresses.stop();
  ASSERT_TRUE(gavlin_test::wait_for_signals(tools_stopped, 2, "the geoprocessing service's two stops"));
  ASSERT_TRUE(gavlin_test::wait_for_signals(addresses_stopped, 2, "the geocode service's two stops"));
  EXPECT_EQ(tools.status(), LocalServiceStatus::Stopped);
  EXPECT_EQ(addresses.status(), LocalServiceStatus::Stopped);
  EXPECT_TRUE(tools.url().isEmpty());
  EXPECT_TRUE(LocalServer::instance().services().isEmpty());
}

TEST_F(Local_services_concurrency, two_map_services_start_with_their_own_descriptions_through_their_jobs)
{
  start_server();
  LocalMapService parcels(make_file(QStringLiteral("parcels.mpk")));
  LocalMapService roads(make_file(QStringLiteral("roads.mpk")));
  QSignalSpy parcels_created(&parcels, &LocalService::serviceCreationSuccess);
  QSignalSpy roads_created(&roads, &LocalService::serviceCreationSuccess);
  parcels.start();
  roads.start();
  ASSERT_TRUE(gavlin_test::wait_for_signals(parcels_created, 1, "the parcels service's creation"));
  ASSERT_TRUE(gavlin_test::wait_for_signals(roads_created, 1, "the roads service's creation"));
  const QString services = Local_server_impl::instance()->base_url() + QStringLiteral("/services/");
  EXPECT_EQ(parcels.url(), services + QStringLiteral("parcels.mpk/MapServer"));
  EXPECT_EQ(roads.url(), services + QStringLiteral("roads.mpk/MapServer"));
  // The program describes a service by its name: each read its own.
  EXPECT_EQ(parcels.mapServiceInfo().serviceDescription(), QStringLiteral("parcels.mpk"));
  EXPECT_EQ(roads.mapServiceInfo().serviceDescription(), QStringLiteral("roads.mpk"));
  EXPECT_EQ(parcels.status(), LocalServiceStatus::Running);
  EXPECT_EQ(roads.status(), LocalServiceStatus::Running);

  QSignalSpy parcels_stopped(&parcels, &LocalService::stopCompleted);
  QSignalSpy roads_stopped(&roads, &LocalService::stopCompleted);
  parcels.stop();
  roads.stop();
  ASSERT_TRUE(gavlin_test::wait_for_signals(parcels_stopped, 2, "the parcels service's two stops"));
  ASSERT_TRUE(gavlin_test::wait_for_signals(roads_stopped, 2, "the roads service's two stops"));
  EXPECT_EQ(parcels.status(), LocalServiceStatus::Stopped);
  EXPECT_EQ(roads.status(), LocalServiceStatus::Stopped);
  EXPECT_EQ(requests_to(QStringLiteral("/deleteService")), 2);
  EXPECT_TRUE(LocalServer::instance().services().isEmpty());
}

} // namespace
