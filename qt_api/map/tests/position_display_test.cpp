// The position display on a shown map: its defaults, the settings kept
// until it attaches, which fixes reach the core location display, the one
// automatic zoom per mode, the turn back to north, compass headings and
// sources or compasses deleted under it. Fixes come from a source the test
// drives; headings from a compass backend registered by the test.
#include "map_window.h"
#include "qt_wait_until.h"

#include "position_display_impl.h"
#include "qt_api/internal/symbol_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/position_display.h"

#include "map_renderer/location_display.h"
#include "map_renderer/map_animator.h"
#include "map_renderer/symbol.h"
#include "test_data_dir.h"

#include <QCompass>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QSensorBackend>
#include <QSensorManager>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Gavlin::AutoPanMode;

// Emits whatever fix the test gives it.
class Test_position_source : public QGeoPositionInfoSource {
public:
  Test_position_source() : QGeoPositionInfoSource(nullptr) {}
  // The tests read the core display straight after send(), so they count on the fix being handled
  // inside the emit, without an event loop turn.
  void send(const QGeoPositionInfo& fix) { emit positionUpdated(fix); }
  // An invalid position, so a display that asks for the last known one on attaching gets no fix;
  // fixes come through send() alone.
  QGeoPositionInfo lastKnownPosition(bool) const override { return QGeoPositionInfo(); }
  PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
  int minimumUpdateInterval() const override { return 0; }
  Error error() const override { return NoError; }
  void startUpdates() override {}
  void stopUpdates() override {}
  void requestUpdate(int) override {}
};

// Takes the place of sensor hardware. Qt creates the backend through the factory, so the test has
// no pointer of its own and reaches the newest instance through latest.
class Test_compass_backend : public QSensorBackend {
public:
  explicit Test_compass_backend(QSensor* sensor) : QSensorBackend(sensor)
  {
    // Registers reading_ as the object this backend fills; newReadingAvailable() then passes its
    // values on to the sensor, so send_azimuth() has to set them before that call.
    setReading<QCompassReading>(&reading_);
    addDataRate(1, 100);
    latest = this;
  }
  ~Test_compass_backend() override
  {
    // A newer backend may have taken over latest already; only the one still registered there
    // clears it.
    if (latest == this)
      latest = nullptr;
  }
  void start() override {}
  void stop() override {}
  void send_azimuth(qreal degrees)
  {
    reading_.setAzimuth(degrees);
    // Calibration runs from 0 to 1 in Qt, so 1 is a fully calibrated reading.
    reading_.setCalibrationLevel(1);
    newReadingAvailable();
  }
  static inline Test_compass_backend* latest = nullptr;

private:
  QCompassReading reading_;
};

class Test_compass_factory : public QSensorBackendFactory {
public:
  QSensorBackend* createBackend(QSensor* sensor) override { return new Test_compass_backend(sensor); }
};

// A fixed base time: fixes differ by whole seconds from it, so whether two have the same time
// depends on the test and not on the clock.
const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// Takes longitude first, while QGeoCoordinate wants latitude first. A negative speed or direction
// leaves the attribute out, which is not the same as 0: fix(12, 22, 20, -1, 90) has a direction
// and no speed.
QGeoPositionInfo fix(double lon, double lat, int seconds, double speed = -1, double direction = -1)
{
  QGeoPositionInfo info(QGeoCoordinate(lat, lon), t0.addSecs(seconds));
  if (speed >= 0)
    info.setAttribute(QGeoPositionInfo::GroundSpeed, speed);
  if (direction >= 0)
    info.setAttribute(QGeoPositionInfo::Direction, direction);
  return info;
}

