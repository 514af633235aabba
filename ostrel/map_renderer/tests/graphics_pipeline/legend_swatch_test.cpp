// Legend swatches: the sample geometry each geometry type gets, kept inside
// the bitmap by the symbol's reach, the background, and the size limits.
#include "map_renderer/symbol.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "platform/sk_bitmap.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace common = Wexo_ostrel::Common;
using Color = Wexo_ostrel::Cim_rasterizer::Color_RGBA;

const Color white{255, 255, 255, 255};
const Color red{255, 0, 0, 255};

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
    EXPECT_THROW((void)line->get_legend_swatch(geo::Geometry::enum_polyline, size.first, size.second, white, 0),
                 common::Invalid_argument_exception);
  EXPECT_TRUE(line->get_legend_swatch(geo::Geometry::enum_polyline, 4096, 1, white, 0));
}

} // namespace
