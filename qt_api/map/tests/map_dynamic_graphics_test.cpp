// A dynamic graphics layer in a shown map: its graphics are drawn on the
// GPU where the map puts them, selection draws a halo, a translucent layer
// is composited once at its opacity, and moves, hiding and removal reach
// the frame.
#include "map_graphics.h"

#include "geometry/polyline.h"
#include "test_data_dir.h"

#include <QFile>
#include <QTextStream>

using map_test::Ready_map_window;

namespace {

using namespace map_test::graphics;

constexpr QRgb red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u, background = 0xFFEEEEEEu;

// A horizontal green line 4 pixels wide across y = 1250 (window row 25).
Gavlin::Graphic* green_line()
{
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(100, 1250);
  line->line_to(1900, 1250);
  return new Gavlin::Graphic(Gavlin::Geometry(line, mercator()), Gavlin::SimpleLineSymbol(QColor(0, 255, 0), 4));
}

int channel_distance(QRgb a, QRgb b)
{
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class Map_dynamic_graphics : public Ready_map_window {
protected:
  // Grabs until the test holds, for up to five seconds: graphics are built
  // on background tasks.
  template <typename Test>
  QImage grab_until(Test test)
  {
    QImage image;
    QElapsedTimer clock;
    clock.start();
    do {
      image = frame(50);
      if (test(image))
        break;
    } while (clock.elapsed() < 5000);
    return image;
  }
};

TEST_F(Map_dynamic_graphics, markers_lines_and_fills_are_drawn_where_the_map_puts_them)
{
  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeDynamic);
  ASSERT_TRUE(map->addLayer(&layer));
  const qint64 point = layer.addGraphic(red_point());
  layer.addGraphic(blue_square());
  layer.addGraphic(green_line());

  QImage image = grab_until([](const QImage& i) { return count(i, red) > 20 && count(i, blue) > 2000; });
  ASSERT_EQ(image.size(), QSize(200, 150));
  // The view shows 0 ... 2000 by 0 ... 1500 at 10 units a pixel, y up:
  // the marker sits at (50, 75), the square covers x 120 ... 160 and
  // y 50 ... 110, the line runs along y 25.
  for (const QPoint& p : {QPoint(50, 75), QPoint(140, 80), QPoint(100, 25)}) {
    const Gavlin::Point on_screen = map->toScreenPoint(p == QPoint(50, 75)    ? Gavlin::Point(500, 750, mercator())
                                                       : p == QPoint(140, 80) ? Gavlin::Point(1400, 700, mercator())
                                                                              : Gavlin::Point(1000, 1250, mercator()));
    EXPECT_NEAR(on_screen.x(), p.x(), 0.5);
    EXPECT_NEAR(on_screen.y(), p.y(), 0.5);
  }
  EXPECT_EQ(image.pixel(50, 75) | 0xFF000000u, red);
  EXPECT_EQ(image.pixel(140, 80) | 0xFF000000u, blue);
  EXPECT_LE(channel_distance(image.pixel(100, 25), green), 40) << "the line's middle, smoothed at its edges";
  EXPECT_NEAR(count(image, blue), 40 * 60, 250);
  EXPECT_GT(count(image, red), 20);
  EXPECT_EQ(image.pixel(10, 140), background) << "nothing strays";

  // A move and a hidden graphic reach the frame.
  layer.moveGraphic(point, Gavlin::Point(500, 250, mercator()));
  image = grab_until([](const QImage& i) { return (i.pixel(50, 125) | 0xFF000000u) == red; });
  EXPECT_EQ(image.pixel(50, 125) | 0xFF000000u, red);
  EXPECT_EQ(image.pixel(50, 75), background);
  layer.setGraphicVisible(point, false);
  image = grab_until([](const QImage& i) { return count(i, red) == 0; });
  EXPECT_EQ(count(image, red), 0);

  layer.removeAll();
  image = grab_until([](const QImage& i) { return count(i, blue) == 0 && count(i, green) == 0; });
  EXPECT_EQ(count(image, blue), 0);
  EXPECT_EQ(count(image, green), 0);
  map->removeLayer(&layer);
}

// Markers placed from geographic positions (their Web Mercator
// coordinates and screen pixels committed beside the command that made
// them) are drawn at those pixels.
TEST_F(Map_dynamic_graphics, markers_from_the_fixture_are_drawn_at_their_pixels)
{
  QFile csv(QStringLiteral(MAP_TEST_DATA_DIR "/graphic_screen_positions.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
  struct Place {
    QString name;
    double x, y, screen_x, screen_y;
  };
  QList<Place> places;
  QTextStream in(&csv);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith('#') || line.startsWith(QLatin1String("name")))
      continue;
    const QStringList f = line.split(',');
    ASSERT_EQ(f.size(), 7) << line.toStdString();
    places.append({f[0], f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble()});
  }
  ASSERT_EQ(places.size(), 4);

  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeDynamic);
  ASSERT_TRUE(map->addLayer(&layer));
  for (const Place& p : places)
    layer.addGraphic(
        new Gavlin::Graphic(Gavlin::Point(p.x, p.y, mercator()), Gavlin::SimpleMarkerSymbol(QColor(255, 0, 0), 8)));
  const QImage image = grab_until([&](const QImage& i) {
    for (const Place& p : places)
      if ((i.pixel(int(p.screen_x), int(p.screen_y)) | 0xFF000000u) != red)
        return false;
    return true;
  });
  for (const Place& p : places) {
    SCOPED_TRACE(p.name.toStdString());
    const Gavlin::Point on_screen = map->toScreenPoint(Gavlin::Point(p.x, p.y, mercator()));
    EXPECT_NEAR(on_screen.x(), p.screen_x, 0.5);
    EXPECT_NEAR(on_screen.y(), p.screen_y, 0.5);
    const int x = int(p.screen_x), y = int(p.screen_y);
    EXPECT_EQ(image.pixel(x, y) | 0xFF000000u, red) << x << ", " << y;
    // The marker is small: a few pixels away is background again.
    EXPECT_EQ(image.pixel(x + 9, y), background);
  }
  map->removeLayer(&layer);
}

