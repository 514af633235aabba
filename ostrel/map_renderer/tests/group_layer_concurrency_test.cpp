// Group layers: refusals, inheritance passed down, binding of children,
// snapshot copies, and the group under a drawing map and a busy host.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in group_layer_test.cpp.

#include <gtest/gtest.h>

#include "group_layer_fixture.h"

namespace {

using map_renderer_test::Fake_map;

using map_renderer_test::Plain_layer;

using map_renderer_test::Test_layer;

using Wexo_ostrel::Geometry::Envelope_2D;

using Wexo_ostrel::Map_renderer::Group_layer;

using Wexo_ostrel::Map_renderer::Group_layer_2D;

using Wexo_ostrel::Map_renderer::Layer;

// Runs the work on a thread and aborts the test program when it does not
// finish: a deadlock must fail, not hang.
template <class F>
void run_or_abort(F f, const char* what)
{
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: %s\n", what);
    std::abort();
  }
  done.get();
}

TEST(Group_layer_2D_concurrency, ClearWhileTheMapWorksOnTheGroupDoesNotDeadlock)
{
  auto m = std::make_shared<Fake_map>();
  auto g = group();
  m->watched = g;
  ASSERT_TRUE(g->bind_to_map_(m));
  run_or_abort(
      [&] {
        std::atomic<bool> stop{false};
        std::thread pulse([&] {
          while (!stop)
            m->pulse(); // the map locks the group under its state mutex
        });
        for (int i = 0; i < 2000; ++i) {
          g->add_layer(std::make_shared<Test_layer>());
          g->add_layer(std::make_shared<Test_layer>());
          g->clear();
        }
        stop = true;
        pulse.join();
      },
      "clear against the map's state mutex");
  EXPECT_EQ(m->resets, 6000);
}

TEST(Group_layer_2D_concurrency, ExtentAndBindingHooksWhileTheHostEditsChildren)
{
  auto g = group();
  auto m = std::make_shared<Fake_map>();
  std::vector<std::shared_ptr<Test_layer>> pool;
  // Children without extents keep the cache empty, so every full_extent
  // call walks the children.
  for (int i = 0; i < 16; ++i)
    pool.push_back(std::make_shared<Test_layer>());
  run_or_abort(
      [&] {
        std::atomic<bool> stop{false};
        std::thread reader([&] {
          while (!stop) {
            g->full_extent();
            g->bind_to_map_(m);
            g->unbind_from_map_(false);
            g->supports_wrap_around();
          }
        });
        for (int i = 0; i < 3000; ++i) {
          try {
            g->add_layer(pool[i % 16]);
          } catch (const Common::Internal_error_exception&) {
            // the child was still bound to the map from an earlier round
          }
          if (g->layer_count() > 8)
            g->remove_layer(0);
        }
        stop = true;
        reader.join();
      },
      "full extent and binding hooks against add and remove");
  g->unbind_from_map_(true);
  g->clear();
  for (const auto& l : pool)
    EXPECT_FALSE(l->is_bound());
}

} // namespace
