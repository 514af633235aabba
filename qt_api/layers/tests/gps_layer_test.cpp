// The GPS layer end to end over the GPS library's recorded logs: what a
// file layer reports and draws on a shown map, the projection chosen at the
// first position and taken again in a map of another reference, the first
// position's zoom per mode, the location display's settings, the cap on
// track points and trail segments, what each changed mask gives, the
// failure status texts, a file layer's pacing and looping, and the
// connecting step's errors.
#include "gps_layer_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cmath>

#include "map_renderer/location_display.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/polyline.h"
#include "qt_api/symbols/text_symbol.h"

namespace {

using namespace Gavlin;
using gavlin_test::wait_for_signals;
using gavlin_test::wait_with_events;
using gps_test::Gps_map;
using gps_test::Gps_spies;
using gps_test::impl_of;
using gps_test::nmea_log;

const QString start_failed = QStringLiteral("Error: Failed to start GPS driver.");
const QString file_not_found = QStringLiteral("Error: Failed to create a File GPS Driver. File not found.");
const QString rate_invalid =
    QStringLiteral("Error: Failed to create a File GPS Driver. Playback rate invalid. It should be greater than 0.");

struct Fix {
  double latitude, longitude, x, y;
};

// The recorded drive's fixes, with PROJ's Web Mercator.
std::vector<Fix> drive_fixes()
{
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/gps/drive_fixes_3857.csv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  in.readLine();
  std::vector<Fix> fixes;
  while (!in.atEnd()) {
    const QStringList f = in.readLine().split(QLatin1Char(','));
    if (f.size() == 4)
      fixes.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
  }
  EXPECT_EQ(fixes.size(), 40u);
  return fixes;
}

// The fix of the log at a position's latitude and longitude, or null.
const Fix* fix_at(const std::vector<Fix>& fixes, const GpsGeoCoordinate& location)
{
  for (const Fix& f : fixes)
    if (std::fabs(f.latitude - location.latitude()) < 1e-9 && std::fabs(f.longitude - location.longitude()) < 1e-9)
      return &f;
  return nullptr;
}

TEST(GpsLayerTest, FileLayerConnectingErrors)
{
  const QString drive = nmea_log("drive_gp_gl.nmea");
  const QString missing = nmea_log("absent.nmea");
  struct Case {
    const char* name;
    QString path;
    int rate;
    QStringList errors;
  };
  const Case cases[] = {
      {"missing file and bad rate: the file first", missing, 0, {file_not_found, start_failed}},
      {"rate 0", drive, 0, {rate_invalid, start_failed}},
      {"the default rate", drive, -1, {rate_invalid, start_failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileGPSLayer layer(c.path, c.rate, true);
    EXPECT_EQ(layer.filePath(), c.path);
    EXPECT_EQ(layer.playbackRate(), c.rate);
    EXPECT_TRUE(layer.loopPlayback());
    EXPECT_EQ(layer.layerType(), LayerTypeFileGPS);
    Gps_spies spies(layer);
    layer.start();
    EXPECT_EQ(spies.error_texts(), c.errors);
    EXPECT_EQ(spies.status_values(), QList<GpsStatus>{GpsStatus::Stopped});
    // Connected once: a second start does not try again.
    spies.clear_all();
    layer.start();
    EXPECT_EQ(spies.error_texts(), QStringList{start_failed});
  }

  FileGPSLayer plain;
  EXPECT_TRUE(plain.filePath().isEmpty());
  EXPECT_EQ(plain.playbackRate(), -1);
  EXPECT_FALSE(plain.loopPlayback());
  EXPECT_EQ(plain.GPSStatus(), GpsStatus::Not_Connected);
  Gps_spies spies(plain);
  EXPECT_EQ(plain.timeout(), -1);
  EXPECT_EQ(spies.error_texts(),
            (QStringList{file_not_found, QStringLiteral("Error: Failed to get the timeout for the driver.")}));
}

TEST(GpsLayerTest, RefusedTimeoutKeepsThePreviousValue)
{
  FileGPSLayer plain;
  Gps_spies spies(plain);
  plain.setTimeout(500);
  EXPECT_EQ(spies.error_texts(),
            (QStringList{file_not_found, QStringLiteral("Error: Failed to set the timeout for the driver.")}));
  // No driver took 500: the layer must not answer it.
  EXPECT_EQ(plain.timeout(), -1);

  FileGPSLayer layer(nmea_log("drive_gp_gl.nmea"), 50, false);
  layer.setTimeout(3000);
  EXPECT_EQ(layer.timeout(), 3000);
  layer.setTimeout(-5);
  EXPECT_EQ(layer.timeout(), 3000);
}

TEST(GpsLayerTest, OutsideAMapReportsEverythingButPositions)
{
  // Satellites at whole degrees (45 survives the library's radians), an
  // SBAS satellite (id 40), a GLONASS one, and a Galileo one whose
  // sequence comes after GPS's and stands beside it.
  QTemporaryDir dir;
  const QString log = gps_test::write_log(dir, {"GPGGA,101500.00,4807.0423,N,01131.0052,E,1,03,0.9,545.4,M,46.9,M,,",
                                                "GPGSA,A,3,07,40,,,,,,,,,,,1.5,0.9,1.2",
                                                "GPGSV,1,1,03,07,45,315,38,40,05,002,,11,89,359,41",
                                                "GLGSV,1,1,01,70,30,180,25", "GAGSV,1,1,01,26,20,100,30"});
  FileGPSLayer layer(log, 20, true);
  Gps_spies spies(layer);
  layer.start();
  ASSERT_TRUE(wait_with_events("satellites and a running status", [&] {
    return spies.satellites.count() >= 2 && spies.has_status(GpsStatus::Running) && spies.sentences.count() >= 8;
  }));
  layer.stop();
  EXPECT_EQ(layer.GPSStatus(), GpsStatus::Stopped);
  EXPECT_EQ(spies.status_values().first(), GpsStatus::Stopped);
  EXPECT_EQ(spies.status_values().last(), GpsStatus::Stopped);
  EXPECT_TRUE(spies.sentences.at(0).at(0).toString().startsWith(QStringLiteral("$GPGGA,101500.00")));
  EXPECT_EQ(spies.positions.count(), 0);
  EXPECT_EQ(layer.numberOfGraphics(), 0);
  EXPECT_TRUE(spies.errors.isEmpty()) << spies.error_texts().join(QLatin1Char('\n')).toStdString();

  const QMap<int, Satellite> satellites = spies.last_satellites();
  ASSERT_EQ(satellites.keys(), (QList<int>{7, 11, 26, 40, 70}));
  struct Expected {
    int id, elevation, azimuth, snr;
    SatelliteSystem system;
  };
  const Expected expected[] = {{7, 45, 315, 38, SatelliteSystem::Gpg},
                               {11, 89, 359, 41, SatelliteSystem::Gpg},
                               {40, 5, 2, 0, SatelliteSystem::Sbas},
                               // Numbered as GPS numbers its own: the record names no system.
                               {26, 20, 100, 30, SatelliteSystem::Gpg},
                               {70, 30, 180, 25, SatelliteSystem::Glonass}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const Satellite& s = satellites[e.id];
    EXPECT_EQ(s.satelliteId(), e.id);
    EXPECT_EQ(s.elevation(), e.elevation);
    EXPECT_EQ(s.azimuth(), e.azimuth);
    EXPECT_EQ(s.signalStrength(), e.snr);
    EXPECT_EQ(s.satelliteSystem(), e.system);
  }
}

class GpsMapTest : public Gps_map {};

TEST_F(GpsMapTest, PlaybackDrawsTheTrackWhereTheFixesAre)
{
  const std::vector<Fix> fixes = drive_fixes();
  for (const int wkid : {3857, 4326}) {
    SCOPED_TRACE(wkid);
    if (wkid == 4326) {
      TearDown();
      SetUp();
    }
    show_map(wkid);
    ASSERT_EQ(map->spatialReference().wkid(), wkid);
    const auto expected_x = [&](const Fix& f) { return wkid == 4326 ? f.longitude : f.x; };
    const auto expected_y = [&](const Fix& f) { return wkid == 4326 ? f.latitude : f.y; };
    const double tolerance = wkid == 4326 ? 1e-9 : 1e-3;

    auto* layer = new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 50, false, map);
    Gps_spies spies(*layer);
    ASSERT_TRUE(map->addLayer(layer));
    layer->start();
    // Played once: after the last line the driver reports its time-out.
    ASSERT_TRUE(wait_with_events("the end of the log", [&] { return spies.has_status(GpsStatus::Timeout); }));
    EXPECT_TRUE(spies.errors.isEmpty()) << spies.error_texts().join(QLatin1Char('\n')).toStdString();
    const int count = spies.positions.count();
    ASSERT_GE(count, 10);

    // The worker reads the driver's latest fix, which may be a later one
    // than the chunk that announced it; every position is one of the log's.
    const Fix* first = fix_at(fixes, spies.position(0).location());
    ASSERT_NE(first, nullptr);
    const GeoPosition last_position = spies.last_position();
    const GpsGeoCoordinate last = last_position.location();
    EXPECT_EQ(fix_at(fixes, last), &fixes.back());
    // The last fix comes before its RMC and VTG (a chunk of course and
    // speed only, which draws nothing): the values of the RMC before it,
    // 12.46 knots (VTG 23.07 km/h), course 5.2 true and 2.7 magnetic.
    EXPECT_NEAR(last.speed(), 23.07, 0.01);
    EXPECT_NEAR(last.course(), 5.2, 1e-6);
    EXPECT_NEAR(last.courseMagnetic(), 2.7, 1e-6);
    EXPECT_NEAR(last.altitude(), 548.4, 1e-9);
    EXPECT_EQ(last.fixStatus(), GPSFixStatus::GpsFix);
    EXPECT_EQ(last.fixSatelliteCount(), 8);
    EXPECT_NEAR(last.horizontalDilutionOfPrecision(), 1.2, 1e-9);
    EXPECT_EQ(last_position.dateTime().toUTC().time(), QTime(10, 15, 39));
    EXPECT_TRUE(GpsGeoCoordinate::hasPositionChanged(static_cast<PositionChangeType>(last.positionChangeType())));

    Gps_layer_impl* gps = impl_of(*layer);
    // One trail segment and one track point per position after the first.
    EXPECT_EQ(gps->trail_ids().size(), static_cast<std::size_t>(count - 1));
    ASSERT_EQ(gps->track_point_ids().size(), static_cast<std::size_t>(count - 1));
    const Point first_track_point(layer->geometry(gps->track_point_ids().front()));
    EXPECT_NEAR(first_track_point.x(), expected_x(*first), tolerance);
    EXPECT_NEAR(first_track_point.y(), expected_y(*first), tolerance);
    EXPECT_EQ(layer->symbolType(gps->track_point_ids().front()), SymbolType::SimpleMarkerSymbol);
    ASSERT_NE(gps->location_graphic_id(), -1);
    const Point location(layer->geometry(gps->location_graphic_id()));
    EXPECT_NEAR(location.x(), expected_x(fixes.back()), tolerance);
    EXPECT_NEAR(location.y(), expected_y(fixes.back()), tolerance);
    EXPECT_EQ(layer->symbolType(gps->location_graphic_id()), SymbolType::PictureMarkerSymbol);
    // The magnetic course turns the location symbol.
    EXPECT_NEAR(MarkerSymbol(layer->symbol(gps->location_graphic_id())).angle(), 2.7, 1e-3);
    // trail + track points + location + the time-out's text.
    EXPECT_EQ(layer->numberOfGraphics(), 2 * (count - 1) + 2);

    // The time-out is written at the current position.
    ASSERT_NE(gps->status_graphic_id(), -1);
    EXPECT_EQ(TextSymbol(layer->symbol(gps->status_graphic_id())).text(), QStringLiteral("Timeout"));
    const Point status_anchor(layer->geometry(gps->status_graphic_id()));
    EXPECT_NEAR(status_anchor.x(), expected_x(fixes.back()), tolerance);

    // The core location display got the map's coordinates.
    const auto display = impl->core_map()->location_display();
    EXPECT_NEAR(display->currentLocation().x, expected_x(fixes.back()), tolerance);
    EXPECT_NEAR(display->currentLocation().y, expected_y(fixes.back()), tolerance);
    EXPECT_EQ(display->auto_pan_mode(), Wexo_ostrel::Map_renderer::Location_display::Auto_pan_mode::auto_pan_default);
    EXPECT_EQ(map->animationMode(), AnimationMode::Animate);

    // A track point in the middle of the track shows green where the map
    // puts it (within a pixel): drawn after the trail segments at its ends.
    const Point middle(layer->geometry(gps->track_point_ids().at(gps->track_point_ids().size() / 2)));
    const auto green_near = [&](const QImage& image) {
      const Point screen = map->toScreenPoint(middle);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QPoint p(static_cast<int>(std::lround(screen.x())) + dx,
                         static_cast<int>(std::lround(screen.y())) + dy);
          if (!image.rect().contains(p))
            continue;
          const QColor c = image.pixelColor(p);
          if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
            return true;
        }
      return false;
    };
    QImage image;
    QElapsedTimer clock;
    clock.start();
    do
      image = frame(50);
    while (!green_near(image) && clock.elapsed() < 10000);
    EXPECT_TRUE(green_near(image)) << "no track point at " << map->toScreenPoint(middle).x() << ", "
                                   << map->toScreenPoint(middle).y();
  }
}

TEST_F(GpsMapTest, FirstPositionCentresTheMapUnlessManual)
{
  const std::vector<Fix> fixes = drive_fixes();
  for (const GpsMode mode : {GpsModeManual, GpsModeAutoFocus, GpsModeNavigation}) {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    show_map(3857);
    const Point before = map->extent().center();
    auto* layer = new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 50, false, map);
    layer->setMode(mode);
    Gps_spies spies(*layer);
    ASSERT_TRUE(map->addLayer(layer));
    layer->start();
    ASSERT_TRUE(wait_for_signals(spies.positions, 1, "a first position"));
    layer->stop();
    const Point after = map->extent().center();
    if (mode == GpsModeManual) {
      EXPECT_NEAR(after.x(), before.x(), 1e-6);
      EXPECT_NEAR(after.y(), before.y(), 1e-6);
    } else {
      // Centred on the first position (navigation keeps following the
      // later ones): on one of the positions reported.
      bool on_a_position = false;
      for (int i = 0; i < spies.positions.count(); ++i) {
        const Fix* f = fix_at(fixes, spies.position(i).location());
        ASSERT_NE(f, nullptr);
        on_a_position |= std::fabs(after.x() - f->x) < 1.0 && std::fabs(after.y() - f->y) < 1.0;
      }
      EXPECT_TRUE(on_a_position) << after.x() << " " << after.y();
    }
    EXPECT_EQ(map->animationMode(), AnimationMode::Animate) << "the animation mode comes back";
  }
}

