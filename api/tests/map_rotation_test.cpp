// The map element turned about a screen point, animated as the world map's
// tour turns it and at once: the rotation property reads the angle, and the
// drawn map turns counter-clockwise about that point, so that a marker east
// of it moves up the screen by the angle while the point itself stays put.
#include "map_test_view.h"

#include <QQmlProperty>

#include <cmath>

using namespace Quenfel_test;

namespace {

// A Web Mercator map of graphics 512 pixels wide over 2.0e7 m, so that one
// pixel is 39,062.5 m; a red marker 100 pixels east of the centre and a
// blue one on it.
const char* const two_markers =
    "Map { id: m; wexoLogoVisible: false; animationDuration: 0.4\n"
    "  property SpatialReference mercator: SpatialReference { wkid: 3857 }\n"
    "  property Envelope world: Envelope { xMin: -1.0e7; yMin: -1.0e7; xMax: 1.0e7; yMax: 1.0e7\n"
    "    spatialReference: SpatialReference { wkid: 3857 } }\n"
    "  property GraphicsLayer graphics: GraphicsLayer {\n"
    "    Graphic { geometry: Point { x: 3906250; y: 0; spatialReference: SpatialReference { wkid: 3857 } }\n"
    "      symbol: SimpleMarkerSymbol { color: \"red\"; size: 14; style: Enums.SimpleMarkerSymbolStyleSquare } }\n"
    "    Graphic { geometry: Point { x: 0; y: 0; spatialReference: SpatialReference { wkid: 3857 } }\n"
    "      symbol: SimpleMarkerSymbol { color: \"blue\"; size: 14; style: Enums.SimpleMarkerSymbolStyleSquare } } }\n"
    "  Component.onCompleted: { m.spatialReference = mercator; m.fullExtent = world; m.extent = world;\n"
    "    m.addLayer(graphics) } }\n";

class Quenfel_map_rotation : public Map_view {
protected:
  QmlMap* drawn_map(bool animated)
  {
    QmlMap* map = load(QString::fromUtf8(two_markers));
    if (!map)
      return nullptr;
    if (!animated)
      map->setAnimationMode(QmlEnums::AnimationModeNoAnimation);
    EXPECT_TRUE(wait_ready(map));
    EXPECT_TRUE(wait_for([this] { return near_colour(frame().pixelColor(356, 256), Qt::red, 8); }))
        << "the marker east of the centre was never drawn";
    return map;
  }
};

TEST_F(Quenfel_map_rotation, the_map_turns_counter_clockwise_about_the_given_point)
{
  for (const bool animated : {true, false}) {
    SCOPED_TRACE(animated ? "animated" : "at once");
    QmlMap* map = drawn_map(animated);
    ASSERT_NE(map, nullptr);
    map->setMapRotation(30, 256, 256);
    EXPECT_TRUE(wait_for([map] { return std::fabs(map->mapRotation() - 30) < 1e-6; }))
        << "the rotation stopped at " << map->mapRotation();
    // 100 pixels east of the centre, turned by 30 degrees: up and left.
    const int x = 256 + static_cast<int>(std::lround(100 * std::cos(M_PI / 6)));
    const int y = 256 - static_cast<int>(std::lround(100 * std::sin(M_PI / 6)));
    QImage shown;
    EXPECT_TRUE(wait_for([&] {
      shown = frame();
      return near_colour(shown.pixelColor(x, y), Qt::red, 8);
    })) << "pixel ("
        << x << ", " << y << ") shows " << shown.pixelColor(x, y).name().toStdString();
    EXPECT_FALSE(near_colour(shown.pixelColor(356, 256), Qt::red, 8)) << "the marker is still where it was";
    EXPECT_TRUE(near_colour(shown.pixelColor(256, 256), Qt::blue, 8)) << "the point turned about moved";
    // QML reads the same angle.
    EXPECT_NEAR(QQmlProperty::read(map, QStringLiteral("mapRotation")).toDouble(), 30, 1e-6);
    view.reset();
  }
}

} // namespace
