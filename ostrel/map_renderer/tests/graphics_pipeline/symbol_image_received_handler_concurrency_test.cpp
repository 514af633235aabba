// Pictures of symbols fetched from the in-process HTTP server: a PNG or
// JPEG is bound as decoded, anything else (a web page, no bytes, a 404, a
// picture past the size cap) binds the 32 x 32 download-error icon. The
// requests complete on the engine's tasks, hence the suite's name.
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

#include "symbol_image_received_handler_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Curl_fetcher;

using map_renderer_test::Http_response;

using map_renderer_test::Test_http_server;

using map_renderer_test::Test_map_service;

namespace {

std::vector<unsigned char> jpeg_of(int side)
{
  auto image = HAL::Image_ARGB_32::create(side, side);
  image->fill(0, 0, 255, 255);
  const auto bytes = image->get_raw_encoded_data(HAL::Image_ARGB_32::jpeg_encoder);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

Http_response answer(const std::string& path)
{
  Http_response r;
  if (path == "/pin.png") {
    r.content_type = "image/png";
    r.body = Test_map_service::solid_png(5, 3, {255, 0, 0});
  } else if (path == "/photo.jpg") {
    r.content_type = "image/jpeg";
    r.body = jpeg_of(6);
  } else if (path == "/page.html") {
    r.content_type = "text/html";
    const std::string html = "<html><body>not a picture</body></html>";
    r.body.assign(html.begin(), html.end());
  } else if (path == "/empty.png") {
    r.content_type = "image/png";
  } else if (path == "/huge.png") {
    r.content_type = "image/png";
    r.body = Test_map_service::solid_png(9000, 1, {0, 0, 255});
  } else if (path == "/many.png") {
    r.content_type = "image/png";
    // Each side allowed, 16.8 M pixels not.
    static const auto many = Test_map_service::solid_png(4097, 4097, {0, 0, 255});
    r.body = many;
  } else {
    r.status = 404;
  }
  return r;
}

// Fetches for the manager as a map's host would.
class Host : public Resource_request_callback {
public:
  Host(std::string base, std::weak_ptr<Resource_request_manager> manager)
      : base_(std::move(base)), manager_(std::move(manager))
  {
  }
  void request_resource(const std::string& url) override
  {
    std::vector<unsigned char> body;
    const long status = Curl_fetcher::get(base_ + url, body);
    auto manager = manager_.lock();
    if (!manager)
      return;
    if (status == 200)
      manager->on_resource_available(url, Resource(std::move(body)));
    else
      manager->on_resource_unavailable(url);
  }

private:
  std::string base_;
  std::weak_ptr<Resource_request_manager> manager_;
};
} // namespace

TEST(Symbol_image_received_handler_concurrency, downloads_bind_their_picture_or_the_error_icon)
{
  // A live map keeps the engine's schedulers, on which requests run, up.
  const auto map = map_renderer_test::make_map();
  Test_http_server server(answer);
  auto pipeline = Vector_pipeline::create();
  auto manager = std::make_shared<Resource_request_manager>();
  manager->initialize(std::make_shared<Host>(server.base_url(), manager));
  pipeline->set_resource_request_manager(manager);
  auto binder = std::make_shared<Binder>();

  struct Case {
    const char* path;
    int width, height; // 32 x 32 is the icon
  } cases[] = {{"/pin.png", 5, 3},     {"/photo.jpg", 6, 6},  {"/page.html", 32, 32},
               {"/empty.png", 32, 32}, {"/gone.png", 32, 32}, {"/huge.png", 32, 32},
               {"/many.png", 32, 32}};
  std::vector<std::shared_ptr<Picture_marker_symbol>> symbols;
  for (const auto& c : cases) {
    auto symbol = std::make_shared<Picture_marker_symbol>();
    symbol->set_url(c.path);
    symbols.push_back(symbol);
  }
  // The symbols carry relative URLs (the host adds the server): fetchable
  // only as the host sees them, so bind through the handler directly.
  for (std::size_t i = 0; i < symbols.size(); ++i)
    manager->get_or_request_resource(
        cases[i].path, Symbol_image_received_handler::create(pipeline, symbols[i], binder));
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    auto picture = binder->wait_for(symbols[i].get());
    ASSERT_TRUE(picture && picture->has_data());
    EXPECT_EQ(cases[i].width, picture->width());
    EXPECT_EQ(cases[i].height, picture->height());
  }
  EXPECT_EQ(1, server.request_count("/huge.png"));
}