TEST_F(GpsMapTest, ModesAndFactorsFollowTheLocationDisplay)
{
  show_map(3857);
  auto* layer = new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 50, false, map);
  // Stored as given until the layer is in a map.
  layer->setAutoFocusBoundary(1.5f);
  EXPECT_FLOAT_EQ(layer->autoFocusBoundary(), 1.5f);
  layer->setNavigationPointHeightFactor(0.25f);
  layer->setMode(GpsModeNavigation);
  EXPECT_EQ(layer->mode(), GpsModeNavigation);
  EXPECT_FALSE(impl_of(*layer)->location_display_bound());

  ASSERT_TRUE(map->addLayer(layer));
  using Core_mode = Wexo_ostrel::Map_renderer::Location_display::Auto_pan_mode;
  const auto display = impl->core_map()->location_display();
  EXPECT_FLOAT_EQ(layer->autoFocusBoundary(), 1.0f) << "the location display holds it to 1";
  EXPECT_FLOAT_EQ(display->navigation_point_height_factor(), 0.25f);
  EXPECT_EQ(display->auto_pan_mode(), Core_mode::auto_pan_navigation);
  EXPECT_FALSE(display->shows_ping());

  map->setAnimationMode(AnimationMode::NoAnimation);
  map->setRotation(30.0);
  ASSERT_NEAR(map->rotation(), 30.0, 1e-6);
  layer->setMode(GpsModeManual);
  EXPECT_NEAR(map->rotation(), 0.0, 1e-6) << "leaving navigation turns the map north";
  EXPECT_EQ(display->auto_pan_mode(), Core_mode::auto_pan_off);
  display->set_auto_pan_mode(Core_mode::auto_pan_compass);
  EXPECT_EQ(layer->mode(), GpsModeNavigation);

  layer->setManualControl();
  EXPECT_EQ(layer->mode(), GpsModeManual);
  EXPECT_FALSE(layer->showStatus());
  EXPECT_FALSE(layer->showTrail());
  EXPECT_FALSE(layer->showTrackPoints());
  EXPECT_FALSE(layer->showLocationSymbol());
}

