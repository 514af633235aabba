// Fonts, the font factory's caches and the two text layouts, on the DejaVu
// faces the build installs. Shaping is checked by what only a shaper does:
// Arabic letters take their joining forms, kerning narrows "AV", a
// combining mark stays in its base letter's grapheme. Lines mixing Arabic
// and Latin words are laid out here, on a face with both; Arabic alone is
// checked on the committed Arabic face (arabic_text_test.cpp).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "text_layout_fixture.h"
#include "test_data_dir.h"

namespace {

using namespace Wexo_ostrel::Map_renderer;

float advance_of(const Font& font, const std::string& ascii)
{
  float w = 0;
  for (unsigned char c : ascii) {
    Font::Advance a;
    font.getGlyphAdvance(font.mapCharToGlyph(c), a);
    w += a.x;
  }
  return w;
}

std::vector<std::vector<std::string>> read_csv(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/text/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line); // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');)
      fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

// "0628 0020" as code points.
std::vector<std::uint32_t> code_points(const std::string& hex)
{
  std::vector<std::uint32_t> out;
  std::stringstream ss(hex);
  for (std::string h; ss >> h;)
    out.push_back(std::uint32_t(std::stoul(h, nullptr, 16)));
  return out;
}

std::string utf8(const std::vector<std::uint32_t>& cps)
{
  std::string s;
  for (std::uint32_t c : cps) {
    if (c < 0x80) {
      s += char(c);
    } else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    } else {
      s += char(0xF0 | (c >> 18));
      s += char(0x80 | ((c >> 12) & 0x3F));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// The glyphs of line 0 from left to right, with their x in the block.
struct Placed {
  std::vector<std::uint32_t> glyphs;
  std::vector<float> x, y;
};

Placed left_to_right(const Text_layout::Glyph_runs& runs)
{
  std::vector<const Text_layout::Glyph_run*> line;
  for (const auto& r : runs.runs)
    if (r.line == 0)
      line.push_back(&r);
  std::sort(line.begin(), line.end(), [](auto a, auto b) { return a->x < b->x; });
  Placed p;
  for (const auto* r : line)
    for (int k = 0; k < r->glyph_count(); ++k) {
      p.glyphs.push_back(r->glyphs[std::size_t(k)]);
      p.x.push_back(r->x + r->positions[2 * std::size_t(k)]);
      p.y.push_back(r->positions[2 * std::size_t(k) + 1]);
    }
  return p;
}

} // namespace

TEST(Simple_layout, lines_trimming_and_block_sizes)
{
  auto font = sans(20);
  const auto simple = Simple_layout::create();
  const float asc = font->ascent(), desc = -font->descender(), ls = font->line_spacing();
  const float h = halo_pixels_of(2); // 2 pt of halo

  // a, two line feeds, b: two lines when laid out; measured, three without
  // trim flags and two with any.
  auto runs = simple->layout(font, 2, "a\n\nb", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_FLOAT_EQ(runs.runs[0].y, asc + h);
  EXPECT_FLOAT_EQ(runs.runs[1].y, asc + h + ls);
  EXPECT_FLOAT_EQ(runs.runs[1].x, h);
  EXPECT_NEAR(runs.height, 2 * h + ls + asc + desc, 1e-4);
  EXPECT_NEAR(runs.width, std::max(advance_of(*font, "a"), advance_of(*font, "b")) + 2 * h, 1e-4);
  EXPECT_NEAR(simple->measure(font, 0, "a\n\nb", Info::left, Info::baseline, 0).get_height(),
              asc + desc + 2 * ls, 1e-4);
  EXPECT_NEAR(simple->measure(font, 0, "a\n\nb", Info::left, Info::baseline, 4).get_height(),
              asc + desc + ls, 1e-4);

  // Trim 13 (1, 4, 8) on "\n  x  \n": x and an empty line.
  runs = simple->layout(font, 0, "\n  x  \n", Info::left, Info::baseline, 2, 13);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].glyphs, (std::vector<std::uint32_t>{font->mapCharToGlyph('x')}));
  EXPECT_TRUE(runs.runs[1].glyphs.empty());

  // A line of bytes without glyphs: a run without glyphs, 2h wide.
  runs = simple->layout(font, 2, "\x01\x02", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_TRUE(runs.runs[0].glyphs.empty());
  EXPECT_FLOAT_EQ(runs.width, 2 * h);

  // Empty text: no runs with trim 1 (height with zero lines), one run
  // without glyphs without trim flags.
  runs = simple->layout(font, 2, "", Info::left, Info::baseline, 2, 1);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_FLOAT_EQ(runs.width, 0);
  EXPECT_NEAR(runs.height, 2 * h + asc + desc - ls, 1e-4);
  runs = simple->layout(font, 2, "", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_TRUE(runs.runs[0].glyphs.empty());

  // Level 0 measures: no runs, the measured box.
  runs = simple->layout(font, 0, "abc", Info::left, Info::baseline, 0, 0);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_NEAR(runs.width, advance_of(*font, "abc"), 1e-4);
}

TEST(Simple_layout, glyph_positions_flags_and_alignment)
{
  auto font = sans(20);
  const auto simple = Simple_layout::create();
  auto runs = simple->layout(font, 0, "a b", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  const auto& run = runs.runs[0];
  ASSERT_EQ(run.glyph_count(), 3);
  ASSERT_EQ(run.positions.size(), 8u);
  EXPECT_FLOAT_EQ(run.positions[0], 0);
  EXPECT_NEAR(run.positions[2], advance_of(*font, "a"), 1e-4);
  EXPECT_NEAR(run.positions[6], advance_of(*font, "a b"), 1e-4); // the pen after the last
  EXPECT_EQ(run.flags, (std::vector<std::uint8_t>{1, 3, 1}));
  EXPECT_EQ(run.values, (std::vector<float>{0, 0, 0}));

  // Centred lines of widths 100 and 60: the second moves by 20; right by 40.
  std::vector<Text_layout::Glyph_run> two(2);
  two[1].line = 1;
  adjust_run_anchors_for_alignment_(two, Info::center, {100, 60}, 100);
  EXPECT_FLOAT_EQ(two[0].x, 0);
  EXPECT_FLOAT_EQ(two[1].x, 20);
  adjust_run_anchors_for_alignment_(two, Info::right, {100, 60}, 100);
  EXPECT_FLOAT_EQ(two[1].x, 60);
  // One line right-aligned stays where it is.
  std::vector<Text_layout::Glyph_run> one(1);
  adjust_run_anchors_for_alignment_(one, Info::right, {60}, 100);
  EXPECT_FLOAT_EQ(one[0].x, 0);

  // Boxes move by their size for centre/right and middle/top.
  const struct {
    Info::Horizontal_alignment h;
    Info::Vertical_alignment v;
    double x, y;
  } boxes[] = {{Info::left, Info::bottom, 0, 0},
               {Info::center, Info::middle, -20, -6},
               {Info::right, Info::top, -40, -12},
               {Info::justify, Info::baseline, 0, 0}};
  for (const auto& c : boxes) {
    Wexo_ostrel::Geometry::Envelope_2D box(0, 0, 40, 12);
    adjust_extent_box_for_alignment_(box, c.h, c.v);
    EXPECT_EQ(box.xmin, c.x);
    EXPECT_EQ(box.ymin, c.y);
  }

  EXPECT_EQ(Text_layout::create_compatible("plain"), Simple_layout::create());
  EXPECT_EQ(Text_layout::create_compatible("caf\xC3\xA9"), Complex_layout::create());
}

TEST(Simple_layout, a_plain_line_laid_out_in_place_is_the_run_layout_gives)
{
  const std::string longest(Simple_layout::Plain_line::max_glyphs, 'W');
  const struct {
    std::string text;
    float size, halo;
  } cases[] = {{"N0", 12, 0},
               {"N9999", 12, 0},
               {"Quay 7", 11, 1.5f},
               {"a", 20, 2},
               {"", 12, 0},
               {"", 12, 3},
               {"\x01x\x02y", 16, 0},
               {"  spaced  ", 14, 0.5f},
               {"caf\xC3\xA9", 12, 0},
               {longest, 9, 1},
               {"AV.,;", 33, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.size));
    const auto font = sans(c.size);
    const auto runs =
        Simple_layout::create()->layout(font, c.halo, c.text, Info::center, Info::middle, 2, 0);
    Simple_layout::Plain_line line;
    ASSERT_TRUE(Simple_layout::layout_plain_line(*font, c.halo, c.text, 0, line));
    ASSERT_EQ(runs.runs.size(), 1u);
    const auto& run = runs.runs.front();
    // Equal to the bit (a -0 for a +0 too): the quads of a label are cut
    // from these figures.
    const auto bits = [](float f) {
      std::uint32_t b;
      std::memcpy(&b, &f, sizeof b);
      return b;
    };
    const auto same_bits = [&](float a, float b) { return bits(a) == bits(b); };
    EXPECT_EQ(bits(run.x), bits(line.x));
    EXPECT_EQ(bits(run.y), bits(line.y));
    EXPECT_EQ(bits(runs.width), bits(line.width));
    EXPECT_EQ(bits(runs.height), bits(line.height));
    ASSERT_EQ(run.glyphs.size(), line.glyph_count);
    EXPECT_TRUE(std::equal(run.glyphs.begin(), run.glyphs.end(), line.glyphs.begin()));
    ASSERT_EQ(run.positions.size(), 2 * line.glyph_count + 2);
    EXPECT_TRUE(
        std::equal(run.positions.begin(), run.positions.end(), line.positions.begin(), same_bits));
  }

  // Texts the runs must take: the line is left as it was.
  const struct {
    std::string text;
    int trim;
  } refused[] = {{"a\nb", 0}, {"\n", 0}, {"ab", 1}, {" ab ", 12}, {longest + "W", 0}};
  const auto font = sans(12);
  for (const auto& c : refused) {
    SCOPED_TRACE("\"" + c.text + "\" trim " + std::to_string(c.trim));
    Simple_layout::Plain_line line;
    line.glyph_count = 7;
    EXPECT_FALSE(Simple_layout::layout_plain_line(*font, 0, c.text, c.trim, line));
    EXPECT_EQ(line.glyph_count, 7u);
  }
}

TEST(Complex_layout, shapes_scripts_and_orders_directions)
{
  auto font = sans(24);
  const auto complex = Complex_layout::create();
  const float h = halo_pixels_of(1);

  // Empty text: one empty line.
  auto runs = complex->layout(font, 1, "", Info::left, Info::baseline, 2, 0);
  EXPECT_TRUE(runs.runs.empty());
  EXPECT_FLOAT_EQ(runs.width, 2 * h);
  EXPECT_NEAR(runs.height, 2 * h + font->ascent() - font->descender(), 1e-4);

  // Two lines.
  runs = complex->layout(font, 0, "caf\xC3\xA9\nna\xC3\xAFve", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].line, 0);
  EXPECT_EQ(runs.runs[1].line, 1);
  EXPECT_FLOAT_EQ(runs.runs[1].y - runs.runs[0].y, font->line_spacing());

  // Kerning from the face's tables: shaped "AV" is narrower than its
  // advances.
  runs = complex->layout(font, 0, "AV\xC3\xA9", Info::left, Info::baseline, 2, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_LT(runs.runs[0].positions[2], advance_of(*font, "A") - 0.1f);

  // Arabic, a space, Latin: the space joins the Arabic run, which is right
  // to left, at the left, in its joined forms; Latin follows to its right.
  const std::string arabic = "\xD8\xA8\xD8\xA8\xD8\xA8"; // three beh
  runs = complex->layout(font, 0, arabic + " ab", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 2u);
  const auto& rtl = runs.runs[0];
  const auto& ltr = runs.runs[1];
  EXPECT_TRUE(rtl.right_to_left);
  EXPECT_FALSE(ltr.right_to_left);
  EXPECT_EQ(rtl.glyph_count(), 4); // three letters and the space
  EXPECT_FLOAT_EQ(rtl.x, 0);
  EXPECT_NEAR(ltr.x, rtl.positions[2 * 4], 1e-4);
  const std::uint32_t isolated = font->mapCharToGlyph(0x0628);
  int joined = 0;
  for (std::uint32_t g : rtl.glyphs)
    joined += g != isolated && g != font->mapCharToGlyph(' ');
  EXPECT_EQ(joined, 3);
  // In a left-to-right paragraph the space stays between the two words.
  EXPECT_EQ(rtl.glyphs[3], font->mapCharToGlyph(' '));
  EXPECT_EQ(rtl.flags[3], 3);
  EXPECT_EQ(rtl.flags[0], 1);

  // A combining mark shares its base letter's grapheme.
  runs = complex->layout(font, 0, "x\xCC\x81y", Info::left, Info::baseline, 4, 0);
  ASSERT_EQ(runs.runs.size(), 1u);
  ASSERT_EQ(runs.runs[0].glyph_count(), 3);
  EXPECT_EQ(runs.runs[0].flags, (std::vector<std::uint8_t>{1, 0, 1}));

  // Trailing white space counts unless trim bit 8 is set.
  const float spaced =
      complex->layout(font, 0, "\xC3\xA9  ", Info::left, Info::baseline, 0, 0).width;
  const float trimmed =
      complex->layout(font, 0, "\xC3\xA9  ", Info::left, Info::baseline, 0, 8).width;
  EXPECT_NEAR(spaced - trimmed, 2 * advance_of(*font, " "), 1e-3);

  // The default measure aligns the block about the anchor.
  const auto box = complex->measure(font, 0, "\xC3\xA9t\xC3\xA9", Info::right, Info::top, 0);
  EXPECT_NEAR(box.xmax, 0, 1e-9);
  EXPECT_NEAR(box.ymax, 0, 1e-9);
  EXPECT_GT(box.get_width(), 0);
}

TEST(Complex_layout, glyphs_and_positions_match_harfbuzz_shaping)
{
  // tests/data/text/shaping.csv: each case's pieces in visual order, shaped
  // on the face file with the whole line as context.
  const float size = 24;
  auto font = sans(size);
  const float s = size / float(font->getUnitsPerEM());
  std::map<std::string, std::vector<std::vector<std::string>>> cases;
  for (auto& row : read_csv("shaping.csv"))
    cases[row[0]].push_back(row);
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const std::string text = utf8(code_points(c.second[0][1]));
    const auto runs =
        Complex_layout::create()->layout(font, 0, text, Info::left, Info::baseline, 4, 0);
    const Placed got = left_to_right(runs);
    ASSERT_EQ(got.glyphs.size(), c.second.size());
    float pen = 0;
    for (std::size_t k = 0; k < c.second.size(); ++k) {
      const auto& row = c.second[k];
      EXPECT_EQ(got.glyphs[k], std::stoul(row[3])) << k;
      EXPECT_NEAR(got.x[k], (pen + std::stof(row[6])) * s, 1e-3) << k;
      EXPECT_NEAR(got.y[k], -std::stof(row[7]) * s, 1e-3) << k;
      pen += std::stof(row[5]);
    }
    EXPECT_NEAR(runs.width, pen * s, 1e-3);
  }
  // The space between the Arabic and the Latin word goes with the Arabic
  // run: two runs, right to left then left to right.
  const auto mixed = Complex_layout::create()->layout(
      font, 0, utf8(code_points(cases["arabic_space_latin"][0][1])), Info::left, Info::baseline, 4,
      0);
  ASSERT_EQ(mixed.runs.size(), 2u);
  EXPECT_TRUE(mixed.runs[0].right_to_left);
  EXPECT_EQ(mixed.runs[0].glyph_count(), 4);
  EXPECT_FALSE(mixed.runs[1].right_to_left);
}

TEST(Complex_layout, lines_are_ordered_as_the_bidirectional_algorithm_says)
{
  // tests/data/text/bidi.csv: the visual order FriBidi gives each line in a
  // left-to-right or right-to-left paragraph. Hebrew letters do not join,
  // so the visual characters map glyph for glyph.
  auto font = sans(20);
  const auto rows = read_csv("bidi.csv");
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    const bool rtl = row[1] == "rtl";
    const auto runs = Complex_layout::create()->layout(font, 0, utf8(code_points(row[2])),
                                                       Info::left, Info::baseline, 2, 0, rtl);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t c : code_points(row[3]))
      expected.push_back(font->mapCharToGlyph(c));
    const Placed got = left_to_right(runs);
    EXPECT_EQ(got.glyphs, expected);
    // The runs follow one another without gaps or overlaps.
    float pen = 0;
    std::vector<const Text_layout::Glyph_run*> order;
    for (const auto& r : runs.runs)
      order.push_back(&r);
    std::sort(order.begin(), order.end(), [](auto a, auto b) { return a->x < b->x; });
    for (const auto* r : order) {
      EXPECT_NEAR(r->x, pen, 1e-3);
      pen = r->x + r->positions[2 * std::size_t(r->glyph_count())];
    }
    EXPECT_NEAR(runs.width, pen, 1e-3);
  }
}

