// Texture-font texts drawn from the glyphs their thread remembers: every
// build must draw what a build on a fresh thread draws (whose memo is
// empty, so it asks the textures for every glyph), across texts, symbols,
// managers, removed glyphs and glyphs spread over more than one atlas.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

// What a build hands the buffer, member by member.
struct Drawn_member {
  int type;
  int base_alpha;
  Sequence_z_order z;
  std::shared_ptr<Texture_mosaic> mosaic;
  std::vector<std::uint32_t> words, indices;
  std::size_t word_room = 0; // the words the sequence was given room for
};
using Drawn = std::vector<Drawn_member>;

struct Store {
  std::shared_ptr<Vector_pipeline> pipeline = Vector_pipeline::create();
  std::shared_ptr<Graphic_buffer> buffer =
      Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
  std::shared_ptr<Sequence_factory> factory =
      buffer->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0);
};

std::shared_ptr<Geometry::Geometry> two_places()
{
  auto places = std::make_shared<Geometry::Multi_point>();
  places->add(10.0, -5.0);
  places->add(60.5, 20.25);
  return places;
}

Drawn build(const Store& store, const std::shared_ptr<Texture_font_symbol>& symbol,
            const std::shared_ptr<Geometry::Geometry>& where, float angle = 0)
{
  const Sequence_z_order z{3, 4, 5};
  auto group = store.factory->create(std::static_pointer_cast<Symbol>(symbol), where, z, angle, 9,
                                     {1.0, 2.0}, Line_connector_mode::as_symbol);
  Drawn drawn;
  if (!group)
    return drawn;
  group->for_each([&](const Multi_sequence::Member& m) {
    drawn.push_back(
        {m->type(), m->base_alpha(), m->z_order(), m->texture_mosaic(),
         std::vector<std::uint32_t>(m->vertices().words().begin(), m->vertices().words().end()),
         std::vector<std::uint32_t>(m->vertices().indices().begin(), m->vertices().indices().end()),
         m->vertices().words().capacity()});
  });
  return drawn;
}

// The same build on a thread of its own: no glyph remembered.
Drawn build_on_fresh_thread(const Store& store, const std::shared_ptr<Texture_font_symbol>& symbol,
                            const std::shared_ptr<Geometry::Geometry>& where, float angle = 0)
{
  Drawn drawn;
  std::thread([&] { drawn = build(store, symbol, where, angle); }).join();
  return drawn;
}

void expect_same(const Drawn& want, const Drawn& got)
{
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("member " + std::to_string(i));
    EXPECT_EQ(want[i].type, got[i].type);
    EXPECT_EQ(want[i].base_alpha, got[i].base_alpha);
    EXPECT_TRUE(want[i].z == got[i].z);
    EXPECT_EQ(want[i].mosaic, got[i].mosaic);
    EXPECT_EQ(want[i].words, got[i].words);
    EXPECT_EQ(want[i].indices, got[i].indices);
  }
}

std::size_t vertex_words(const Drawn& drawn)
{
  std::size_t n = 0;
  for (const auto& m : drawn)
    n += m.words.size();
  return n;
}

Cim_rasterizer::Text_info plain_info()
{
  Cim_rasterizer::Text_info info;
  info.color = {10, 20, 30, 255};
  return info;
}

Cim_rasterizer::Text_info halo_info(float width = 1.5f)
{
  Cim_rasterizer::Text_info info = plain_info();
  info.outline_width = width;
  info.outline_color = {250, 250, 250, 200};
  return info;
}

} // namespace

