// A GPS layer's positions beside the same graphics added by hand. Ours:
// 1,000 positions announced through the layer's callback, as the GPS
// library's reader thread announces them, each read from the driver by
// the layer's worker, carried to the application's thread as a signal
// and drawn there (location symbol replaced, trail segment, track point,
// the core location display moved). Peer: the same location graphic
// replaced and the same segment and track point added straight to a
// GraphicsLayer, keeping as many as the layer keeps, each position
// projected from latitude and longitude to the map's Web Mercator as an
// application would, through GeometryEngine::project (the layer keeps a
// ready projection instead). Both layers end with
// the same number of graphics, which is checked.
//
// The positions do not come from a replayed log: the library's driver
// announces a changed fix at most every 100 ms, so 10,000 positions of a
// log would take over 16 minutes whatever the layer costs. The driver
// here has read a log and stopped; the worker reads its fix each time.
// Both sides are timed by the process's CPU time (ours works on two
// threads), alternating which side goes first.
//
// Also: a GpsGeoCoordinate copy (a record of its own per copy) beside a
// QGeoCoordinate copy (shared until written).
//
//   taskset -c 2 build/release/bench/qt_api/gps_layer_bench
#include "gps_layer_impl.h"
#include "qt_api/file_gps_layer.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/gps_geo_coordinate.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/map.h"
#include "qt_api/polyline.h"

#include "geometry/envelope_2d.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/location_display.h"
#include "map_renderer/map.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <deque>
#include <memory>
#include <stdexcept>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

constexpr int positions = 1000;

QGuiApplication& application()
{
  static int argc = 1;
  static char name[] = "gps_layer_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

double process_seconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class Extent_layer : public mr::Layer_2D_drawable {
public:
  Extent_layer() : Layer_2D_drawable(nullptr, Type::graphics)
  {
    set_spatial_reference_(
        mr::as_map_spatial_reference(Wexo_ostrel::Geometry::Spatial_reference::create(3857)),
        nullptr);
    set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(1281000, 6125500, 1283400, 6127300));
    set_initialized_(true);
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    return false;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
            const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
  }
};

// A map that is only what a layer asks of it, over a running core map.
class Bench_host : public Gavlin::Layer_map_host {
public:
  Bench_host()
      : core(mr::Map::create(nullptr, nullptr, 96.0f, 72.0f, false, false,
                             Wexo_ostrel::HAL::Frame_buffer::native, nullptr, {}))
  {
    core->add_layer(std::make_shared<Extent_layer>());
    core->set_size(640, 480);
    core->un_pause(nullptr);
    core->on_pulse_();
  }
  double host_resolution() const override { return 1; }
  Gavlin::Envelope host_extent() const override
  {
    return Gavlin::Envelope(1281000, 6125500, 1283400, 6127300, sr);
  }
  Gavlin::SpatialReference host_spatial_reference() const override { return sr; }
  bool host_is_ready() const override { return true; }
  bool host_hides_no_data_tiles() const override { return false; }
  void host_remove_layer(Gavlin::Layer*) override {}
  int host_layer_count() const override { return 1; }
  bool host_has_size() const override { return true; }
  QMetaObject::Connection host_on_ready(QObject*, std::function<void()>) override { return {}; }
  QMetaObject::Connection host_on_extent_changed(QObject*, std::function<void()>) override
  {
    return {};
  }
  std::shared_ptr<mr::Location_display> host_location_display() const override
  {
    return core->location_display();
  }

  Gavlin::SpatialReference sr{3857};
  std::shared_ptr<mr::Map> core;
};

