// The kept arrays shared by threads: blocks taken and given back on many
// threads at once are never handed to two at a time, and what waits after
// stays within the bound.
#include "map_renderer/kept_arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

namespace ka = Wexo_ostrel::Map_renderer::Kept_arrays;

TEST(Kept_arrays_concurrency, threads_taking_and_giving_at_once_never_share_a_block)
{
  ka::release_kept();
  // Each thread fills its blocks with its own mark, checks it and gives
  // half of them back on a thread of their own: a block handed out twice
  // (a list change lost to a race) shows another thread's mark.
  constexpr int threads = 6, rounds = 100, held = 8;
  const std::size_t sizes[] = {16 * 1024, 24 * 1024, 64 * 1024};
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<int>> spoilt;
  for (int t = 0; t < threads; ++t)
    spoilt.push_back(std::async(std::launch::async, [&, t] {
      started.wait();
      int found = 0;
      const auto mark = static_cast<unsigned char>(t + 1);
      for (int r = 0; r < rounds; ++r) {
        const std::size_t size = sizes[(t + r) % 3];
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < held; ++i) {
          auto* block = static_cast<unsigned char*>(ka::take(size));
          std::memset(block, mark, size);
          blocks.push_back(block);
        }
        const auto check_and_give = [&](unsigned char* block) {
          if (std::any_of(block, block + size, [&](unsigned char b) { return b != mark; }))
            ++found;
          ka::give(block, size);
        };
        std::thread elsewhere([&] {
          for (int i = 0; i < held; i += 2)
            check_and_give(blocks[i]);
        });
        for (int i = 1; i < held; i += 2)
          check_and_give(blocks[i]);
        elsewhere.join();
      }
      return found;
    }));
  start.set_value();
  for (auto& f : spoilt)
    EXPECT_EQ(f.get(), 0);
  EXPECT_LE(ka::kept_bytes(), ka::kept_limit);
  if (ka::pooled()) {
    EXPECT_GT(ka::kept_bytes(), 0u);
  }
  ka::release_kept();
  EXPECT_EQ(ka::kept_bytes(), 0u);
}

} // namespace