TEST_F(GpsMapTest, TrackPointsAndTrailKeepTheNewestOnly)
{
  show_map(3857);
  auto* layer = new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 10, true, map);
  EXPECT_EQ(layer->maximumTrackPoints(), 1000);
  layer->setMaximumTrackPoints(3);
  layer->setShowStatus(false);
  Gps_spies spies(*layer);
  ASSERT_TRUE(map->addLayer(layer));
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.positions, 8, "eight positions"));
  layer->stop();
  Gps_layer_impl* gps = impl_of(*layer);
  EXPECT_EQ(gps->trail_ids().size(), 3u);
  ASSERT_EQ(gps->track_point_ids().size(), 3u);
  EXPECT_EQ(layer->numberOfGraphics(), 3 + 3 + 1);
  // The newest stay: the last track point is the position before the last.
  const GpsGeoCoordinate before_last = spies.position(spies.positions.count() - 2).location();
  const Point kept(layer->geometry(gps->track_point_ids().back()));
  const Point expected(GeometryEngine::project(
      Point(before_last.longitude(), before_last.latitude(), SpatialReference(4326)), map->spatialReference()));
  EXPECT_NEAR(kept.x(), expected.x(), 1e-3);
  EXPECT_NEAR(kept.y(), expected.y(), 1e-3);

  layer->setMaximumTrackPoints(1);
  EXPECT_EQ(gps->trail_ids().size(), 1u);
  EXPECT_EQ(gps->track_point_ids().size(), 1u);
  EXPECT_EQ(layer->numberOfGraphics(), 1 + 1 + 1);
}

