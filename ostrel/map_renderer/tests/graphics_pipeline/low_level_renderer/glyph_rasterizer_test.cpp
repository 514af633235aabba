// The glyph rasterizer: the repeating strips of the line styles (their
// size, where the pattern covers and where only the faint base line
// does), marker images fitted to the asked size, and text images.
#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"

#include "cim_rasterizer/marker.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/layout_engine_font.h"
#include "map_renderer/simple_layout.h"
#include "map_renderer/vector_pipeline.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;
using Style = Simple_line_symbol::Style;

namespace {

// The top byte of the packed 32-bit pixel is its alpha. The pointer is dereferenced at once, so
// callers must have checked that the image exists and that x and y lie inside it.
int alpha_at(const HAL::Image_ARGB_32& image, int x, int y)
{
  return int(*image.sk_bitmap()->getAddr32(x, y) >> 24);
}

// One row of the table: the line asked for, and what its strip must look like.
struct Strip_case {
  const char* name;
  float width;
  Style style;
  int unit;                       // u
  float segment_from, segment_to; // the first pattern segment along the centre line
  // The repeat length of the pattern. In the table it is 4u for dash (12 for u of 3), 2u for dot,
  // 6u for dash-dot and 8u for dash-dot-dot; solid has nothing to repeat and takes 2 px.
  int strip_width;
  // Whether the last column is a gap to probe. It is false for solid, whose segment from 0 to 2
  // fills the whole strip.
  bool base_line;
};

} // namespace

TEST(Glyph_rasterizer, line_strips_have_the_style_unit_width_and_segments)
{
  const int S = Vector_pipeline::selection_size_in_pixels();
  const Strip_case cases[] = {
      {"dash 3 px", 3, Style::dash, 3, 1.5f, 7.5f, 12, true},
      {"dot 1 px", 1, Style::dot, 2, 1.0f, 2.0f, 4, true},
      {"dash-dot 4 px", 4, Style::dash_dot, 4, 2.0f, 10.0f, 24, true},
      {"dash-dot-dot 2 px", 2, Style::dash_dot_dot, 2, 1.0f, 5.0f, 16, true},
      {"solid 3 px", 3, Style::solid, 3, 0.0f, 2.0f, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Glyph_rasterizer rasterizer;
    Point_2D anchor, top_left, bottom_right;
    auto image = rasterizer.create_line_image(c.width, c.style, anchor, top_left, bottom_right);
    ASSERT_TRUE(image && image->has_data());
    // The width is rounded up, then the selection size is added on both sides, plus 2. With S of 4
    // a 3 px line gives 3 + 8 + 2 = 13 rows.
    const int H = int(std::ceil(c.width)) + 2 * S + 2;
    EXPECT_EQ(c.strip_width, image->width());
    EXPECT_EQ(H, image->height());
    // The division by 2.0 keeps the half: 13 rows put the anchor at y 6.5, on the centre line, at
    // the strip's left edge.
    EXPECT_EQ(Point_2D(0, H / 2.0), anchor);
    EXPECT_EQ(Point_2D(0, 0), top_left);
    EXPECT_EQ(Point_2D(c.strip_width, H), bottom_right);

    const int centre = H / 2; // the row just below the centre line
    // The midpoint is cut to a whole column, well away from the caps: 1.5 to 7.5 gives 4.5, so
    // column 4; 1.0 to 2.0 gives column 1.
    const int inside = int((c.segment_from + c.segment_to) / 2);
    EXPECT_EQ(255, alpha_at(*image, inside, centre)) << "pattern at x " << inside;
    // Above and below the stroke nothing is drawn at all.
    EXPECT_EQ(0, alpha_at(*image, inside, 0));
    EXPECT_EQ(0, alpha_at(*image, inside, H - 1));
    if (c.base_line) {
      // Past the round cap of the last segment only the base line's trace.
      const int gap = c.strip_width - 1;
      // For the 3 px dash the segment ends at 7.5 and its round cap reaches 1.5 further, to 9, so
      // column 11 holds the base line alone, at the lowest alpha above zero.
      EXPECT_EQ(1, alpha_at(*image, gap, centre)) << "gap at x " << gap;
    }
  }
}

TEST(Glyph_rasterizer, strip_coverage_matches_supersampled_round_capped_segments)
{
  // Within 2/255 along the segments and over the base line, within 8/255
  // at the caps.
  // tests/data/line_strips/strips.txt, made by make_strips.py beside it for
  // a selection size of 4.
  if (Vector_pipeline::selection_size_in_pixels() != 4)
    GTEST_SKIP() << "the fixture is for a selection size of 4";
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/line_strips/strips.txt");
  ASSERT_TRUE(in);
  // The names the fixture may use. A strip with another name makes the lookup by at() throw, which
  // fails the test instead of passing over the strip.
  const std::map<std::string, Style> styles = {
      {"dash", Style::dash}, {"dot", Style::dot}, {"solid", Style::solid}};
  std::string line;
  int strips = 0;
  while (std::getline(in, line)) {
    // Blank lines and remarks are skipped only between strips. Once a header is read, the next h
    // lines are taken as pixel rows as they stand.
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream head(line);
    std::string name;
    float width = 0;
    int w = 0, h = 0;
    // A header holds name, line width, strip width and strip height; a 3 px dash would read "dash
    // 3 12 13".
    head >> name >> width >> w >> h;
    SCOPED_TRACE(name);
    Glyph_rasterizer rasterizer;
    Point_2D anchor, top_left, bottom_right;
    auto image =
        rasterizer.create_line_image(width, styles.at(name), anchor, top_left, bottom_right);
    ASSERT_TRUE(image);
    // The sizes must match before pixels are compared, since the loops below run to the fixture's
    // w and h and would otherwise read outside the image.
    ASSERT_EQ(w, image->width());
    ASSERT_EQ(h, image->height());
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      std::getline(in, line);
      std::istringstream row(line);
      for (int x = 0; x < w; ++x) {
        std::string token;
        row >> token;
        // A trailing c marks a pixel at a cap. The number parser stops at that letter, so "200c"
        // still gives 200; a row with too few tokens makes it throw.
        const bool cap = !token.empty() && token.back() == 'c';
        const int expected = std::stoi(token);
        // The kit flattens round caps into inscribed polygons.
        const int allowed = cap ? 8 : 2;
        const int off = std::abs(expected - alpha_at(*image, x, y));
        if (off > allowed)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << alpha_at(*image, x, y) << " for "
                        << expected;
        // Cap pixels stay out of the worst value, because their wider allowance would break the
        // limit of 2 checked after the loop.
        if (!cap)
          worst = std::max(worst, off);
      }
    }
    EXPECT_LE(worst, 2) << "alpha off by " << worst << "/255 along the segments";
    ++strips;
  }
  // Without this count an empty or shortened fixture would pass with nothing compared.
  EXPECT_EQ(3, strips);
}

