// Label layout: glyphs moved onto the grapheme positions the label engine
// chose and turned to their directions, what it does with runs or
// positions that do not fit together, and that it keeps the measurement it
// draws.
#include "map_renderer/label_layout.h"

#include "map_renderer/complex_layout.h"
#include "map_renderer/graphics_pipeline/grapheme_metrics.h"
#include "map_renderer/simple_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;

namespace {

std::shared_ptr<Layout_engine_font> dejavu()
{
  return Layout_font_factory::create("DejaVu Sans", 16, Layout_engine_font::anti_aliased);
}

Text_layout::Glyph_runs shaped(const std::string& text, Text_layout::Layout_metrics level = 4)
{
  return Text_layout::create_compatible(text)->layout(
      dejavu(), 0, text, Text_layout::Horizontal_alignment::left,
      Text_layout::Vertical_alignment::baseline, level, 0);
}

Label_layout::Positions along(double degrees, int count, double step = 10)
{
  const double a = degrees * M_PI / 180;
  Label_layout::Positions positions;
  for (int i = 0; i < count; ++i)
    positions.push_back({Point_2D(step * i * std::cos(a), step * i * std::sin(a)),
                         Point_2D(std::cos(a), std::sin(a))});
  return positions;
}

Text_layout::Glyph_runs placed(const Grapheme_metrics& metrics,
                               const Label_layout::Positions& positions, const std::string& text)
{
  return Label_layout::create(metrics, positions)
      ->layout(dejavu(), 0, text, Text_layout::Horizontal_alignment::left,
               Text_layout::Vertical_alignment::baseline, 4, 0);
}

} // namespace

TEST(Label_layout, glyphs_go_to_their_grapheme_turned_to_its_direction)
{
  const Grapheme_metrics metrics(shaped("Road"), dejavu());
  const auto runs = placed(metrics, along(30, 4), "Road");
  ASSERT_EQ(1u, runs.runs.size());
  const auto& run = runs.runs[0];
  ASSERT_EQ(4, run.glyph_count());
  // Rising at 30 degrees with y up is falling y in the runs' frame.
  for (int g = 0; g < 4; ++g) {
    EXPECT_NEAR(10 * g * std::cos(M_PI / 6), run.positions[2 * g], 1e-4);
    EXPECT_NEAR(-10 * g * std::sin(M_PI / 6), run.positions[2 * g + 1], 1e-4);
    EXPECT_NEAR(-30, run.values[g], 1e-4);
  }
  EXPECT_EQ(0, run.x);
  EXPECT_EQ(0, run.y);
  EXPECT_EQ(0, runs.width);
  EXPECT_EQ(0, runs.height);
}

TEST(Label_layout, runs_and_positions_that_do_not_fit_are_handled_without_reading_past_them)
{
  const std::string text = "Road";
  auto runs = shaped(text);
  const float second_advance = runs.runs[0].positions[4] - runs.runs[0].positions[2];

  // Two positions for four graphemes: the rest carry on along the last one.
  const Grapheme_metrics short_of_positions(runs, dejavu());
  const auto carried = placed(short_of_positions, along(0, 2), text);
  EXPECT_NEAR(10, carried.runs[0].positions[2], 1e-4);
  EXPECT_NEAR(10 + second_advance, carried.runs[0].positions[4], 1e-3);

  // A first glyph not flagged as starting a grapheme still takes the first
  // position.
  runs.runs[0].flags[0] = 0;
  const Grapheme_metrics unflagged(runs, dejavu());
  EXPECT_NEAR(0, placed(unflagged, along(0, 4, 7), text).runs[0].positions[0], 1e-6);
  EXPECT_NEAR(7, placed(unflagged, along(0, 4, 7), text).runs[0].positions[2], 1e-4);

  // Runs without grapheme flags: the plain layout of the text.
  const Grapheme_metrics level_two(shaped(text, 2), dejavu());
  const auto plain = placed(level_two, along(45, 4), text);
  const auto expected =
      Simple_layout::create()->layout(dejavu(), 0, text, Text_layout::Horizontal_alignment::left,
                                      Text_layout::Vertical_alignment::baseline, 4, 0);
  ASSERT_EQ(expected.runs.size(), plain.runs.size());
  EXPECT_EQ(expected.runs[0].positions, plain.runs[0].positions);
  EXPECT_EQ(expected.width, plain.width);

  // Metrics of another kind are refused.
  const Labeling::Grapheme_metrics foreign;
  EXPECT_THROW(Label_layout::create(foreign, along(0, 1)), std::bad_cast);
}

