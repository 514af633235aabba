// Application graphics in a shown map: a static graphics layer draws its
// graphics on the canvas (the grab shows them), and hit tests of both
// rendering modes find the graphics under a screen point.
#include "map_graphics.h"

#include <QElapsedTimer>

#include <functional>
#include <string>

using map_test::Ready_map_window;

namespace {

using namespace map_test::graphics;

class Map_graphics : public Ready_map_window {
protected:
  QList<qint64> hits_at(Gavlin::GraphicsLayer& layer, const Gavlin::Point& where, double tolerance = 2)
  {
    const Gavlin::Point screen = map->toScreenPoint(where);
    QSignalSpy answers(&layer, &Gavlin::GraphicsLayer::graphicIdsComplete);
    layer.graphicIds(screen.x(), screen.y(), tolerance, 10);
    if (answers.isEmpty() && !answers.wait(3000))
      return {-1};
    return answers.takeFirst().at(0).value<QList<qint64>>();
  }
};

TEST_F(Map_graphics, a_static_layer_draws_a_point_and_a_polygon_where_they_are)
{
  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeStatic);
  ASSERT_TRUE(map->addLayer(&layer));
  layer.addGraphic(red_point());
  layer.addGraphic(blue_square());

  const QImage image = grab_with_graphics([this] { return frame(100); });
  ASSERT_EQ(image.size(), QSize(200, 150));
  // The marker is a disc of some 8 pixels around (50, 75); the square
  // covers x 120 ... 160 and y 50 ... 110 of the window.
  EXPECT_GT(count(image, 0xFFFF0000u), 20);
  EXPECT_EQ(image.pixel(50, 75) | 0xFF000000u, 0xFFFF0000u);
  EXPECT_EQ(image.pixel(140, 80) | 0xFF000000u, 0xFF0000FFu);
  EXPECT_NEAR(count(image, 0xFF0000FFu), 40 * 60, 250);
  // Nothing strays: the corner away from both shows the background.
  EXPECT_EQ(image.pixel(10, 140), 0xFFEEEEEEu);

  // A removed graphic goes from the screen.
  layer.removeAll();
  QImage cleared;
  QElapsedTimer clock;
  clock.start();
  do
    cleared = frame(100);
  while (count(cleared, 0xFFFF0000u) > 0 && clock.elapsed() < 5000);
  EXPECT_EQ(count(cleared, 0xFFFF0000u), 0);
  EXPECT_EQ(count(cleared, 0xFF0000FFu), 0);
  map->removeLayer(&layer);
}

TEST_F(Map_graphics, hit_tests_of_both_modes_find_the_graphic_under_the_point_topmost_first)
{
  for (const auto mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    SCOPED_TRACE(mode);
    Gavlin::GraphicsLayer layer(mode);
    ASSERT_TRUE(map->addLayer(&layer));
    const qint64 point = layer.addGraphic(red_point());
    const qint64 square = layer.addGraphic(blue_square());
    // A second point over the square, drawn above it.
    auto* top =
        new Gavlin::Graphic(Gavlin::Point(1400, 700, mercator()), Gavlin::SimpleMarkerSymbol(QColor(0, 255, 0), 10));
    const qint64 above = layer.addGraphic(top);
    QTest::qWait(50);

    EXPECT_EQ(hits_at(layer, Gavlin::Point(500, 750, mercator())), QList<qint64>{point});
    // Within the marker's reach, off its centre by 4 pixels.
    EXPECT_EQ(hits_at(layer, Gavlin::Point(540, 750, mercator())), QList<qint64>{point});
    EXPECT_EQ(hits_at(layer, Gavlin::Point(1300, 500, mercator())), QList<qint64>{square});
    EXPECT_EQ(hits_at(layer, Gavlin::Point(1400, 700, mercator())), (QList<qint64>{above, square}));
    EXPECT_EQ(hits_at(layer, Gavlin::Point(200, 200, mercator())), QList<qint64>{});
    // Hidden graphics are not hit.
    layer.setGraphicVisible(square, false);
    EXPECT_EQ(hits_at(layer, Gavlin::Point(1300, 500, mercator())), QList<qint64>{});
    map->removeLayer(&layer);
  }
}

TEST_F(Map_graphics, the_hit_tolerance_is_a_radius_in_pixels)
{
  // The square's left edge is at x = 1200, pixel 120 of the window (10
  // units a pixel); taps left of it at a measured pixel distance reach it
  // only when the tolerance, a radius, covers that distance.
  struct Case {
    double pixels_left_of_edge;
    double tolerance;
    bool hit;
  };
  const Case cases[] = {
      {6, 10, true},   // the radius reaches past the edge by 4 pixels
      {9, 12, true},   //
      {6, 3, false},   // the radius ends 3 pixels short
      {14, 10, false}, // 4 pixels beyond the radius
  };
  for (const auto mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    SCOPED_TRACE(mode);
    Gavlin::GraphicsLayer layer(mode);
    ASSERT_TRUE(map->addLayer(&layer));
    const qint64 square = layer.addGraphic(blue_square());
    QTest::qWait(50);
    for (const Case& c : cases) {
      const Gavlin::Point tap(1200 - 10 * c.pixels_left_of_edge, 700, mercator());
      EXPECT_EQ(hits_at(layer, tap, c.tolerance), c.hit ? QList<qint64>{square} : QList<qint64>{})
          << c.pixels_left_of_edge << " px off the edge, tolerance " << c.tolerance;
    }
    map->removeLayer(&layer);
  }
}