TEST_F(GpsMapTest, EachChangedMaskGivesItsSignals)
{
  show_map(3857);
  auto* layer = new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 20, false, map);
  Gps_spies spies(*layer);
  ASSERT_TRUE(map->addLayer(layer));
  layer->start();
  ASSERT_TRUE(wait_with_events("satellites and positions",
                               [&] { return spies.satellites.count() >= 1 && spies.positions.count() >= 3; }));
  layer->stop();
  Gps_layer_impl* gps = impl_of(*layer);

  struct Case {
    int mask;
    int satellites;
    int positions;
  };
  // 0x02 (altitude only) carries no position change.
  const Case cases[] = {{0, 0, 0}, {0x08, 1, 0}, {0x09, 1, 1}, {0x01, 0, 1}, {0x02, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    spies.clear_all();
    const std::size_t trail_before = gps->trail_ids().size();
    // As the library would: a notification, then a witness that follows it.
    gps->onDataUpdated(c.mask);
    gps->onNMEASentence("$witness");
    ASSERT_TRUE(wait_for_signals(spies.sentences, 1, "the witness"));
    EXPECT_EQ(spies.satellites.count(), c.satellites);
    EXPECT_EQ(spies.positions.count(), c.positions);
    EXPECT_EQ(gps->trail_ids().size(), trail_before + static_cast<std::size_t>(c.positions));
    if (c.mask == 0x09 && c.positions == 1) {
      const QList<int> used = spies.last_position().location().satellitesUsedInFix();
      const QMap<int, Satellite> in_view = spies.last_satellites();
      EXPECT_FALSE(used.isEmpty());
      for (int i = 0; i < used.size(); ++i) {
        EXPECT_TRUE(in_view.contains(used[i])) << used[i];
        if (i > 0) {
          EXPECT_LT(used[i - 1], used[i]) << "in the order of the satellites in view";
        }
      }
      EXPECT_EQ(spies.last_position().location().positionChangeType(), 0x09);
    }
  }
}

