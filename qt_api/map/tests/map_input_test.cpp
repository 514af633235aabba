// Input on a shown map item: each row synthesises one gesture with QTest
// or a sent event and checks the core map's state afterwards (resolution,
// extent centre, rotation) and the signals the application saw.
#include "map_window.h"

#include "map_renderer/group_layer_2d.h"

#include <QKeyEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <functional>
#include <string>

using map_test::Map_window;

namespace {

// Sends one wheel event straight to the window; sendEvent delivers it before returning, so the
// caller can read the map at once. The delta is an angle in eighths of a degree: 120 is one notch
// of 15 degrees, and a positive one is expected to halve the resolution.
void wheel(QWindow* w, QPoint at, int delta)
{
  QWheelEvent e(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(w, &e);
}

struct Gesture {
  std::string name;
  std::function<void(QQuickWindow*)> run;
  double resolution_factor; // resolution afterwards / before
  // Positive is east. For example, a wheel step at x = 150 lies 50 pixels right of the centre; at
  // half the resolution that point must stay put on screen, which is 25 old pixels from the new
  // centre, so the centre moves by 25.
  double centre_dx_pixels;  // extent centre x change, in pixels of the old resolution
  double centre_dy_pixels;
};

using Map_input = map_test::Ready_map_window;

} // namespace

TEST_F(Map_input, gestures_navigate_the_map)
{
  // The middle of the 200 by 150 pixel view, where zooming about the pointer leaves the centre in
  // place.
  const QPoint mid(100, 75);
  const std::vector<Gesture> rows = {
      {"wheel forward one notch", [&](QQuickWindow* w) { wheel(w, mid, 120); }, 0.5, 0, 0},
      {"wheel backward one notch", [&](QQuickWindow* w) { wheel(w, mid, -120); }, 2.0, 0, 0},
      {"two half notches step once",
       [&](QQuickWindow* w) {
         wheel(w, mid, 60);
         wheel(w, mid, 60);
       },
       0.5, 0, 0},
      {"wheel at an off-centre point keeps that point", [&](QQuickWindow* w) { wheel(w, QPoint(150, 75), 120); }, 0.5,
       25, 0},
      {"plus key", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Plus); }, 0.5, 0, 0},
      {"minus key", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Minus); }, 2.0, 0, 0},
      {"left key pans a quarter width", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Left); }, 1.0, -50, 0},
      {"right key", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Right); }, 1.0, 50, 0},
      {"up key pans a quarter height", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Up); }, 1.0, 0, 37},
      {"down key", [](QQuickWindow* w) { QTest::keyClick(w, Qt::Key_Down); }, 1.0, 0, -37},
      {"drag pans with the pointer and reports at release",
       [&](QQuickWindow* w) {
         // The pointer goes 40 pixels right and 10 down in all. The map follows it, so the centre
         // goes the other way: -40 in x and, as map y grows upwards, +10 in y.
         QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, mid);
         QTest::mouseMove(w, QPoint(120, 75));
         QTest::mouseMove(w, QPoint(140, 85));
         QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(140, 85));
       },
       1.0, -40, 10},
      {"double click zooms in about the point",
       [&](QQuickWindow* w) { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, mid); }, 0.5, 0, 0},
      {"right double click zooms out",
       [&](QQuickWindow* w) { QTest::mouseDClick(w, Qt::RightButton, Qt::NoModifier, mid); }, 2.0, 0, 0},
  };
  for (const Gesture& row : rows) {
    SCOPED_TRACE(row.name);
    // Resets the shared map for each row: 2000 by 1500 units over 200 by 150 pixels is 10 units a
    // pixel.
    map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
    // Lets the reset be reported before the spy exists; otherwise that report would be counted
    // with the gesture's.
    frame(50);
    const double res = map->resolution();
    const Gavlin::Envelope before = map->extent();
    QSignalSpy changed(map, &Gavlin::Map::extentChanged);
    row.run(window.get());
    // Read before waiting for a signal, so the gesture must have moved the extent by the time its
    // events are delivered.
    const Gavlin::Envelope after = map->extent();
    // One report per gesture: the frame check's, or a drag's at its release
    // (a drag keeps the frame check quiet).
    if (changed.count() == 0)
      changed.wait(5000);
    // Gives a surplus report the chance to arrive, so that the count below means exactly one.
    frame(50);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(map->resolution() / res, row.resolution_factor, 1e-6);
    EXPECT_NEAR((after.centerX() - before.centerX()) / res, row.centre_dx_pixels, 0.6);
    // The tolerance leaves room for whole pixels: a quarter of 150 is 37.5, while the rows say 37.
    EXPECT_NEAR((after.centerY() - before.centerY()) / res, row.centre_dy_pixels, 0.6);
    // Outlasts the double-click interval, or the next row's press could pair with this row's into
    // a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  }
}