TEST_F(Map_dynamic_graphics, a_selected_graphic_gets_a_halo_in_the_selection_colour)
{
  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeDynamic);
  ASSERT_TRUE(map->addLayer(&layer));
  layer.setSelectionColor(QColor(255, 0, 255));
  const qint64 point = layer.addGraphic(red_point());
  QImage image = grab_until([](const QImage& i) { return count(i, red) > 20; });
  // The halo is soft: count the pixels it tints towards magenta.
  const auto tinted = [](const QImage& i) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) {
        const QRgb c = i.pixel(x, y);
        n += qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 150 ? 1 : 0;
      }
    return n;
  };
  EXPECT_EQ(tinted(image), 0);
  layer.select(point);
  image = grab_until([&](const QImage& i) { return tinted(i) > 10; });
  EXPECT_GT(tinted(image), 10) << "a ring round the marker";
  EXPECT_EQ(image.pixel(50, 75) | 0xFF000000u, red) << "the marker stays on top of its halo";
  layer.unselect(point);
  image = grab_until([&](const QImage& i) { return tinted(i) == 0; });
  EXPECT_EQ(tinted(image), 0);
  map->removeLayer(&layer);
}

TEST_F(Map_dynamic_graphics, a_translucent_layer_is_composited_once_at_its_opacity)
{
  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeDynamic);
  ASSERT_TRUE(map->addLayer(&layer));
  layer.addGraphic(blue_square());
  QImage image = grab_until([](const QImage& i) { return count(i, blue) > 2000; });
  layer.setOpacity(0.5);
  // Half the blue over the light grey background.
  const QRgb half = qRgb(119, 119, 247);
  image = grab_until([&](const QImage& i) { return channel_distance(i.pixel(140, 80), half) <= 2; });
  EXPECT_LE(channel_distance(image.pixel(140, 80), half), 2) << std::hex << image.pixel(140, 80);
  EXPECT_EQ(count(image, blue), 0);
  EXPECT_EQ(image.pixel(10, 140), background);
  map->removeLayer(&layer);
}

} // namespace