// A map item over a ready map in the fixes' own geographic coordinates,
// so fixes need no projection.
class Position_display_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    Map_window::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, and impl may not be set
    // then.
    if (HasFatalFailure())
      return;
    impl->core_map()->add_layer(std::make_shared<map_test::Fill_layer>(4326));
    ASSERT_TRUE(wait_ready());
    map->setAnimationMode(Gavlin::AnimationMode::NoAnimation);
    display = map->positionDisplay();
    ASSERT_NE(display, nullptr);
    // The source is a member of the fixture, so it still exists when TearDown deletes the map, and
    // with it the display that listens to the source.
    display->setPositionSource(&source);
    core = impl->core_map()->location_display();
    ASSERT_NE(core, nullptr);
  }

  // Whether a fix reached the core display: every shown fix applies the
  // stored show flags again, so a flag cleared beforehand comes back.
  bool shown(const QGeoPositionInfo& info)
  {
    // Works only while the display's showPosition setting is on, as it is by default; with it off,
    // an accepted fix would also leave the flag false.
    core->set_shows_location(false);
    source.send(info);
    return core->shows_location();
  }
  // A fix that must not zoom: the display decides about the zoom while it
  // shows the fix, so once the fix is shown no zoom may be queued.
  testing::AssertionResult shown_without_zoom(const QGeoPositionInfo& info)
  {
    // Checked first, because a dropped fix queues no zoom either and would otherwise pass.
    if (!shown(info))
      return testing::AssertionFailure() << "the fix was not shown";
    if (impl->core_map()->map_animator()->is_zooming())
      return testing::AssertionFailure() << "a zoom was queued";
    return testing::AssertionSuccess();
  }
  // Until the zoom animation has brought the map to the scale.
  testing::AssertionResult zoomed_to(double scale)
  {
    // The scale can come within 10 of the target while the animation is still running, so the
    // animation has to be over as well.
    return gavlin_test::wait_with_events("the zoom to scale " + std::to_string(scale), [&] {
      return std::abs(map->scale() - scale) <= 10 && !impl->core_map()->animating();
    });
  }

  Test_position_source source;
  Gavlin::PositionDisplay* display = nullptr;
  std::shared_ptr<mr::Location_display> core;
};

TEST(Position_display_defaults, unattached_display_keeps_its_settings)
{
  // Without a map there is no core display to ask, so the values below are the ones the display
  // itself stores.
  Gavlin::PositionDisplay display;
  EXPECT_EQ(display.zoomScale(), 10000.0f);
  EXPECT_EQ(display.mode(), AutoPanMode::Off);
  EXPECT_EQ(display.opacity(), 1.0f);
  EXPECT_EQ(display.wanderExtentFactor(), 0.5f);
  EXPECT_EQ(display.navigationPointHeightFactor(), 0.125f);
  EXPECT_TRUE(display.showAccuracy());
  EXPECT_TRUE(display.showPing());
  EXPECT_TRUE(display.showPosition());
  EXPECT_EQ(display.positionSource(), nullptr);

  // Only the default symbol waits for the core display.
  EXPECT_TRUE(display.defaultSymbol().isNull());
  for (const Gavlin::MarkerSymbol& picture : {display.courseSymbol(), display.headingSymbol()}) {
    EXPECT_EQ(picture.type(), Gavlin::SymbolType::PictureMarkerSymbol);
    EXPECT_GT(picture.width(), 0.0f) << "the picture was not found among the compiled-in images";
  }

  const Gavlin::SimpleMarkerSymbol ping = display.pingSymbol();
  ASSERT_EQ(ping.type(), Gavlin::SymbolType::SimpleMarkerSymbol);
  EXPECT_EQ(ping.color(), QColor(255, 255, 255, 51));
  EXPECT_EQ(ping.size(), 80);
  // The circle style is checked on the core symbol behind the public one; the cast also shows that
  // it is a simple marker.
  const auto simple_ping = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(Gavlin::core_symbol_of(ping));
  ASSERT_NE(simple_ping, nullptr);
  EXPECT_EQ(simple_ping->style(), mr::Simple_marker_symbol::Style::circle);
  const Gavlin::LineSymbol ping_outline = ping.outline();
  EXPECT_EQ(ping_outline.color(), QColor(0, 127, 255, 229));
  EXPECT_EQ(ping_outline.width(), 2.0f);

  const Gavlin::FillSymbol accuracy = display.accuracySymbol();
  ASSERT_EQ(accuracy.type(), Gavlin::SymbolType::SimpleFillSymbol);
  EXPECT_EQ(accuracy.color(), QColor(0, 127, 255, 80));
  EXPECT_EQ(accuracy.outline().color(), QColor(0, 127, 255, 229));
  EXPECT_EQ(accuracy.outline().width(), 0.0f);
}