TEST(Glyph_rasterizer, a_width_of_zero_is_the_faint_null_strip)
{
  // The style must make no difference at width zero. The height equals that of a 1 px line, 1 + 2S
  // + 2, so 11 rows for S of 4.
  const int S = Vector_pipeline::selection_size_in_pixels();
  for (Style style : {Style::dash, Style::solid, Style::null}) {
    Glyph_rasterizer rasterizer;
    Point_2D anchor, top_left, bottom_right;
    auto image = rasterizer.create_line_image(0, style, anchor, top_left, bottom_right);
    ASSERT_TRUE(image && image->has_data());
    EXPECT_EQ(2, image->width());
    EXPECT_EQ(2 * S + 3, image->height());
    int most = 0;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x)
        most = std::max(most, alpha_at(*image, x, y));
    // Equality with 1 checks both ends: no pixel is stronger, and at least one is drawn.
    EXPECT_EQ(1, most) << "only the base line, alpha 1";
  }
}

TEST(Glyph_rasterizer, markers_are_fitted_to_the_asked_size_with_half_the_padding_at_the_corner)
{
  // A 10 x 20 point frame asked at 16 x 16 pixels: scale 0.8, drawn 8 x 16.
  auto marker = std::make_shared<Cim_rasterizer::Simple_marker>();
  // The smaller ratio decides the fit: 16/10 is 1.6 and 16/20 is 0.8, so 0.8 is used both ways and
  // the shape isn't stretched.
  marker->m_type = Cim_rasterizer::Simple_marker::square;
  marker->m_size = 10;
  marker->m_fill_color = {255, 0, 0, 255};
  marker->set_envelope(Geometry::Envelope_2D(0, 0, 10, 20));
  Glyph_rasterizer rasterizer;
  Point_2D anchor, top_left, bottom_right;
  auto image = rasterizer.create_symbol_image(marker, 16, 16, anchor, top_left, bottom_right, 4, 4);
  ASSERT_TRUE(image && image->has_data());
  // The padding of 4 is added once to a side, 16 + 4, which leaves 2 at either edge.
  EXPECT_EQ(20, image->width());
  EXPECT_EQ(20, image->height());
  EXPECT_DOUBLE_EQ(0.8, rasterizer.device_scale_x());
  // Negative because y grows upwards in the marker's frame and downwards in the image. The frame's
  // bottom therefore lands at 2 + 16 = 18, the anchor's y below.
  EXPECT_DOUBLE_EQ(-0.8, rasterizer.device_scale_y());
  // The frame's lower-left corner, the marker's origin here.
  EXPECT_EQ(Point_2D(2, 18), anchor);
  // The reported box keeps a quarter of the padding, 1 px, outside it on every side.
  EXPECT_EQ(Point_2D(1, 1), top_left);
  EXPECT_EQ(Point_2D(19, 19), bottom_right);

  // A marker whose frame has no extent is drawn at scale 1.
  auto dot = std::make_shared<Cim_rasterizer::Simple_marker>();
  dot->m_size = 0;
  Glyph_rasterizer other;
  EXPECT_TRUE(other.create_symbol_image(dot, 6, 6, anchor, top_left, bottom_right, 2, 2));
  EXPECT_DOUBLE_EQ(1.0, other.device_scale_x());
  // Half the padding of 2 gives x 1, and y is 1 + 6 = 7.
  EXPECT_EQ(Point_2D(1, 7), anchor);
}

