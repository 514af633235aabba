// The layout font and the font factory: descriptors that are equal hash
// equal, the caches hand out one font per descriptor and one table list per
// face and stay bounded without dropping what is still held, and the
// DejaVu face and the committed Arabic one read back as their files say
// (tests/data/text).

#include <gtest/gtest.h>

#include "layout_engine_font_fixture.h"
#include "test_data_dir.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

using namespace Wexo_ostrel::Map_renderer;

std::shared_ptr<Font> sans(float size = 20)
{
  return Layout_font_factory::create("DejaVu Sans", size, Font::anti_aliased);
}

Font::Descriptor descriptor(const std::string& name, float size, Font::Style style)
{
  return Font::Descriptor{name, size, style, Font::descriptor_hash(name, size, style)};
}

// A font with the metrics a test gives, for the arithmetic of the base.
class Fixed_font final : public Font {
public:
  Fixed_font(float ascent, float descender, float spacing) : Font(Descriptor{"fixed", 10, 0, 0})
  {
    ascent_ = ascent;
    descender_ = descender;
    line_spacing_ = spacing;
  }
  int glyph_calls = 0;

private:
  std::uint32_t codepoint_to_glyph_(std::uint32_t c) override
  {
    ++glyph_calls;
    return c == 'x' ? 7 : 0;
  }
  Glyph_metrics get_glyph_metrics_(std::uint32_t) override { return {}; }
  std::vector<std::uint8_t> get_font_table_(std::uint32_t) override { return {}; }
};

// A font whose glyph and metrics for each character the test gives.
class Table_font final : public Font {
public:
  explicit Table_font(bool vertical) : Font(Descriptor{"table", 10, 0, 0}) { vertical_ = vertical; }
  std::unordered_map<std::uint32_t, std::uint32_t> glyphs;
  std::unordered_map<std::uint32_t, Glyph_metrics> metrics;

private:
  std::uint32_t codepoint_to_glyph_(std::uint32_t c) override
  {
    const auto it = glyphs.find(c);
    return it == glyphs.end() ? 0 : it->second;
  }
  Glyph_metrics get_glyph_metrics_(std::uint32_t glyph) override
  {
    const auto it = metrics.find(glyph);
    return it == metrics.end() ? Glyph_metrics{} : it->second;
  }
  std::vector<std::uint8_t> get_font_table_(std::uint32_t) override { return {}; }
};

std::uint32_t bits_of(float f)
{
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

std::uint32_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
  std::uint32_t h = 0x811c9dc5u;
  for (std::uint8_t b : bytes)
    h = (h ^ b) * 0x01000193u;
  return h;
}

} // namespace

TEST(Layout_font_factory, descriptors_are_equal_exactly_when_their_size_steps_are)
{
  // Equality and the hash both count the size in whole half pixels, so an
  // unordered cache finds every equal key.
  const struct {
    const char* a_name;
    float a_size;
    Font::Style a_style;
    const char* b_name;
    float b_size;
    Font::Style b_style;
    bool equal;
  } cases[] = {
      {"sans", 10.2f, 16, "sans", 10.4f, 16, true},   // both 20 half pixels
      {"sans", 10.4f, 16, "sans", 10.6f, 16, false},  // 20 and 21
      {"sans", 10.49f, 16, "sans", 10.5f, 16, false}, // 0.01 apart, across a step
      {"sans", 10.0f, 16, "sans", 10.0f, 17, false},  {"sans", 10.0f, 16, "Sans", 10.0f, 16, false},
      {"sans", NAN, 0, "sans", NAN, 0, true},    // a key always equals itself
      {"sans", -3.0f, 0, "sans", 0.2f, 0, true}, // out of range counts as step 0
  };
  for (const auto& c : cases) {
    const Font::Descriptor a = descriptor(c.a_name, c.a_size, c.a_style);
    const Font::Descriptor b = descriptor(c.b_name, c.b_size, c.b_style);
    SCOPED_TRACE(std::string(c.a_name) + " " + std::to_string(c.a_size) + " / " + c.b_name + " " +
                 std::to_string(c.b_size));
    EXPECT_EQ(a == b, c.equal);
    if (c.equal) {
      EXPECT_EQ(Font::Descriptor_hasher{}(a), Font::Descriptor_hasher{}(b));
    }
    EXPECT_EQ(Layout_font_factory::create(a) == Layout_font_factory::create(b), c.equal);
  }
  // The hash word: name hash low, half pixels at bit 18, style at bit 27.
  EXPECT_EQ(Font::descriptor_hash("sans", 10.4f, 16) >> 32, (20u << 18 | 16u << 27));
  EXPECT_EQ(Font::descriptor_hash("sans", 10.6f, 16) >> 32, (21u << 18 | 16u << 27));
  EXPECT_EQ(Font::descriptor_hash("sans", NAN, 0) >> 32, 0u);
  EXPECT_EQ(std::uint32_t(Font::descriptor_hash("sans", 10, 16)), Font::name_hash("sans"));
}

