// Arabic text on the committed Noto Sans Arabic face against independent
// tools (tests/data/text/noto_arabic, made by make_fixtures.py there):
// FriBidi's levels and visual order give the directional runs, HarfBuzz's
// command-line shaper their glyphs, clusters and advances, Python regex's
// \X the grapheme counts, fontTools the glyphs' own advances.
#include "noto_arabic_face.h"
#include "text_fixture_text.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/label_layout.h"

#include "common/json_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace common = Wexo_ostrel::Common;
using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;
using Wexo_ostrel::Geometry::Point_2D;
namespace Labeling = Wexo_ostrel::Labeling;

std::vector<std::vector<std::string>> read_csv(const std::string& name)
{
  std::ifstream in(noto_arabic::data_file(name));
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

std::vector<int> numbers(const std::string& list)
{
  std::vector<int> out;
  std::stringstream ss(list);
  for (int n; ss >> n;)
    out.push_back(n);
  return out;
}

using text_fixture::utf8;

struct Shaped_glyph {
  std::uint32_t id;
  int cluster; // in characters of the line
  float ax, dx, dy;
};
struct Shaped_run {
  int start, length;
  bool right_to_left;
  std::vector<Shaped_glyph> glyphs;
};
struct Shaped_line {
  std::string name, text;
  bool rtl_paragraph;
  std::vector<Shaped_run> runs; // in visual order
};

std::vector<Shaped_line> read_shaping()
{
  std::ifstream in(noto_arabic::data_file("shaping.json"));
  const common::JSON_object doc(in);
  std::vector<Shaped_line> lines;
  const auto cases = doc.get_JSON_array("cases");
  for (std::size_t i = 0; i < cases->size(); ++i) {
    const auto c = std::dynamic_pointer_cast<common::JSON_object>(cases->get_JSON_value(i));
    Shaped_line line{
        c->get_string("name"), c->get_string("text"), c->get_string("paragraph") == "rtl", {}};
    const auto runs = c->get_JSON_array("runs");
    for (std::size_t r = 0; r < runs->size(); ++r) {
      const auto run = std::dynamic_pointer_cast<common::JSON_object>(runs->get_JSON_value(r));
      Shaped_run shaped{
          run->get_int32("start"), run->get_int32("length"), run->get_bool("right_to_left"), {}};
      const auto glyphs = run->get_JSON_array("glyphs");
      for (std::size_t g = 0; g < glyphs->size(); ++g) {
        const auto glyph =
            std::dynamic_pointer_cast<common::JSON_object>(glyphs->get_JSON_value(g));
        shaped.glyphs.push_back({std::uint32_t(glyph->get_int32("g")),
                                 shaped.start + glyph->get_int32("cl"),
                                 float(glyph->get_double("ax")), float(glyph->get_double("dx")),
                                 float(glyph->get_double("dy"))});
      }
      line.runs.push_back(shaped);
    }
    lines.push_back(line);
  }
  return lines;
}

// Stretches of one embedding level, ordered by where their first character
// shows.
std::vector<std::pair<int, int>> level_runs(const std::vector<int>& levels,
                                            const std::vector<int>& visual_to_logical)
{
  std::vector<int> shown(levels.size());
  for (std::size_t v = 0; v < visual_to_logical.size(); ++v)
    shown[std::size_t(visual_to_logical[v])] = int(v);
  std::vector<std::pair<int, int>> runs; // start, level
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (i == 0 || levels[i] != levels[i - 1])
      runs.emplace_back(int(i), levels[i]);
  std::sort(runs.begin(), runs.end(), [&](auto a, auto b) {
    return shown[std::size_t(a.first)] < shown[std::size_t(b.first)];
  });
  return runs;
}

TEST(Arabic_text, committed_face_is_the_one_laid_out_with)
{
  ASSERT_EQ(noto_arabic::family(), "Noto Sans Arabic");
  const auto font = noto_arabic::font(20);
  ASSERT_TRUE(font);
  // Not the default face a missing family falls back to: this one has
  // 1,000 units per em and Arabic letters but no Latin ones.
  EXPECT_EQ(font->getUnitsPerEM(), 1000);
  EXPECT_NE(font->mapCharToGlyph(0x0628), 0u);
  EXPECT_EQ(font->mapCharToGlyph('a'), 0u);
}

TEST(Arabic_text, runs_glyphs_and_grapheme_flags_match_fribidi_and_harfbuzz)
{
  const float size = 24;
  const auto font = noto_arabic::font(size);
  ASSERT_TRUE(font);
  const float s = size / float(font->getUnitsPerEM());
  std::map<std::string, std::vector<std::string>> bidi;
  for (auto& row : read_csv("bidi.csv"))
    bidi[row[0]] = row;
  const auto lines = read_shaping();
  ASSERT_EQ(lines.size(), 9u);
  for (const Shaped_line& line : lines) {
    SCOPED_TRACE(line.name);
    ASSERT_EQ(bidi.count(line.name), 1u);
    // The runs the shaper was given are FriBidi's level runs in visual order.
    const auto levels = level_runs(numbers(bidi[line.name][3]), numbers(bidi[line.name][4]));
    ASSERT_EQ(levels.size(), line.runs.size());
    for (std::size_t r = 0; r < levels.size(); ++r) {
      EXPECT_EQ(line.runs[r].start, levels[r].first);
      EXPECT_EQ(line.runs[r].right_to_left, levels[r].second % 2 == 1);
    }

    const auto laid = mr::Complex_layout::create()->layout(
        font, 0, utf8(line.text), Info::left, Info::baseline, 4, 0, line.rtl_paragraph);
    ASSERT_EQ(laid.runs.size(), line.runs.size());
    float pen = 0;
    for (std::size_t r = 0; r < line.runs.size(); ++r) {
      const auto& got = laid.runs[r];
      const auto& want = line.runs[r];
      SCOPED_TRACE(r);
      EXPECT_EQ(got.right_to_left, want.right_to_left);
      EXPECT_NEAR(got.x, pen * s, 1e-3);
      ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
      // The shaper's offsets are kept apart from the pen too, for runs
      // where a glyph is offset.
      const bool offset = std::any_of(want.glyphs.begin(), want.glyphs.end(),
                                      [](const Shaped_glyph& g) { return g.dx != 0 || g.dy != 0; });
      ASSERT_EQ(got.offsets.size(), offset ? 2 * want.glyphs.size() : 0u);
      for (std::size_t k = 0; offset && k < want.glyphs.size(); ++k) {
        EXPECT_NEAR(got.offsets[2 * k], want.glyphs[k].dx * s, 1e-4) << k;
        EXPECT_NEAR(got.offsets[2 * k + 1], -want.glyphs[k].dy * s, 1e-4) << k;
      }
      float run_pen = 0;
      for (std::size_t k = 0; k < want.glyphs.size(); ++k) {
        const Shaped_glyph& g = want.glyphs[k];
        EXPECT_EQ(got.glyphs[k], g.id) << k;
        EXPECT_NEAR(got.positions[2 * k], (run_pen + g.dx) * s, 1e-3) << k;
        EXPECT_NEAR(got.positions[2 * k + 1], -g.dy * s, 1e-3) << k;
        // A glyph starts a grapheme when its cluster is not the one before
        // it in the run: a mark shares its letter's.
        const bool starts = k == 0 || g.cluster != want.glyphs[k - 1].cluster;
        EXPECT_EQ(got.flags[k] & 1, starts ? 1 : 0) << k;
        run_pen += g.ax;
      }
      EXPECT_NEAR(got.positions[2 * want.glyphs.size()], run_pen * s, 1e-3);
      pen += run_pen;
    }
    EXPECT_NEAR(laid.width, pen * s, 1e-3);
  }
}

TEST(Arabic_text, grapheme_metrics_count_clusters_with_their_shaped_advances)
{
  auto symbol = mr::Text_symbol::create();
  symbol->set_font_name(noto_arabic::family());
  symbol->set_text_size(18);
  const auto font = symbol->layout_font();
  ASSERT_TRUE(font);
  const float s = font->descriptor().size / float(font->getUnitsPerEM());
  std::map<std::string, const Shaped_line*> shaped;
  const auto lines = read_shaping();
  for (const auto& line : lines)
    shaped[line.text] = &line;

  std::map<std::uint32_t, float> glyph_advance;
  for (const auto& row : read_csv("glyph_advances.csv"))
    glyph_advance[std::uint32_t(std::stoul(row[0]))] = std::stof(row[1]);
  const auto rows = read_csv("graphemes.csv");
  ASSERT_EQ(rows.size(), 7u);
  int moved_by_shaping = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    const auto metrics = mr::calc_grapheme_metrics(*symbol, utf8(row[0]));
    ASSERT_TRUE(metrics);
    std::vector<std::uint16_t> ends;
    for (int n : numbers(row[1]))
      ends.push_back(std::uint16_t(n));
    EXPECT_EQ(metrics->row_ends, ends);
    ASSERT_EQ(metrics->graphemes.size(), row[2].size());
    // Graphemes come in visual order, the flags of the fixture in logical.
    EXPECT_EQ(std::count_if(metrics->graphemes.begin(), metrics->graphemes.end(),
                            [](const auto& g) { return g.is_whitespace; }),
              std::count(row[2].begin(), row[2].end(), '1'));

    // Where the line was shaped too, every grapheme is a cluster of the
    // shaping, in visual order, and advances by its glyphs' shaped advances
    // summed (marks drawn before their letter included), which are not
    // always their own: the digits' differ.
    if (!shaped.count(row[0]))
      continue;
    std::vector<float> advances, own;
    for (const auto& run : shaped[row[0]]->runs)
      for (std::size_t k = 0; k < run.glyphs.size(); ++k) {
        if (k == 0 || run.glyphs[k].cluster != run.glyphs[k - 1].cluster) {
          advances.push_back(0);
          own.push_back(0);
        }
        ASSERT_EQ(glyph_advance.count(run.glyphs[k].id), 1u) << run.glyphs[k].id;
        advances.back() += run.glyphs[k].ax * s;
        own.back() += glyph_advance[run.glyphs[k].id] * s;
      }
    ASSERT_EQ(advances.size(), metrics->graphemes.size());
    for (std::size_t i = 0; i < advances.size(); ++i) {
      EXPECT_NEAR(metrics->graphemes[i].advance, advances[i], 1e-3) << i;
      EXPECT_LE(metrics->graphemes[i].bounds.xmin, 0) << i;
      EXPECT_GE(metrics->graphemes[i].bounds.xmax, advances[i] - 1e-3) << i;
      if (std::abs(advances[i] - own[i]) > 0.5f)
        ++moved_by_shaping;
    }
  }
  EXPECT_GT(moved_by_shaping, 0);
}

