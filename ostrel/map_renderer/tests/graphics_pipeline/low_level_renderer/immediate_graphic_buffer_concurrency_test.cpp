// The immediate graphic buffer on a real vertex buffer (llvmpipe): repack
// sizes, the two apply types and their pending flags, blocks patched in
// place checked word for word against each sequence's own vertices, a
// world-origin move, the throttle, and an application thread changing
// sequences while the render thread applies.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in immediate_graphic_buffer_test.cpp.

#include <gtest/gtest.h>

#include "immediate_graphic_buffer_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Test_sequence;

class Immediate_buffer_concurrency : public Immediate_buffer_test {};

TEST_F(Immediate_buffer_concurrency, no_update_is_lost)
{
  std::vector<std::shared_ptr<Test_sequence>> kept;
  for (int i = 0; i < 20; ++i) {
    kept.push_back(quads(1 + i % 4, i));
    kept.back()->add_to_buffer(buffer_);
  }
  std::atomic<bool> done{false};
  std::thread app([&] {
    for (int round = 0; round < 200; ++round) {
      auto& s = kept[std::size_t(round) % kept.size()];
      switch (round % 4) {
      case 0:
        s->move_map_coordinates({0.5, 0});
        break;
      case 1: {
        auto fresh = quads(1 + round % 7, round);
        s->transfer_vertices(*fresh);
        break;
      }
      case 2:
        s->remove_from_buffer();
        break;
      default:
        s->add_to_buffer(buffer_);
        break;
      }
    }
    done = true;
  });
  while (!done.load())
    visit();
  app.join();
  visit();
  visit();
  EXPECT_EQ(0, buffer_->pending_flags());
  expect_blocks_match();
}
