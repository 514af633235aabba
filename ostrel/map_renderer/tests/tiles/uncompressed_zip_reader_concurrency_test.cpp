// Uncompressed_zip_reader on archives written by the fixture generator:
// Python's zipfile for the ordinary ones, hand-written structures for ZIP64,
// data descriptors, comments and deflated entries.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in uncompressed_zip_reader_test.cpp.
#include "map_renderer/tiles/uncompressed_zip_reader.h"

#include <gtest/gtest.h>

#include <thread>

#include "tile_cache_fixtures.h"

namespace {

using tile_cache_test::file_bytes;

using tile_cache_test::fixture;

using Wexo_ostrel::Map_renderer::Uncompressed_zip_reader;

TEST(Uncompressed_zip_reader_concurrency, TwoThreadsReadIndependently)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("packages/cache.tpk")));
  const std::string names[2] = {"layers/conf.xml", "layers/conf.cdi"};
  const std::vector<std::uint8_t> expected[2] = {file_bytes(fixture("folder/Layers/conf.xml")),
                                                 file_bytes(fixture("folder/Layers/conf.cdi"))};
  bool same[2] = {false, false};
  {
    // Both streams are open at the same time, read in small steps.
    auto a = zip->open_file(names[0]);
    auto b = zip->open_file(names[1]);
    ASSERT_TRUE(a && b);
    std::unique_ptr<Wexo_ostrel::Common::Stream>* streams[2] = {&a, &b};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        std::vector<std::uint8_t> got;
        std::uint8_t chunk[7];
        for (int n; (n = (*streams[t])->read_data(chunk, 7)) > 0;)
          got.insert(got.end(), chunk, chunk + n);
        same[t] = got == expected[t];
      });
    for (auto& th : threads)
      th.join();
  }
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
  EXPECT_EQ(zip->pooled_stream_count(), 2u);
}

} // namespace
