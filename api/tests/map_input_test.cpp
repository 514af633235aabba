// Input from the window to QML and back: event objects describe the Qt
// event in element pixels and map coordinates, and a handler that accepts
// an event keeps the map from its own navigation step.
#include "map_test_view.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/Map/qml_key_event.h>
#include <TorvikRuntimeLib/Map/qml_mouse_event.h>
#include <TorvikRuntimeLib/Map/qml_wheel_event.h>

#include <QGuiApplication>
#include <QQmlProperty>

using namespace Quenfel_test;

namespace {

// Checks the event wrappers first alone, built straight on Qt events with no map element, and then
// through a live map whose QML handlers record what they receive. The fixture starts a local
// server, then the tile service on it, then the view, because the QML text needs the service's
// address. Each handler pushes a word into the element's seen list and copies the element's accept
// flag into the event. The navigation test sets those two properties from C++, sends window input
// and compares the core map's extent and scale before and after.
TEST(Quenfel_map_input_events, positions_are_rounded_for_the_mouse_and_truncated_for_the_wheel)
{
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.5, 20.4), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  QmlMouseEvent mouse(press, nullptr);
  // Only x tells the two conversions apart: 10.5 rounds to 11 here and is cut to 10 for the wheel,
  // while 20.4 gives 20 either way.
  EXPECT_EQ(mouse.x(), 11);
  EXPECT_EQ(mouse.y(), 20);
  EXPECT_EQ(mouse.button(), static_cast<int>(Qt::LeftButton));
  EXPECT_EQ(mouse.modifiers(), static_cast<int>(Qt::ShiftModifier));
  EXPECT_TRUE(std::isnan(mouse.mapX()) || mouse.mapX() == 0) << "no map element, no map point";

  QWheelEvent turn(QPointF(10.5, 20.4), QPointF(10.5, 20.4), QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QmlWheelEvent wheel(turn, nullptr);
  EXPECT_EQ(wheel.x(), 10);
  EXPECT_EQ(wheel.y(), 20);
  EXPECT_EQ(wheel.angleDelta(), QPoint(0, 120));

  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true, 2);
  QmlKeyEvent k(key);
  EXPECT_EQ(k.key(), static_cast<int>(Qt::Key_A));
  EXPECT_EQ(k.text(), "a");
  EXPECT_TRUE(k.isAutoRepeat());
  EXPECT_EQ(k.count(), 2);
  // Accepting writes through to the Qt event.
  key.setAccepted(false);
  // A Qt event starts out accepted, so it is refused first; without that the check would pass even
  // if nothing were written through. The wrapper works on the event itself, so key has to outlive
  // k.
  k.setAccepted(true);
  EXPECT_TRUE(key.isAccepted());
}

class Quenfel_map_input : public Map_view {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(http.start());
    service = std::make_unique<layers_test::Tile_service>(http);
    // accept starts false, so until a test sets it the handlers refuse the events and the map
    // navigates as usual.
    map =
        load(QStringLiteral(
                 "Map { focus: true\n"
                 "  animationMode: Enums.AnimationModeNoAnimation; panAnimationEnabled: false; zoomSnapEnabled: false\n"
                 "  property bool accept: false\n"
                 "  property var seen: []\n"
                 "  property int pressX: -1\n"
                 "  property real pressMapX: 0\n"
                 "  property var points: []\n"
                 "  onMousePressed: { seen.push(\"press\"); pressX = mouse.x; pressMapX = mouse.mapX;\n"
                 "    points = [mouse.mapPoint, mouse.mapPoint]; mouse.accepted = accept }\n"
                 "  onMousePositionChanged: { seen.push(\"move\"); mouse.accepted = accept }\n"
                 "  onMouseReleased: { seen.push(\"release\"); mouse.accepted = accept }\n"
                 "  onMouseWheel: { seen.push(\"wheel\"); wheel.accepted = accept }\n"
                 "  onKeyPressed: { seen.push(\"key\"); key.accepted = accept }\n"
                 "  TorvikTiledMapServiceLayer { url: \"%1\" } }")
                 .arg(service->url()));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(wait_ready(map));
    // Key events go to the item with active focus, so the key cases depend on these steps. The
    // result of waiting for the window is dropped: a platform that never activates it does not
    // fail the set-up here.
    view->requestActivate();
    (void)QTest::qWaitForWindowActive(view.get());
    map->forceActiveFocus();
    frame();
  }

  QStringList seen() const { return map->property("seen").toStringList(); }

  // Declared before service, which is built on it, so that it is destroyed after it.
  Gavlin_test::Local_service http{false};
  std::unique_ptr<layers_test::Tile_service> service;
  // Not owned: it is the view's root object and goes when TearDown resets the view.
  QmlMap* map = nullptr;
};

