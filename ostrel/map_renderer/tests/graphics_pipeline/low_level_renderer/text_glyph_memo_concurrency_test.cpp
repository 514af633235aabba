// Threads drawing texture-font texts into one map from the glyphs each
// remembers while another thread stores and removes other glyphs, which
// empties every memo at its next use: each build still draws what the
// textures give. Built into the module's concurrency test program, which
// the ThreadSanitizer tree runs.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "geometry/point.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

// Builds the symbol with the same arguments on each call and joins the vertex words of the group's
// members in order, so two results for one symbol can be compared word for word. No group gives an
// empty vector.
std::vector<std::uint32_t> words_of(const Sequence_factory& factory,
                                    const std::shared_ptr<Texture_font_symbol>& symbol)
{
  auto group = factory.create(std::static_pointer_cast<Symbol>(symbol),
                              std::make_shared<Geometry::Point>(1.0, 2.0), {3, 4, 5}, 0, 9, {},
                              Line_connector_mode::as_symbol);
  std::vector<std::uint32_t> words;
  if (group)
    group->for_each([&](const Multi_sequence::Member& m) {
      words.insert(words.end(), m->vertices().words().begin(), m->vertices().words().end());
    });
  return words;
}

} // namespace

TEST(Text_glyph_memo_concurrency, threads_draw_what_the_textures_give_while_glyphs_come_and_go)
{
  auto pipeline = Vector_pipeline::create();
  auto buffer = Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
  auto factory = buffer->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0);
  Cim_rasterizer::Text_info info;
  info.color = {0, 0, 0, 255};
  info.outline_width = 1;
  info.outline_color = {255, 255, 255, 200};
  const std::string texts[] = {"N1", "N22", "Main St", "Elm", "Quay 7", "N4711"};
  std::vector<std::shared_ptr<Texture_font_symbol>> symbols;
  // Reference results, built before a second thread starts; want[i] belongs to symbols[i], 6 texts
  // at 2 sizes making 12 entries.
  std::vector<std::vector<std::uint32_t>> want;
  for (const auto& text : texts)
    for (float size : {10.0f, 13.0f}) {
      symbols.push_back(Texture_font_symbol::create(text, {"DejaVu Sans", size, 16}, info));
      want.push_back(words_of(*factory, symbols.back()));
      // Two empty results would compare equal and prove nothing. Leaving the test here is also
      // harmless to the threads, as none has been started yet.
      ASSERT_FALSE(want.back().empty());
    }

  std::atomic<bool> stop{false};
  std::thread churn([&] {
    const auto textures = pipeline->textures_manager();
    for (std::uint32_t i = 0; !stop.load(); ++i) {
      // The counter makes each round's key differ from the one before, so the store keeps being
      // asked for a new glyph, which is released at once.
      const Common::Fixed_128 key(9, 9, 9, i);
      textures
          ->get_marker_glyph(
              key, false,
              [&](std::shared_ptr<Texture_glyph>& made) {
                made = Texture_glyph::create(key, 4, 4);
                auto image = HAL::Image_ARGB_32::create(4, 4);
                image->fill(255, 0, 0, 255);
                return image;
              },
              Textures_manager::storage_atlas)
          ->release();
    }
  });
  // Shared by the four drawers, hence atomic; they only count mismatches, and the one check
  // follows after the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 4; ++t)
    drawers.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round)
        for (std::size_t i = 0; i < symbols.size(); ++i) {
          // Each thread starts t symbols further on, so that different texts are drawn side by
          // side, yet each round still covers all 12: with t = 3, i = 10 gives 13 % 12 = 1.
          const std::size_t s = (i + std::size_t(t)) % symbols.size();
          if (words_of(*factory, symbols[s]) != want[s])
            ++wrong;
        }
    });
  // The drawers are joined before stop is set, so the churn loop is not told to end while they
  // still draw. Joining churn before setting stop would wait forever.
  for (auto& d : drawers)
    d.join();
  stop = true;
  churn.join();
  EXPECT_EQ(0, wrong.load());
}
