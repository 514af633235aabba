// Mouse, wheel, key and touch input on the map graphics view reach the map
// through the graphics scene and navigate it as they do in the Qt Quick
// item; the view scrolls only a wheel that no scene item took.
#include "map_graphics_view_window.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneWheelEvent>
#include <QStyleHints>
#include <QTouchDevice>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <string>
#include <vector>

using map_test::Map_graphics_view_window;

namespace {

QTouchDevice* touch_device()
{
  static QTouchDevice* device = QTest::createTouchDevice();
  return device;
}

// Sends a wheel turn to the viewport and returns whether the view took it.
bool wheel(QWidget* viewport, QPoint at, int delta)
{
  QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &e);
  return e.isAccepted();
}

// QTest only moves the cursor for a widget; the map needs the move itself.
void move(QWidget* viewport, QPoint to)
{
  QMouseEvent e(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &e);
}

// An item that takes every wheel turn over it.
class Wheel_taker : public QGraphicsRectItem {
public:
  using QGraphicsRectItem::QGraphicsRectItem;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override { event->accept(); }
};

struct Gesture {
  std::string name;
  std::function<void(QWidget* viewport)> run;
  double resolution_factor; // resolution afterwards / before
  double centre_dx_pixels;  // extent centre x change, in pixels of the old resolution
  double centre_dy_pixels;
  double rotation;    // degrees afterwards
  const char* signal; // the map signal the gesture raises
};

} // namespace

TEST_F(Map_graphics_view_window, input_navigates_the_map)
{
  const QPoint mid(100, 75);
  const std::vector<Gesture> rows = {
      {"wheel forward one notch", [&](QWidget* w) { wheel(w, mid, 120); }, 0.5, 0, 0, 0, "mouseWheel"},
      {"wheel backward one notch", [&](QWidget* w) { wheel(w, mid, -120); }, 2.0, 0, 0, 0, "mouseWheel"},
      {"wheel off the centre keeps that point", [&](QWidget* w) { wheel(w, QPoint(150, 75), 120); }, 0.5, 25, 0, 0,
       "mouseWheel"},
      {"plus key", [&](QWidget*) { QTest::keyClick(view.get(), Qt::Key_Plus); }, 0.5, 0, 0, 0, "keyPress"},
      {"left key pans a quarter width", [&](QWidget*) { QTest::keyClick(view.get(), Qt::Key_Left); }, 1.0, -50, 0, 0,
       "keyRelease"},
      {"drag pans with the pointer",
       [&](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, mid);
         move(w, QPoint(120, 75));
         move(w, QPoint(140, 85));
         QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(140, 85));
       },
       1.0, -40, 10, 0, "mouseRelease"},
      {"double click zooms in about the point",
       [&](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, mid); }, 0.5, 0, 0, 0,
       "mouseDoubleClick"},
      // The first move starts the pan and the second sets its reference:
      // the map follows from the third on (80 to 120).
      {"one finger drag pans",
       [&](QWidget* w) {
         QTest::touchEvent(w, touch_device()).press(0, QPoint(60, 75), w);
         for (int x = 70; x <= 120; x += 10) {
           QTest::qWait(60);
           QTest::touchEvent(w, touch_device()).move(0, QPoint(x, 75), w);
         }
         QTest::touchEvent(w, touch_device()).release(0, QPoint(120, 75), w);
       },
       1.0, -40, 0, 0, "touch"},
  };
  for (const Gesture& row : rows) {
    SCOPED_TRACE(row.name);
    map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
    drawn();
    const double res = map->resolution();
    const Gavlin::Envelope before = map->extent();
    std::map<std::string, int> raised;
    const QMetaObject::Connection connections[] = {
        QObject::connect(map, &Gavlin::Map::mouseWheel, [&](QWheelEvent&) { ++raised["mouseWheel"]; }),
        QObject::connect(map, &Gavlin::Map::keyPress, [&](QKeyEvent&) { ++raised["keyPress"]; }),
        QObject::connect(map, &Gavlin::Map::keyRelease, [&](QKeyEvent&) { ++raised["keyRelease"]; }),
        QObject::connect(map, &Gavlin::Map::mouseRelease, [&](QMouseEvent&) { ++raised["mouseRelease"]; }),
        QObject::connect(map, &Gavlin::Map::mouseDoubleClick, [&](QMouseEvent&) { ++raised["mouseDoubleClick"]; }),
        QObject::connect(map, &Gavlin::Map::touch, [&](QTouchEvent&) { ++raised["touch"]; }),
    };
    QSignalSpy changed(map, &Gavlin::Map::extentChanged);
    row.run(view->viewport());
    if (changed.count() == 0)
      changed.wait(5000);
    const Gavlin::Envelope after = map->extent();
    for (const auto& connection : connections)
      QObject::disconnect(connection);
    EXPECT_GE(raised[row.signal], 1);
    EXPECT_NEAR(map->resolution() / res, row.resolution_factor, 1e-6);
    EXPECT_NEAR((after.centerX() - before.centerX()) / res, row.centre_dx_pixels, 1.1);
    EXPECT_NEAR((after.centerY() - before.centerY()) / res, row.centre_dy_pixels, 1.1);
    EXPECT_NEAR(map->rotation(), row.rotation, 1e-9);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  }
}