TEST(Symbol_image_received_handler_concurrency,
     the_pipeline_binds_a_picture_symbol_through_its_requests)
{
  // A live map keeps the engine's schedulers, on which requests run, up.
  const auto map = map_renderer_test::make_map();
  Test_http_server server(answer);
  auto pipeline = Vector_pipeline::create();
  auto manager = std::make_shared<Resource_request_manager>();
  manager->initialize(std::make_shared<Host>("", manager));
  pipeline->set_resource_request_manager(manager);
  auto binder = std::make_shared<Binder>();
  auto symbol = std::make_shared<Picture_marker_symbol>();
  symbol->set_url(server.base_url() + "/pin.png");
  ASSERT_TRUE(symbol->image_download_required());
  pipeline->bind_symbol_resources(std::static_pointer_cast<Symbol>(symbol),
                                  std::static_pointer_cast<Symbol_resource_bind>(binder));
  auto picture = binder->wait_for(symbol.get());
  ASSERT_TRUE(picture);
  EXPECT_EQ(5, picture->width());

  // Cached now: a second symbol of the URL gets its picture at once.
  auto again = std::make_shared<Picture_marker_symbol>();
  again->set_url(symbol->url());
  pipeline->bind_symbol_resources(std::static_pointer_cast<Symbol>(again),
                                  std::static_pointer_cast<Symbol_resource_bind>(binder));
  ASSERT_TRUE(again->image());
  EXPECT_EQ(5, again->image()->width());
}

TEST(Symbol_image_received_handler_concurrency,
     a_composite_binds_every_member_and_tells_whether_all_are_there)
{
  const auto map = map_renderer_test::make_map();
  Test_http_server server(answer);
  auto pipeline = Vector_pipeline::create();
  auto binder = std::make_shared<Binder>();
  const auto bind = [&](const std::shared_ptr<Symbol>& symbol) {
    return pipeline->bind_symbol_resources(symbol,
                                           std::static_pointer_cast<Symbol_resource_bind>(binder));
  };
  auto waiting = std::make_shared<Picture_marker_symbol>();
  waiting->set_url(server.base_url() + "/pin.png");
  auto marker = std::static_pointer_cast<Symbol>(
      Simple_marker_symbol::create(Simple_marker_symbol::Style::circle, 8, {255, 0, 0, 255}));

  // Nothing can fetch the picture yet: it is still to come.
  EXPECT_FALSE(bind(std::static_pointer_cast<Symbol>(waiting)));
  EXPECT_TRUE(bind(marker)) << "nothing to fetch";
  EXPECT_TRUE(bind(nullptr));

  auto manager = std::make_shared<Resource_request_manager>();
  manager->initialize(std::make_shared<Host>("", manager));
  pipeline->set_resource_request_manager(manager);
  EXPECT_FALSE(bind(std::static_pointer_cast<Symbol>(waiting))) << "requested, not there yet";
  ASSERT_TRUE(binder->wait_for(waiting.get()));

  // A composite whose first member is still pending still binds the next
  // (cached by now, so set during the call) and answers false.
  auto pending = std::make_shared<Picture_marker_symbol>();
  pending->set_url(server.base_url() + "/photo.jpg");
  auto cached = std::make_shared<Picture_marker_symbol>();
  cached->set_url(waiting->url());
  auto composite = std::make_shared<Composite_symbol>();
  composite->add_symbol(pending);
  composite->add_symbol(cached);
  composite->add_symbol(marker);
  EXPECT_FALSE(bind(std::static_pointer_cast<Symbol>(composite)));
  ASSERT_TRUE(cached->image());
  EXPECT_EQ(5, cached->image()->width());
  ASSERT_TRUE(binder->wait_for(pending.get()));

  // Once every picture is there, it answers true.
  auto again = std::make_shared<Composite_symbol>();
  auto both = std::make_shared<Picture_marker_symbol>();
  both->set_url(pending->url());
  again->add_symbol(both);
  again->add_symbol(cached);
  EXPECT_TRUE(bind(std::static_pointer_cast<Symbol>(again)));
  ASSERT_TRUE(both->image());
  EXPECT_EQ(6, both->image()->width());
}