// Labels along lines: the word with vowel marks, each glyph put on the
// position of its grapheme (given y up, as the label engine writes them;
// the runs' positions are y down). A mark is set on its letter by the
// shaper's offsets (y down) turned with the line where that grapheme sits,
// and its letter stays on the grapheme's position.
struct Line_shape {
  const char* name;
  // Position and unit direction a distance along the line.
  std::function<void(double, Point_2D&, Point_2D&)> at;
};

const std::vector<Line_shape>& line_shapes()
{
  static const std::vector<Line_shape> shapes = {
      {"straight horizontal",
       [](double d, Point_2D& p, Point_2D& u) {
         u = Point_2D(1, 0);
         p = Point_2D(d, 0);
       }},
      {"straight at 30 degrees",
       [](double d, Point_2D& p, Point_2D& u) {
         u = Point_2D(std::cos(M_PI / 6), std::sin(M_PI / 6));
         p = Point_2D(d * u.x, d * u.y);
       }},
      // A circle of radius 40: each grapheme turned 7 to 25 degrees from
      // the one before.
      {"curve",
       [](double d, Point_2D& p, Point_2D& u) {
         const double r = 40, a = d / r;
         u = Point_2D(std::cos(a), std::sin(a));
         p = Point_2D(r * std::sin(a), r * (1 - std::cos(a)));
       }},
  };
  return shapes;
}

