// The position layer against a scripted position source in a ready map:
// the location graphic replaced at each position, the trail and track
// points behind it, the course symbol turned to the direction, projection
// into the map's reference, and sources that change or go away.
#include "position_layer_impl.h"
#include "qt_api/internal/symbol_impl.h"
#include "qt_api/map.h"
#include "qt_api/polyline.h"
#include "qt_api/position_layer.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A source that reports a position only when a test calls send(). Starting, stopping and
// requesting updates do nothing, so no timer or device can add positions between two checks.
class Scripted_source : public QGeoPositionInfoSource {
public:
  Scripted_source() : QGeoPositionInfoSource(nullptr) {}
  QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
  PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
  int minimumUpdateInterval() const override { return 0; }
  Error error() const override { return NoError; }
  void startUpdates() override {}
  void stopUpdates() override {}
  void requestUpdate(int = 0) override {}

  // Longitude comes first here, in x, y order, while QGeoCoordinate takes latitude first. A
  // negative speed or direction means that the attribute is left out; 0 is a real value and is
  // set, which lets a test report a receiver at rest.
  void send(double lon, double lat, double speed = -1, double direction = -1)
  {
    // QGeoPositionInfo counts as valid only with both a valid coordinate and a valid timestamp,
    // hence the current time.
    QGeoPositionInfo info(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc());
    if (speed >= 0)
      info.setAttribute(QGeoPositionInfo::GroundSpeed, speed);
    if (direction >= 0)
      info.setAttribute(QGeoPositionInfo::Direction, direction);
    emit positionUpdated(info);
  }
};

// Stands in for the map's side of the layer: it fixes the spatial reference and lets a test switch
// readiness through the public flag. The callbacks handed to it are dropped, so changing the flag
// notifies nobody; the layer has to ask.
class Ready_host : public Gavlin::Layer_map_host {
public:
  explicit Ready_host(int wkid) : sr(wkid) {}
  double host_resolution() const override { return 1; }
  Gavlin::Envelope host_extent() const override { return {}; }
  Gavlin::SpatialReference host_spatial_reference() const override { return sr; }
  bool host_is_ready() const override { return ready; }
  bool host_hides_no_data_tiles() const override { return false; }
  void host_remove_layer(Gavlin::Layer*) override {}
  int host_layer_count() const override { return 1; }
  bool host_has_size() const override { return true; }
  QMetaObject::Connection host_on_ready(QObject*, std::function<void()>) override { return {}; }
  QMetaObject::Connection host_on_extent_changed(QObject*, std::function<void()>) override { return {}; }

  Gavlin::SpatialReference sr;
  bool ready = true;
};

// Joins source, map, host and layer for one test. The default reference 4326 matches the degrees
// that the source sends, so coordinates can be compared exactly.
struct Positioned {
  explicit Positioned(int wkid = 4326) : host(wkid) { layer.getImpl()->set_map_host(&map, &host); }
  // The destructor body runs before any member is destroyed, so the layer is detached while the
  // map and host it points to still exist.
  ~Positioned() { layer.getImpl()->set_map_host(nullptr, nullptr); }
  Gavlin::Position_layer_impl* impl() const { return static_cast<Gavlin::Position_layer_impl*>(layer.getImpl()); }
  // Counts the layer's graphics of one geometry type; the casts are there because the layer's
  // accessors are not const.
  int count_of(Gavlin::GeometryType type) const
  {
    int n = 0;
    for (qint64 id : const_cast<Gavlin::PositionLayer&>(layer).graphicIds())
      n += const_cast<Gavlin::PositionLayer&>(layer).geometryType(id) == type;
    return n;
  }

  Scripted_source source;
  Gavlin::Map map;
  Ready_host host;
  // Declared last, so it is built after the source it is given and destroyed before the source,
  // map and host.
  Gavlin::PositionLayer layer{&source};
};

TEST(Position_layer, starts_with_its_symbols_and_switches)
{
  Gavlin::PositionLayer layer;
  EXPECT_EQ(layer.layerType(), Gavlin::LayerTypePosition);
  EXPECT_EQ(layer.renderingMode(), Gavlin::RenderingModeDynamic);
  EXPECT_EQ(layer.positionSource(), nullptr);
  EXPECT_TRUE(layer.showTrail());
  EXPECT_TRUE(layer.showTrackPoints());
  EXPECT_TRUE(layer.showCourseSymbol());
  EXPECT_EQ(layer.defaultSymbol().type(), Gavlin::SymbolType::PictureMarkerSymbol);
  EXPECT_EQ(layer.courseSymbol().type(), Gavlin::SymbolType::PictureMarkerSymbol);
  EXPECT_EQ(layer.courseSymbol().alignment(), Gavlin::MarkerAngleAlignment::North);
  EXPECT_EQ(layer.trackPointSymbol().type(), Gavlin::SymbolType::SimpleMarkerSymbol);
  EXPECT_EQ(Gavlin::SimpleMarkerSymbol(layer.trackPointSymbol()).color(), QColor(Qt::green));
  EXPECT_EQ(layer.trailSymbol().type(), Gavlin::SymbolType::SimpleLineSymbol);
  EXPECT_EQ(layer.trailSymbol().width(), 2.0f);

  Scripted_source source;
  Gavlin::PositionLayer with_source(&source);
  // The constructor decides the alignment: the layer made without a source above has North, one
  // made with a source has Screen.
  EXPECT_EQ(with_source.courseSymbol().alignment(), Gavlin::MarkerAngleAlignment::Screen);
}