QString write_log(const QTemporaryDir& dir)
{
  const QString path = dir.filePath(QStringLiteral("fix.nmea"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write the log");
  file.write("$GPGGA,101500.00,4807.0423,N,01131.0052,E,2,08,0.9,545.4,M,46.9,M,,*6B\r\n"
             "$GPRMC,101500.00,A,4807.0423,N,01131.0052,E,20.00,39.1,050314,,,A*6A\r\n");
  return path;
}

void BM_gps_positions_beside_direct_graphics(benchmark::State& state)
{
  application();
  QTemporaryDir dir;
  Gavlin::Map map;
  Bench_host host;
  Gavlin::FileGPSLayer gps(write_log(dir), 20, false);
  auto* impl = static_cast<Gavlin::Gps_layer_impl*>(gps.getImpl());
  impl->set_map_host(&map, &host);
  // No status text: the peer has none.
  gps.setShowStatus(false);
  QSignalSpy played(&gps, &Gavlin::GPSLayer::gpsNMEASentenceReceived);
  gps.start();
  while (played.count() < 2)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  gps.stop();
  // Counted, not recorded: the peer keeps no copies either. The wait
  // blocks in the event loop until the last position is drawn, rather
  // than spinning it (which would add CPU time of the harness to ours).
  int drawn = 0;
  int target = 1;
  QEventLoop waiting;
  QObject::connect(&gps, &Gavlin::GPSLayer::gpsPositionChanged, [&] {
    if (++drawn >= target)
      waiting.quit();
  });

  Gavlin::GraphicsLayer peer;
  peer.getImpl()->set_map_host(&map, &host);
  const Gavlin::SpatialReference mercator(3857);
  const Gavlin::SpatialReference wgs84(4326);
  const Gavlin::MarkerSymbol location = gps.locationSymbol();
  const Gavlin::MarkerSymbol track = gps.trackPointSymbol();
  const Gavlin::LineSymbol trail = gps.trailSymbol();
  std::deque<qint64> peer_trail, peer_track;
  qint64 peer_location = -1;
  const auto keep = [&peer](std::deque<qint64>& ids, qint64 id) {
    ids.push_back(id);
    if (ids.size() > 1000) {
      peer.removeGraphic(ids.front());
      ids.pop_front();
    }
  };

  // The first position draws only the location symbol, on both sides.
  impl->onDataUpdated(Wexogps::GPS_CHANGED_POSITION);
  waiting.exec();
  peer_location = peer.addGraphic(
      new Gavlin::Graphic(Gavlin::Point(1282039.116658, 6126403.558005, mercator), location));

  double ours = 0.0, theirs = 0.0;
  bool ours_first = true;
  const auto run_ours = [&] {
    const double t0 = process_seconds();
    target = drawn + positions;
    for (int i = 0; i < positions; ++i)
      impl->onDataUpdated(Wexogps::GPS_CHANGED_POSITION | Wexogps::GPS_CHANGED_VELOCITY);
    waiting.exec();
    ours += process_seconds() - t0;
  };
  const auto run_peer = [&] {
    const double t0 = process_seconds();
    for (int i = 0; i < positions; ++i) {
      // The positions are latitudes and longitudes, as the receiver gives them.
      const Gavlin::Point at(Gavlin::GeometryEngine::project(
          Gavlin::Point(11.5167533333333, 48.1173716666667, wgs84), mercator));
      if (peer_location != -1)
        peer.removeGraphic(peer_location);
      Gavlin::Polyline line(mercator);
      line.startPath(at);
      line.lineTo(at);
      keep(peer_trail, peer.addGraphic(new Gavlin::Graphic(line, trail)));
      keep(peer_track, peer.addGraphic(new Gavlin::Graphic(at, track)));
      peer_location = peer.addGraphic(new Gavlin::Graphic(at, location));
    }
    theirs += process_seconds() - t0;
  };
  for (auto _ : state) {
    if (ours_first) {
      run_ours();
      run_peer();
    } else {
      run_peer();
      run_ours();
    }
    ours_first = !ours_first;
  }
  if (gps.numberOfGraphics() != peer.numberOfGraphics())
    state.SkipWithError(QStringLiteral("the layers hold %1 (%3 %4 %5) and %2 graphics")
                            .arg(gps.numberOfGraphics())
                            .arg(peer.numberOfGraphics())
                            .arg(impl->trail_ids().size())
                            .arg(impl->track_point_ids().size())
                            .arg(impl->location_graphic_id())
                            .toStdString()
                            .c_str());
  const double n = static_cast<double>(positions) * static_cast<double>(state.iterations());
  state.counters["ours_per_s"] = ours > 0 ? n / ours : 0.0;
  state.counters["peer_per_s"] = theirs > 0 ? n / theirs : 0.0;
  state.counters["ratio"] = ours > 0 ? theirs / ours : 0.0;
  impl->set_map_host(nullptr, nullptr);
  peer.getImpl()->set_map_host(nullptr, nullptr);
}
BENCHMARK(BM_gps_positions_beside_direct_graphics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_gps_coordinate_copy_beside_qgeocoordinate(benchmark::State& state)
{
  Gavlin::GpsGeoCoordinate ours;
  ours.setLatitude(48.1173716666667);
  ours.setLongitude(11.5167533333333);
  ours.setAltitude(545.4);
  ours.setSatellitesUsedInFix({2, 5, 9, 12, 15, 18});
  const QGeoCoordinate peer(48.1173716666667, 11.5167533333333, 545.4);
  double ours_s = 0.0, peer_s = 0.0;
  constexpr int copies = 10000;
  for (auto _ : state) {
    double t0 = process_seconds();
    for (int i = 0; i < copies; ++i) {
      Gavlin::GpsGeoCoordinate copy(ours);
      benchmark::DoNotOptimize(copy.latitude());
    }
    double t1 = process_seconds();
    for (int i = 0; i < copies; ++i) {
      QGeoCoordinate copy(peer);
      benchmark::DoNotOptimize(copy.latitude());
    }
    double t2 = process_seconds();
    ours_s += t1 - t0;
    peer_s += t2 - t1;
    Gavlin::GpsGeoCoordinate check(ours);
    const QGeoCoordinate peer_check(peer);
    if (check.latitude() != peer_check.latitude() || check.altitude() != peer_check.altitude())
      state.SkipWithError("the copies differ");
  }
  const double n = static_cast<double>(copies) * static_cast<double>(state.iterations());
  state.counters["ours_per_s"] = ours_s > 0 ? n / ours_s : 0.0;
  state.counters["peer_per_s"] = peer_s > 0 ? n / peer_s : 0.0;
  state.counters["ratio"] = ours_s > 0 ? peer_s / ours_s : 0.0;
}
BENCHMARK(BM_gps_coordinate_copy_beside_qgeocoordinate)->Unit(benchmark::kMicrosecond);

} // namespace