// Each case is built twice on this thread, the second time from what the
// first remembered, and once on a fresh thread: all three draw the same.
TEST(Text_glyph_memo, texts_built_again_draw_what_the_textures_give)
{
  using T = Cim_rasterizer::Text_info;
  struct Case {
    const char* what;
    std::string text;
    float size;
    bool halo;
    float symbol_angle, factory_angle;
    T::Horizontal_alignment horizontal;
    bool box;
  };
  const Case cases[] = {
      {"short label", "N4711", 11, false, 0, 0, T::center, false},
      {"empty", "", 11, false, 0, 0, T::center, false},
      {"one letter with a halo", "x", 12, true, 0, 0, T::left, false},
      {"accents and signs", "Z\xc3\xbcrich \xe2\x80\x93 caf\xc3\xa9 \xe2\x9c\x93", 12, true, 0, 0,
       T::right, false},
      {"letters outside the font", "\xe6\x9d\xb1\xe4\xba\xac \xd0\x9c\xd0\xbe\xd1\x81", 10, false,
       0, 0, T::center, false},
      {"long", std::string("The quick brown fox jumps over the lazy dog 0123456789"), 9, true, 0, 0,
       T::left, false},
      {"turned", "Quay 7", 14, true, 30, 12.5f, T::center, false},
      {"large, boxed", "Harbour", 28, false, 0, 0, T::center, true},
      {"repeated letters", "Mamma mia", 11, true, 0, 0, T::center, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Store store;
    Cim_rasterizer::Text_info info = c.halo ? halo_info() : plain_info();
    info.horizontal_alignment = c.horizontal;
    auto symbol = Texture_font_symbol::create(c.text, {"DejaVu Sans", c.size, 16}, info);
    symbol->set_angle(c.symbol_angle);
    if (c.box)
      symbol->set_background_color({255, 255, 0, 180});
    const Drawn first = build(store, symbol, two_places(), c.factory_angle);
    const Drawn again = build(store, symbol, two_places(), c.factory_angle);
    const Drawn fresh = build_on_fresh_thread(store, symbol, two_places(), c.factory_angle);
    if (!c.text.empty()) {
      EXPECT_GT(vertex_words(first), 0u);
    }
    expect_same(fresh, first);
    expect_same(fresh, again);
  }
}

// More symbols than the memo keeps passes for, and texts sharing letters:
// a text of one symbol never takes another symbol's glyphs, whichever
// symbols came before it.
TEST(Text_glyph_memo, texts_of_changing_symbols_take_their_own_symbols_glyphs)
{
  const Store store;
  std::vector<std::shared_ptr<Texture_font_symbol>> symbols;
  for (int i = 0; i < 6; ++i) {
    // Sizes, halos and halo widths each make other glyphs.
    const auto info = i % 2 ? halo_info(1.0f + float(i)) : plain_info();
    symbols.push_back(Texture_font_symbol::create("", {"DejaVu Sans", 9.0f + 2 * i, 16}, info));
  }
  const std::string texts[] = {"Main St", "Mill Rd", "Station", "N12", "Elm"};
  for (int round = 0; round < 3; ++round)
    for (const auto& text : texts)
      for (std::size_t s = 0; s < symbols.size(); ++s) {
        SCOPED_TRACE(text + " symbol " + std::to_string(s) + " round " + std::to_string(round));
        // Each round visits the symbols in another order.
        auto& symbol = symbols[(s * (round + 1)) % symbols.size()];
        symbol->set_text(text);
        const auto here = std::make_shared<Geometry::Point>(5.0, 7.0);
        const Drawn drawn = build(store, symbol, here);
        expect_same(build_on_fresh_thread(store, symbol, here), drawn);
      }
}

// A glyph taken out of its mosaic is not drawn again from the memo: the
// next build makes it anew, as a thread that never saw it would.
TEST(Text_glyph_memo, a_removed_glyph_is_made_again_not_taken_from_the_memo)
{
  const Store store;
  auto symbol = Texture_font_symbol::create("Map", {"DejaVu Sans", 12, 16}, halo_info());
  const auto here = std::make_shared<Geometry::Point>(0.0, 0.0);
  const Drawn before = build(store, symbol, here);
  ASSERT_FALSE(before.empty());
  const auto textures = store.pipeline->textures_manager();
  std::size_t removed = 0;
  for (const auto& member : before)
    for (const auto& glyph : member.mosaic->glyphs()) {
      textures->release_symbol_glyph(glyph->id());
      ++removed;
    }
  ASSERT_GT(removed, 0u);
  const Drawn after = build(store, symbol, here);
  ASSERT_EQ(before.size(), after.size());
  bool moved = false;
  for (std::size_t i = 0; i < before.size(); ++i)
    moved = moved || before[i].words != after[i].words;
  EXPECT_TRUE(moved) << "new glyphs take new places in the atlas";
  expect_same(build_on_fresh_thread(store, symbol, here), after);
}

// One thread drawing into two maps in turn: each build takes its own
// map's glyphs.
TEST(Text_glyph_memo, a_thread_drawing_for_two_maps_takes_each_maps_own_glyphs)
{
  const Store first, second;
  auto symbol = Texture_font_symbol::create("Ferry", {"DejaVu Sans", 12, 16}, halo_info());
  const auto here = std::make_shared<Geometry::Point>(3.0, 4.0);
  // The second map stores another glyph first, so its atlas places
  // the text's glyphs elsewhere than the first's does.
  auto other = Texture_font_symbol::create("Q", {"DejaVu Sans", 30, 16}, plain_info());
  build(second, other, here);
  for (int round = 0; round < 2; ++round)
    for (const Store* store : {&first, &second}) {
      SCOPED_TRACE(round);
      const Drawn drawn = build(*store, symbol, here);
      ASSERT_FALSE(drawn.empty());
      for (const auto& member : drawn)
        EXPECT_EQ(store->pipeline->textures_manager(), member.mosaic->owner());
      expect_same(build_on_fresh_thread(*store, symbol, here), drawn);
    }
}

// Letters large enough that one text fills an atlas: its glyphs lie in two
// mosaics, and a build from the memo splits its sequences where the
// textures' build does.
TEST(Text_glyph_memo, a_text_whose_glyphs_fill_more_than_one_atlas_splits_where_it_did)
{
  const Store store;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  auto symbol = Texture_font_symbol::create(letters, {"DejaVu Sans", 60, 16}, halo_info(2));
  const auto here = std::make_shared<Geometry::Point>(0.0, 0.0);
  const Drawn first = build(store, symbol, here);
  ASSERT_GT(store.pipeline->textures_manager()->mosaic_count(), 1u) << "the atlas grew";
  ASSERT_GT(first.size(), 2u) << "more sequences than passes";
  // The sequence a pass goes on in after a split is given room for the
  // rest of the pass: the last of each pass fills its room.
  bool split = false;
  for (std::size_t i = 1; i < first.size(); ++i) {
    const bool last_of_pass = i + 1 == first.size() || !(first[i + 1].z == first[i].z);
    if (first[i].z == first[i - 1].z && last_of_pass) {
      split = true;
      EXPECT_EQ(first[i].word_room, first[i].words.size()) << "member " << i;
    }
  }
  EXPECT_TRUE(split);
  expect_same(first, build(store, symbol, here));
  expect_same(build_on_fresh_thread(store, symbol, here), build(store, symbol, here));
}
