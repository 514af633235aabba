// Resource downloads against the local service: one download per request,
// each on a worker thread, and the map's destruction waits for them.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in resource_download_test.cpp.
#include "map_window.h"
#include "resource_download.h"

#include "local_service.h"

using map_test::Map_window;

TEST(Resource_downloads_concurrency, a_failed_download_still_answers_and_leaves_nothing_pending)
{
  Gavlin_test::Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  Gavlin_test::Http_response reset;
  reset.fault = Gavlin_test::Http_response::Fault::reset;
  service.route(QStringLiteral("/gone"), reset);
  service.route(QStringLiteral("/ok"), Gavlin_test::Http_response::text("bytes"));
  // Several at once, each on its own worker with its own credentials.
  Gavlin::UserCredentials credentials;
  Gavlin::Resource_downloads downloads;
  downloads.start(service.url(QStringLiteral("/gone")), nullptr, {});
  for (int i = 0; i < 4; ++i)
    downloads.start(service.url(QStringLiteral("/ok")), &credentials, {});
  downloads.wait_all();
  EXPECT_EQ(downloads.pending(), 0);
  EXPECT_GE(service.count(QStringLiteral("/gone")), 1);
  EXPECT_EQ(service.count(QStringLiteral("/ok")), 4);
  service.stop();
}
