// Fixtures shared by resource_request_manager_test.cpp and
// resource_request_manager_concurrency_test.cpp.
#pragma once

#include "map_renderer/resource_request_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exception.h"
#include "curl_fetcher.h"
#include "wait_until.h"
#include "map_renderer/map.h"
#include "map_renderer/vector_pipeline.h"
#include "map_test_support.h"
#include "test_http_server.h"
#include "test_map_service.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using Manager = mr::Resource_request_manager;

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

// What every handler heard, in order.
struct Log {
  // Handlers may call this from a fetcher's thread while the test waits, so the entry goes in
  // under the mutex that wait_for and all also take.
  void add(std::string entry)
  {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(std::move(entry));
    cv.notify_all();
  }
  // What was heard once `n` entries are in; a handler that is never told
  // ends the test as failed instead of hanging it.
  std::vector<std::string> wait_for(std::size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The count is tested before sleeping, so entries added earlier are not missed. More than n
    // may be in by the time it returns.
    if (!cv.wait_for(lock, gavlin_test::wait_limit, [&] { return entries.size() >= n; }))
      throw std::runtime_error("heard " + std::to_string(entries.size()) + " answers, expected " +
                               std::to_string(n));
    // The copy is made before the lock is released, so later adds can't disturb it.
    return entries;
  }
  // Does not wait: it shows only what has been heard so far.
  std::vector<std::string> all()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
  }
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> entries;
};

// Keeps a reference to the log, which must therefore outlive every handler still waiting for an
// answer.
class Handler : public Manager::Resource_received_handler {
public:
  Handler(std::uint32_t key, Log& log) : key_(key), log_(log) {}
  std::size_t key() const override { return key_; }
  void on_resource_available(const std::string& url, const mr::Resource& r) override
  {
    // Stored before the entry is logged: a test that sees the entry through wait_for can then read
    // bytes without a race.
    bytes = r.m_bytes;
    log_.add(std::to_string(key_) + " has " + url);
  }
  void on_resource_unavailable(const std::string& url) override
  {
    log_.add(std::to_string(key_) + " lacks " + url);
  }
  std::vector<unsigned char> bytes;

private:
  std::uint32_t key_;
  Log& log_;
};

} // namespace
