// Legend swatches: the sample geometry each geometry type gets, kept inside
// the bitmap by the symbol's reach, the background, and the size limits;
// and each symbol drawn in its style (dashes, hatches, pictures, null
// styles), at the swatch's resolution.

#include <gtest/gtest.h>

#include "legend_swatch_fixture.h"

namespace {

namespace common = Wexo_ostrel::Common;

// The pixel value a bitmap erased to the colour holds.
std::uint32_t pixel_of(const Color& c)
{
  SkBitmap one;
  one.setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  EXPECT_TRUE(one.allocPixels());
  one.eraseARGB(c.a, c.r, c.g, c.b);
  return *one.getAddr32(0, 0);
}

TEST(Legend_swatch, FillsCoverTheRectangleInsideTheBorder)
{
  auto fill = mr::Simple_fill_symbol::create();
  fill->set_color(red);
  const auto swatch = fill->get_legend_swatch(geo::Geometry::enum_polygon, 20, 12, white, 0);
  ASSERT_TRUE(swatch);
  EXPECT_EQ(swatch->width(), 20);
  EXPECT_EQ(swatch->height(), 12);
  EXPECT_EQ(*swatch->getAddr32(10, 6), pixel_of(red));
  EXPECT_EQ(*swatch->getAddr32(3, 2), pixel_of(red));
  // The outermost pixels stay background.
  EXPECT_EQ(*swatch->getAddr32(0, 0), pixel_of(white));
  EXPECT_EQ(*swatch->getAddr32(19, 11), pixel_of(white));
}

TEST(Legend_swatch, MarkersSitInTheMiddleAndLinesRunCornerToCorner)
{
  auto marker = mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::square, 6, red);
  const auto point = marker->get_legend_swatch(geo::Geometry::enum_point, 16, 16, white, 0);
  // A 6-point square is 8 pixels wide at 96 pixels per inch.
  EXPECT_EQ(*point->getAddr32(8, 8), pixel_of(red));
  EXPECT_EQ(*point->getAddr32(5, 5), pixel_of(red));
  EXPECT_EQ(*point->getAddr32(2, 2), pixel_of(white));
  EXPECT_EQ(*point->getAddr32(13, 8), pixel_of(white));
  // At twice the resolution it covers twice as much.
  const auto fine = marker->get_legend_swatch(geo::Geometry::enum_point, 16, 16, white, 192);
  EXPECT_EQ(*fine->getAddr32(1, 8), pixel_of(red));

  auto line = mr::Simple_line_symbol::create(red, 3, mr::Simple_line_symbol::Style::solid);
  const auto diagonal = line->get_legend_swatch(geo::Geometry::enum_polyline, 20, 20, white, 0);
  // From bottom left to top right (the bitmap's rows run downwards).
  EXPECT_EQ(*diagonal->getAddr32(10, 10), pixel_of(red));
  EXPECT_NE(*diagonal->getAddr32(17, 2), pixel_of(white));
  EXPECT_NE(*diagonal->getAddr32(2, 17), pixel_of(white));
  EXPECT_EQ(*diagonal->getAddr32(2, 2), pixel_of(white));
  EXPECT_EQ(*diagonal->getAddr32(17, 17), pixel_of(white));
}

TEST(Legend_swatch, RefusesUnknownTypesAndUnboundedSizes)
{
  auto line = mr::Simple_line_symbol::create();
  try {
    (void)line->get_legend_swatch(geo::Geometry::enum_unknown, 10, 10, white, 0);
    ADD_FAILURE();
  } catch (const common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid geometry type.");
  }
  for (const auto& size : {std::pair<int, int>{0, 10}, {10, -1}, {4097, 10}, {10, 100000}})
    EXPECT_THROW((void)line->get_legend_swatch(geo::Geometry::enum_polyline, size.first,
                                               size.second, white, 0),
                 common::Invalid_argument_exception);
  EXPECT_TRUE(line->get_legend_swatch(geo::Geometry::enum_polyline, 4096, 1, white, 0));
}

// Lengths of the runs of pixels along row y that differ from the background.
std::vector<int> ink_runs(const SkBitmap& bitmap, int y, std::uint32_t background)
{
  std::vector<int> runs;
  int run = 0;
  for (int x = 0; x < bitmap.width(); ++x) {
    if (*bitmap.getAddr32(x, y) != background) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0)
    runs.push_back(run);
  return runs;
}