TEST_F(Map_graphics_view_window, the_view_takes_a_wheel_turn_only_when_a_scene_item_took_it)
{
  for (const bool item_takes : {false, true}) {
    SCOPED_TRACE(item_takes ? "an item takes the wheel" : "no item takes the wheel");
    std::unique_ptr<Wheel_taker> taker;
    if (item_takes) {
      taker = std::make_unique<Wheel_taker>(0, 0, 200, 150);
      scene()->addItem(taker.get());
    }
    map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
    drawn();
    const double res = map->resolution();
    int seen = 0;
    const auto connection = QObject::connect(map, &Gavlin::Map::mouseWheel, [&](QWheelEvent& e) {
      ++seen;
      EXPECT_EQ(e.angleDelta(), QPoint(0, 120));
      EXPECT_EQ(e.position(), QPointF(100, 75));
    });
    EXPECT_EQ(wheel(view->viewport(), QPoint(100, 75), 120), item_takes);
    QObject::disconnect(connection);
    EXPECT_EQ(seen, 1);
    // The map navigates only on a turn nobody took before it.
    EXPECT_NEAR(map->resolution() / res, item_takes ? 1.0 : 0.5, 1e-6);
    if (taker)
      scene()->removeItem(taker.get());
  }
}

TEST_F(Map_graphics_view_window, the_scene_answers_touch_with_the_map_and_every_other_event_as_handled)
{
  const QPointF at(100, 75);
  QTouchEvent::TouchPoint point(0);
  point.setState(Qt::TouchPointPressed);
  point.setPos(at);
  point.setScenePos(at);
  struct Row {
    const char* name;
    QEvent::Type type;
    Qt::TouchPointState state;
  };
  const Row rows[] = {
      {"begin", QEvent::TouchBegin, Qt::TouchPointPressed},
      {"update", QEvent::TouchUpdate, Qt::TouchPointStationary},
      {"end", QEvent::TouchEnd, Qt::TouchPointReleased},
  };
  int touches = 0;
  QObject::connect(map, &Gavlin::Map::touch, [&](QTouchEvent&) { ++touches; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    point.setState(row.state);
    QTouchEvent touch(row.type, touch_device(), Qt::NoModifier, row.state, {point});
    touch.setAccepted(false);
    // The map takes its touch sequences: the scene reports them handled.
    EXPECT_TRUE(QCoreApplication::sendEvent(scene(), &touch));
  }
  EXPECT_EQ(touches, 3);
  QEvent other(QEvent::User);
  EXPECT_TRUE(QCoreApplication::sendEvent(scene(), &other));
}
