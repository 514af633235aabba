// Text symbols made on many threads at once still get glyph ids of their
// own, and measuring them shares the font factory's fonts safely.
#include "map_renderer/graphics_pipeline/text_symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Text_symbol_concurrency, glyph_ids_stay_distinct_across_threads)
{
  constexpr int threads = 8;
  constexpr int per_thread = 200;
  std::vector<std::vector<std::int32_t>> ids(threads);
  std::vector<double> widths(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i)
        ids[t].push_back(mr::Text_symbol::create()->glyph_id());
      auto symbol = mr::Text_symbol::create();
      symbol->set_font_name("DejaVu Sans");
      symbol->set_text("Concurrent label");
      widths[t] = symbol->get_inflate_envelope().get_width();
    });
  for (auto& thread : pool)
    thread.join();
  std::vector<std::int32_t> all;
  for (const auto& list : ids)
    all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (double width : widths)
    EXPECT_EQ(width, widths[0]);
  EXPECT_GT(widths[0], 0);
}

} // namespace
