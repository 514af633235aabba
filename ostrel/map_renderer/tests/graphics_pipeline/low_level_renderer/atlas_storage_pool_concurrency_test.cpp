// Atlases made and dropped on several threads at once through one storage
// pool all start clear, and the pool keeps no more than its bound.
#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "atlas_mosaic_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace atlas_test;

TEST(Atlas_storage_pool_concurrency, atlases_made_and_dropped_on_several_threads_all_start_clear)
{
  auto pool = std::make_shared<Atlas_storage_pool>(3);
  std::vector<int> dirty_starts(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        auto mosaic = Texture_mosaic::create(128, 128, (i % 2) != 0, pool);
        if (painted(*mosaic) != 0)
          ++dirty_starts[std::size_t(t)];
        fill(*mosaic, 8 + i, static_cast<unsigned char>(10 + t));
      }
    });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(dirty_starts[std::size_t(t)], 0) << "thread " << t;
  EXPECT_LE(pool->kept(), 3u);
}