TEST(Position_display_defaults, binding_to_no_map_reports_it)
{
  Gavlin::PositionDisplay display;
  QSignalSpy errors(&display, &Gavlin::PositionDisplay::positionDisplayError);
  // The signal is counted without running the event loop, so set_map() has to report the error
  // before it returns.
  display.impl()->set_map(nullptr);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Could not initialize position display."));
}

TEST(Position_display_defaults, opacity_is_held_to_its_range)
{
  struct Row {
    float set, expected;
  };
  // A new display for each row, so that a value left by the row before cannot pass for a clamped
  // one.
  for (const Row& row : std::vector<Row>{{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.5f, 0.0f}}) {
    Gavlin::PositionDisplay display;
    display.setOpacity(row.set);
    EXPECT_EQ(display.opacity(), row.expected) << row.set;
  }
}

TEST_F(Position_display_map, the_map_makes_one_display_and_attaches_it)
{
  // A map that no map item shows has no position display yet and answers null; the fixture's map
  // got its item in Map_window::SetUp.
  Gavlin::Map unbound;
  EXPECT_EQ(unbound.positionDisplay(), nullptr);
  EXPECT_EQ(map->positionDisplay(), display);
  // As a QObject child of the map's implementation the display is deleted with it, so callers must
  // not delete it or keep the pointer longer than the map.
  EXPECT_EQ(display->parent(), impl);

  // Attached: the core display's values, settings mirrored both ways.
  EXPECT_FALSE(display->defaultSymbol().isNull());
  EXPECT_EQ(Gavlin::core_symbol_of(display->courseSymbol()), core->course_symbol());
  // Kept from before the null symbol is set, so the next check compares with the symbol that was
  // there and not with whatever the display answers afterwards.
  const Gavlin::MarkerSymbol course = display->courseSymbol();
  display->setCourseSymbol(Gavlin::MarkerSymbol());
  EXPECT_EQ(core->course_symbol(), Gavlin::core_symbol_of(course)) << "a null symbol replaced the core's";
  display->setWanderExtentFactor(0.25f);
  EXPECT_EQ(core->wander_extent_factor(), 0.25f);
  // 1.5 would wrap to 126 as a byte.
  display->setOpacity(1.5f);
  EXPECT_EQ(core->alpha(), 255);
  // The core keeps opacity as a byte: 0.5 * 255 is 127.5, cut to 127. Reading it back gives 127 /
  // 255, about 0.498, so the public value is compared with that and not with 0.5.
  display->setOpacity(0.5f);
  EXPECT_EQ(core->alpha(), 127);
  EXPECT_NEAR(display->opacity(), 127 / 255.0, 1e-6);
}

TEST_F(Position_display_map, settings_made_before_attaching_apply_from_the_first_fix)
{
  Gavlin::PositionDisplay early;
  early.setShowPosition(false);
  early.setShowPing(false);
  early.setNavigationPointHeightFactor(0.3f);
  // The fixture's display already listens to this source. Qt runs slots in the order of
  // connection, so what early stored is applied after it.
  early.setPositionSource(&source);
  early.impl()->set_map(impl);
  // Accuracy is on by default, yet reads false here: once attached, the getter answers from the
  // core display, whose flags stay off until a fix is shown.
  EXPECT_FALSE(early.showAccuracy()) << "attaching hides everything until a fix";
  EXPECT_EQ(core->navigation_point_height_factor(), 0.3f);

  // The fix brings back the stored flags: accuracy was never changed and comes on, while position
  // and ping were switched off early and stay off.
  source.send(fix(10, 20, 0));
  EXPECT_FALSE(core->shows_location());
  EXPECT_FALSE(core->shows_ping());
  EXPECT_TRUE(core->shows_accuracy());
  EXPECT_DOUBLE_EQ(core->currentLocation().x, 10);
  EXPECT_DOUBLE_EQ(core->currentLocation().y, 20);
}