TEST(Layout_engine_font, name_hash_is_the_same_whichever_library_built_it)
{
  // Values of the 64-bit GNU library's string hash, which the written-out
  // hash reproduces on every platform.
  const std::pair<const char*, std::uint32_t> fixed[] = {
      {"", 0x1e462a6eu},
      {"sans", 0xc948c891u},
      {"DejaVu Sans", 0x3f32afd1u},
      {"Noto Sans Arabic UI Condensed", 0x834aac95u},
  };
  for (const auto& f : fixed)
    EXPECT_EQ(Font::name_hash(f.first), f.second) << f.first;
#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX
  // Every tail length of the 8-byte words.
  std::string name;
  for (int n = 0; n <= 24; ++n, name += char('A' + n))
    EXPECT_EQ(Font::name_hash(name), std::uint32_t(std::hash<std::string>{}(name))) << name;
#endif
}

TEST(Layout_font_factory, tables_are_read_once_per_face_for_all_sizes)
{
  int loads = 0;
  auto loader = [&](std::uint32_t tag) {
    ++loads;
    return Font::Font_table{tag, tag == 1 ? std::vector<std::uint8_t>{1, 2, 3}
                                          : std::vector<std::uint8_t>{}};
  };
  // A face of this run's own: the factory's cache outlives the test.
  static int run = 0;
  const std::string face = "table test face " + std::to_string(run++);
  Font::Descriptor small{face, 10, 0, 0}, large{face, 30, 0, 0};
  const auto* a = Layout_font_factory::get_table(small, 1, loader);
  const auto* b = Layout_font_factory::get_table(large, 1, loader);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(*a, (std::vector<std::uint8_t>{1, 2, 3}));
  // A table the face lacks is null, and is not asked for again.
  EXPECT_EQ(Layout_font_factory::get_table(small, 2, loader), nullptr);
  EXPECT_EQ(Layout_font_factory::get_table(large, 2, loader), nullptr);
  EXPECT_EQ(loads, 2);
  // Another style is another face.
  Font::Descriptor bold{face, 10, Font::bold, 0};
  Layout_font_factory::get_table(bold, 1, loader);
  EXPECT_EQ(loads, 3);
  // A cached table needs no loader; a missing one with an empty loader is
  // the standard bad call.
  EXPECT_EQ(Layout_font_factory::get_table(small, 1, {}), a);
  EXPECT_THROW(Layout_font_factory::get_table(small, 3, {}), std::bad_function_call);
}

TEST(Layout_engine_font, metrics_arithmetic_and_character_cache)
{
  Fixed_font f(9.6f, -2.4f, 13.5f);
  EXPECT_EQ(f.getAscent(), 9);
  EXPECT_EQ(f.getDescent(), 2);
  EXPECT_EQ(f.getLeading(), 1);
  EXPECT_EQ(f.mapCharToGlyph('x'), 7u);
  EXPECT_EQ(f.mapCharToGlyph('y'), 0u);
  EXPECT_EQ(f.mapCharToGlyph('y'), 0u); // a missing glyph is cached too
  EXPECT_EQ(f.glyph_calls, 2);
  EXPECT_EQ(Font::style_from_font_info({"any", 10, 0x3f}), 0x1fu);
}

