// The service image layer: when the pulse asks its host for an image (at
// rest, paced while animating or touched), what it asks for, and how the
// answer is shown, with a host fetching from the in-process test server.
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

std::shared_ptr<mr::Spatial_reference> reference()
{
  return std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "mercator", 3857);
}

// A view of width x height pixels at `upp` units a pixel centred on (cx, cy).
std::shared_ptr<mr::Display_properties> view(int width, int height, double upp, double cx = 0,
                                             double cy = 0, double rotation = 0)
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

TEST_F(Service_image_test, CreateAndInitializeRefuseWhatCannotWork)
{
  try {
    Service_image_layer::create(nullptr, nullptr);
    FAIL() << "made without a callback";
  } catch (const Wexo_ostrel::Common::Null_ptr_exception& e) {
    EXPECT_STREQ(e.message(), "Request callback pointer must not be null.");
    EXPECT_EQ(e.component(), 11u);
  }
  auto l = Service_image_layer::create(nullptr, std::make_shared<Plain_host>(host));
  EXPECT_EQ(l->type(), mr::Layer::Type::service_image);
  EXPECT_FALSE(l->initialize(reference(), Envelope_2D(5, 0, 5, 10), nullptr,
                             Service_image_layer::wrap_around));
  EXPECT_FALSE(
      l->initialize(nullptr, Envelope_2D(0, 0, 5, 10), nullptr, Service_image_layer::wrap_around));
  EXPECT_FALSE(l->is_initialized());
  EXPECT_FALSE(l->request_pending());
  ASSERT_TRUE(l->initialize(reference(), Envelope_2D(0, 0, 5, 10), nullptr,
                            Service_image_layer::wrap_around));
  EXPECT_TRUE(l->supports_wrap_around());
  EXPECT_TRUE(l->request_pending());
  EXPECT_THROW(l->initialize(reference(), Envelope_2D(0, 0, 5, 10), nullptr,
                             Service_image_layer::wrap_around),
               Wexo_ostrel::Common::Invalid_call_exception);
}

TEST_F(Service_image_test, RequestsCoverTheVisibleBoundsAtTheLayersPixelDensity)
{
  make(false);
  auto d = view(1000, 600, 2.0, 5000, 3000);
  pulse(d);
  host->wait_for(1);
  auto a = host->asked().back();
  EXPECT_EQ(a.width, 1000);
  EXPECT_EQ(a.height, 600);
  EXPECT_NEAR(a.xmin, 4000, 1e-6);
  EXPECT_NEAR(a.ymin, 2400, 1e-6);
  EXPECT_NEAR(a.xmax - a.xmin, 2000, 1e-6);
  EXPECT_NEAR(a.ymax - a.ymin, 1200, 1e-6);

  // Half the device density: half as many pixels over the same extent.
  layer->set_render_pixels_per_inch(48.0f);
  d->set_view_changed(true);
  pulse(d);
  d->set_view_changed(false);
  pulse(d);
  host->wait_for(2);
  a = host->asked().back();
  EXPECT_EQ(a.width, 500);
  EXPECT_EQ(a.height, 300);
  EXPECT_NEAR(a.xmax - a.xmin, 2000, 1e-6);
  EXPECT_NEAR(a.ymax - a.ymin, 1200, 1e-6);
}

TEST_F(Service_image_test, RotatedRequestsAskForTheUnrotatedViewAroundItsCentre)
{
  make(true);
  pulse(view(400, 200, 1.0, 100, 50, 30));
  host->wait_for(1);
  const auto a = host->asked().back();
  EXPECT_EQ(a.width, 400);
  EXPECT_EQ(a.height, 200);
  EXPECT_NEAR((a.xmin + a.xmax) / 2, 100, 1e-6);
  EXPECT_NEAR((a.ymin + a.ymax) / 2, 50, 1e-6);
  EXPECT_NEAR(a.xmax - a.xmin, 400, 1e-6);
  EXPECT_EQ(a.rotation, 30);
}

TEST_F(Service_image_test, APanRequestsOnceAfterItStops)
{
  make(false);
  auto d = view(100, 100, 1.0);
  for (int i = 0; i < 5; ++i) {
    d->center_at(Point_2D(i * 10.0, 0));
    d->set_view_changed(true);
    pulse(d);
  }
  EXPECT_TRUE(host->asked().empty());
  d->set_view_changed(false);
  pulse(d);
  host->wait_for(1);
  pulse(d);
  pulse(d);
  EXPECT_EQ(host->asked().size(), 1u);
  EXPECT_NEAR(host->asked()[0].xmin, 40 - 50, 1e-6);
}

TEST_F(Service_image_test, TimersPaceRequestsWhileAnimatingOrTouched)
{
  const struct {
    bool animating;
    double seconds;
    std::size_t requests;
  } cases[] = {{true, 3.0, 2}, {false, 4.5, 2}};
  for (const auto& c : cases) {
    host = std::make_shared<Image_host>();
    make(false);
    layer->m_animation_request_timer.set_duration(1.1);
    layer->m_interaction_request_timer.set_duration(2.0);
    auto d = view(100, 100, 1.0);
    if (c.animating)
      d->change_animating(1);
    else
      d->set_interacting(true);
    for (double t = 0; t < c.seconds; t += 0.1) {
      d->center_at(Point_2D(t * 100, 0));
      d->set_view_changed(true);
      pulse(d);
      clock.clock->advance(0.1);
    }
    // Each request is a task; give them time to reach the host.
    if (c.requests > 0)
      host->wait_for(c.requests);
    EXPECT_EQ(host->asked().size(), c.requests) << (c.animating ? "animating" : "interacting");
  }
}

