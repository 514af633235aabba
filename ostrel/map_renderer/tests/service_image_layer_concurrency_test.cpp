// The service image layer: when the pulse asks its host for an image (at
// rest, paced while animating or touched), what it asks for, and how the
// answer is shown, with a host fetching from the in-process test server.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in service_image_layer_test.cpp.

#include <gtest/gtest.h>

#include "service_image_layer_fixture.h"

namespace {

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

using mr::Service_image_layer;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Geometry::Point_2D;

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