// The map's reference is kept between positions, yet a layer moved to a
// map in another reference gets the next position, and the trail to it,
// in that one.
TEST_F(GpsMapTest, AMapInANewReferenceGetsThePositionsInIt)
{
  show_map(3857);
  // No parent: the layer outlives the first map.
  const std::unique_ptr<FileGPSLayer> layer(new FileGPSLayer(nmea_log("drive_gp_gl.nmea"), 20, false));
  layer->setShowStatus(false);
  Gps_spies spies(*layer);
  ASSERT_TRUE(map->addLayer(layer.get()));
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.positions, 2, "two positions"));
  layer->stop();
  Gps_layer_impl* gps = impl_of(*layer);
  ASSERT_GT(std::fabs(Point(layer->geometry(gps->location_graphic_id())).x()), 1e6) << "drawn in Web Mercator";

  map->removeLayer(layer.get());
  TearDown();
  SetUp();
  show_map(4326);
  ASSERT_TRUE(map->addLayer(layer.get()));
  spies.clear_all();
  gps->onDataUpdated(Wexogps::GPS_CHANGED_POSITION);
  ASSERT_TRUE(wait_for_signals(spies.positions, 1, "a position in the new reference"));
  const GpsGeoCoordinate at = spies.last_position().location();
  const Point drawn(layer->geometry(gps->location_graphic_id()));
  EXPECT_NEAR(drawn.x(), at.longitude(), 1e-9);
  EXPECT_NEAR(drawn.y(), at.latitude(), 1e-9);
  // The segment from the position before, which followed the map too.
  const Polyline trail(layer->geometry(gps->trail_ids().back()));
  ASSERT_EQ(trail.pointCount(), 2);
  EXPECT_NEAR(trail.point(0).x(), at.longitude(), 0.05);
  EXPECT_NEAR(trail.point(0).y(), at.latitude(), 0.05);
  EXPECT_NEAR(trail.point(1).x(), at.longitude(), 1e-9);
  map->removeLayer(layer.get());
}