TEST(Layout_engine_font, a_bytes_glyph_and_advance_are_what_the_two_look_ups_give)
{
  // Glyphs in the first pages and beyond them, none, and the one id that
  // cannot be held plus one; advances of every kind of float, across and
  // down.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    unsigned char byte;
    std::uint32_t glyph;
    float advance, vertical_advance;
  } table[] = {{'A', 36, 7.25f, 11.5f},        {'B', 37, -0.0f, 0.0f},
               {'C', 70000, 3.5f, -2.0f},      {'D', 0xfffffffeu, 1e-45f, 9.0f},
               {'E', 0xffffffffu, 0.0f, 4.0f}, {'F', 36, 7.25f, 11.5f},
               {'G', 255, nan, -nan},          {0, 12, 2.0f, 5.0f},
               {255, 1, 1e30f, 0.5f},          {'H', 0, 99.0f, 99.0f}};
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "across");
    Table_font f(vertical);
    Table_font plain(vertical);
    for (const auto& row : table) {
      for (Table_font* font : {&f, &plain}) {
        font->glyphs[row.byte] = row.glyph;
        Font::Glyph_metrics m;
        m.advance = row.advance;
        m.vertical_advance = row.vertical_advance;
        font->metrics[row.glyph] = m;
      }
    }
    // Twice: as first met, then as remembered.
    for (int pass = 0; pass < 2; ++pass) {
      for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b) + " pass " + std::to_string(pass));
        const std::uint32_t glyph = plain.mapCharToGlyph(std::uint32_t(b));
        float advance = 123.0f;
        ASSERT_EQ(f.byte_glyph(static_cast<unsigned char>(b), advance), glyph);
        if (glyph == 0) {
          EXPECT_EQ(bits_of(advance), bits_of(123.0f)); // left alone
          continue;
        }
        Font::Advance a;
        plain.getGlyphAdvance(glyph, a);
        EXPECT_EQ(bits_of(advance), bits_of(a.x));
      }
    }
  }

  // The face's own figures, every byte, for a size whose advances are not
  // whole pixels.
  const auto font = sans(13.3f);
  for (int pass = 0; pass < 2; ++pass) {
    for (int b = 0; b < 256; ++b) {
      const std::uint32_t glyph = font->mapCharToGlyph(std::uint32_t(b));
      float advance = -1.0f;
      ASSERT_EQ(font->byte_glyph(static_cast<unsigned char>(b), advance), glyph) << b;
      if (glyph != 0) {
        Font::Advance a;
        font->getGlyphAdvance(glyph, a);
        EXPECT_EQ(bits_of(advance), bits_of(a.x)) << b;
      }
    }
  }
}

TEST(Skia_font, faces_metrics_and_single_glyph_bitmaps)
{
  auto font = sans(20);
  ASSERT_TRUE(font);
  auto typeface = SkTypeface::CreateFromName("DejaVu Sans", SkTypeface::kNormal);
  ASSERT_TRUE(typeface);
  EXPECT_EQ(font->getUnitsPerEM(), typeface->getUnitsPerEm());
  const float s = 20.0f / float(typeface->getUnitsPerEm());
  EXPECT_NEAR(font->ascent(), typeface->unit_metrics().ascender * s, 1e-4);
  EXPECT_NEAR(font->descender(), typeface->unit_metrics().descender * s, 1e-4);
  EXPECT_LT(font->descender(), 0);
  EXPECT_GE(font->line_spacing(), font->ascent() - font->descender());

  const std::uint32_t a = font->mapCharToGlyph('A');
  ASSERT_NE(a, 0u);
  EXPECT_EQ(font->mapCharToGlyph(0x10FFFD), 0u);
  const Font::Glyph_metrics m = font->glyph_metrics(a);
  EXPECT_NEAR(m.advance, typeface->glyph(std::uint16_t(a))->advance * s, 1e-4);
  EXPECT_GT(m.height, 0);
  EXPECT_NEAR(m.bearing_y, -typeface->glyph(std::uint16_t(a))->bounds.fTop * s, 1e-4);

  // A family the platform lacks falls back to the default face, regular
  // whatever the bold and italic flags asked.
  auto missing =
      Layout_font_factory::create("No Such Family Anywhere", 20, Font::bold | Font::italic);
  auto regular = Layout_font_factory::create(SkTypeface::RefDefault()->familyName(), 20, 0);
  EXPECT_EQ(missing->glyph_metrics(missing->mapCharToGlyph('m')).advance,
            regular->glyph_metrics(regular->mapCharToGlyph('m')).advance);

  // One glyph with padding (2, 2) and no halo: advance + 4 by ascent +
  // descent + 4, truncated.
  auto* physical = dynamic_cast<Physical_font*>(font.get());
  ASSERT_NE(physical, nullptr);
  Info info;
  info.halo_size = 3;
  info.halo_color.a = 0;
  auto bitmap = physical->draw_glyph(info, 15, SkSize{2, 2}, a);
  ASSERT_TRUE(bitmap && !bitmap->isNull());
  EXPECT_EQ(bitmap->width(), int(m.advance + 4));
  EXPECT_EQ(bitmap->height(), int(font->ascent() - font->descender() + 4));
  int inked = 0;
  for (int y = 0; y < bitmap->height(); ++y)
    for (int x = 0; x < bitmap->width(); ++x)
      inked += (*bitmap->getAddr32(x, y) >> 24) != 0;
  EXPECT_GT(inked, 20);
}

