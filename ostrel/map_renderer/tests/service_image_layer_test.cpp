// The service image layer: when the pulse asks its host for an image (at
// rest, paced while animating or touched), what it asks for, and how the
// answer is shown, with a host fetching from the in-process test server.

#include <gtest/gtest.h>

#include "service_image_layer_fixture.h"

namespace {

using map_renderer_test::Curl_fetcher;
using map_renderer_test::Test_http_server;
using map_renderer_test::Test_map_service;
using mr::Service_image_layer;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;

// Checks when a layer asks its host for an image and with which size, box and rotation. The
// fixture supplies the host, the layer, the views and a clock the tests advance by hand. Most
// tests set the view, pulse the layer, then read the recorded requests. A request reaches the host
// on a task of its own, so wait_for must come before the record is read.
TEST_F(Service_image_test, CreateAndInitializeRefuseWhatCannotWork)
{
  // Caught by hand rather than with EXPECT_THROW, so that the message and component can be checked
  // too.
  try {
    Service_image_layer::create(nullptr, nullptr);
    FAIL() << "made without a callback";
  } catch (const Wexo_ostrel::Common::Null_ptr_exception& e) {
    EXPECT_STREQ(e.message(), "Request callback pointer must not be null.");
    EXPECT_EQ(e.component(), 11u);
  }
  auto l = Service_image_layer::create(nullptr, std::make_shared<Plain_host>(host));
  EXPECT_EQ(l->type(), mr::Layer::Type::service_image);
  // An envelope of zero width (both x values 5) is refused. A refusal returns false and leaves the
  // layer uninitialized, so the valid call further down can still succeed; only a call after that
  // success throws.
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
  // 1000 by 600 pixels at 2 units each cover 2000 by 1200 units, so around (5000, 3000) the box
  // starts at (5000 - 1000, 3000 - 600).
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
  // The bounds of the turned view would be about 446 wide (400 cos 30 + 200 sin 30); 400 shows
  // that the box is left unturned and the angle is sent separately.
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
  // The last centre is x = 40 and half the width is 50, so the box starts at -10: the request is
  // for where the pan ended.
  EXPECT_NEAR(host->asked()[0].xmin, 40 - 50, 1e-6);
}

TEST_F(Service_image_test, TimersPaceRequestsWhileAnimatingOrTouched)
{
  const struct {
    bool animating;
    double seconds;
    // Steps of 0.1 s reach 1.1 and 2.2 within 3 s, and 2.0 and 4.0 within 4.5 s, hence two
    // requests each.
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
      // Kept true on every pulse, so that the view is never at rest and only the timers can cause
      // a request.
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

} // namespace
