// The label text symbol over the map core's texture-font text symbol:
// clones share the text symbol, equality compares font and text settings
// but not the text, and measuring without a text symbol gives nothing.
#include "map_renderer/label_text_symbol.h"

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Label_text_symbol, clones_share_the_text_symbol_and_compare_equal)
{
  auto a = std::make_shared<mr::Label_text_symbol_impl>();
  EXPECT_TRUE(a->is_valid());
  EXPECT_EQ(a->text_symbol()->text(), "");
  auto b = a->clone();
  EXPECT_TRUE(a->equal(b));
  a->text_symbol()->set_text_size(31);
  EXPECT_EQ(b->get_text_size(), 31.0f);
  EXPECT_FALSE(a->equal(nullptr));
}

TEST(Label_text_symbol, equality_looks_at_font_and_text_settings_only)
{
  mr::Text_symbol::Font_info font;
  font.family_name = "Serif";
  mr::Text_symbol::Text_info info;
  const auto base = std::make_shared<mr::Label_text_symbol_impl>(font, info);

  auto same_but_text = std::make_shared<mr::Label_text_symbol_impl>(font, info);
  same_but_text->text_symbol()->set_text("other text");
  EXPECT_TRUE(base->equal(same_but_text));

  mr::Text_symbol::Font_info other_case = font;
  other_case.family_name = "serif";
  EXPECT_FALSE(base->equal(std::make_shared<mr::Label_text_symbol_impl>(other_case, info)));
  mr::Text_symbol::Text_info other_halo = info;
  other_halo.outline_color = {1, 2, 3, 255};
  EXPECT_FALSE(base->equal(std::make_shared<mr::Label_text_symbol_impl>(font, other_halo)));
}

TEST(Label_text_symbol, measures_nothing_without_a_text_symbol)
{
  mr::Label_text_symbol_impl symbol;
  symbol.set_text_symbol(nullptr);
  EXPECT_FALSE(symbol.is_valid());
  const auto box = symbol.measure_text("abc");
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.ymin, 0);
  EXPECT_EQ(box.xmax, 0);
  EXPECT_EQ(box.ymax, 0);
}

} // namespace