TEST_F(Position_display_map, repeated_and_stale_fixes_are_not_shown)
{
  struct Step {
    QGeoPositionInfo info;
    bool shown;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  // The rows share one display, so their times rise from row to row and no row starts with a stale
  // fix. After a moving fix the first still one is held back and the second is shown: speed 3 at
  // second 10 is shown, no speed at 11 is dropped, no speed at 12 is shown.
  const std::vector<Row> rows = {
      {"same coordinate and time once",
       {{fix(10, 20, 0), true}, {fix(10, 20, 0), false}, {fix(10, 20, 1), true}, {fix(10.5, 20, 1), true}}},
      {"a speed-less fix after a moving one",
       {{fix(11, 21, 10, 3.0), true}, {fix(11.1, 21, 11), false}, {fix(11.2, 21, 12), true}}},
      {"a direction alone means moving",
       {{fix(12, 22, 20, -1, 90), true}, {fix(12.1, 22, 21), false}, {fix(12.2, 22, 22), true}}},
      {"moving fixes are shown even when repeated", {{fix(13, 23, 30, 2.0), true}, {fix(13, 23, 30, 2.0), true}}},
      {"an invalid fix", {{QGeoPositionInfo(), false}}},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      // Stops at the first wrong answer, since each expectation depends on what the fixes before
      // it left behind.
      ASSERT_EQ(shown(step.info), step.shown) << row.name << ", fix " << i;
      if (step.shown) {
        EXPECT_DOUBLE_EQ(core->currentLocation().x, step.info.coordinate().longitude()) << row.name;
        // A fix without a ground speed reaches the core as speed 0, as the direction-only fix at
        // second 20 shows.
        EXPECT_DOUBLE_EQ(core->currentLocation().speed, step.info.hasAttribute(QGeoPositionInfo::GroundSpeed)
                                                            ? step.info.attribute(QGeoPositionInfo::GroundSpeed)
                                                            : 0.0)
            << row.name;
      }
    }
  }
}

TEST_F(Position_display_map, first_fix_zooms_in_once_per_mode)
{
  // Well out from the default zoom scale of 10000, so a zoom triggered by a fix is visible in the
  // scale. With animation off the new scale holds at once.
  map->setScale(50000);
  ASSERT_NEAR(map->scale(), 50000, 1);

  display->setMode(AutoPanMode::Off);
  EXPECT_TRUE(shown_without_zoom(fix(10, 20, 0))) << "with auto-pan off";
  EXPECT_NEAR(map->scale(), 50000, 1);

  // The zoom is queued while the fix is shown, which makes the checks
  // without zoom meaningful.
  display->setMode(AutoPanMode::Default);
  // Each fix here moves 0.001 degrees and one second on; a repeated one would be dropped before
  // any zoom is decided.
  source.send(fix(10.001, 20, 1));
  EXPECT_TRUE(impl->core_map()->map_animator()->is_zooming());
  EXPECT_TRUE(zoomed_to(10000));
  EXPECT_NEAR(map->scale(), 10000, 10);

  // Back out by hand without touching the mode: the one zoom is used up, so the next fix leaves
  // the scale at 50000.
  map->setScale(50000);
  EXPECT_TRUE(shown_without_zoom(fix(10.002, 20, 2))) << "a second time in the same mode";
  EXPECT_NEAR(map->scale(), 50000, 1);

  // Entering the mode anew allows one more zoom.
  display->setMode(AutoPanMode::Off);
  display->setMode(AutoPanMode::Default);
  source.send(fix(10.003, 20, 3));
  EXPECT_TRUE(zoomed_to(10000));
  EXPECT_NEAR(map->scale(), 10000, 10);

  // Already closer than the zoom scale: left alone.
  display->setMode(AutoPanMode::Off);
  display->setMode(AutoPanMode::Default);
  map->setScale(5000);
  EXPECT_TRUE(shown_without_zoom(fix(10.004, 20, 4)));
  EXPECT_NEAR(map->scale(), 5000, 1);
}

