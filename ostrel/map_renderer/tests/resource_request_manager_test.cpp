// Host-fetched resources through the map: one request per URL whatever
// the number of waiters, every waiter told once, in key order, what came
// of it, and the cache that answers later calls; with a host that fetches
// from the in-process test server.

#include <gtest/gtest.h>

#include "resource_request_manager_fixture.h"

namespace {

using map_renderer_test::Curl_fetcher;
using map_renderer_test::Test_http_server;
using map_renderer_test::Test_map_service;

TEST(Resource_request_manager, NothingIsAskedBeforeInitialize)
{
  auto manager = std::make_shared<Manager>();
  Log log;
  try {
    manager->get_or_request_resource("pin.png", std::make_shared<Handler>(1, log));
    FAIL() << "asked without a host";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Request manager is not initialized");
    EXPECT_EQ(e.component(), 11u);
  }
  EXPECT_FALSE(manager->is_pending("pin.png"));
}

} // namespace