TEST(Label_layout, keeps_drawing_after_the_metrics_it_was_made_from_are_gone)
{
  // As the label layer's symbols do when the engine measures a label's text
  // again.
  auto metrics = std::make_unique<Grapheme_metrics>(shaped("Road"), dejavu());
  const auto layout = Label_layout::create(*metrics, along(30, 4));
  const auto before = layout->layout(dejavu(), 0, "Road", Text_layout::Horizontal_alignment::left,
                                     Text_layout::Vertical_alignment::baseline, 4, 0);
  metrics.reset();
  const auto after = layout->layout(dejavu(), 0, "Road", Text_layout::Horizontal_alignment::left,
                                    Text_layout::Vertical_alignment::baseline, 4, 0);
  ASSERT_EQ(1u, after.runs.size());
  EXPECT_EQ(before.runs[0].glyphs, after.runs[0].glyphs);
  EXPECT_EQ(before.runs[0].positions, after.runs[0].positions);
  EXPECT_EQ(before.runs[0].values, after.runs[0].values);
}

TEST(Label_layout, measures_the_shaped_runs_not_the_bytes)
{
  // Two-byte letters: a byte-by-byte sum would count glyph 0 twice or
  // miss the letters entirely.
  const std::string text = "\xC3\xA9t\xC3\xA9"; // "été"
  const Grapheme_metrics metrics(shaped(text), dejavu());
  const auto box = Label_layout::create(metrics, along(0, 3))
                       ->measure(dejavu(), 0, text, Text_layout::Horizontal_alignment::left,
                                 Text_layout::Vertical_alignment::bottom, 0);
  const auto& run = metrics.get_glyph_runs().runs.at(0);
  EXPECT_NEAR(run.positions[2 * run.glyphs.size()], box.get_width(), 1e-4);
  EXPECT_EQ(3, run.glyph_count());
  EXPECT_NEAR(dejavu()->ascent() - dejavu()->descender(), box.get_height(), 1e-4);
}

TEST(Label_layout, labels_without_shaped_offsets_are_placed_as_before)
{
  // Latin text has no offsets: every glyph goes to its grapheme's position
  // plus the shaped distance from the grapheme's first glyph along the
  // grapheme's direction (y up, written y down), bit for bit, on straight
  // and curved lines alike. Plain ASCII takes the simple layout, the rest the
  // shaper.
  for (const std::string text : {"Main Road",
                                 "Stra\xC3\x9F"
                                 "e N\xC3\xB6rd",
                                 "fi ffl"}) {
    SCOPED_TRACE(text);
    const Grapheme_metrics metrics(shaped(text), dejavu());
    for (const auto& run : metrics.get_glyph_runs().runs)
      EXPECT_TRUE(run.offsets.empty());
    for (const double bend : {0.0, 30.0, 7.5}) {
      Label_layout::Positions positions;
      for (std::size_t k = 0; k < metrics.graphemes.size(); ++k) {
        const double a = (bend == 7.5 ? bend * double(k) : bend) * M_PI / 180;
        positions.push_back({Point_2D(9.25 * double(k), -3.5 + 0.75 * double(k)),
                             Point_2D(std::cos(a), std::sin(a))});
      }
      const auto runs = placed(metrics, positions, text);
      std::size_t next = 0;
      Point_2D base, direction;
      double offset = 0;
      for (std::size_t r = 0; r < runs.runs.size(); ++r) {
        const auto& shaped_run = metrics.get_glyph_runs().runs[r];
        const auto& run = runs.runs[r];
        for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
          if (shaped_run.flags[g] & 1) {
            base = positions.at(next).position;
            direction = positions.at(next++).direction;
            offset = 0;
          }
          EXPECT_EQ(float(base.x + offset * direction.x), run.positions[2 * g]) << g;
          EXPECT_EQ(float(-(base.y + offset * direction.y)), run.positions[2 * g + 1]) << g;
          offset += shaped_run.positions[2 * (g + 1)] - shaped_run.positions[2 * g];
        }
      }
      EXPECT_EQ(next, positions.size());
    }
  }
}