TEST(Glyph_rasterizer, text_images_are_padded_and_anchored_by_the_alignments)
{
  auto font = Layout_font_factory::create("DejaVu Sans", 16, Layout_engine_font::anti_aliased);
  ASSERT_TRUE(font);
  Cim_rasterizer::Text_info info;
  info.outline_color.a = 0;
  struct Case {
    Cim_rasterizer::Text_info::Horizontal_alignment h;
    Cim_rasterizer::Text_info::Vertical_alignment v;
    double x_share, y_share; // of the block, past the padding
  } cases[] = {{Cim_rasterizer::Text_info::left, Cim_rasterizer::Text_info::top, 0, 0},
               {Cim_rasterizer::Text_info::center, Cim_rasterizer::Text_info::middle, 0.5, 0.5},
               {Cim_rasterizer::Text_info::right, Cim_rasterizer::Text_info::bottom, 1, 1}};
  for (const auto& c : cases) {
    info.horizontal_alignment = c.h;
    info.vertical_alignment = c.v;
    Glyph_rasterizer rasterizer;
    float w = 0, h = 0;
    Point_2D anchor, top_left, bottom_right;
    auto image = rasterizer.create_text_image(w, h, font, Simple_layout::create(), info, "Hx", 0,
                                              anchor, top_left, bottom_right, 3, 5);
    ASSERT_TRUE(image && image->has_data());
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
    // The block's size is fractional and is cut to whole pixels before the padding is added on
    // both sides, 2 x 3 across and 2 x 5 down.
    EXPECT_EQ(int(w) + 6, image->width());
    EXPECT_EQ(int(h) + 10, image->height());
    EXPECT_EQ(Point_2D(image->width(), image->height()), bottom_right);
    // The anchor uses the uncut size: centred text with w of 20.5 is anchored at 3 + 10.25 =
    // 13.25.
    EXPECT_FLOAT_EQ(float(3 + c.x_share * w), float(anchor.x));
    EXPECT_FLOAT_EQ(float(5 + c.y_share * h), float(anchor.y));
  }
  // On the baseline: the descent above the block's bottom.
  info.vertical_alignment = Cim_rasterizer::Text_info::baseline;
  Glyph_rasterizer rasterizer;
  float w = 0, h = 0;
  Point_2D anchor, top_left, bottom_right;
  // The horizontal alignment is still right, from the last case above, so only the anchor's y is
  // checked here.
  ASSERT_TRUE(rasterizer.create_text_image(w, h, font, Simple_layout::create(), info, "Hx", 0,
                                           anchor, top_left, bottom_right, 0, 0));
  // The descender is negative, so adding it moves up from the bottom: a height of 19 and a
  // descender of -4 give 15. The padding is zero and adds nothing.
  EXPECT_FLOAT_EQ(h + font->descender(), float(anchor.y));

  // No size, no image.
  auto empty = Layout_font_factory::create("DejaVu Sans", 0, Layout_engine_font::anti_aliased);
  EXPECT_FALSE(rasterizer.create_text_image(w, h, empty, Simple_layout::create(), info, "Hx", 0,
                                            anchor, top_left, bottom_right, 0, 0));
}

TEST(Glyph_rasterizer, texts_inside_markers_are_refused)
{
  Glyph_rasterizer rasterizer;
  Cim_rasterizer::Symbol_draw_helper& helper = rasterizer;
  try {
    helper.draw_text("a", Cim_rasterizer::Flat::Font_info{}, Cim_rasterizer::Flat::Text_info{}, {});
    // Reached only if nothing was thrown. It records a failure and returns, so the handler below
    // doesn't hide it.
    FAIL();
  } catch (const Common::Not_implemented_exception& e) {
    EXPECT_STREQ("Symbol_draw_helper_cpp::draw_text", e.message());
  }
  EXPECT_THROW(helper.get_text_box("a", Cim_rasterizer::Font_info{}, Cim_rasterizer::Text_info{}),
               Common::Not_implemented_exception);
}