TEST(Complex_layout, grapheme_starts_follow_extended_grapheme_clusters)
{
  // tests/data/text/graphemes.csv: Python regex's \X count of each line.
  // Lines of lone characters and lines where characters join (marks,
  // flag pairs, joiners, jamo, a prepended sign) both count right.
  auto font = sans(20);
  const auto rows = read_csv("graphemes.csv");
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    const auto runs = Complex_layout::create()->layout(font, 0, utf8(code_points(row[1])),
                                                       Info::left, Info::baseline, 4, 0);
    int starts = 0;
    for (const auto& r : runs.runs)
      starts += int(std::count_if(r.flags.begin(), r.flags.end(),
                                  [](std::uint8_t f) { return (f & 1) != 0; }));
    EXPECT_EQ(starts, std::stoi(row[2]));
  }
}

TEST(Complex_layout, metrics_levels_size_the_run_arrays)
{
  auto font = sans(20);
  const std::string text = "\xC3\xA9t\xC3\xA9\nab";
  const float width =
      Complex_layout::create()->layout(font, 1, text, Info::left, Info::baseline, 4, 0).width;
  const struct {
    int level;
    std::size_t positions, values, flags; // per run of n glyphs: 2n + 2, n, n or none
  } levels[] = {{1, 0, 0, 0}, {2, 2, 0, 0}, {3, 2, 1, 0}, {4, 2, 1, 1}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    const auto runs =
        Complex_layout::create()->layout(font, 1, text, Info::left, Info::baseline, l.level, 0);
    ASSERT_EQ(runs.runs.size(), 2u);
    EXPECT_EQ(runs.width, width);
    for (const auto& r : runs.runs) {
      const std::size_t n = r.glyphs.size();
      EXPECT_EQ(r.metrics, l.level);
      EXPECT_EQ(r.positions.size(), l.positions ? 2 * n + 2 : 0u);
      EXPECT_EQ(r.values, std::vector<float>(l.values ? n : 0, 0.0f));
      EXPECT_EQ(r.flags.size(), l.flags ? n : 0u);
    }
  }
  // Level 0 measures only.
  const auto measured =
      Complex_layout::create()->layout(font, 1, text, Info::left, Info::baseline, 0, 0);
  EXPECT_TRUE(measured.runs.empty());
  EXPECT_EQ(measured.width, width);
  EXPECT_GT(measured.height, font->line_spacing());
}