TEST_F(Map_input, input_signals_come_unaccepted_and_an_accepting_receiver_stops_navigation)
{
  int presses = 0, releases = 0, clicks = 0, keys = 0, key_releases = 0;
  bool saw_unaccepted = true;
  QObject::connect(map, &Gavlin::Map::mousePress, [&](QMouseEvent& e) {
    ++presses;
    saw_unaccepted = saw_unaccepted && !e.isAccepted();
  });
  QObject::connect(map, &Gavlin::Map::mouseRelease, [&](QMouseEvent&) { ++releases; });
  QObject::connect(map, &Gavlin::Map::mousePressRelease, [&](QMouseEvent&) { ++clicks; });
  QObject::connect(map, &Gavlin::Map::keyPress, [&](QKeyEvent&) { ++keys; });
  QObject::connect(map, &Gavlin::Map::keyRelease, [&](QKeyEvent&) { ++key_releases; });
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(saw_unaccepted);
  // A click is reported once the double-click interval has passed.
  EXPECT_EQ(clicks, 0);
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
  EXPECT_EQ(clicks, 1);

  const double res = map->resolution();
  QObject::connect(map, &Gavlin::Map::mouseWheel, [](QWheelEvent& e) { e.accept(); });
  // Runs after the counting receiver, since Qt calls receivers in connection order, and accepts
  // the plus key alone, so the left key below stays unaccepted.
  QObject::connect(map, &Gavlin::Map::keyPress, [](QKeyEvent& e) {
    if (e.key() == Qt::Key_Plus)
      e.accept();
  });
  wheel(window.get(), QPoint(100, 75), 240);
  QTest::keyClick(window.get(), Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(map->resolution(), res);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(key_releases, 1);

  // No receiver accepts the left key, so only this switch can keep the extent still.
  map->setKeyboardEnabled(false);
  const double x = map->extent().centerX();
  QTest::keyClick(window.get(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(map->extent().centerX(), x);
  EXPECT_EQ(keys, 2) << "the application still sees the key";
}

TEST_F(Map_input, short_drags_pan_only_without_the_tolerance)
{
  for (bool tolerance : {false, true}) {
    SCOPED_TRACE(tolerance);
    map->setPanToleranceEnabled(tolerance);
    map->setExtent(Gavlin::Envelope(0, 0, 2000, 1500));
    const double x = map->extent().centerX();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    QTest::mouseMove(window.get(), QPoint(103, 75));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(103, 75));
    // Centre movement in pixels, with the sign turned so that a drag to the right is positive:
    // without the tolerance the centre goes from 1000 to 970 at 10 units a pixel, which gives 3.
    const double moved = (x - map->extent().centerX()) / map->resolution();
    EXPECT_NEAR(moved, tolerance ? 0.0 : 3.0, 0.5);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  }
}

TEST_F(Map_input, press_and_hold_reports_once_and_the_magnifier_then_follows_instead_of_panning)
{
  map->enableMagnifierOnPressAndHold(true);
  int holds = 0, clicks = 0;
  QObject::connect(map, &Gavlin::Map::mousePressAndHold, [&](QMouseEvent& e) {
    ++holds;
    EXPECT_EQ(e.pos(), QPoint(100, 75));
  });
  QObject::connect(map, &Gavlin::Map::mousePressRelease, [&](QMouseEvent&) { ++clicks; });
  const double x = map->extent().centerX();
  QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
  // Long enough for the hold to be reported; qWait keeps the event loop running so that timers can
  // fire.
  QTest::qWait(1000);
  EXPECT_EQ(holds, 1);
  QTest::mouseMove(window.get(), QPoint(130, 75));
  EXPECT_DOUBLE_EQ(map->extent().centerX(), x) << "the magnifier moves, not the map";
  QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 75));
  // Unlike a plain click, this one has arrived without waiting for the double-click interval.
  EXPECT_EQ(clicks, 1) << "the release of a magnifier is reported as a click";
  QTest::qWait(900);
  EXPECT_EQ(holds, 1);
}

TEST_F(Map_input, the_first_escape_rebuilds_a_leading_group_layer)
{
  namespace mr = Wexo_ostrel::Map_renderer;
  auto group = mr::Group_layer_2D::create(nullptr);
  auto a = std::make_shared<map_test::Fill_layer>();
  auto b = std::make_shared<map_test::Fill_layer>();
  group->add_layer(a);
  group->add_layer(b);
  // Index 0 puts the group ahead of any layers the map already has.
  impl->core_map()->insert_layer(group, 0);
  int escapes = 0;
  QObject::connect(map, &Gavlin::Map::keyPress, [&](QKeyEvent& e) { escapes += e.key() == Qt::Key_Escape; });
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(escapes, 1);
  const auto layers = group->get_layers();
  // The same two layer objects must be there in the same order; the pointer comparisons would
  // catch copies or a swap.
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0], a);
  EXPECT_EQ(layers[1], b);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(group->get_layers().size(), 2u);
}
