// Host-fetched resources through the map: one request per URL whatever
// the number of waiters, every waiter told once, in key order, what came
// of it, and the cache that answers later calls; with a host that fetches
// from the in-process test server.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in resource_request_manager_test.cpp.

#include <gtest/gtest.h>

#include "resource_request_manager_fixture.h"

namespace {

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

// Fetches /res/<url> and answers through the map, as the public map does.
class Resource_host : public mr::Resource_request_callback {
public:
  Resource_host(std::string base, std::weak_ptr<mr::Map> map)
      : base_(std::move(base)), map_(std::move(map))
  {
  }
  void request_resource(const std::string& url) override
  {
    if (throw_now)
      throw std::runtime_error("host failed");
    fetcher_.fetch(
        base_ + "/res/" + url, [this, url](long status, std::vector<unsigned char> body) {
          auto map = map_.lock();
          if (!map)
            return;
          if (status == 200)
            map->on_resource_available(url, std::make_shared<mr::Resource>(std::move(body)));
          else
            map->on_resource_unavailable(url);
        });
  }
  void wait_idle() { fetcher_.wait_idle(); }
  std::atomic<bool> throw_now{false};

private:
  std::string base_;
  std::weak_ptr<mr::Map> map_;
  Curl_fetcher fetcher_{2};
};

class Resource_requests_concurrency : public testing::Test {
protected:
  void SetUp() override
  {
    service.set_resources({"pin.png", "flag.png"});
    host = std::make_shared<Resource_host>(server.base_url(), map);
    map->initialize_resource_request_manager(host);
    manager = map->vector_pipeline()->resource_request_manager();
    ASSERT_TRUE(manager);
  }
  void TearDown() override
  {
    // An answer still being delivered holds the map. Its last reference
    // must not drop on the fetcher's thread: the map owns the host, whose
    // fetcher would then join its own thread.
    host->wait_idle();
    host.reset();
    server.stop();
  }
  std::shared_ptr<Handler> handler(std::uint32_t key)
  {
    return std::make_shared<Handler>(key, log);
  }

  Test_map_service service;
  Test_http_server server{[this](const std::string& t) { return service(t); }};
  std::shared_ptr<mr::Map> map = map_renderer_test::make_map();
  std::shared_ptr<Resource_host> host;
  std::shared_ptr<Manager> manager;
  Log log;
};

TEST_F(Resource_requests_concurrency, OneRequestPerUrlAndEveryWaiterToldOnceInKeyOrder)
{
  server.hold([](const std::string&) { return true; });
  auto third = handler(30);
  for (auto h : {third, handler(10), handler(20), handler(10)}) {
    const mr::Resource& r = manager->get_or_request_resource("pin.png", h);
    EXPECT_TRUE(r.m_null);
  }
  server.wait_for_held(1);
  server.release_held();
  // The two handlers of key 10 are separate waiters: equal keys alone never
  // make one of two.
  EXPECT_EQ(log.wait_for(4), (std::vector<std::string>{"10 has pin.png", "10 has pin.png",
                                                       "20 has pin.png", "30 has pin.png"}));
  EXPECT_EQ(server.request_count("/res/pin.png"), 1);
  EXPECT_EQ(third->bytes,
            Test_map_service::solid_png(4, 4, Test_map_service::resource_color("pin.png")));

  // Cached now: answered at once, the handler neither kept nor called.
  auto late = handler(40);
  const mr::Resource& cached = manager->get_or_request_resource("pin.png", late);
  EXPECT_FALSE(cached.m_null);
  EXPECT_EQ(cached.m_bytes, third->bytes);
  EXPECT_EQ(late.use_count(), 1);
  EXPECT_EQ(log.all().size(), 4u);
  EXPECT_EQ(server.request_count("/res/pin.png"), 1);

  // A second answer keeps the first bytes.
  manager->on_resource_available("pin.png", mr::Resource({1, 2, 3}));
  EXPECT_EQ(manager->get_or_request_resource("pin.png", late).m_bytes, third->bytes);
}

TEST_F(Resource_requests_concurrency, AnUnavailableResourceIsAskedForAgainLater)
{
  manager->get_or_request_resource("gone.png", handler(1));
  manager->get_or_request_resource("gone.png", handler(2));
  EXPECT_EQ(log.wait_for(2), (std::vector<std::string>{"1 lacks gone.png", "2 lacks gone.png"}));
  EXPECT_FALSE(manager->is_pending("gone.png"));
  manager->get_or_request_resource("gone.png", handler(3));
  log.wait_for(3);
  EXPECT_EQ(server.request_count("/res/gone.png"), 2);

  // An answer nobody waits for is kept and calls nobody.
  map->on_resource_available("flag.png",
                             std::make_shared<mr::Resource>(std::vector<unsigned char>{9}));
  EXPECT_EQ(manager->get_or_request_resource("flag.png", handler(4)).m_bytes,
            (std::vector<unsigned char>{9}));
  EXPECT_EQ(log.all().size(), 3u);
}

TEST_F(Resource_requests_concurrency, AHostThatThrowsMakesTheResourceUnavailable)
{
  host->throw_now = true;
  manager->get_or_request_resource("pin.png", handler(5));
  EXPECT_EQ(log.wait_for(1), (std::vector<std::string>{"5 lacks pin.png"}));
  EXPECT_FALSE(manager->is_pending("pin.png"));
  host->throw_now = false;
  manager->get_or_request_resource("pin.png", handler(6));
  EXPECT_EQ(log.wait_for(2).back(), "6 has pin.png");
}

} // namespace
