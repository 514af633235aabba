// Resource downloads against the local service: one download per request,
// each on a worker thread, and the map's destruction waits for them.
#include "map_window.h"
#include "resource_download.h"

#include "local_service.h"

using map_test::Map_window;

TEST_F(Map_window, every_resource_request_is_one_download_and_destruction_waits_for_them)
{
  Gavlin_test::Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  Gavlin_test::Http_response slow = Gavlin_test::Http_response::text("symbol bytes");
  slow.delay_ms = 300;
  service.route(QStringLiteral("/symbols/pin.png"), slow);
  const QString url = service.url(QStringLiteral("/symbols/pin.png"));

  ASSERT_TRUE(QMetaObject::invokeMethod(impl, "on_get_resource", Q_ARG(QString, url)));
  ASSERT_TRUE(QMetaObject::invokeMethod(impl, "on_get_resource", Q_ARG(QString, url)));
  EXPECT_EQ(impl->downloads().pending(), 2);

  QElapsedTimer clock;
  clock.start();
  window.reset();
  delete map.data();
  EXPECT_GE(clock.elapsed(), 250) << "the map waited for its downloads";
  EXPECT_EQ(service.count(QStringLiteral("/symbols/pin.png")), 2);
  service.stop();
}
