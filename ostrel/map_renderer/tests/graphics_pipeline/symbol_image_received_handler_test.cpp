// The waiter a symbol picture's download registers: one per symbol image
// and binder, so a second request for the same pair joins the first. The
// downloads themselves are in symbol_image_received_handler_concurrency_test.cpp.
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

// Checks what makes two waiters the same: handlers a and b, built from one pipeline, image and
// binder, must agree in key and identity, while c differs from them in its binder alone. The three
// then go into the manager's handler set, which has to treat the equal pair as one entry.
TEST(Symbol_image_received_handler, equal_pairs_share_a_key_and_an_identity)
{
  auto pipeline = Vector_pipeline::create();
  auto image = std::make_shared<Picture_marker_symbol>();
  auto binder = std::make_shared<Binder>();
  auto a = Symbol_image_received_handler::create(pipeline, image, binder);
  auto b = Symbol_image_received_handler::create(pipeline, image, binder);
  EXPECT_EQ(a->key(), b->key());
  EXPECT_EQ(a->identity(), b->identity());
  // A new binder is enough to change the identity, even with the same pipeline and image. Nothing
  // is asserted here about c's key.
  auto c = Symbol_image_received_handler::create(pipeline, image, std::make_shared<Binder>());
  EXPECT_NE(a->identity(), c->identity());
  // Three handlers go in and two stay: b falls together with a, and c is kept.
  Resource_request_manager::Handler_set set{a, b, c};
  EXPECT_EQ(2u, set.size()) << "one waiter per symbol image and binder";
}
