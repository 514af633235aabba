// A picture fetched from a server the test starts completes on the
// fetcher's thread while this thread keeps building the symbol's drawing
// form; the image lock keeps the two apart (ThreadSanitizer checks it).
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "curl_fetcher.h"
#include "hal/image_argb_32.h"
#include "test_http_server.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using map_renderer_test::Http_response;

std::vector<unsigned char> png_bytes(int width, int height)
{
  auto raw = hal::Image_ARGB_32::create(width, height)
                 ->get_raw_encoded_data(hal::Image_ARGB_32::png_encoder);
  return std::vector<unsigned char>(raw.begin(), raw.end());
}

TEST(Picture_download_concurrency, SlowAnswerArrivesWhileTheSymbolIsDrawn)
{
  const auto picture = png_bytes(40, 20);
  map_renderer_test::Test_http_server server([&](const std::string&) {
    Http_response r;
    r.content_type = "image/png";
    r.body = picture;
    return r;
  });
  server.hold([](const std::string& path) { return path == "/pin.png"; });

  auto symbol = mr::Picture_marker_symbol::create();
  symbol->from_JSON("{\"type\":\"wexoPMS\",\"url\":\"" + server.base_url() +
                    "/pin.png\",\"width\":12}");
  ASSERT_TRUE(symbol->image_download_required());

  std::atomic<bool> done{false};
  std::atomic<bool> taken{false};
  map_renderer_test::Curl_fetcher fetcher(1);
  fetcher.fetch(symbol->url(), [&](long status, std::vector<unsigned char> body) {
    if (status == 200)
      taken = symbol->take_downloaded_image(std::string(body.begin(), body.end()));
    done = true;
  });
  server.wait_for_held(1);
  // Nothing to draw yet; then draw on while the answer comes in.
  EXPECT_EQ(symbol->get_internal_symbol(mr::Symbol::display)->get_layer_count(), 0u);
  server.release_held();
  while (!done)
    (void)symbol->get_internal_symbol(mr::Symbol::display);
  fetcher.wait_idle();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(symbol->image_download_required());
  EXPECT_EQ(symbol->image()->width(), 40);
  // Not yet sized both ways: the picture's own size at the display's
  // conversion (the width given set the dpi aside).
  EXPECT_FLOAT_EQ(symbol->width(), 30);
  EXPECT_FLOAT_EQ(symbol->height(), 15);
  EXPECT_EQ(symbol->get_internal_symbol(mr::Symbol::display)->get_layer_count(), 1u);
}

} // namespace
