// Grapheme metrics against the shaper and the break iterator: for texts of
// Arabic (a lam-alef ligature, Arabic-Indic digits, marks), Hebrew with
// points, Devanagari, Thai and Latin combining marks (one starting with a
// lone mark), the graphemes are ICU's and their advances HarfBuzz's, and a
// label laid on those advances draws every glyph where hb-shape puts it.
// Expected values: tests/data/text/shaped_graphemes/graphemes.json, made by
// make_fixtures.py there from hb-shape and ICU.
#include "noto_arabic_face.h"
#include "text_fixture_text.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"
#include "map_renderer/label_layout.h"

#include "common/json_value.h"
#include "platform/sk_typeface.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace common = Wexo_ostrel::Common;
using Info = Wexo_ostrel::Cim_rasterizer::Flat::Text_info;
using Wexo_ostrel::Geometry::Point_2D;

std::string data_file(const std::string& name)
{
  return std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/text/shaped_graphemes/" + name;
}

// The face a case names: DejaVu Sans from the system (a build dependency),
// the others from their committed files.
std::shared_ptr<mr::Layout_engine_font> face(const std::string& file, float size)
{
  std::string family = "DejaVu Sans";
  if (file == "NotoSansArabic-Regular.ttf")
    family = noto_arabic::family();
  else if (file != "DejaVuSans.ttf")
    family = SkTypeface::RegisterFontFile(data_file(file).c_str());
  return mr::Layout_font_factory::create(family, size, mr::Layout_engine_font::anti_aliased);
}

struct Glyph {
  int cluster;
  double ax, dx, dy;
};
struct Grapheme {
  double advance;
  bool white_space;
};
struct Case {
  std::string name, face, text;
  bool right_to_left;
  std::vector<Glyph> glyphs; // in visual order
  std::vector<Grapheme> graphemes;
};

std::vector<Case> read_cases()
{
  std::ifstream in(data_file("graphemes.json"));
  const common::JSON_object doc(in);
  std::vector<Case> out;
  const auto cases = doc.get_JSON_array("cases");
  for (std::size_t i = 0; i < cases->size(); ++i) {
    const auto c = std::dynamic_pointer_cast<common::JSON_object>(cases->get_JSON_value(i));
    Case one{c->get_string("name"),
             c->get_string("face"),
             text_fixture::utf8(c->get_string("text")),
             c->get_string("direction") == "rtl",
             {},
             {}};
    const auto glyphs = c->get_JSON_array("glyphs");
    for (std::size_t g = 0; g < glyphs->size(); ++g) {
      const auto glyph = std::dynamic_pointer_cast<common::JSON_object>(glyphs->get_JSON_value(g));
      one.glyphs.push_back({glyph->get_int32("cl"), glyph->get_double("ax"),
                            glyph->get_double("dx"), glyph->get_double("dy")});
    }
    const auto graphemes = c->get_JSON_array("graphemes");
    for (std::size_t g = 0; g < graphemes->size(); ++g) {
      const auto grapheme =
          std::dynamic_pointer_cast<common::JSON_object>(graphemes->get_JSON_value(g));
      one.graphemes.push_back({grapheme->get_double("advance"), grapheme->get_bool("white_space")});
    }
    out.push_back(one);
  }
  return out;
}

constexpr float size = 24;

// What a case lays out to, with the scale from font units to pixels.
struct Measured {
  std::shared_ptr<mr::Layout_engine_font> font;
  double scale = 0;
  std::shared_ptr<const mr::Grapheme_metrics> metrics;
};

Measured measure(const Case& c)
{
  Measured m;
  m.font = face(c.face, size);
  if (!m.font)
    return m;
  m.scale = size / double(m.font->getUnitsPerEM());
  m.metrics = std::make_shared<const mr::Grapheme_metrics>(
      mr::Complex_layout::create()->layout(m.font, 0, c.text, Info::left, Info::baseline, 4, 0,
                                           c.right_to_left),
      m.font);
  return m;
}

TEST(Shaped_graphemes, are_the_break_iterators_with_the_shapers_advances)
{
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 12u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Measured m = measure(c);
    ASSERT_TRUE(m.font);
    // Each text is one directional run of one script.
    ASSERT_EQ(m.metrics->get_glyph_runs().runs.size(), 1u);
    ASSERT_EQ(m.metrics->get_glyph_runs().runs[0].glyphs.size(), c.glyphs.size());
    ASSERT_EQ(m.metrics->graphemes.size(), c.graphemes.size());
    EXPECT_EQ(m.metrics->row_ends, std::vector<std::uint16_t>{std::uint16_t(c.graphemes.size())});
    double width = 0;
    for (std::size_t i = 0; i < c.graphemes.size(); ++i) {
      const auto& got = m.metrics->graphemes[i];
      EXPECT_NEAR(got.advance, c.graphemes[i].advance * m.scale, 1e-3) << i;
      EXPECT_EQ(got.is_whitespace, c.graphemes[i].white_space) << i;
      // The pen box of the grapheme holds its advance.
      EXPECT_LE(got.bounds.xmin, 0) << i;
      EXPECT_GE(got.bounds.xmax, got.advance - 1e-3) << i;
      width += got.advance;
    }
    // Together the graphemes are as wide as the shaped line.
    double shaped = 0;
    for (const Glyph& g : c.glyphs)
      shaped += g.ax * m.scale;
    EXPECT_NEAR(width, shaped, 1e-3);
  }
}

TEST(Shaped_graphemes, a_label_on_their_advances_draws_every_glyph_where_the_shaper_puts_it)
{
  // The label engine puts grapheme after grapheme by their advances; along
  // a horizontal line, every glyph must then land on hb-shape's pen plus
  // its offset: a grapheme lost or counted twice moves all after it.
  for (const Case& c : read_cases()) {
    SCOPED_TRACE(c.name);
    const Measured m = measure(c);
    ASSERT_TRUE(m.font);
    mr::Label_layout::Positions positions;
    double along = 0;
    for (const auto& g : m.metrics->graphemes) {
      positions.push_back({Point_2D(along, 0), Point_2D(1, 0)});
      along += g.advance;
    }
    const auto placed =
        mr::Label_layout::create(*m.metrics, positions)
            ->layout(m.font, 0, c.text, Info::left, Info::baseline, 4, 0, c.right_to_left);
    ASSERT_EQ(placed.runs.size(), 1u);
    const auto& run = placed.runs[0];
    ASSERT_EQ(run.glyphs.size(), c.glyphs.size());
    double pen = 0;
    for (std::size_t k = 0; k < c.glyphs.size(); ++k) {
      const Glyph& g = c.glyphs[k];
      EXPECT_NEAR(run.positions[2 * k], (pen + g.dx) * m.scale, 0.01) << k;
      EXPECT_NEAR(run.positions[2 * k + 1], -g.dy * m.scale, 0.01) << k;
      pen += g.ax;
    }
  }
}

} // namespace
