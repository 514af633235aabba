// The glyph store: atlas or own mosaic by size, the fill patterns, release
// and prepare, uploads on llvmpipe, and glyph requests racing for one key.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in textures_manager_test.cpp.

#include <gtest/gtest.h>

#include "textures_manager_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using Common::Fixed_128;

TEST(Textures_manager_concurrency, threads_asking_for_one_key_store_it_once)
{
  auto m = Textures_manager::create();
  ASSERT_TRUE(m->initialize());
  const Fixed_128 key(7, 7, 7, 7);
  std::atomic<int> calls{0};
  std::atomic<bool> go{false};
  std::vector<std::shared_ptr<Texture_glyph>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      got[t] = m->get_marker_glyph(key, true, keyed_image_of(key, 16, 16, &calls),
                                   Textures_manager::storage_atlas);
      // Workers release glyphs they no longer need while others add.
      if (t % 2 == 1)
        m->get_marker_glyph(Fixed_128(8, 0, 0, std::uint32_t(t)), false,
                            keyed_image_of(Fixed_128(8, 0, 0, std::uint32_t(t)), 4, 4),
                            Textures_manager::storage_own)
            ->release();
    });
  go = true;
  std::thread releaser([&] {
    for (int i = 0; i < 50; ++i)
      m->release_graphics_hardware_resources(nullptr);
  });
  for (auto& t : threads)
    t.join();
  releaser.join();
  EXPECT_GE(calls.load(), 1);
  for (const auto& g : got)
    EXPECT_EQ(got[0], g);
  ASSERT_TRUE(got[0]->mosaic());
  EXPECT_TRUE(got[0]->mosaic()->has_glyph(key));
  EXPECT_EQ(1u, stored_glyphs(*m));
}

TEST(Textures_manager_concurrency, workers_add_glyphs_while_the_render_thread_prepares)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto m = Textures_manager::create();
  ASSERT_TRUE(m->initialize());
  constexpr int per_thread = 200;
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        const Fixed_128 key(3, std::uint32_t(t), std::uint32_t(i), 0);
        m->get_marker_glyph(key, i % 3 == 0, keyed_image_of(key, 4 + i % 20, 4 + i % 13),
                            Textures_manager::storage_atlas);
      }
      ++done;
    });
  while (done.load() < 4)
    m->prepare(device);
  for (auto& w : workers)
    w.join();
  m->prepare(device);
  EXPECT_EQ(std::size_t(4 * per_thread), stored_glyphs(*m));
  for (std::size_t i = 0; i < m->mosaic_count(); ++i) {
    EXPECT_TRUE(m->mosaic(i)->texture());
    EXPECT_TRUE(m->mosaic(i)->pending_updates().empty());
  }
}