TEST(Text_layout, trimming_takes_white_space_of_any_script)
{
  const std::string nbsp = "\xC2\xA0", ideographic = "\xE3\x80\x80";
  const struct {
    std::vector<std::string> lines;
    int flags;
    std::vector<std::string> trimmed;
  } cases[] = {
      {{" \ta \t"}, 4, {"a \t"}},
      {{" \ta \t"}, 8, {" \ta"}},
      {{nbsp + "x" + ideographic}, 12, {"x"}},
      {{"\xC3\xA9" + ideographic + ideographic}, 8, {"\xC3\xA9"}},
      {{"", "  ", "a", ""}, 1 | 2 | 8, {"a"}},
      {{"  "}, 0, {"  "}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.lines;
    trim_lines(lines, c.flags);
    EXPECT_EQ(lines, c.trimmed) << c.flags;
  }
  // Trailing ideographic spaces widen a line unless trim bit 8 is set.
  auto font = sans(20);
  const auto complex = Complex_layout::create();
  const std::string text = "\xE6\x9D\xB1" + ideographic;
  EXPECT_GT(complex->layout(font, 0, text, Info::left, Info::baseline, 0, 0).width,
            complex->layout(font, 0, text, Info::left, Info::baseline, 0, 8).width);
}

TEST(Text_layout, texts_over_the_grapheme_limit_get_no_runs_for_grapheme_metrics)
{
  auto font = sans(10);
  const std::size_t limit = Text_layout::max_graphemes;
  std::string accented;
  for (std::size_t i = 0; i <= limit; ++i)
    accented += "\xC3\xA9";
  const struct {
    std::shared_ptr<Text_layout> layout;
    std::string text;
  } cases[] = {{Simple_layout::create(), std::string(limit + 1, 'a')},
               {Complex_layout::create(), accented}};
  for (const auto& c : cases) {
    const auto over = c.layout->layout(font, 0, c.text, Info::left, Info::baseline, 4, 0);
    EXPECT_TRUE(over.runs.empty());
    EXPECT_GT(over.width, 0);
    // One grapheme less is laid out; lower levels are never refused.
    const std::string at_limit = c.text.substr(0, c.text.size() - (c.text.size() / (limit + 1)));
    EXPECT_FALSE(
        c.layout->layout(font, 0, at_limit, Info::left, Info::baseline, 4, 0).runs.empty());
    EXPECT_FALSE(c.layout->layout(font, 0, c.text, Info::left, Info::baseline, 2, 0).runs.empty());
  }
}

TEST(Glyph_runs, drawn_into_a_bitmap_with_padding)
{
  auto font = sans(16);
  auto runs = Simple_layout::create()->layout(font, 0, "Map", Info::left, Info::baseline, 2, 0);
  Info info;
  info.text_color = {0, 0, 0, 255};
  auto bitmap = runs.draw(info, 3, 2, 15);
  ASSERT_TRUE(bitmap && !bitmap->isNull());
  EXPECT_EQ(bitmap->width(), int(runs.width + 6));
  EXPECT_EQ(bitmap->height(), int(runs.height + 4));
  int inked = 0, left = bitmap->width();
  for (int y = 0; y < bitmap->height(); ++y)
    for (int x = 0; x < bitmap->width(); ++x)
      if ((*bitmap->getAddr32(x, y) >> 24) != 0) {
        ++inked;
        left = std::min(left, x);
      }
  EXPECT_GT(inked, 30);
  EXPECT_GE(left, 3); // the padding stays clear
  // A transparent text colour and no halo draw nothing; an empty block
  // gives an empty bitmap.
  info.text_color.a = 0;
  auto blank = runs.draw(info, 3, 2, 15);
  int any = 0;
  for (int y = 0; y < blank->height(); ++y)
    for (int x = 0; x < blank->width(); ++x)
      any += (*blank->getAddr32(x, y) >> 24) != 0;
  EXPECT_EQ(any, 0);
  EXPECT_TRUE(Text_layout::Glyph_runs{}.draw(info, 0, 0, 15)->isNull());
}

TEST(Glyph_runs, glyph_images_draw_what_the_runs_draw_directly)
{
  // Bitmaps of runs are composited from glyph images; drawn straight onto
  // a canvas the same runs must give nearly the same pixels (glyphs land on
  // quarter pixels there), with and without a halo.
  auto font = sans(16);
  for (float halo : {0.0f, 1.5f}) {
    SCOPED_TRACE(halo);
    auto runs =
        Simple_layout::create()->layout(font, halo, "Wavy Map", Info::left, Info::baseline, 2, 0);
    Info info;
    info.text_color = {20, 40, 200, 255};
    info.halo_size = halo;
    info.halo_color = {255, 255, 255, 255};
    auto composed = runs.draw(info, 3, 2, 15);
    ASSERT_TRUE(composed && !composed->isNull());
    SkBitmap direct;
    direct.setConfig(SkBitmap::kARGB_8888_Config, composed->width(), composed->height());
    ASSERT_TRUE(direct.allocPixels());
    direct.eraseColor(0);
    SkCanvas canvas(direct);
    for (const auto& run : runs.runs)
      run.draw_to(canvas, info, Text_layout::Position{3, 2}, 15);
    long ink_composed = 0, ink_direct = 0;
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x) {
        const int a = int(*composed->getAddr32(x, y) >> 24), b = int(*direct.getAddr32(x, y) >> 24);
        ink_composed += a;
        ink_direct += b;
        worst = std::max(worst, std::abs(a - b));
      }
    ASSERT_GT(ink_direct, 1000);
    EXPECT_NEAR(double(ink_composed) / double(ink_direct), 1.0, 0.03);
    EXPECT_LE(worst, 96) << "an edge pixel moved by at most a quarter pixel";
  }
}
