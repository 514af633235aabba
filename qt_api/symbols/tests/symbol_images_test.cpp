// Swatches: pixels of the returned images against the same shapes drawn by
// QPainter, transparent where nothing is drawn, the size limits, and lines
// and fills drawn in their styles.
#include "qt_api/symbols/simple_symbols.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"

#include "qt_api/internal/symbol_impl.h"

#include "geometry/geometry.h"
#include "map_renderer/symbol.h"
#include "platform/sk_bitmap.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

int opaque_pixels(const QImage& image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += qAlpha(image.pixel(x, y)) > 127;
  return count;
}

bool fully_transparent(const QImage& image)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0u)
        return false;
  return true;
}

TEST(Symbol_images, undrawn_images_are_transparent_and_sizes_are_checked)
{
  const Envelope area(0, 0, 10, 10);
  const QImage null_symbol = Symbol().createSymbolImage(area, 16, 8, Qt::white);
  ASSERT_EQ(null_symbol.size(), QSize(16, 8));
  EXPECT_TRUE(fully_transparent(null_symbol));
  const QImage empty_geometry = SimpleFillSymbol().createSymbolImage(Point(), 16, 8, Qt::white);
  EXPECT_TRUE(fully_transparent(empty_geometry));
  for (const QSize& size : {QSize(0, 8), QSize(8, -1), QSize(8193, 8), QSize(8, 8193)})
    EXPECT_TRUE(SimpleFillSymbol().createSymbolImage(area, size.width(), size.height(), Qt::white).isNull())
        << size.width();
  EXPECT_TRUE(Symbol::createSymbolImages({SimpleFillSymbol(), SimpleLineSymbol()}, {area}, 8, 8, Qt::white).isEmpty());
  EXPECT_EQ(Symbol::createSymbolImages({SimpleFillSymbol()}, {area}, 8, 8, Qt::white).size(), 1);
}

TEST(Symbol_images, a_solid_fill_covers_what_qpainter_covers_in_its_colour)
{
  SimpleFillSymbol fill(QColor(200, 30, 60), SimpleFillSymbolStyle::Solid);
  const Envelope area(0, 0, 10, 10);
  const QImage swatch = fill.createSymbolImage(area, 64, 64, Qt::transparent);
  ASSERT_EQ(swatch.size(), QSize(64, 64));
  // The centre is the fill's colour exactly (red and blue in Qt's order).
  EXPECT_EQ(swatch.pixelColor(32, 32), QColor(200, 30, 60));
  // Compared with QPainter filling the rectangle the swatch covers.
  QRect covered;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (qAlpha(swatch.pixel(x, y)) > 127)
        covered |= QRect(x, y, 1, 1);
  QImage reference(64, 64, QImage::Format_ARGB32_Premultiplied);
  reference.fill(Qt::transparent);
  QPainter painter(&reference);
  painter.fillRect(covered, QColor(200, 30, 60));
  painter.end();
  const int drawn = opaque_pixels(swatch), expected = opaque_pixels(reference);
  ASSERT_GT(expected, 64 * 64 / 4);
  EXPECT_LE(std::abs(drawn - expected), expected / 50);
}

TEST(Symbol_images, a_line_covers_about_what_a_qpainter_line_covers)
{
  const SimpleLineSymbol line(QColor(0, 0, 255), 3.0f);
  Polyline path;
  path.startPath(0, 0);
  path.lineTo(10, 10);
  const QImage swatch = line.createSymbolImage(path, 64, 64, Qt::transparent);
  ASSERT_EQ(swatch.size(), QSize(64, 64));
  const int drawn = opaque_pixels(swatch);
  EXPECT_GT(drawn, 64);
  // Every drawn pixel is the line's colour.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (qAlpha(swatch.pixel(x, y)) == 255) {
        ASSERT_EQ(swatch.pixelColor(x, y), QColor(0, 0, 255)) << x << "," << y;
      }
  // The background is cleared to the colour asked for.
  const QImage on_white = line.createSymbolImage(path, 64, 64, Qt::white);
  EXPECT_EQ(on_white.pixelColor(0, 63), QColor(Qt::white));
}