TEST_F(Map_graphics, a_graphic_edited_directly_is_drawn_again)
{
  // Each edit made on the graphic itself, not through its layer, must show
  // on the next frames without anything else asking for a redraw.
  struct Edit {
    const char* what;
    std::function<void(Gavlin::Graphic&)> apply;
    QRgb appears;    // a colour that must come, 0 for none
    QRgb disappears; // a colour that must go, 0 for none
  };
  const QRgb red = 0xFFFF0000u, green = 0xFF00FF00u;
  const Edit edits[] = {
      {"symbol", [](Gavlin::Graphic& g) { g.setSymbol(Gavlin::SimpleMarkerSymbol(QColor(0, 255, 0), 12)); }, green,
       red},
      {"visibility", [](Gavlin::Graphic& g) { g.setVisible(false); }, 0, red},
      {"geometry", [](Gavlin::Graphic& g) { g.setGeometry(Gavlin::Point(1800, 200, mercator())); }, 0, 0},
  };
  for (const auto mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(edit.what) + (mode == Gavlin::RenderingModeStatic ? " static" : " dynamic"));
      Gavlin::GraphicsLayer layer(mode);
      ASSERT_TRUE(map->addLayer(&layer));
      auto* graphic = red_point();
      layer.addGraphic(graphic);
      QImage before;
      QElapsedTimer clock;
      clock.start();
      do
        before = frame(50);
      while (count(before, red) == 0 && clock.elapsed() < 5000);
      ASSERT_GT(count(before, red), 0);
      // Without the geometry moved, the marker stays around (50, 75).
      ASSERT_EQ(before.pixel(50, 75) | 0xFF000000u, red);

      edit.apply(*graphic);
      const auto shown = [&](const QImage& image) {
        if (edit.appears && count(image, edit.appears) == 0)
          return false;
        if (edit.disappears && count(image, edit.disappears) > 0)
          return false;
        // The moved marker is drawn around pixel (180, 130).
        if (!edit.appears && !edit.disappears)
          return (image.pixel(50, 75) | 0xFF000000u) != red && (image.pixel(180, 130) | 0xFF000000u) == red;
        return true;
      };
      QImage after;
      clock.restart();
      do
        after = frame(50);
      while (!shown(after) && clock.elapsed() < 5000);
      EXPECT_TRUE(shown(after));
      map->removeLayer(&layer);
    }
  }
}

TEST_F(Map_graphics, a_point_on_the_antimeridian_shows_on_the_side_nearest_the_view)
{
  // Where the world repeats, x = +half and x = -half are one meridian: a
  // marker there shows at the edge inside the view, whichever edge the
  // point names and whichever side of it the view lies on.
  const double half = 20037508.342789244;
  map->setWrapAroundEnabled(true);
  struct View {
    const char* name;
    double center_x;
    int edge_pixel; // the window's 200 pixels show 2000 units
  };
  const View views[] = {{"view east of the line", -half + 500, 50}, {"view west of the line", half - 500, 150}};
  for (const auto mode : {Gavlin::RenderingModeStatic, Gavlin::RenderingModeDynamic}) {
    for (const View& view : views) {
      for (const double named : {half, -half}) {
        SCOPED_TRACE(std::string(view.name) + (named > 0 ? " at +180" : " at -180") +
                     (mode == Gavlin::RenderingModeStatic ? " static" : " dynamic"));
        map->panTo(Gavlin::Point(view.center_x, 750, mercator()));
        Gavlin::GraphicsLayer layer(mode);
        ASSERT_TRUE(map->addLayer(&layer));
        layer.addGraphic(new Gavlin::Graphic(Gavlin::Point(named, 750, mercator()),
                                             Gavlin::SimpleMarkerSymbol(QColor(255, 0, 0), 12)));
        // Both halves of the marker show, one on each side of the line
        // (edges are blended with the background, so red means reddish).
        const auto reddish = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100; };
        const auto shown = [&](const QImage& image) {
          return reddish(image.pixel(view.edge_pixel - 2, 75)) && reddish(image.pixel(view.edge_pixel + 2, 75));
        };
        QImage image;
        QElapsedTimer clock;
        clock.start();
        do
          image = frame(50);
        while (!shown(image) && clock.elapsed() < 10000);
        EXPECT_TRUE(shown(image)) << std::hex << image.pixel(view.edge_pixel - 2, 75) << " "
                                  << image.pixel(view.edge_pixel + 2, 75);
        map->removeLayer(&layer);
      }
    }
  }
}

} // namespace
