// Touch gestures synthesised with QTest on a registered touch device; each
// row checks the core map's state once its animations have ended.
#include "map_window.h"
#include "qt_wait_until.h"

#include <QStyleHints>
#include <QTouchDevice>

#include <cmath>
#include <functional>
#include <string>

using map_test::Map_window;

namespace {

QTouchDevice* touch_device()
{
  static QTouchDevice* device = QTest::createTouchDevice();
  return device;
}

double half_turn(double degrees) { return degrees > 180 ? degrees - 360 : degrees; }

struct Touch_row {
  std::string name;
  std::function<void(QQuickWindow*)> run;
  double resolution_factor; // resolution afterwards / before
  double centre_dx_min;     // extent centre x change in pixels, at least ...
  double centre_dx_max;     // ... and at most
  double rotation;          // degrees in (-180, 180], magnitude
  int double_clicks;
};

class Map_touch : public map_test::Ready_map_window {
protected:
  void settle()
  {
    QTest::qWait(60);
    EXPECT_TRUE(
        gavlin_test::wait_with_events("the animation to end", [this] { return !impl->core_map()->animating(); }));
    QTest::qWait(60);
  }
};

// One finger from x0 to x1 along y = 75 in steps of 10 pixels, pause_ms
// between the moves.
void drag(QQuickWindow* w, int x0, int x1, int pause_ms)
{
  QTest::touchEvent(w, touch_device()).press(0, QPoint(x0, 75), w);
  for (int x = x0 + 10; x <= x1; x += 10) {
    QTest::qWait(pause_ms);
    QTest::touchEvent(w, touch_device()).move(0, QPoint(x, 75), w);
  }
  QTest::touchEvent(w, touch_device()).release(0, QPoint(x1, 75), w);
}

// Two fingers about (100, 75), pressed start_half from it on either side;
// half distances and angles (degrees) of the line between them for each
// update.
void two_fingers(QQuickWindow* w, double start_half, const std::vector<std::pair<double, double>>& steps)
{
  auto at = [](double half, double degrees, int sign) {
    const double r = degrees * M_PI / 180;
    return QPoint(qRound(100 + sign * half * std::cos(r)), qRound(75 - sign * half * std::sin(r)));
  };
  QTest::touchEvent(w, touch_device()).press(0, at(start_half, 0, -1), w).press(1, at(start_half, 0, 1), w);
  double half = start_half, angle = 0;
  for (const auto& [h, a] : steps) {
    half = h;
    angle = a;
    // Slower than a two-finger tap.
    QTest::qWait(80);
    QTest::touchEvent(w, touch_device()).move(0, at(half, angle, -1), w).move(1, at(half, angle, 1), w);
  }
  QTest::touchEvent(w, touch_device()).release(0, at(half, angle, -1), w).release(1, at(half, angle, 1), w);
}

void tap(QQuickWindow* w, QPoint p)
{
  QTest::touchEvent(w, touch_device()).press(0, p, w);
  QTest::touchEvent(w, touch_device()).release(0, p, w);
}

} // namespace

TEST_F(Map_touch, gestures_pan_zoom_and_rotate)
{
  map->setRotationByPinchingEnabled(true);
  const std::vector<Touch_row> rows = {
      // The first move starts the pan and the second sets its reference:
      // the map follows from the third on.
      {"slow drag pans", [](QQuickWindow* w) { drag(w, 60, 140, 60); }, 1.0, -61, -59, 0, 0},
      {"fast drag flings on", [](QQuickWindow* w) { drag(w, 40, 100, 8); }, 1.0, -400, -100, 0, 0},
      {"spread to twice the distance",
       [](QQuickWindow* w) {
         two_fingers(w, 20, {{21, 0}, {23, 0}, {40, 0}});
       },
       0.5, -1, 1, 0, 0},
      {"spread under five percent",
       [](QQuickWindow* w) {
         two_fingers(w, 40, {{40, 0}, {41, 0}});
       },
       1.0, -1, 1, 0, 0},
      {"turn by 32 degrees keeps the excess",
       [](QQuickWindow* w) {
         two_fingers(w, 90, {{90, 10}, {90, 32}});
       },
       1.0, -1, 1, 13.5, 0},
      {"turn by 28 degrees springs back",
       [](QQuickWindow* w) {
         two_fingers(w, 90, {{90, 10}, {90, 28}});
       },
       1.0, -1, 1, 0, 0},
      {"double tap zooms in",
       [](QQuickWindow* w) {
         tap(w, QPoint(100, 75));
         QTest::qWait(400);
         tap(w, QPoint(110, 80));
       },
       0.5, -11, 11, 0, 1},
      {"taps 600 ms apart do not zoom",
       [](QQuickWindow* w) {
         tap(w, QPoint(100, 75));
         QTest::qWait(600);
         tap(w, QPoint(110, 80));
       },
       1.0, -1, 1, 0, 0},
      {"two-finger tap zooms out",
       [](QQuickWindow* w) {
         QTest::touchEvent(w, touch_device()).press(0, QPoint(90, 75), w).press(1, QPoint(110, 75), w);
         QTest::touchEvent(w, touch_device()).release(0, QPoint(90, 75), w).release(1, QPoint(110, 75), w);
       },
       2.0, -1, 1, 0, 1},
  };
  for (const Touch_row& row : rows) {
    SCOPED_TRACE(row.name);
    map->setRotation(0);
    map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
    settle();
    const double res = map->resolution();
    const double x = map->extent().centerX();
    int double_clicks = 0;
    auto counter = QObject::connect(map, &Gavlin::Map::mouseDoubleClick, [&](QMouseEvent&) { ++double_clicks; });
    row.run(window.get());
    settle();
    QObject::disconnect(counter);
    EXPECT_NEAR(map->resolution() / res, row.resolution_factor, 1e-3);
    const double dx = (map->extent().centerX() - x) / res;
    EXPECT_GE(dx, row.centre_dx_min);
    EXPECT_LE(dx, row.centre_dx_max);
    EXPECT_NEAR(std::fabs(half_turn(map->rotation())), row.rotation, 0.6);
    EXPECT_EQ(double_clicks, row.double_clicks);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  }
}

TEST_F(Map_touch, an_application_that_accepts_the_touch_keeps_the_map_still)
{
  int touches = 0;
  QObject::connect(map, &Gavlin::Map::touch, [&](QTouchEvent& e) {
    ++touches;
    e.accept();
  });
  const double x = map->extent().centerX();
  drag(window.get(), 60, 140, 20);
  settle();
  EXPECT_GE(touches, 3);
  EXPECT_DOUBLE_EQ(map->extent().centerX(), x);
}