TEST_F(Position_display_map, leaving_a_turning_mode_brings_north_up)
{
  struct Row {
    AutoPanMode from;
    double rotation_after_off;
  };
  // Navigation and Compass turn the map themselves, so leaving them resets the rotation to 0;
  // Default never turned it, so the 30 degrees stay.
  for (const Row& row :
       std::vector<Row>{{AutoPanMode::Navigation, 0}, {AutoPanMode::Compass, 0}, {AutoPanMode::Default, 30}}) {
    display->setMode(row.from);
    // Turned on the core map: the public setRotation would end the mode.
    impl->core_map()->set_orientation(30);
    ASSERT_NEAR(map->rotation(), 30, 1e-6);
    // Created after the mode under test is set, so it counts only the change to Off.
    QSignalSpy changed(display, &Gavlin::PositionDisplay::modeChanged);
    display->setMode(AutoPanMode::Off);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(display->mode(), AutoPanMode::Off);
    EXPECT_NEAR(map->rotation(), row.rotation_after_off, 1e-6) << static_cast<int>(row.from);
  }
}

TEST_F(Position_display_map, navigating_ends_following_the_position)
{
  using Navigate = std::function<void()>;
  const Gavlin::Point centre = map->extent().center();
  // The calls themselves end following, even when nothing moves: zoomTo asks for the extent
  // already shown. The key row needs the active window and the item focus that Map_window::SetUp
  // arranges.
  const struct {
    const char* name;
    Navigate navigate;
    bool is_rotation;
  } steps[] = {
      {"zoom", [&] { map->zoom(0.5, centre); }, false},
      {"zoomToResolution", [&] { map->zoomToResolution(map->resolution() * 2, centre); }, false},
      {"zoomToScale", [&] { map->zoomToScale(map->scale() * 2, centre); }, false},
      {"panTo", [&] { map->panTo(centre); }, false},
      {"zoomTo", [&] { map->zoomTo(map->extent()); }, false},
      {"key pan", [&] { QTest::keyClick(window.get(), Qt::Key_Left); }, false},
      {"setRotation", [&] { map->setRotation(20); }, true},
  };
  for (const auto& step : steps) {
    for (AutoPanMode mode : {AutoPanMode::Default, AutoPanMode::Navigation, AutoPanMode::Compass}) {
      display->setMode(mode);
      step.navigate();
      // A rotation ends only the modes that turn the map, so Default survives setRotation; the
      // other steps end all three modes.
      const AutoPanMode expected =
          step.is_rotation && mode == AutoPanMode::Default ? AutoPanMode::Default : AutoPanMode::Off;
      EXPECT_EQ(display->mode(), expected) << step.name << " in mode " << static_cast<int>(mode);
      display->setMode(AutoPanMode::Off);
    }
  }
}

TEST_F(Position_display_map, compass_readings_become_headings)
{
  // Static because Qt keeps the pointer to the factory beyond this test; the registration check
  // lets the test run again in the same process.
  static Test_compass_factory factory;
  if (!QSensorManager::isBackendRegistered("QCompass", "gavlin.test.compass"))
    QSensorManager::registerBackend("QCompass", "gavlin.test.compass", &factory);
  auto* compass = new QCompass();
  // The identifier selects the backend, so it has to be set before connectToBackend(), which
  // creates the backend and so fills latest.
  compass->setIdentifier("gavlin.test.compass");
  ASSERT_TRUE(compass->connectToBackend());
  ASSERT_NE(Test_compass_backend::latest, nullptr);
  compass->start();

  QSignalSpy changed(display, &Gavlin::PositionDisplay::compassSensorChanged);
  display->setCompass(compass);
  // A null compass is ignored: two calls give one signal, and the first compass stays.
  display->setCompass(nullptr);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(display->compass(), compass);

  Test_compass_backend::latest->send_azimuth(90);
  EXPECT_DOUBLE_EQ(core->heading(), 90);

  // The application owns the compass and the source; the display must not
  // keep them after they are gone.
  delete compass;
  EXPECT_EQ(display->compass(), nullptr);
  // A reading that was on its way when the compass went.
  ASSERT_TRUE(QMetaObject::invokeMethod(display->impl(), "on_compass_reading_changed", Qt::DirectConnection));
  // The same for a source: once deleted it must read as null, and the display must still accept a
  // new source and show its fixes.
  auto* other = new Test_position_source();
  display->setPositionSource(other);
  delete other;
  EXPECT_EQ(display->positionSource(), nullptr);
  display->setPositionSource(&source);
  EXPECT_TRUE(shown(fix(14, 24, 40)));
}

