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

// A group refused as a child of its own child, while the parent hands its
// visibility and opacity down to that child on another thread: the check
// reads the parent's list, whose mutex the parent holds as it reaches for
// the child's.
TEST(Group_layer_2D_concurrency, AParentRefusedByItsChildWhileItPassesItsStateDownDoesNotDeadlock)
{
  auto parent = group(), child = group();
  parent->add_layer(child);
  child->add_layer(std::make_shared<Test_layer>());
  run_or_abort(
      [&] {
        std::atomic<bool> stop{false};
        std::thread passing([&] {
          for (int i = 0; !stop; ++i) {
            parent->set_visible(i % 2 == 0);
            parent->set_opacity(i % 2 == 0 ? 0.5f : 1.0f);
          }
        });
        int refused = 0;
        for (int i = 0; i < 20000; ++i) {
          try {
            child->add_layer(parent);
          } catch (const Common::Invalid_argument_exception&) {
            ++refused;
          }
        }
        stop = true;
        passing.join();
        EXPECT_EQ(refused, 20000);
      },
      "a refused parent against its state passed down");
  EXPECT_EQ(child->layer_count(), 1);
}

// Two groups nested in each other at the same moment: one nesting wins,
// the other is refused, and neither waits for the other for good.
TEST(Group_layer_2D_concurrency, TwoGroupsNestedInEachOtherAtOnceTakeOneAndRefuseTheOther)
{
  run_or_abort(
      [&] {
        for (int round = 0; round < 2000; ++round) {
          auto a = group(), b = group();
          std::atomic<int> ready{0};
          auto nest = [&ready](const std::shared_ptr<Group_layer_2D>& into,
                               const std::shared_ptr<Group_layer_2D>& added) {
            ++ready;
            while (ready < 2) {
            }
            try {
              into->add_layer(added);
              return true;
            } catch (const Common::Invalid_argument_exception&) {
              return false;
            }
          };
          auto other = std::async(std::launch::async, nest, b, a);
          const bool a_took_b = nest(a, b);
          const bool b_took_a = other.get();
          ASSERT_NE(a_took_b, b_took_a) << "round " << round;
          EXPECT_EQ(a->layer_count() + b->layer_count(), 1);
        }
      },
      "two groups nested in each other at once");
}

} // namespace