// The graphics are counted after each of three positions: 1, then 3, then 5. The first has nothing
// before it to join or mark; each later one adds two graphics, while the location itself is
// replaced and adds none.
TEST(Position_layer, each_position_replaces_the_location_and_leaves_trail_and_track_points)
{
  Positioned p;
  p.source.send(10, 20);
  ASSERT_EQ(p.layer.numberOfGraphics(), 1);
  const qint64 first = p.impl()->location_graphic_id();
  EXPECT_EQ(Gavlin::core_symbol_of(p.layer.symbol(first)), Gavlin::core_symbol_of(p.layer.defaultSymbol()));

  p.source.send(11, 21, 5, 90);
  // The old id no longer finds a graphic: the location is removed and added anew, not moved, so an
  // id kept from an earlier position goes stale.
  EXPECT_EQ(p.layer.graphic(first), nullptr);
  EXPECT_EQ(p.layer.numberOfGraphics(), 3);
  EXPECT_EQ(p.count_of(Gavlin::GeometryType::Polyline), 1);
  const qint64 location = p.impl()->location_graphic_id();
  const Gavlin::Point at(p.layer.geometry(location));
  EXPECT_EQ(at.x(), 11.0);
  EXPECT_EQ(at.y(), 21.0);
  // The speed of 5 with a direction selects the course symbol. The comparison is made on the core
  // symbols behind the API objects.
  EXPECT_EQ(Gavlin::core_symbol_of(p.layer.symbol(location)), Gavlin::core_symbol_of(p.layer.courseSymbol()));
  // The direction is written into the layer's own course symbol, so it can be read back there.
  EXPECT_DOUBLE_EQ(p.layer.courseSymbol().angle(), 90.0);
  // The track point marks the first position.
  bool found_track_point = false;
  // The location is a point too, so it is left out by its id; the one point remaining must be the
  // track point.
  for (qint64 id : p.layer.graphicIds())
    if (id != location && p.layer.geometryType(id) == Gavlin::GeometryType::Point) {
      const Gavlin::Point track(p.layer.geometry(id));
      found_track_point = track.x() == 10.0 && track.y() == 20.0;
    }
  EXPECT_TRUE(found_track_point);

  // At rest the default symbol shows even with the course symbol on.
  p.source.send(12, 22, 0, 45);
  EXPECT_EQ(Gavlin::core_symbol_of(p.layer.symbol(p.impl()->location_graphic_id())),
            Gavlin::core_symbol_of(p.layer.defaultSymbol()));
  // The location, plus two graphics for each of the two moves.
  EXPECT_EQ(p.layer.numberOfGraphics(), 5);
}

// With both switches off, four different positions leave just the latest location, which shows
// that replacing it leaves no remains behind.
TEST(Position_layer, without_trail_and_track_points_one_graphic_remains)
{
  Positioned p;
  p.layer.setShowTrail(false);
  p.layer.setShowTrackPoints(false);
  for (int i = 0; i < 4; ++i)
    p.source.send(i, i, 3, 10);
  EXPECT_EQ(p.layer.numberOfGraphics(), 1);
}

TEST(Position_layer, positions_are_ignored_outside_a_ready_map_or_when_invalid)
{
  Positioned p;
  p.host.ready = false;
  p.source.send(10, 20);
  EXPECT_EQ(p.layer.numberOfGraphics(), 0);
  p.host.ready = true;
  // A default QGeoPositionInfo has neither coordinate nor time and is therefore invalid. The map
  // is ready by now, so validity alone decides here, and the count of 0 also shows that the
  // position sent earlier was not kept for later.
  emit p.source.positionUpdated(QGeoPositionInfo());
  EXPECT_EQ(p.layer.numberOfGraphics(), 0);

  // This layer has a source but was never given a map host, so there is no reference to project
  // into.
  Gavlin::PositionLayer unmapped;
  Scripted_source source;
  unmapped.setPositionSource(&source);
  source.send(1, 1);
  EXPECT_EQ(unmapped.numberOfGraphics(), 0);
}

// One degree of longitude is about 111319.49 m on the Web Mercator sphere, so 10 degrees give x =
// 1113194.9079, and the equator gives y = 0. The tolerance is one centimetre.
TEST(Position_layer, positions_are_projected_into_a_web_mercator_map)
{
  Positioned p(3857);
  p.source.send(10, 0);
  ASSERT_EQ(p.layer.numberOfGraphics(), 1);
  const Gavlin::Point at(p.layer.geometry(p.impl()->location_graphic_id()));
  EXPECT_NEAR(at.x(), 1113194.9079, 0.01);
  EXPECT_NEAR(at.y(), 0.0, 0.01);
}

TEST(Position_layer, a_new_source_replaces_the_old_and_a_deleted_one_is_forgotten)
{
  Positioned p;
  QSignalSpy changed(&p.layer, &Gavlin::PositionLayer::positionSourceChanged);
  // A null source is ignored: the current one stays and no change is signalled.
  p.layer.setPositionSource(nullptr);
  EXPECT_EQ(p.layer.positionSource(), &p.source);
  EXPECT_EQ(changed.count(), 0);

  auto other = std::make_unique<Scripted_source>();
  p.layer.setPositionSource(other.get());
  EXPECT_EQ(changed.count(), 1);
  // The replaced source still emits, but the layer must no longer listen to it, so nothing is
  // drawn until the new source sends.
  p.source.send(5, 5);
  EXPECT_EQ(p.layer.numberOfGraphics(), 0);
  other->send(6, 6);
  EXPECT_EQ(p.layer.numberOfGraphics(), 1);
  // The test owns the source and deletes it while the layer still uses it. The layer must then
  // report null and not a dangling pointer.
  other.reset();
  EXPECT_EQ(p.layer.positionSource(), nullptr);
  // Replacing a deleted source disconnects nothing that is gone.
  p.layer.setPositionSource(&p.source);
  EXPECT_EQ(p.layer.positionSource(), &p.source);
}

} // namespace
