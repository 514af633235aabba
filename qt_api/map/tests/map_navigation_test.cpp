// The public map's navigation, spatial reference rules and conversions on a
// shown map item, without animation so that every change is immediate.
#include "map_window.h"

#include "qt_api/resolution_list.h"
#include "qt_api/service_error.h"
#include "qt_api/time_info.h"

#include "geometry/spatial_reference.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <cmath>
#include <limits>

using map_test::Map_window;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using Map_navigation = map_test::Ready_map_window;

} // namespace

// With no map item behind it, the public map answers its getters with empty values, NaN or 0, and
// the setters called here do nothing rather than throw.
TEST_F(Map_navigation, unbound_map_refuses_everything_quietly)
{
  Gavlin::Map unbound;
  EXPECT_FALSE(unbound.isInitialized());
  EXPECT_FALSE(unbound.isReady());
  EXPECT_TRUE(unbound.extent().isEmpty());
  EXPECT_TRUE(unbound.spatialReference().isEmpty());
  EXPECT_TRUE(std::isnan(unbound.resolution()));
  unbound.zoom(2.0);
  unbound.setRotation(45);
  unbound.setScale(1000);
  EXPECT_EQ(unbound.rotation(), 0.0);
  EXPECT_TRUE(unbound.toMapPoint(1, 1).isEmpty());
  EXPECT_TRUE(unbound.mapUnits().isEmpty());
  EXPECT_TRUE(map->isInitialized());
  EXPECT_EQ(map->mapUnits(), QStringLiteral("Meter"));
}