// A horizontal line through the middle row of a wide swatch, 96 pixels per
// inch (4/3 pixels a point) unless said otherwise.
std::shared_ptr<SkBitmap> line_swatch(const mr::Symbol_2D& symbol, int width, int height,
                                      float dpi = 96)
{
  auto line = std::make_shared<geo::Polyline>();
  // Geometry units are the swatch's pixels about its middle, y up.
  line->start_path(-(width * 0.5 - 4), 0);
  line->line_to(width * 0.5 - 4, 0);
  return symbol.get_legend_swatch(line, width, height, white, dpi);
}

TEST(Legend_swatch, DashedLinesRepeatTheirTemplateAtTheSwatchResolution)
{
  // The templates of a 3-point line in points (dash and gap twice the
  // width, dots 1.035 long with a gap 0.01 short of the dash): the round
  // caps grow every dash by the width, so the gaps left are about the
  // width, 4 pixels here.
  const struct {
    Line::Style style;
    int dashes_per_period;
    double period_points;
  } cases[] = {
      {Line::Style::dash, 1, 12.0},
      {Line::Style::dot, 1, 1.035 + 5.99},
      {Line::Style::dash_dot, 2, 12.0 + 1.035 + 5.99},
      {Line::Style::dash_dot_dot, 3, 12.0 + 2 * (1.035 + 5.99)},
  };
  const Color green{20, 140, 60, 255};
  for (const float dpi : {96.0f, 192.0f}) {
    const int width = dpi == 96 ? 400 : 800;
    const double drawn_pixels = width - 8;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " at " << dpi);
      const auto swatch = line_swatch(*Line::create(green, 3, c.style), width, 24, float(dpi));
      const auto runs = ink_runs(*swatch, 12, pixel_of(white));
      const double periods = drawn_pixels / (c.period_points * dpi / 72.0);
      EXPECT_NEAR(double(runs.size()), periods * c.dashes_per_period, c.dashes_per_period + 1.0);
      if (c.style == Line::Style::dash) {
        ASSERT_GT(runs.size(), 2u);
        EXPECT_NEAR(runs[1], 9 * dpi / 72.0, 2.0) << "a dash and its two caps";
      }
    }
  }
  // Solid lines run unbroken from end to end.
  const auto solid = line_swatch(*Line::create(green, 3, Line::Style::solid), 400, 24);
  EXPECT_EQ(ink_runs(*solid, 12, pixel_of(white)).size(), 1u);
}

TEST(Legend_swatch, DashedDiagonalHasGapsAlongItsLength)
{
  // The sample diagonal of a small swatch, as legends ask for it.
  const auto swatch = Line::create(red, 2, Line::Style::dash)
                          ->get_legend_swatch(geo::Geometry::enum_polyline, 32, 32, white, 0);
  int background_on_diagonal = 0, red_on_diagonal = 0;
  for (int i = 3; i < 29; ++i) {
    const std::uint32_t p = *swatch->getAddr32(i, 31 - i);
    background_on_diagonal += p == pixel_of(white);
    red_on_diagonal += p == pixel_of(red);
  }
  EXPECT_GT(background_on_diagonal, 0);
  EXPECT_GT(red_on_diagonal, 0);
}

// The pixel at (x, y) counts as inked when it is nearer the hatch colour
// than the background.
bool inked(const SkBitmap& bitmap, int x, int y)
{
  const auto* p = reinterpret_cast<const unsigned char*>(bitmap.getAddr32(x, y));
  return p[0] < 128; // blue on white: red falls from 255 to 0
}