// The failure statuses are written on the map in the layer's own words,
// from the driver codes that stand for them.
TEST_F(GpsMapTest, FailureStatusesAreWrittenOnTheMap)
{
  show_map(3857);
  QTemporaryDir dir;
  auto* layer = new FileGPSLayer(gps_test::write_log(dir, {"GPGSV,1,1,01,07,45,315,38"}), 20, false, map);
  ASSERT_TRUE(map->addLayer(layer));
  Gps_layer_impl* gps = impl_of(*layer);
  struct Case {
    int driver_code;
    GpsStatus status;
    const char* text;
  };
  const Case cases[] = {{Wexogps::GPS_STATUS_PARSE_ERROR, GpsStatus::Critical_Failure, "Critical_Failure"},
                        {Wexogps::GPS_STATUS_NO_DATA, GpsStatus::Parse_Failure, "Parse_Failure"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Gps_layer_impl::status_of_driver_code(c.driver_code), c.status);
    ASSERT_TRUE(
        QMetaObject::invokeMethod(gps, "on_status_changed", Qt::DirectConnection, Q_ARG(Gavlin::GpsStatus, c.status)));
    const qint64 id = gps->status_graphic_id();
    ASSERT_NE(id, -1);
    EXPECT_EQ(TextSymbol(layer->symbol(id)).text(), QString::fromLatin1(c.text));
    EXPECT_EQ(layer->numberOfGraphics(), 1) << "the text replaces the one before";
  }
}