const Shaped_line& marks_on_letters(const std::vector<Shaped_line>& lines)
{
  const auto found = std::find_if(lines.begin(), lines.end(), [](const Shaped_line& l) {
    return l.name == "marks_on_letters";
  });
  if (found == lines.end())
    throw std::runtime_error("no marks_on_letters case in shaping.json");
  return *found;
}

// The shaped offset (x, y down) as it shows on a glyph turned to `u` (y up),
// in the runs' frame.
Point_2D turned(Point_2D offset, Point_2D u)
{
  return Point_2D(offset.x * u.x + offset.y * u.y, -offset.x * u.y + offset.y * u.x);
}

TEST(Arabic_text, marks_along_lines_sit_on_their_letters_turned_with_the_line)
{
  const float size = 20;
  const auto font = noto_arabic::font(size);
  ASSERT_TRUE(font);
  const float s = size / float(font->getUnitsPerEM());
  const auto lines = read_shaping();
  const Shaped_line& line = marks_on_letters(lines);
  ASSERT_EQ(line.runs.size(), 1u);
  const Shaped_run& want = line.runs[0];

  const mr::Grapheme_metrics metrics(
      mr::Complex_layout::create()->layout(font, 0, utf8(line.text), Info::left, Info::baseline, 4,
                                           0, false),
      font);
  ASSERT_EQ(metrics.get_glyph_runs().runs.size(), 1u);
  const auto& shaped = metrics.get_glyph_runs().runs[0];
  ASSERT_EQ(shaped.glyphs.size(), want.glyphs.size());
  const auto starts =
      std::count_if(shaped.flags.begin(), shaped.flags.end(), [](std::uint8_t f) { return f & 1; });
  ASSERT_EQ(std::size_t(starts), metrics.graphemes.size());

  for (const Line_shape& shape : line_shapes()) {
    SCOPED_TRACE(shape.name);
    // Each grapheme where its pen falls on the line.
    mr::Label_layout::Positions positions;
    double along = 0;
    for (std::size_t k = 0; k < want.glyphs.size(); ++k) {
      if (k == 0 || want.glyphs[k].cluster != want.glyphs[k - 1].cluster) {
        Labeling::Grapheme_position<2> p;
        shape.at(along, p.position, p.direction);
        positions.push_back(p);
      }
      along += want.glyphs[k].ax * s;
    }
    const auto placed =
        mr::Label_layout::create(metrics, positions)
            ->layout(font, 0, utf8(line.text), Info::left, Info::baseline, 4, 0, false);
    ASSERT_EQ(placed.runs.size(), 1u);
    const auto& run = placed.runs[0];
    int marks = 0;
    std::size_t grapheme = 0;
    for (std::size_t k = 0; k < want.glyphs.size(); ++k) {
      if (k > 0 && want.glyphs[k].cluster != want.glyphs[k - 1].cluster)
        ++grapheme;
      const Point_2D u = positions[grapheme].direction;
      const Point_2D at(run.positions[2 * k], run.positions[2 * k + 1]);
      SCOPED_TRACE(k);
      EXPECT_NEAR(run.values[k], -std::atan2(u.y, u.x) * 180 / M_PI, 1e-3);
      const Shaped_glyph& g = want.glyphs[k];
      const bool is_mark = g.ax == 0 && (g.dx != 0 || g.dy != 0);
      if (!is_mark) {
        // A letter (and its grapheme's first glyph) on the grapheme's pen.
        if (k == 0 || g.cluster != want.glyphs[k - 1].cluster || want.glyphs[k - 1].ax == 0) {
          EXPECT_NEAR(at.x, positions[grapheme].position.x, 0.01);
          EXPECT_NEAR(at.y, -positions[grapheme].position.y, 0.01);
        }
        continue;
      }
      // Drawn before its letter, which follows in the same cluster.
      ASSERT_LT(k + 1, want.glyphs.size());
      ASSERT_EQ(want.glyphs[k + 1].cluster, g.cluster);
      const Point_2D letter(run.positions[2 * k + 2], run.positions[2 * k + 3]);
      const Point_2D expected = letter + turned(Point_2D(g.dx * s, -g.dy * s), u);
      EXPECT_NEAR(at.x, expected.x, 0.01);
      EXPECT_NEAR(at.y, expected.y, 0.01);
      ++marks;
    }
    EXPECT_EQ(marks, 5);
  }
}