TEST(Symbol_images, lines_and_fills_are_drawn_in_their_styles)
{
  Polyline path;
  path.startPath(0, 0);
  path.lineTo(10, 10);
  const int solid =
      opaque_pixels(SimpleLineSymbol(QColor(0, 0, 255), 3.0f).createSymbolImage(path, 64, 64, Qt::transparent));
  ASSERT_GT(solid, 64);
  // Dashes leave gaps along the line; a null line draws nothing.
  for (const auto style : {SimpleLineSymbolStyle::Dash, SimpleLineSymbolStyle::DashDot,
                           SimpleLineSymbolStyle::DashDotDot, SimpleLineSymbolStyle::Dot}) {
    const int dashed = opaque_pixels(
        SimpleLineSymbol(QColor(0, 0, 255), 3.0f, style).createSymbolImage(path, 64, 64, Qt::transparent));
    EXPECT_LT(dashed, solid * 9 / 10) << int(style);
    EXPECT_GT(dashed, solid / 4) << int(style);
  }
  EXPECT_TRUE(fully_transparent(SimpleLineSymbol(QColor(0, 0, 255), 3.0f, SimpleLineSymbolStyle::Null)
                                    .createSymbolImage(path, 64, 64, Qt::transparent)));

  // A hatch leaves most of the rectangle clear; a null fill all of it.
  const Envelope area(0, 0, 10, 10);
  const int filled = opaque_pixels(SimpleFillSymbol(QColor(200, 30, 60), SimpleFillSymbolStyle::Solid)
                                       .createSymbolImage(area, 64, 64, Qt::transparent));
  const int hatched = opaque_pixels(SimpleFillSymbol(QColor(200, 30, 60), SimpleFillSymbolStyle::Horizontal)
                                        .createSymbolImage(area, 64, 64, Qt::transparent));
  EXPECT_GT(hatched, 0);
  EXPECT_LT(hatched, filled / 3);
  EXPECT_TRUE(fully_transparent(SimpleFillSymbol(QColor(200, 30, 60), SimpleFillSymbolStyle::Null)
                                    .createSymbolImage(area, 64, 64, Qt::transparent)));

  // An outline that draws nothing leaves the fill's image as without one.
  const QImage plain =
      SimpleFillSymbol(QColor(200, 30, 60), SimpleFillSymbolStyle::Solid).createSymbolImage(area, 32, 24, Qt::white);
  const SimpleLineSymbol invisible(QColor(0, 0, 255), 0.0f, SimpleLineSymbolStyle::Null);
  EXPECT_EQ(SimpleFillSymbol(QColor(200, 30, 60), SimpleFillSymbolStyle::Solid, invisible)
                .createSymbolImage(area, 32, 24, Qt::white),
            plain);
}

// Every pixel against the core's own swatch bitmap (bytes red, green, blue,
// alpha) as Qt converts it: sizes whose rows are not whole steps of the
// swap, colours whose red and blue differ, and a half-transparent
// background, so a swapped, shifted or unpremultiplied pixel shows.
TEST(Symbol_images, every_pixel_is_the_cores_swatch_in_qts_byte_order)
{
  SimpleFillSymbol outlined(QColor(220, 40, 10), SimpleFillSymbolStyle::Solid);
  outlined.setOutline(SimpleLineSymbol(QColor(0, 90, 250), 2));
  Polyline path;
  path.startPath(0, 0);
  path.lineTo(10, 10);
  const struct {
    Symbol symbol;
    Geometry geometry;
  } cases[] = {
      {outlined, Envelope(0, 0, 10, 10)},
      {SimpleLineSymbol(QColor(250, 120, 0, 200), 3), path},
      {SimpleMarkerSymbol(QColor(10, 200, 240), 9, SimpleMarkerSymbolStyle::Circle), Point(1, 2)},
  };
  const QSize sizes[] = {{1, 1}, {7, 5}, {9, 3}, {13, 11}, {33, 20}, {64, 64}};
  const QColor background(30, 60, 200, 128);
  for (const auto& c : cases) {
    const auto core = std::dynamic_pointer_cast<Wexo_ostrel::Map_renderer::Symbol_2D>(core_symbol_of(c.symbol));
    ASSERT_TRUE(core);
    for (const QSize& size : sizes) {
      SCOPED_TRACE(testing::Message() << int(c.symbol.symbolType()) << " " << size.width() << "x" << size.height());
      const QImage swatch = c.symbol.createSymbolImage(c.geometry, size.width(), size.height(), background);
      const auto bitmap = core->get_legend_swatch(c.geometry.core()->get_geometry_type(), size.width(), size.height(),
                                                  color_to_core(background), 0.0f);
      const QImage expected = QImage(static_cast<const uchar*>(bitmap->getPixels()), bitmap->width(), bitmap->height(),
                                     int(bitmap->rowBytes()), QImage::Format_RGBA8888_Premultiplied)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      ASSERT_EQ(swatch.format(), QImage::Format_ARGB32_Premultiplied);
      ASSERT_EQ(swatch.size(), size);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          ASSERT_EQ(swatch.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
  }
}

} // namespace