// With the test server answering.
class Service_image_served_concurrency : public Service_image_test {
protected:
  void SetUp() override
  {
    host->base_url = server.base_url();
    host->fetcher = std::make_unique<Curl_fetcher>(2);
  }
  void TearDown() override
  {
    Service_image_test::TearDown();
    host->fetcher.reset();
    server.stop();
  }
  Test_map_service service;
  Test_http_server server{[this](const std::string& t) { return service(t); }};
};

TEST_F(Service_image_served_concurrency, TheAnswerIsShownAndTheSameViewAsksNoMore)
{
  make(false);
  auto d = view(300, 200, 2.0, 1000, 1000);
  EXPECT_FALSE(pulse(d));
  EXPECT_TRUE(layer->processing_());
  host->wait_for(1);
  EXPECT_FALSE(layer->processing_());
  EXPECT_TRUE(pulse(d)); // the new image
  EXPECT_FALSE(pulse(d));
  EXPECT_EQ(host->asked().size(), 1u);
  EXPECT_EQ(server.request_count("/export"), 1);
  // 300 x 200 pixels: two columns of chunks, one row.
  const auto chunks = layer->chunks();
  ASSERT_EQ(chunks.size(), 2u);
  const auto* p = reinterpret_cast<const unsigned char*>(chunks[0].bitmap->getAddr32(10, 10));
  const auto c = Test_map_service::export_color({700, 800, 1300, 1200});
  EXPECT_EQ(p[0], c.r);
  EXPECT_EQ(p[1], c.g);
  EXPECT_EQ(p[2], c.b);
}

TEST_F(Service_image_served_concurrency, AnswersWithoutAnImageEndTheRequestToo)
{
  make(false);
  pulse(view(100, 100, 1.0));
  host->wait_for(1);
  ASSERT_TRUE(layer->has_image());

  // Bytes that are no image keep the image; no bytes clear it. Either
  // way the request is over.
  server.hold([](const std::string&) { return true; });
  auto moved = view(100, 100, 2.0);
  moved->set_view_changed(true);
  pulse(moved);
  moved->set_view_changed(false);
  pulse(moved);
  ASSERT_TRUE(layer->processing_());
  const char junk[] = "not an image";
  EXPECT_FALSE(layer->set_image(0, 0, 1, 1, junk, int(sizeof junk), 0));
  EXPECT_TRUE(layer->has_image());
  EXPECT_FALSE(layer->processing_());
  moved = view(100, 100, 4.0);
  moved->set_view_changed(true);
  pulse(moved);
  moved->set_view_changed(false);
  pulse(moved);
  ASSERT_TRUE(layer->processing_());
  EXPECT_FALSE(layer->set_image(0, 0, 1, 1, nullptr, 0, 0));
  EXPECT_FALSE(layer->processing_());
  server.release_held();
  host->wait_for(3);

  // A host that throws: the request is asked again at the next pulse.
  host->throw_now = true;
  auto d = view(100, 100, 3.0);
  d->set_view_changed(true);
  pulse(d);
  d->set_view_changed(false);
  pulse(d);
  host->wait_for(4);
  // The failed fetch is handed back on the host's thread.
  EXPECT_TRUE(gavlin_test::wait_until("the failed fetch to be handed back",
                                      [&] { return layer->request_pending(); }));
  EXPECT_FALSE(layer->processing_());
  host->throw_now = false;
  pulse(d);
  host->wait_for(5);
  EXPECT_EQ(host->asked().size(), 5u);
}

TEST_F(Service_image_served_concurrency, ARotatedAnswerIsTurnedBackNorthUp)
{
  make(true);
  const auto png = Test_map_service::solid_png(400, 200, {10, 20, 30});
  // m = 800 / 400 = 2 units a pixel; 200 x 400 pixels after the turn.
  ASSERT_TRUE(layer->set_image(0, 0, 800, 400, png.data(), int(png.size()), 90));
  const auto chunks = layer->chunks();
  ASSERT_EQ(chunks.size(), 2u); // one column, two rows
  EXPECT_NEAR(chunks[0].envelope.xmin, 400 - 200, 1e-9);
  EXPECT_NEAR(chunks[1].envelope.ymax, 200 + 400, 1e-9);
  EXPECT_NEAR(chunks[0].envelope.get_width(), 512, 1e-9);

  auto rotated = Service_image_layer::rotate_bitmap_(chunks[0].bitmap, 90);
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->width(), 256);
  auto wide = std::make_shared<SkBitmap>();
  wide->setConfig(SkBitmap::kARGB_8888_Config, 400, 200);
  wide->allocPixels();
  wide->eraseARGB(255, 1, 2, 3);
  auto turned = Service_image_layer::rotate_bitmap_(wide, 90);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->width(), 200);
  EXPECT_EQ(turned->height(), 400);
  const auto* p = reinterpret_cast<const unsigned char*>(turned->getAddr32(100, 200));
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 255);
}

} // namespace