TEST(Arabic_text, a_horizontal_label_on_the_shapers_pens_keeps_every_shaped_position)
{
  // With the graphemes where the shaper's pen put them, laying the text
  // along a horizontal line moves no glyph from where hb-shape puts it:
  // marks keep their offsets, letters their advances, whatever the marks
  // drawn before them.
  const float size = 20;
  const auto font = noto_arabic::font(size);
  ASSERT_TRUE(font);
  const float s = size / float(font->getUnitsPerEM());
  const auto lines = read_shaping();
  for (const Shaped_line& line : lines) {
    SCOPED_TRACE(line.name);
    const mr::Grapheme_metrics metrics(
        mr::Complex_layout::create()->layout(font, 0, utf8(line.text), Info::left, Info::baseline,
                                             4, 0, line.rtl_paragraph),
        font);
    // The engine gives a position to every grapheme the metrics list: a
    // lam-alef ligature has two, and is drawn at the first.
    std::vector<std::size_t> starts;
    for (const auto& run : metrics.get_glyph_runs().runs)
      for (std::size_t k = 0; k < run.glyphs.size(); ++k)
        starts.push_back(run.graphemes_started(k));
    mr::Label_layout::Positions positions;
    std::vector<Point_2D> expected;
    float pen = 0;
    for (const Shaped_run& run : line.runs)
      for (std::size_t k = 0; k < run.glyphs.size(); ++k) {
        const Shaped_glyph& g = run.glyphs[k];
        if (k == 0 || g.cluster != run.glyphs[k - 1].cluster) {
          const std::size_t at = expected.size();
          for (std::size_t n = at < starts.size() ? std::max<std::size_t>(starts[at], 1) : 1; n > 0;
               --n)
            positions.push_back({Point_2D(pen * s, 0), Point_2D(1, 0)});
        }
        expected.emplace_back((pen + g.dx) * s, -g.dy * s);
        pen += g.ax;
      }
    EXPECT_EQ(positions.size(), metrics.graphemes.size());
    const auto placed = mr::Label_layout::create(metrics, positions)
                            ->layout(font, 0, utf8(line.text), Info::left, Info::baseline, 4, 0,
                                     line.rtl_paragraph);
    std::size_t i = 0;
    for (const auto& run : placed.runs)
      for (std::size_t k = 0; k < run.glyphs.size(); ++k, ++i) {
        ASSERT_LT(i, expected.size());
        EXPECT_NEAR(run.positions[2 * k], expected[i].x, 0.01) << i;
        EXPECT_NEAR(run.positions[2 * k + 1], expected[i].y, 0.01) << i;
      }
    EXPECT_EQ(i, expected.size());
  }
}

} // namespace