TEST_F(Map_navigation, zoom_snaps_to_the_known_resolutions)
{
  Gavlin::ResolutionList* list = map->resolutionList();
  // The list is out of order, yet the finest entry (250) and the coarsest (1000) still act as the
  // limits below.
  list->append(QList<double>{500, 1000, 250});
  map->setZoomSnapEnabled(true);

  map->zoomToResolution(500);
  EXPECT_NEAR(map->resolution(), 500, 1e-6);
  // The factor multiplies the resolution, so values above 1 zoom out: 500 * 0.6 = 300, which is 50
  // from 250 and 200 from 500.
  map->zoom(0.6); // targets 300: 250 is nearer than 500
  EXPECT_NEAR(map->resolution(), 250, 1e-6);
  map->zoomToResolution(300);
  EXPECT_NEAR(map->resolution(), 300, 1e-6) << "an explicit resolution is not snapped";
  map->zoom(2.2); // targets 660: 500 is nearer than 1000
  EXPECT_NEAR(map->resolution(), 500, 1e-6);
  map->zoom(10); // beyond the coarsest: the coarsest
  EXPECT_NEAR(map->resolution(), 1000, 1e-6);

  map->zoomToResolution(250);
  // A notch in would halve 250 to 125, finer than any entry, so the view stays at 250; the notch
  // out after it doubles 250 to 500, itself an entry.
  QWheelEvent in(QPointF(100, 75), QPointF(100, 75), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(window.get(), &in);
  EXPECT_NEAR(map->resolution(), 250, 1e-6) << "the finest resolution stays";
  QWheelEvent out(QPointF(100, 75), QPointF(100, 75), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(window.get(), &out);
  EXPECT_NEAR(map->resolution(), 500, 1e-6);
}

TEST_F(Map_navigation, non_finite_and_non_positive_values_are_ignored)
{
  const double scale = map->scale();
  const double res = map->resolution();
  // Zero and negative numbers are finite but mean nothing as a scale, resolution, factor or
  // duration, so they are refused like NaN and infinity. A NaN let through would fail the checks,
  // as it equals nothing.
  for (double bad : {nan_value, inf, -inf, 0.0, -5.0}) {
    SCOPED_TRACE(bad);
    map->setScale(bad);
    map->setScale(bad, 10, 10);
    map->zoomToScale(bad);
    map->zoomToResolution(bad);
    map->zoom(bad);
    map->setAnimationDuration(bad);
    EXPECT_DOUBLE_EQ(map->scale(), scale);
    EXPECT_DOUBLE_EQ(map->resolution(), res);
    EXPECT_DOUBLE_EQ(map->animationDuration(), 0.5);
  }
  // 0 and -5 are left out here because they are valid angles.
  for (double bad : {nan_value, inf, -inf}) {
    map->setRotation(bad);
    map->setRotation(bad, 5, 5);
    EXPECT_EQ(map->rotation(), 0.0);
  }
  map->setAnimationDuration(0.25);
  EXPECT_DOUBLE_EQ(map->animationDuration(), 0.25);
}

// An extent with an infinite or NaN corner is refused, so the view stays
// finite and zooming still works after it.
TEST_F(Map_navigation, extents_with_non_finite_corners_are_refused)
{
  const Gavlin::Envelope before = map->extent();
  ASSERT_FALSE(before.isEmpty());
  // The order is x min, y min, x max, y max. The third row has opposite infinities on the two y
  // sides, whose sum, and so the centre, would be NaN.
  const double corners[][4] = {
      {-inf, 0, 100, 100}, {0, 0, inf, 100}, {0, -inf, 100, inf}, {0, 0, 100, nan_value}, {nan_value, 0, 100, 100}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
    // The map's own reference is passed, so only the corners can be the ground for refusal.
    map->setExtent(Gavlin::Envelope(c[0], c[1], c[2], c[3], map->spatialReference()));
    map->setFullExtent(Gavlin::Envelope(c[0], c[1], c[2], c[3], map->spatialReference()));
    const Gavlin::Envelope now = map->extent();
    EXPECT_DOUBLE_EQ(now.xMin(), before.xMin());
    EXPECT_DOUBLE_EQ(now.yMax(), before.yMax());
  }
  const double res = map->resolution();
  ASSERT_TRUE(std::isfinite(res));
  map->zoom(2);
  EXPECT_NEAR(map->resolution(), 2 * res, 1e-9 * res);
  map->zoomToResolution(res);
  EXPECT_NEAR(map->resolution(), res, 1e-9 * res);
}

TEST_F(Map_navigation, rotation_reads_in_zero_to_360)
{
  // A negative angle gains a whole turn: -90 + 360 = 270 and -180 + 360 = 180.
  for (const auto& [set, read] : {std::pair<double, double>{-90, 270}, {90, 90}, {0, 0}, {-180, 180}}) {
    map->setRotation(set);
    EXPECT_NEAR(map->rotation(), read, 1e-9) << set;
  }
}

TEST_F(Map_navigation, screen_and_map_points_convert_both_ways)
{
  const Gavlin::Envelope e = map->extent();
  ASSERT_FALSE(e.isEmpty());
  EXPECT_EQ(e.spatialReference().wkid(), 3857);
  EXPECT_NEAR(e.width() / 200.0, map->resolution(), 1e-9);
  // Screen y grows downwards and map y upwards, so the screen origin is the corner of xMin and
  // yMax.
  const Gavlin::Point top_left = map->toMapPoint(0, 0);
  EXPECT_NEAR(top_left.x(), e.xMin(), 1e-6);
  EXPECT_NEAR(top_left.y(), e.yMax(), 1e-6);
  EXPECT_EQ(top_left.spatialReference().wkid(), 3857);
  const Gavlin::Point back = map->toScreenPoint(map->toMapPoint(30, 40));
  EXPECT_NEAR(back.x(), 30, 1e-3);
  EXPECT_NEAR(back.y(), 40, 1e-3);
  // A screen point is in pixels, so it carries no spatial reference.
  EXPECT_TRUE(back.spatialReference().isEmpty());
}

TEST_F(Map_navigation, extent_pan_and_scale_operations_move_the_view)
{
  map->setExtent(Gavlin::Envelope(1000, 1000, 0, 0)); // reversed corners are normalised
  Gavlin::Envelope e = map->extent();
  EXPECT_NEAR(e.centerX(), 500, 1e-6);
  EXPECT_NEAR(e.centerY(), 500, 1e-6);
  // The height decides how 1000 by 1000 units fit into 200 by 150 pixels: 1000 / 150 is about 6.67
  // units a pixel, and the width shown grows to about 1333.
  EXPECT_NEAR(e.height(), 1000, 1e-6) << "the taller side fits";

  map->panTo(Gavlin::Point(2000, 3000));
  e = map->extent();
  EXPECT_NEAR(e.centerX(), 2000, 1e-6);
  EXPECT_NEAR(e.centerY(), 3000, 1e-6);

  map->setScale(50000);
  EXPECT_NEAR(map->scale(), 50000, 1e-6);

  // 400 by 300 has the view's own 4:3 shape, so the width comes back unwidened.
  map->zoomTo(Gavlin::Envelope(0, 0, 400, 300));
  e = map->extent();
  EXPECT_NEAR(e.centerX(), 200, 1e-3);
  EXPECT_NEAR(e.width(), 400, 1e-3);

  QSignalSpy changed(map, &Gavlin::Map::extentChanged);
  map->setExtent(Gavlin::Envelope(-500, -500, 500, 500));
  // The count is tested first because wait() sees only signals still to come and would time out on
  // one already delivered.
  EXPECT_TRUE(changed.count() >= 1 || changed.wait(5000)) << "the next frame reports the change";
  const int seen = changed.count();
  frame();
  EXPECT_EQ(changed.count(), seen) << "a still map reports no change";
}

TEST_F(Map_navigation, spatial_reference_and_tile_option_refusals)
{
  // The fixture's map already has layers and a reference, so both setters must throw; FAIL()
  // returns from the test if one does not.
  try {
    map->setSpatialReference(Gavlin::SpatialReference(4326));
    FAIL() << "no exception";
  } catch (const Gavlin::Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot change spatial reference of map containing layers");
  }
  try {
    map->setHidingNoDataTiles(false);
    FAIL() << "no exception";
  } catch (const Gavlin::Exception& e) {
    EXPECT_STREQ(e.what(), "Showing or hiding of 'no data' tiles should be configured before the map has "
                           "a valid spatial reference");
  }
  EXPECT_TRUE(map->isHidingNoDataTiles());
}

// Uses the plain window fixture, whose map has no layers and no reference yet, which is why the
// calls refused in the test above succeed here.
TEST_F(Map_window, spatial_reference_set_on_an_empty_map_makes_it_ready_and_clearing_it_not)
{
  map->setHidingNoDataTiles(false);
  EXPECT_FALSE(map->isHidingNoDataTiles());
  QSignalSpy ready(map, &Gavlin::Map::mapReady);
  map->setSpatialReference(Gavlin::SpatialReference(4326));
  map->setExtent(Gavlin::Envelope(-10, -10, 10, 10));
  EXPECT_TRUE(map->isReady());
  EXPECT_EQ(ready.count(), 1);
  EXPECT_EQ(map->spatialReference().wkid(), 4326);
  EXPECT_EQ(map->mapUnits(), QStringLiteral("Degree"));
  // As the view is wider than tall, the 20 degree square keeps its height and gains width.
  EXPECT_NEAR(map->extent().height(), 20, 1e-6);
  // An empty reference takes the map back to not being ready, and the extent goes with it.
  map->setSpatialReference(Gavlin::SpatialReference());
  EXPECT_FALSE(map->isReady());
  EXPECT_TRUE(map->extent().isEmpty());
}

// The map keeps the reference it is given: a custom text with a precision
// of its own and a superseded code come back as the very reference, not as
// one rebuilt from the code (which loses the precision) or the text.
TEST_F(Map_window, the_map_hands_back_the_very_reference_it_was_given)
{
  namespace geo = Wexo_ostrel::Geometry;
  // Going through the text gives a reference built from text rather than from the code.
  const auto from_text = geo::Spatial_reference::create(geo::Spatial_reference::create(3857)->get_text());
  geo::Spatial_reference_precision_descriptor precision;
  from_text->query_precision_descriptor(precision);
  // Changes the xy tolerance alone, enough to tell this reference from one rebuilt from its code.
  precision.set_tolerance(geo::Vertex_description::enum_xy, 0.5);
  const std::shared_ptr<geo::Spatial_reference> cases[] = {
      geo::Spatial_reference::create_with_new_precision(*from_text, precision), geo::Spatial_reference::create(102100)};
  for (const auto& core : cases) {
    SCOPED_TRACE(core->get_ID());
    map->setSpatialReference(Gavlin::SpatialReference::fromCore(core));
    // Compares the shared pointers, so an equal copy fails here; the equality check after it would
    // accept one.
    EXPECT_EQ(map->spatialReference().core(), core);
    EXPECT_TRUE(map->spatialReference().core()->equals(*core));
    map->setSpatialReference(Gavlin::SpatialReference());
  }
}

TEST_F(Map_navigation, time_interval_is_guarded_and_sets_the_core_window)
{
  namespace mr = Wexo_ostrel::Map_renderer;
  // Asks the core map afresh on each call, so every check sees the window as it is then.
  auto core_window = [this] { return map->impl()->core_map()->time_extent(); };
  const mr::Time_extent all_time;

  auto* interval = new Gavlin::TimeExtent(QDateTime::fromMSecsSinceEpoch(1000), QDateTime::fromMSecsSinceEpoch(5000));
  map->setTimeInterval(interval);
  EXPECT_EQ(map->timeInterval(), interval);
  EXPECT_EQ(core_window().start, 1000);
  EXPECT_EQ(core_window().end, 5000);

  // The application owns the extent: deleting it leaves no dangling
  // interval and no stale window.
  delete interval;
  EXPECT_EQ(map->timeInterval(), nullptr);
  EXPECT_EQ(core_window(), all_time);

  // This extent lives on the stack, and the map is told to drop it while it still exists; passing
  // null must restore the unbounded window just as deletion did.
  Gavlin::TimeExtent instant(QDateTime::fromMSecsSinceEpoch(7));
  map->setTimeInterval(&instant);
  EXPECT_EQ(core_window().start, 7);
  map->setTimeInterval(nullptr);
  EXPECT_EQ(map->timeInterval(), nullptr);
  EXPECT_EQ(core_window(), all_time);

  // A map no item has bound yet still holds and guards the interval.
  Gavlin::Map unbound;
  {
    // Destroyed at the closing brace while still set, which must turn the stored pointer null.
    Gavlin::TimeExtent gone;
    unbound.setTimeInterval(&gone);
    EXPECT_EQ(unbound.timeInterval(), &gone);
  }
  EXPECT_EQ(unbound.timeInterval(), nullptr);
}