TEST_F(Position_display_map, fixes_before_the_map_is_ready_are_dropped)
{
  // Gets an item, because without one it would have no position display, but no layer, so it never
  // becomes ready.
  Gavlin::Map fresh;
  Gavlin::MapQuickItem* fresh_item = Gavlin::MapQuickItem::create(&fresh, window->contentItem());
  ASSERT_NE(fresh_item, nullptr);
  Gavlin::PositionDisplay* early = fresh.positionDisplay();
  ASSERT_NE(early, nullptr);
  early->setPositionSource(&source);
  const auto fresh_core = fresh.impl()->core_map()->location_display();
  source.send(fix(15, 25, 50));
  EXPECT_FALSE(fresh_core->shows_location());
  // NaN is the location before any fix, so the dropped fix wrote no coordinates either.
  EXPECT_TRUE(std::isnan(fresh_core->currentLocation().x));
  // The item's parent belongs to the window and outlives this scope, so the item has to go while
  // fresh still exists.
  delete fresh_item;
}

// Fixes on a Web Mercator map against the committed cs2cs answers. While
// the public projection has no operator behind it the fix cannot be put
// into the map and must not be shown at all.
TEST_F(Position_display_map, fixes_on_another_spatial_reference_are_projected)
{
  QFile csv(QStringLiteral(MAP_TEST_DATA_DIR "/wgs84_to_web_mercator.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
  struct Expected {
    double lon, lat, x, y;
  };
  std::vector<Expected> expected;
  while (!csv.atEnd()) {
    const QList<QByteArray> f = csv.readLine().trimmed().split(',');
    bool ok = false;
    // A header or blank line has no number in its first column and is skipped; the size check
    // protects the three indexed reads.
    const double lon = f.value(0).toDouble(&ok);
    if (ok && f.size() == 4)
      expected.push_back({lon, f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
  }
  // With no rows the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(expected.empty());

  // Replaces the fixture's map in TearDown's order. The base SetUp is called by name to avoid the
  // 4326 layer of this fixture's own; display points at a deleted object until it is fetched
  // again.
  window.reset();
  delete map.data();
  Map_window::SetUp();
  add_core_layer(); // Web Mercator
  ASSERT_TRUE(wait_ready());
  display = map->positionDisplay();
  display->setPositionSource(&source);
  core = impl->core_map()->location_display();

  // A probe with an ordinary point: an empty result means that projection is not available, and
  // the loop then expects each fix to be held back.
  const bool projection_available =
      !Gavlin::GeometryEngine::project(Gavlin::Point(10, 20, Gavlin::SpatialReference(4326)),
                                       Gavlin::SpatialReference(3857))
           .isEmpty();
  // Counts up before each use, from 101, so no two rows have the same time and none is dropped as
  // a repeat.
  int seconds = 100;
  for (const Expected& e : expected) {
    const bool was_shown = shown(fix(e.lon, e.lat, ++seconds));
    if (!projection_available) {
      EXPECT_FALSE(was_shown) << "an unprojected fix was shown";
      EXPECT_TRUE(display->impl()->location().isEmpty());
      continue;
    }
    ASSERT_TRUE(was_shown) << e.lon << " " << e.lat;
    // Web Mercator coordinates are in metres, so the tolerance is one centimetre.
    EXPECT_NEAR(core->currentLocation().x, e.x, 0.01);
    EXPECT_NEAR(core->currentLocation().y, e.y, 0.01);
  }
}

} // namespace