TEST(Legend_swatch, HatchFillsLeaveTheBackgroundBetweenTheirLines)
{
  // A 7.5-point tile is 10 pixels at 96 pixels per inch; the lines run
  // along the direction each style names (the bitmap's rows run down, so a
  // forward diagonal falls to the right and a backward one rises).
  const struct {
    Fill::Style style;
    bool along_rows, along_columns, falling, rising;
  } cases[] = {
      {Fill::Style::horizontal, true, false, false, false},
      {Fill::Style::vertical, false, true, false, false},
      {Fill::Style::forward_diagonal, false, false, true, false},
      {Fill::Style::backward_diagonal, false, false, false, true},
      {Fill::Style::cross, false, false, false, false},
      {Fill::Style::diagonal_cross, false, false, false, false},
  };
  const Color blue{0, 0, 255, 255};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    auto fill = Fill::create();
    fill->set_style(c.style);
    fill->set_color(blue);
    const auto swatch = fill->get_legend_swatch(geo::Geometry::enum_polygon, 48, 48, white, 0);
    // How often a pixel agrees with its neighbour one step along each
    // direction: nearly always along the lines, at most at four pixels in
    // five across them (a line about two pixels thick every ten).
    int ink = 0, clear = 0, along_rows = 0, along_columns = 0, falling = 0, rising = 0;
    for (int y = 4; y < 44; ++y)
      for (int x = 4; x < 44; ++x) {
        const bool here = inked(*swatch, x, y);
        ink += here;
        clear += *swatch->getAddr32(x, y) == pixel_of(white);
        along_rows += here == inked(*swatch, x + 1, y);
        along_columns += here == inked(*swatch, x, y + 1);
        falling += here == inked(*swatch, x + 1, y + 1);
        rising += here == inked(*swatch, x + 1, y - 1);
      }
    // Lines about 1.3 pixels wide every 10 pixels (twice that crossed).
    EXPECT_GT(ink, 40 * 40 / 20);
    EXPECT_LT(ink, 40 * 40 / 2);
    EXPECT_GT(clear, 40 * 40 / 3);
    const auto along = [](int agreeing, bool expected) {
      const double share = agreeing / (40.0 * 40.0);
      return expected ? share > 0.95 : share < 0.88;
    };
    EXPECT_PRED2(along, along_rows, c.along_rows);
    EXPECT_PRED2(along, along_columns, c.along_columns);
    EXPECT_PRED2(along, falling, c.falling);
    EXPECT_PRED2(along, rising, c.rising);
  }
}

TEST(Legend_swatch, NullStylesDrawNothingOfTheirOwn)
{
  const auto blank = [](const SkBitmap& b) {
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        if (*b.getAddr32(x, y) != pixel_of(white))
          return false;
    return true;
  };
  EXPECT_TRUE(blank(*Line::create(red, 3, Line::Style::null)
                         ->get_legend_swatch(geo::Geometry::enum_polyline, 20, 20, white, 0)));

  // A null fill shows only its outline.
  auto outlined = Fill::create();
  outlined->set_color(red);
  outlined->set_style(Fill::Style::null);
  outlined->set_outline(Line::create({0, 0, 255, 255}, 1, Line::Style::solid));
  const auto frame = outlined->get_legend_swatch(geo::Geometry::enum_polygon, 20, 20, white, 0);
  EXPECT_EQ(*frame->getAddr32(10, 10), pixel_of(white));
  EXPECT_NE(*frame->getAddr32(10, 1), pixel_of(white));

  // Outlines that draw nothing (null at any width, or no width) leave the
  // fill as it is without an outline.
  auto plain = Fill::create();
  plain->set_color(red);
  const auto expected = plain->get_legend_swatch(geo::Geometry::enum_polygon, 20, 14, white, 0);
  const std::shared_ptr<Line> invisible[] = {Line::create({0, 0, 255, 255}, 0, Line::Style::null),
                                             Line::create({0, 0, 255, 255}, 2, Line::Style::null),
                                             Line::create({0, 0, 255, 255}, 0, Line::Style::solid)};
  for (const auto& outline : invisible) {
    SCOPED_TRACE(int(outline->style()));
    auto fill = Fill::create();
    fill->set_color(red);
    fill->set_outline(outline);
    const auto swatch = fill->get_legend_swatch(geo::Geometry::enum_polygon, 20, 14, white, 0);
    EXPECT_EQ(*swatch->getAddr32(10, 7), pixel_of(red));
    EXPECT_TRUE(same_pixels(*swatch, *expected));
  }
}

std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32>
picture_image(const std::vector<unsigned char>& rgba)
{
  auto image = Wexo_ostrel::HAL::Image_ARGB_32::create(8, 8);
  EXPECT_TRUE(image->set_pixel_data(rgba.data(), int(rgba.size())));
  return image;
}

// A picture of 8 x 8 pixels: red on the left half, blue on the right.
std::shared_ptr<mr::Picture_marker_symbol> two_colour_picture()
{
  std::vector<unsigned char> pixels(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = &pixels[std::size_t(y * 8 + x) * 4];
      p[0] = x < 4 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 4 ? 0 : 255;
      p[3] = 255;
    }
  auto image = picture_image(pixels);
  return std::make_shared<mr::Picture_marker_symbol>(image);
}