TEST(Skia_font, metrics_and_tables_match_the_face_file)
{
  // The installed DejaVu face and the committed Arabic one, each against
  // the figures its file holds.
  const struct {
    std::string family, fixture;
  } faces[] = {{"DejaVu Sans", "text/font_metrics.csv"},
               {noto_arabic::family(), "text/noto_arabic/font_metrics.csv"}};
  for (const auto& face : faces) {
    SCOPED_TRACE(face.fixture);
    std::ifstream csv(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/" + face.fixture);
    ASSERT_TRUE(csv);
    std::map<std::string, std::pair<long, std::string>> rows;
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
      std::stringstream ss(line);
      std::string name, value, hash;
      std::getline(ss, name, ',');
      std::getline(ss, value, ',');
      std::getline(ss, hash, ',');
      rows[name] = {std::stol(value), hash};
    }
    ASSERT_EQ(rows.count("unitsPerEm"), 1u);

    const float size = 24;
    const auto make = [&](float at) {
      return Layout_font_factory::create(face.family, at, Font::anti_aliased);
    };
    auto font = make(size);
    const float upem = float(rows["unitsPerEm"].first);
    const float s = size / upem;
    EXPECT_EQ(font->getUnitsPerEM(), rows["unitsPerEm"].first);
    EXPECT_NEAR(font->ascent(), float(rows["hhea.ascender"].first) * s, 1e-3);
    EXPECT_NEAR(font->descender(), float(rows["hhea.descender"].first) * s, 1e-3);
    EXPECT_NEAR(font->line_spacing(),
                float(rows["hhea.ascender"].first - rows["hhea.descender"].first +
                      rows["hhea.lineGap"].first) *
                    s,
                1e-3);
    EXPECT_EQ(font->getLeading(), int(float(rows["hhea.lineGap"].first) * s));

    for (const char* t : {"head", "hhea", "cmap", "GSUB", "GPOS", "zzzz"}) {
      const auto& row = rows["table." + std::string(t)];
      const std::vector<std::uint8_t>* bytes = font->getFontTable(tag(t));
      SCOPED_TRACE(t);
      if (row.first == 0) {
        EXPECT_EQ(bytes, nullptr);
        continue;
      }
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(long(bytes->size()), row.first);
      std::ostringstream hex;
      hex << std::hex;
      hex.width(8);
      hex.fill('0');
      hex << fnv1a(*bytes);
      EXPECT_EQ(hex.str(), row.second);
      // Every size of the face shares the bytes.
      EXPECT_EQ(make(size + 7)->getFontTable(tag(t)), bytes);
    }
  }
}