// At rate 1000 a log plays one step (four lines) a second, and a looping
// layer starts the track again after its last step.
TEST_F(GpsMapTest, FileLayerPacesByItsRateAndLoops)
{
  show_map(3857);
  QTemporaryDir dir;
  QList<QByteArray> lines;
  const QByteArray latitudes[] = {"4807.0000", "4808.0000", "4809.0000"};
  for (int step = 0; step < 3; ++step) {
    const QByteArray time = "1015" + QByteArray::number(10 + step) + ".00";
    lines << "GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1"
          << "GPGSV,1,1,01,07,45,315,38"
          << "GPGGA," + time + "," + latitudes[step] + ",N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,"
          << "GPRMC," + time + ",A," + latitudes[step] + ",N,01131.0000,E,10.00,84.4,050314,,,A";
  }
  auto* layer = new FileGPSLayer(gps_test::write_log(dir, lines), 1000, true, map);
  layer->setShowStatus(false);
  ASSERT_TRUE(map->addLayer(layer));
  // The distinct latitudes in the order they arrive, with when they came.
  QList<double> seen;
  QList<qint64> arrived_ms;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(layer, &GPSLayer::gpsPositionChanged, [&](const GeoPosition& position) {
    const double latitude = position.location().latitude();
    if (seen.isEmpty() || std::fabs(seen.last() - latitude) > 1e-9) {
      seen << latitude;
      arrived_ms << clock.elapsed();
    }
  });
  layer->start();
  ASSERT_TRUE(wait_with_events("the track started again", [&] { return seen.size() >= 4; })) << seen.size();
  layer->stop();
  const double expected[] = {48.0 + 7.0 / 60.0, 48.0 + 8.0 / 60.0, 48.0 + 9.0 / 60.0, 48.0 + 7.0 / 60.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(seen.at(i), expected[i], 1e-9) << i;
  // A loaded machine can only make the steps later, never sooner.
  for (int i = 1; i < 4; ++i)
    EXPECT_GE(arrived_ms.at(i) - arrived_ms.at(i - 1), 900) << i;
}

TEST_F(GpsMapTest, StatusTextAndDrawingSwitches)
{
  show_map(3857);
  QTemporaryDir dir;
  // Satellites but never a fix: the time-out is written at the extent's centre.
  auto* silent = new FileGPSLayer(gps_test::write_log(dir, {"GPGSA,A,1,,,,,,,,,,,,,,,", "GPGSV,1,1,01,07,45,315,38"}),
                                  20, false, map);
  Gps_spies spies(*silent);
  ASSERT_TRUE(map->addLayer(silent));
  silent->setTimeout(300);
  silent->start();
  ASSERT_TRUE(wait_with_events("the time-out", [&] { return spies.has_status(GpsStatus::Timeout); }));
  Gps_layer_impl* gps = impl_of(*silent);
  // The status graphic follows the queued slot: a witness sentence comes after it.
  gps->onNMEASentence("$witness");
  ASSERT_TRUE(wait_with_events("the witness", [&] {
    return spies.sentences.count() > 0 && spies.sentences.last().at(0).toString() == QStringLiteral("$witness");
  }));
  const qint64 timeout_text = gps->status_graphic_id();
  ASSERT_NE(timeout_text, -1);
  EXPECT_EQ(TextSymbol(silent->symbol(timeout_text)).text(), QStringLiteral("Timeout"));
  EXPECT_EQ(TextSymbol(silent->symbol(timeout_text)).textColor(), QColor(Qt::red));
  const Point anchor(silent->geometry(timeout_text));
  EXPECT_NEAR(anchor.x(), map->extent().center().x(), 1e-6);
  EXPECT_NEAR(anchor.y(), map->extent().center().y(), 1e-6);

  // The library reports again: switched off, the last text stays.
  const auto report_status = [&] {
    spies.sentences.clear();
    gps->onStatusChanged();
    gps->onNMEASentence("$witness");
    return wait_for_signals(spies.sentences, 1, "the witness");
  };
  silent->setShowStatus(false);
  ASSERT_TRUE(report_status());
  EXPECT_EQ(gps->status_graphic_id(), timeout_text);
  EXPECT_TRUE(silent->graphicIds().contains(timeout_text));
  silent->setShowStatus(true);
  ASSERT_TRUE(report_status());
  EXPECT_NE(gps->status_graphic_id(), timeout_text);
  EXPECT_FALSE(silent->graphicIds().contains(timeout_text)) << "replaced, not added beside";
  EXPECT_EQ(silent->numberOfGraphics(), 1);

  // A log without magnetic courses: the location symbol turns by the true one.
  QTemporaryDir other;
  auto* moving =
      new FileGPSLayer(gps_test::write_log(other, {"GPGGA,101500.00,4807.0423,N,01131.0052,E,1,08,0.9,545.4,M,46.9,M,,",
                                                   "GPRMC,101500.00,A,4807.0423,N,01131.0052,E,10.00,84.4,050314,,,A",
                                                   "GPGGA,101501.00,4807.0523,N,01131.0152,E,1,08,0.9,545.4,M,46.9,M,,",
                                                   "GPRMC,101501.00,A,4807.0523,N,01131.0152,E,10.00,84.4,050314,,,A"}),
                       20, true, map);
  Gps_spies moving_spies(*moving);
  ASSERT_TRUE(map->addLayer(moving));
  moving->start();
  ASSERT_TRUE(wait_for_signals(moving_spies.positions, 3, "positions"));
  moving->stop();
  Gps_layer_impl* moved = impl_of(*moving);
  ASSERT_NE(moved->location_graphic_id(), -1);
  EXPECT_NEAR(MarkerSymbol(moving->symbol(moved->location_graphic_id())).angle(), 84.4, 1e-3);

  // Switched off, the location symbol goes at the next position.
  moving->setShowLocationSymbol(false);
  const qint64 shown = moved->location_graphic_id();
  moving_spies.positions.clear();
  moved->onDataUpdated(Wexogps::GPS_CHANGED_POSITION);
  ASSERT_TRUE(wait_for_signals(moving_spies.positions, 1, "one more position"));
  EXPECT_EQ(moved->location_graphic_id(), -1);
  EXPECT_FALSE(moving->graphicIds().contains(shown));
}

} // namespace