TEST(Legend_swatch, PictureMarkersDrawTheirPictureSizedByResolution)
{
  const Color blue{0, 0, 255, 255};
  const auto symbol = two_colour_picture();
  // Eight pixels at 96 per inch are 6 points: 8 pixels again at 96, 16 at
  // 192, centred.
  const struct {
    float dpi;
    int half;
  } cases[] = {{96, 4}, {192, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const auto swatch = symbol->get_legend_swatch(geo::Geometry::enum_point, 32, 32, white, c.dpi);
    // Clear of the blend where the halves meet when the picture is scaled.
    EXPECT_EQ(*swatch->getAddr32(16 - c.half + 1, 16), pixel_of(red));
    EXPECT_EQ(*swatch->getAddr32(13, 16 - c.half + 1), pixel_of(red));
    EXPECT_EQ(*swatch->getAddr32(18, 16 + c.half - 2), pixel_of(blue));
    EXPECT_EQ(*swatch->getAddr32(16 + c.half - 2, 16), pixel_of(blue));
    EXPECT_EQ(*swatch->getAddr32(16 - c.half - 2, 16), pixel_of(white));
    EXPECT_EQ(*swatch->getAddr32(16 + c.half + 1, 16), pixel_of(white));
    EXPECT_EQ(*swatch->getAddr32(16, 16 - c.half - 2), pixel_of(white));
  }
  // As a member of a composite too.
  auto composite = mr::Composite_symbol::create();
  composite->add_symbol(symbol);
  const auto member = composite->get_legend_swatch(geo::Geometry::enum_point, 32, 32, white, 96);
  EXPECT_EQ(*member->getAddr32(14, 16), pixel_of(red));
  EXPECT_EQ(*member->getAddr32(18, 16), pixel_of(blue));
}

TEST(Legend_swatch, TextSymbolsDrawTheirText)
{
  auto text = mr::Text_symbol::create();
  text->set_text("W");
  const auto swatch = text->get_legend_swatch(geo::Geometry::enum_point, 32, 32, white, 0);
  int inked = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      inked += *swatch->getAddr32(x, y) != pixel_of(white);
  EXPECT_GT(inked, 20);
}

TEST(Legend_swatch, DrawnIntoACallersBitmapAsIntoItsOwnLeavingThePaddingAlone)
{
  auto outlined = Fill::create();
  outlined->set_color(red);
  outlined->set_outline(Line::create({0, 0, 255, 255}, 2, Line::Style::solid));
  const struct {
    std::shared_ptr<mr::Symbol_2D> symbol;
    geo::Geometry::Geometry_type type;
    Color background;
  } cases[] = {
      {outlined, geo::Geometry::enum_polygon, white},
      {outlined, geo::Geometry::enum_envelope, {0, 0, 0, 0}},
      {Line::create(red, 3, Line::Style::dash), geo::Geometry::enum_polyline, {10, 200, 30, 128}},
      {mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 9, red),
       geo::Geometry::enum_point, white},
      {two_colour_picture(), geo::Geometry::enum_multi_point, {0, 0, 0, 0}},
  };
  const int width = 23, height = 17;
  // Rows three pixels longer than the swatch, every byte marked beforehand.
  const std::size_t row_bytes = (width + 3) * 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    std::vector<unsigned char> memory(row_bytes * height, 0xA5);
    SkBitmap target;
    target.setConfig(SkBitmap::kARGB_8888_Config, width, height, row_bytes);
    target.setPixels(memory.data());
    mr::draw_legend_swatch(*c.symbol, target, c.type, c.background, 0);
    const auto own = c.symbol->get_legend_swatch(c.type, width, height, c.background, 0);
    EXPECT_TRUE(same_pixels(target, *own));
    for (int y = 0; y < height; ++y)
      for (std::size_t b = std::size_t(width) * 4; b < row_bytes; ++b)
        ASSERT_EQ(memory[std::size_t(y) * row_bytes + b], 0xA5) << "row " << y;
  }

  // The bitmap's size is bounded as the swatch's, and it needs pixels.
  auto line = Line::create();
  for (const auto& size : {std::pair<int, int>{0, 10}, {4097, 10}}) {
    SkBitmap sized;
    sized.setConfig(SkBitmap::kARGB_8888_Config, size.first, size.second);
    sized.allocPixels();
    EXPECT_THROW(mr::draw_legend_swatch(*line, sized, geo::Geometry::enum_polyline, white, 0),
                 common::Invalid_argument_exception);
  }
  SkBitmap without_pixels;
  without_pixels.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
  EXPECT_THROW(
      mr::draw_legend_swatch(*line, without_pixels, geo::Geometry::enum_polyline, white, 0),
      common::Invalid_argument_exception);
}

TEST(Legend_swatch, EachRequestGetsItsOwnSampleShapeWhateverCameBefore)
{
  const Swatch_requests r;
  EXPECT_TRUE(r.all_as_alone(0, 3));
}

} // namespace