TEST(Layout_font_factory, font_cache_drops_the_least_recently_used_fonts_nothing_holds)
{
  // Sizes of this run's own: the factory's cache outlives the test, and
  // fonts a second run in one process asked for again would already be there.
  static float run = 0;
  const float base = 1000 * run++;
  const auto make = [base](float size) {
    return Layout_font_factory::create("DejaVu Sans", base + size, 0);
  };
  const std::shared_ptr<Font> held = make(250);
  std::weak_ptr<Font> old = make(251), touched = make(252);
  float next = 300;
  const auto flood = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, next += 0.5f)
      make(next);
  };
  flood(Layout_font_factory::max_cached_fonts - 8);
  ASSERT_FALSE(old.expired());
  ASSERT_FALSE(touched.expired());
  // Asked for again: the same font, now the latest used.
  EXPECT_EQ(make(252), touched.lock());
  flood(16);
  EXPECT_TRUE(old.expired());
  EXPECT_FALSE(touched.expired());
  // A font held elsewhere stays cached and is still the one handed out.
  EXPECT_EQ(make(250), held);
  EXPECT_GT(held->glyph_metrics(held->mapCharToGlyph('a')).advance, 0);
}

TEST(Layout_font_factory, table_cache_keeps_the_faces_of_live_fonts)
{
  const std::shared_ptr<Font> font = Layout_font_factory::create("DejaVu Sans", 17, Font::bold);
  const std::vector<std::uint8_t>* head = font->getFontTable(tag("head"));
  ASSERT_NE(head, nullptr);
  const std::vector<std::uint8_t> copy = *head;

  int loads = 0;
  auto loader = [&](std::uint32_t t) {
    ++loads;
    return Font::Font_table{t, std::vector<std::uint8_t>(64, 7)};
  };
  // Names of this run's own: the factory's cache outlives the test, so a
  // second run in one process would find the last run's faces cached.
  static int run = 0;
  const std::string flood = "flood face " + std::to_string(run++) + ".";
  for (std::size_t i = 0; i < Layout_font_factory::max_cached_faces + 8; ++i)
    Layout_font_factory::get_table(Font::Descriptor{flood + std::to_string(i), 10, 0, 0}, 1,
                                   loader);
  ASSERT_EQ(loads, int(Layout_font_factory::max_cached_faces + 8));
  // The oldest face nobody holds was dropped and is read again.
  Layout_font_factory::get_table(Font::Descriptor{flood + "0", 10, 0, 0}, 1, loader);
  EXPECT_EQ(loads, int(Layout_font_factory::max_cached_faces + 9));
  // The live font's face kept its bytes where they were.
  EXPECT_EQ(font->getFontTable(tag("head")), head);
  EXPECT_EQ(*head, copy);
  const auto runs =
      Complex_layout::create()->layout(font, 0, "caf\xC3\xA9", Info::left, Info::baseline, 1, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_EQ(runs.runs[0].glyph_count(), 4);
}

TEST(Skia_font, transparent_text_draws_nothing_and_one_run_starts_at_the_first_position)
{
  auto font = sans(20);
  auto* physical = dynamic_cast<Physical_font*>(font.get());
  ASSERT_NE(physical, nullptr);
  const std::uint32_t glyphs[2] = {font->mapCharToGlyph('H'), font->mapCharToGlyph('i')};
  const float positions[6] = {7, 3, 20, 3, 30, 3};
  auto inked = [](const SkBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        n += (*b.getAddr32(x, y) >> 24) != 0;
    return n;
  };
  Info info;
  info.text_color.a = 0;
  info.halo_color.a = 0;
  auto nothing = physical->draw_glyphs(info, 15, SkSize{60, 40}, SkPoint{2, 25}, glyphs, positions,
                                       nullptr, 2);
  ASSERT_TRUE(nothing && !nothing->isNull());
  EXPECT_EQ(0, inked(*nothing));

  // Flag 0x100: one run from origin + the first position, the same pixels
  // as the run drawn without positions from there.
  info.text_color = {0, 0, 0, 255};
  auto run = physical->draw_glyphs(info, Physical_font::text | Physical_font::single_run,
                                   SkSize{60, 40}, SkPoint{2, 25}, glyphs, positions, nullptr, 2);
  auto moved = physical->draw_glyphs(info, Physical_font::text, SkSize{60, 40}, SkPoint{9, 28},
                                     glyphs, nullptr, nullptr, 2);
  ASSERT_GT(inked(*run), 20);
  bool same = true;
  for (int y = 0; y < 40 && same; ++y)
    for (int x = 0; x < 60 && same; ++x)
      same = *run->getAddr32(x, y) == *moved->getAddr32(x, y);
  EXPECT_TRUE(same);
}
