// Fixtures shared by service_image_layer_test.cpp and service_image_layer_concurrency_test.cpp.
#pragma once

#include "map_renderer/service_image_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/exception.h"
#include "curl_fetcher.h"
#include "task_schedulers.h"
#include "fake_clock.h"
#include "fake_spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "platform/sk_bitmap.h"
#include "test_http_server.h"
#include "test_map_service.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

using mr::Service_image_layer;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Geometry::Point_2D;

struct Asked {
  int width, height;
  double xmin, ymin, xmax, ymax, rotation;
};

// Records each request; with a server it fetches the export and answers
// through set_image as the public layers do.
class Image_host : public Service_image_layer::Image_request_callback,
                   public Service_image_layer::Image_request_callback_rotated {
public:
  void request_image(int w, int h, double xmin, double ymin, double xmax, double ymax,
                     const mr::Time_extent&) override
  {
    record_({w, h, xmin, ymin, xmax, ymax, 0.0});
  }
  void request_image(int w, int h, double xmin, double ymin, double xmax, double ymax,
                     double rotation, const mr::Time_extent&) override
  {
    record_({w, h, xmin, ymin, xmax, ymax, rotation});
  }

  std::vector<Asked> asked()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  // Until `n` requests have been made and answered. A request that never
  // comes ends the test as failed instead of hanging it.
  void wait_for(std::size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, gavlin_test::wait_limit, [&] { return asked_.size() >= n; }))
      throw std::runtime_error("asked " + std::to_string(asked_.size()) + " times, expected " +
                               std::to_string(n));
    lock.unlock();
    if (fetcher)
      fetcher->wait_idle();
  }

  std::weak_ptr<Service_image_layer> layer;
  std::string base_url;
  std::unique_ptr<Curl_fetcher> fetcher;
  std::atomic<bool> throw_now{false};

private:
  // The fetch is queued before the request is counted, so that a test that
  // saw the count and then waits for the fetcher waits for this fetch too.
  void record_(const Asked& a)
  {
    if (!throw_now && fetcher) {
      char url[512];
      std::snprintf(url, sizeof url, "%s/export?bbox=%.6f,%.6f,%.6f,%.6f&size=%d,%d&rotation=%g",
                    base_url.c_str(), a.xmin, a.ymin, a.xmax, a.ymax, a.width, a.height,
                    a.rotation);
      fetcher->fetch(url, [this, a](long status, std::vector<unsigned char> body) {
        if (auto l = layer.lock())
          l->set_image(a.xmin, a.ymin, a.xmax, a.ymax, status == 200 ? body.data() : nullptr,
                       status == 200 ? int(body.size()) : 0, a.rotation);
      });
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_.push_back(a);
      cv_.notify_all();
    }
    if (throw_now)
      throw std::runtime_error("host failed");
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Asked> asked_;
};

// Only the plain form, for the north-up requests.
class Plain_host : public Service_image_layer::Image_request_callback {
public:
  explicit Plain_host(std::shared_ptr<Image_host> to) : to_(std::move(to)) {}
  void request_image(int w, int h, double xmin, double ymin, double xmax, double ymax,
                     const mr::Time_extent& t) override
  {
    static_cast<Service_image_layer::Image_request_callback&>(*to_).request_image(w, h, xmin, ymin,
                                                                                  xmax, ymax, t);
  }

private:
  std::shared_ptr<Image_host> to_;
};

inline std::shared_ptr<mr::Spatial_reference> reference()
{
  return std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "mercator", 3857);
}

// A view of width x height pixels at `upp` units a pixel centred on (cx, cy).
inline std::shared_ptr<mr::Display_properties>
view(int width, int height, double upp, double cx = 0, double cy = 0, double rotation = 0)
{
  auto d = mr::Display_properties::create(1.0, Point_2D(cx, cy), upp * 96.0, rotation, width,
                                          height, 96);
  d->set_view_changed(false);
  return d;
}

class Service_image_test : public testing::Test {
protected:
  void make(bool rotated)
  {
    std::shared_ptr<Service_image_layer::Image_request_callback_base> callback;
    if (rotated)
      callback =
          std::static_pointer_cast<Service_image_layer::Image_request_callback_rotated>(host);
    else
      callback = std::make_shared<Plain_host>(host);
    layer = Service_image_layer::create(nullptr, callback);
    host->layer = layer;
    ASSERT_TRUE(layer->initialize(reference(), Envelope_2D(-1e6, -1e6, 1e6, 1e6), nullptr,
                                  Service_image_layer::no_wrap_around));
  }
  bool pulse(const std::shared_ptr<mr::Display_properties>& d)
  {
    std::shared_ptr<mr::Drawable::Render_properties> rp;
    return layer->prepare(rp, d);
  }
  void TearDown() override
  {
    if (host->fetcher)
      host->fetcher->wait_idle();
  }

  // Requests go out on the engine's tasks; without a map the test keeps
  // their schedulers, and outlives the layer and host with them.
  gavlin_test::Task_schedulers schedulers;
  map_renderer_test::Installed_fake_clock clock;
  std::shared_ptr<Image_host> host = std::make_shared<Image_host>();
  std::shared_ptr<Service_image_layer> layer;
};

} // namespace