void drag(QWindow* window)
{
  // Eight moves of 10 pixels, from 210 to 280, carry the pointer 80 pixels to the right with y
  // fixed.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  for (int x = 210; x <= 280; x += 10)
    QTest::mouseMove(window, QPoint(x, 200), 5);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(280, 200));
}

void wheel(QWindow* window)
{
  // An angle of 120 is one notch of an ordinary wheel. The cursor is at the middle of the 512 by
  // 512 view, and the wheel case expects the centre to stay there while the scale changes.
  QWheelEvent turn(QPointF(256, 256), window->mapToGlobal(QPointF(256, 256).toPoint()), QPoint(0, 0), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(window, &turn);
}

TEST_F(Quenfel_map_input, a_handler_that_accepts_stops_that_navigation_step)
{
  // Each input comes as a pair, first refused by the handler and then accepted; the accepted one
  // must still raise the signal but change neither centre nor scale.
  const struct {
    const char* what;
    std::function<void(QWindow*)> input;
    // The word the handler pushes into seen, not the name of the QML signal.
    const char* signal;
    bool accept;
    bool moves; // the extent's centre
    bool zooms; // the scale
  } cases[] = {
      {"drag", drag, "press", false, true, false},
      {"drag accepted", drag, "press", true, false, false},
      {"wheel", wheel, "wheel", false, false, true},
      {"wheel accepted", wheel, "wheel", true, false, false},
      {"key +", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Plus); }, "key", false, false, true},
      {"key + accepted", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Plus); }, "key", true, false, false},
      {"key left", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Left); }, "key", false, true, false},
      {"key left accepted", [](QWindow* w) { QTest::keyClick(w, Qt::Key_Left); }, "key", true, false, false},
  };
  ASSERT_TRUE(map->keyboardEnabled()) << "the key handler switched the keyboard on";
  for (const auto& c : cases) {
    map->setProperty("accept", c.accept);
    // The cases share one map. Without emptying the list, the word left by the refused input would
    // satisfy the check of the accepted one after it.
    map->setProperty("seen", QVariantList());
    // Where one case leaves the map is where the next begins, so changes are measured from values
    // read just before the input.
    const Gavlin::Envelope before = map->rtMap()->extent();
    const double scale = map->mapScale();
    c.input(view.get());
    // The element's signal first; then what moves or zooms does so by the
    // next frames, and what does not has had its chance.
    EXPECT_TRUE(wait_for([&] { return seen().contains(c.signal); })) << c.what;
    if (c.moves || c.zooms) {
      EXPECT_TRUE(wait_for([&] {
        const Gavlin::Point centre = map->rtMap()->extent().center();
        // A millionth of the extent's width is about 0.0005 pixel in a 512 pixel view. The wait
        // ends at the first change of either kind; the checks below decide whether it was the
        // expected one.
        return std::hypot(centre.x() - before.center().x(), centre.y() - before.center().y()) > before.width() * 1e-6 ||
               std::abs(map->mapScale() - scale) > scale * 1e-6;
      })) << c.what;
    } else {
      (void)frame();
    }
    const Gavlin::Envelope after = map->rtMap()->extent();
    EXPECT_TRUE(seen().contains(c.signal)) << c.what << ": " << seen().join(',').toStdString();
    const double moved = std::hypot(after.center().x() - before.center().x(), after.center().y() - before.center().y());
    EXPECT_EQ(moved > before.width() * 1e-6, c.moves) << c.what << " moved " << moved;
    EXPECT_EQ(std::abs(map->mapScale() - scale) > scale * 1e-6, c.zooms)
        << c.what << " scale " << scale << " -> " << map->mapScale();
    EXPECT_NEAR(map->mapRotation(), 0, 1e-9) << c.what;
  }
}

TEST_F(Quenfel_map_input, a_mouse_event_carries_the_map_point_under_the_cursor)
{
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
  EXPECT_EQ(map->property("pressX").toInt(), 100);
  // Press and release share one place, so nothing was dragged and converting the same pixel
  // afterwards gives the point the handler saw.
  const Gavlin::Point expected = map->rtMap()->toMapPoint(100, 150);
  EXPECT_NEAR(map->property("pressMapX").toDouble(), expected.x(), 1e-6);
  // Two reads of mapPoint: two objects with the same place, both alive
  // after the handler.
  const QVariantList points = map->property("points").toList();
  ASSERT_EQ(points.size(), 2);
  auto* a = qobject_cast<QmlPoint*>(points[0].value<QObject*>());
  auto* b = qobject_cast<QmlPoint*>(points[1].value<QObject*>());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->rtPoint().x(), b->rtPoint().x());
  EXPECT_NEAR(a->rtPoint().y(), expected.y(), 1e-6);
}

} // namespace
