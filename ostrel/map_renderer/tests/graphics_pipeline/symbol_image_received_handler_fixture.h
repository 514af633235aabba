// Fixtures shared by symbol_image_received_handler_test.cpp and
// symbol_image_received_handler_concurrency_test.cpp.
#pragma once

#include "graphics_pipeline/symbol_image_received_handler.h"

#include "../map_test_support.h"
#include "curl_fetcher.h"
#include "test_http_server.h"
#include "test_map_service.h"

#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/resource_request_manager.h"
#include "map_renderer/symbol_resource_bind.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Http_response;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

namespace {

// Remembers which picture was bound to which symbol image, so that a test can wait for a binding
// made on another thread. bind_to_symbol stores the picture and wakes the waiters, and wait_for
// sleeps on the same mutex and condition variable until the image has an entry.
class Binder : public Symbol_resource_bind {
public:
  void bind_to_symbol(const std::shared_ptr<Symbol_image>& image,
                      const std::shared_ptr<HAL::Image_ARGB_32>& picture) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bound_[image.get()] = picture;
    cv_.notify_all();
  }
  std::shared_ptr<HAL::Image_ARGB_32> wait_for(const Symbol_image* image)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches a binding made before the wait began. After 20 seconds the wait
    // gives up, so null means either a timeout or a picture bound as null.
    cv_.wait_for(lock, std::chrono::seconds(20), [&] { return bound_.count(image) != 0; });
    return bound_.count(image) ? bound_[image] : nullptr;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  // Keyed by address without owning the image, so the test has to keep the image alive while it
  // asks for it.
  std::map<const Symbol_image*, std::shared_ptr<HAL::Image_ARGB_32>> bound_;
};

} // namespace
