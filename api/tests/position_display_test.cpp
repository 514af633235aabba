// The device position as QML gives it: the adapter that turns a QML
// position source into a position source of the map, and the map element's
// position display over it. Fixes come from a QML PositionSource replaying a
// committed NMEA log through Qt's own NMEA source, or from a stand-in that
// has the QML source's interface where a case needs a fix NMEA cannot give.
#include "map_test_view.h"
#include "quenfel_test_support.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Map/qml_position_display.h>
#include <TorvikRuntimeLib/Map/qml_position_source.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>

#include <qt_api/map.h>
#include <qt_api/position_display.h>

#include <QCompass>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

// The QML position source's interface, driven by the test: "position" is a
// plain object whose members are dynamic properties.
class Stand_in_source : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* position READ position)
  Q_PROPERTY(SourceError sourceError READ sourceError NOTIFY sourceErrorChanged)

public:
  // The QML source's own numbering, which is not the C++ one.
  enum SourceError { NoError = 0, AccessError = 1, ClosedError = 2, UnknownSourceError = 3, SocketError = 100 };
  // Registers the names with the meta-object system, so that a reader who has only a QObject can
  // get the name of the value and need not rely on its number.
  Q_ENUM(SourceError)
  SourceError sourceError() const { return error_; }
  void fail(SourceError e)
  {
    // Stored before the signal, because a listener reads sourceError from within its slot.
    error_ = e;
    emit sourceErrorChanged();
  }
  // The same object for the whole life of the source; send() changes its members, never the
  // pointer.
  QObject* position() { return &position_; }
  // Replaces the whole position and then signals once, so a listener never sees members of two
  // fixes mixed.
  void send(const QVariantMap& members)
  {
    // Setting a dynamic property to an invalid QVariant removes it. Without this, a speed from one
    // fix would still be there in the next. dynamicPropertyNames() returns a list of its own, so
    // removing while looping over it is fine.
    for (const QByteArray& name : position_.dynamicPropertyNames())
      position_.setProperty(name.constData(), QVariant());
    // A member given as QVariant() is not created at all, for the same reason; the first test uses
    // this for a flag that is missing altogether.
    for (auto it = members.begin(); it != members.end(); ++it)
      position_.setProperty(it.key().toLatin1().constData(), it.value());
    emit positionChanged();
  }
  // These three only note that they were called. Q_INVOKABLE lets them be called by name through
  // the meta-object, without knowing this class.
  Q_INVOKABLE void start() { calls << QStringLiteral("start"); }
  Q_INVOKABLE void stop() { calls << QStringLiteral("stop"); }
  Q_INVOKABLE void update() { calls << QStringLiteral("update"); }

  QStringList calls;

signals:
  void positionChanged();
  void activeChanged();
  void sourceErrorChanged();

private:
  QObject position_;
  SourceError error_ = NoError;
};

const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

TEST(Quenfel_position_source, turns_the_qml_position_into_fixes_with_only_the_valid_attributes)
{
  Stand_in_source source;
  // Declared after the source and so destroyed before it; the opposite order has a test of its own
  // below.
  QmlPositionSource adapter(&source, nullptr);
  QSignalSpy fixes(&adapter, &QGeoPositionInfoSource::positionUpdated);

  // No valid direction; a speed flagged valid with the value 0; accuracy
  // without its flag.
  source.send({{"coordinate", QVariant::fromValue(QGeoCoordinate(52.5, 13.4))},
               {"timestamp", stamp},
               {"direction", 90.0},
               {"directionValid", false},
               {"speed", 0.0},
               {"speedValid", true},
               {"horizontalAccuracy", 5.0},
               {"verticalSpeedValid", QVariant()}});
  ASSERT_EQ(fixes.count(), 1);
  const auto first = fixes.at(0).at(0).value<QGeoPositionInfo>();
  EXPECT_EQ(first.coordinate(), QGeoCoordinate(52.5, 13.4));
  EXPECT_EQ(first.timestamp(), stamp);
  // The direction had the value 90, but its flag said false: the flag decides, not the value.
  EXPECT_FALSE(first.hasAttribute(QGeoPositionInfo::Direction));
  // The reverse case: 0.0 is a real speed, since its flag is set. Dropping zero values would lose
  // the fix of a device that stands still.
  ASSERT_TRUE(first.hasAttribute(QGeoPositionInfo::GroundSpeed));
  EXPECT_EQ(first.attribute(QGeoPositionInfo::GroundSpeed), 0.0);
  // A missing flag counts as false, so the accuracy of 5.0 is left out.
  EXPECT_FALSE(first.hasAttribute(QGeoPositionInfo::HorizontalAccuracy));
  EXPECT_FALSE(first.hasAttribute(QGeoPositionInfo::VerticalSpeed));
  EXPECT_FALSE(first.hasAttribute(QGeoPositionInfo::MagneticVariation));
  EXPECT_EQ(adapter.lastKnownPosition(), first);

  // An invalid position still reaches the map, but the last known one stays.
  source.send({{"coordinate", QStringLiteral("nowhere")}, {"timestamp", stamp.addSecs(1)}});
  ASSERT_EQ(fixes.count(), 2);
  // The text "nowhere" cannot become a coordinate, which makes the whole position invalid.
  EXPECT_FALSE(fixes.at(1).at(0).value<QGeoPositionInfo>().isValid());
  EXPECT_EQ(adapter.lastKnownPosition(true), first);

  adapter.startUpdates();
  // The timeout does not reach the QML source: a call with 5000 and one without any both end up as
  // a plain update().
  adapter.requestUpdate(5000);
  adapter.requestUpdate();
  adapter.stopUpdates();
  EXPECT_EQ(source.calls, (QStringList{"start", "update", "update", "stop"}));

  source.setProperty("active", true);
  QSignalSpy active(&adapter, &QmlPositionSource::activeChanged);
  emit source.activeChanged();
  ASSERT_EQ(active.count(), 1);
  EXPECT_TRUE(active.at(0).at(0).toBool());
  source.setProperty("updateInterval", 250);
  EXPECT_EQ(adapter.minimumUpdateInterval(), 250);
}

TEST(Quenfel_position_source, the_qml_sources_errors_reach_the_map_by_name)
{
  Stand_in_source source;
  QmlPositionSource adapter(&source, nullptr);
  // error is both a getter and a signal in QGeoPositionInfoSource, so the cast is needed to pick
  // the signal.
  QSignalSpy errors(&adapter, static_cast<void (QGeoPositionInfoSource::*)(QGeoPositionInfoSource::Error)>(
                                  &QGeoPositionInfoSource::error));
  EXPECT_EQ(adapter.error(), QGeoPositionInfoSource::NoError);
  // The numbers differ: ClosedError is 2 in QML but 1 in Qt's C++ enum, where 2 is
  // UnknownSourceError, so passing the number on would report the wrong error. SocketError has no
  // C++ counterpart and becomes UnknownSourceError.
  const struct {
    Stand_in_source::SourceError given;
    QGeoPositionInfoSource::Error seen;
  } cases[] = {{Stand_in_source::ClosedError, QGeoPositionInfoSource::ClosedError},
               {Stand_in_source::AccessError, QGeoPositionInfoSource::AccessError},
               {Stand_in_source::SocketError, QGeoPositionInfoSource::UnknownSourceError},
               {Stand_in_source::NoError, QGeoPositionInfoSource::NoError}};
  for (const auto& c : cases) {
    source.fail(c.given);
    EXPECT_EQ(adapter.error(), c.seen) << c.given;
  }
  // Four changes were sent, three of them errors. The last one only clears the state, which
  // error() shows but no signal announces.
  EXPECT_EQ(errors.count(), 3) << "no signal for the return to no error";
}

TEST(Quenfel_position_source, a_source_deleted_first_leaves_an_adapter_that_answers_neutrally)
{
  auto source = std::make_unique<Stand_in_source>();
  QmlPositionSource adapter(source.get(), nullptr);
  // Deletes the source while the adapter still refers to it. The calls below must notice this and
  // answer with null, 0 or no methods.
  source.reset();
  EXPECT_EQ(adapter.declarativeSource(), nullptr);
  adapter.startUpdates();
  EXPECT_EQ(adapter.minimumUpdateInterval(), 0);
  EXPECT_EQ(adapter.supportedPositioningMethods(), QGeoPositionInfoSource::NoPositioningMethods);
}

// A map in Web Mercator (the local tile service) holding a QML position
// source that replays the committed log, and a compass.
class Quenfel_position_display : public Map_view {
protected:
  // A fatal failure in SetUp keeps the test body from running, so load_map() can count on a
  // started service.
  void SetUp() override { ASSERT_TRUE(http.start()); }

  // Both sources replay the log: a source without one would look for the
  // machine's positioning service.
  QmlMap* load_map()
  {
    layers_test::Tile_service service(http);
    // Both position sources start inactive, so a test can attach one and connect its spies before
    // the first fix. The marker %2 stands twice and a single argument fills both.
    QmlMap* map = load(
        QStringLiteral("import QtPositioning 5.15\nimport QtSensors 5.15\n"
                       "Map { wexoLogoVisible: false\n"
                       "  TorvikTiledMapServiceLayer { url: \"%1\" }\n"
                       "  PositionSource { objectName: \"source\"; active: false;"
                       " nmeaSource: \"%2\" }\n"
                       "  PositionSource { objectName: \"other\"; active: false;"
                       " nmeaSource: \"%2\" }\n"
                       "  Compass { objectName: \"compass\" }\n"
                       "  QtObject { objectName: \"plain\" } }")
            .arg(service.url(),
                 QUrl::fromLocalFile(
                     QFileInfo(QStringLiteral(QUENFEL_TEST_DATA_DIR "/positions/two_fixes.nmea")).absoluteFilePath())
                     .toString()));
    // Reported without ending the test, and the map is returned all the same. A null map means
    // that loading failed, which is why the tests check the pointer first.
    if (map && !wait_ready(map))
      ADD_FAILURE() << "the map never became ready";
    return map;
  }
  QObject* child(QmlMap* map, const char* name)
  {
    // The elements declared inside the Map are its direct children; not looking deeper keeps
    // objects of the same name further down out. An unknown name gives null.
    return map->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  }

  Gavlin_test::Local_service http{false};
};

TEST_F(Quenfel_position_display, a_source_is_handed_to_the_map_once_and_a_wrong_one_removes_it)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* display = map->positionDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(map->positionDisplay(), display);
  // The runtime display behind the wrapper. The tests compare the two to see what the wrapper
  // really passes on.
  Gavlin::PositionDisplay* rt = map->rtMap()->positionDisplay();
  QObject* source = child(map, "source");
  ASSERT_NE(source, nullptr);

  QSignalSpy changed(display, &QmlPositionDisplay::positionSourceChanged);
  display->setDeclarativePositionSource(source);
  QGeoPositionInfoSource* handed = rt->positionSource();
  ASSERT_NE(handed, nullptr);
  display->setDeclarativePositionSource(source);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(display->declarativePositionSource(), source);
  EXPECT_EQ(rt->positionSource(), handed) << "the same source keeps its adapter";

  // Another source: the map gets the new adapter before the old one goes.
  display->setDeclarativePositionSource(child(map, "other"));
  EXPECT_EQ(changed.count(), 2);
  ASSERT_NE(rt->positionSource(), nullptr);
  // handed is compared only as an address and never used again. Since the old adapter still
  // existed when the new one was made, the two cannot share an address.
  EXPECT_NE(rt->positionSource(), handed);

  Log_capture log;
  // A plain QtObject is no position source. It is treated like clearing the property: the change
  // is signalled, and both the wrapper and the map end up without a source.
  display->setDeclarativePositionSource(child(map, "plain"));
  EXPECT_TRUE(log.contains(QStringLiteral("Not a QDeclarativePositionSource")));
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(display->declarativePositionSource(), nullptr);
  EXPECT_EQ(rt->positionSource(), nullptr);
}

TEST_F(Quenfel_position_display, activation_applies_the_switches_that_are_on_and_deactivation_clears_all)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* display = map->positionDisplay();
  Gavlin::PositionDisplay* rt = map->rtMap()->positionDisplay();
  QObject* source = child(map, "source");
  display->setDeclarativePositionSource(source);

  display->setShowPing(false);
  // Switched off directly in the runtime, past the wrapper, whose own switches stay on. If they
  // come back on after the activation, the wrapper must have applied them.
  rt->setShowAccuracy(false);
  rt->setShowPosition(false);
  // The QML source starts on its next event-loop turn.
  source->setProperty("active", true);
  ASSERT_TRUE(wait_for([&] { return rt->showAccuracy(); }));
  EXPECT_TRUE(rt->showPosition());
  // Ping was switched off through the wrapper, so the activation must not turn it on with the
  // others.
  EXPECT_FALSE(rt->showPing());

  // Any mode but Off would do: the deactivation below needs something to reset. The spy comes
  // after it so as not to count this change.
  display->setMode(QmlEnums::AutoPanModeDefault);
  EXPECT_EQ(display->mode(), QmlEnums::AutoPanModeDefault);
  QSignalSpy mode(display, &QmlPositionDisplay::modeChanged);
  source->setProperty("active", false);
  EXPECT_FALSE(rt->showAccuracy());
  EXPECT_FALSE(rt->showPosition());
  EXPECT_FALSE(rt->showPing());
  EXPECT_EQ(display->mode(), QmlEnums::AutoPanModeOff);
  EXPECT_EQ(mode.count(), 1) << "the map's own mode change reaches QML once";
  EXPECT_TRUE(display->showAccuracy()) << "the wrapper's switches stay as QML set them";

  // The count runs on from the deactivation: one signal from there and one from this call make 2.
  display->setMode(QmlEnums::AutoPanModeNavigation);
  EXPECT_EQ(mode.count(), 2) << "a mode QML sets is signalled once";

  // Switches always signal; the sizes only on a change.
  QSignalSpy accuracy(display, &QmlPositionDisplay::showAccuracyChanged);
  display->setShowAccuracy(display->showAccuracy());
  EXPECT_EQ(accuracy.count(), 1);
  QSignalSpy zoom(display, &QmlPositionDisplay::zoomScaleChanged);
  display->setZoomScale(display->zoomScale());
  EXPECT_EQ(zoom.count(), 0);
  // Twice the value plus one differs from any scale that is not negative, even 0, so this write is
  // sure to be a change.
  display->setZoomScale(display->zoomScale() * 2 + 1);
  EXPECT_EQ(zoom.count(), 1);
}

TEST_F(Quenfel_position_display, the_last_fix_is_one_point_in_degrees_and_one_in_the_maps_reference)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* display = map->positionDisplay();
  {
    // A capture in a block of its own counts only the lines of that block. The two lines expected
    // are one for each getter.
    Log_capture log;
    EXPECT_EQ(display->geoPoint(), nullptr);
    EXPECT_EQ(display->mapPoint(), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("Null position source")), 2);
  }
  QObject* source = child(map, "source");
  display->setDeclarativePositionSource(source);
  {
    Log_capture log;
    // There is a source now, but it is not active and has had no fix, so the reason logged is a
    // different one.
    EXPECT_EQ(display->geoPoint(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid GeoPositionInfo")));
  }

  // Both fixes of the log, then their points against the projection oracle.
  QSignalSpy moved(display, &QmlPositionDisplay::geoPointChanged);
  source->setProperty("active", true);
  // The log has two fixes and the points below are those of the second, so one signal is not
  // enough.
  ASSERT_TRUE(wait_for([&] { return moved.count() >= 2; })) << moved.count();

  QFile csv(QStringLiteral(QUENFEL_TEST_DATA_DIR "/positions/fixes_web_mercator.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  QList<QStringList> rows;
  // Blank lines and those starting with # are skipped. Each row left is one fix: x and y in
  // degrees, then x and y in the map's reference.
  for (const QByteArray& line : csv.readAll().split('\n'))
    if (!line.isEmpty() && !line.startsWith('#'))
      rows << QString::fromLatin1(line).split(',');
  ASSERT_EQ(rows.size(), 2);
  const QStringList& last = rows.back();

  QmlPoint* geo = display->geoPoint();
  ASSERT_NE(geo, nullptr);
  // Reading again gives the same object, unlike the symbols, which are new at each read.
  EXPECT_EQ(display->geoPoint(), geo);
  // x is the longitude and y the latitude, the reverse of QGeoCoordinate's order of arguments.
  EXPECT_NEAR(geo->x(), last[0].toDouble(), 1e-9);
  EXPECT_NEAR(geo->y(), last[1].toDouble(), 1e-9);
  EXPECT_EQ(geo->rtPoint().spatialReference().wkid(), 4326);

  QmlPoint* projected = display->mapPoint();
  ASSERT_NE(projected, nullptr);
  EXPECT_EQ(display->mapPoint(), projected);
  EXPECT_NEAR(projected->x(), last[2].toDouble(), 1e-6);
  EXPECT_NEAR(projected->y(), last[3].toDouble(), 1e-6);
  const int wkid = projected->rtPoint().spatialReference().wkid();
  // 3857 and 102100 are two numbers for Web Mercator. Either will do, but it has to be the one the
  // map itself uses.
  EXPECT_TRUE(wkid == 3857 || wkid == 102100) << wkid;
  EXPECT_EQ(wkid, map->rtMap()->spatialReference().wkid());
  // The point belongs to the display and goes with it, so the test does not delete it.
  EXPECT_EQ(projected->parent(), display);
}

TEST_F(Quenfel_position_display, a_compass_is_taken_from_the_qml_compass_and_anything_else_is_refused)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* display = map->positionDisplay();
  Gavlin::PositionDisplay* rt = map->rtMap()->positionDisplay();
  QObject* compass = child(map, "compass");
  ASSERT_NE(compass, nullptr);

  QSignalSpy changed(display, &QmlPositionDisplay::compassChanged);
  display->setCompass(compass);
  display->setCompass(compass);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(display->compass(), compass);
  ASSERT_NE(rt->compass(), nullptr);
  // The runtime gets the sensor object that lives inside the QML element, so it exists no longer
  // than that element does.
  EXPECT_EQ(rt->compass()->parent(), compass);

  // The cast gives both entries one type; a bare nullptr in the list would not compile.
  for (QObject* wrong : {child(map, "plain"), static_cast<QObject*>(nullptr)}) {
    Log_capture log;
    display->setCompass(wrong);
    EXPECT_TRUE(log.contains(QStringLiteral("Not a QML Compass")));
    // A refused compass leaves the former one in place, whereas a wrong position source removes
    // the one that was set.
    EXPECT_EQ(display->compass(), compass);
  }
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(Quenfel_position_display, symbols_are_new_copies_at_each_read_and_null_sets_the_empty_symbol)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* display = map->positionDisplay();

  QmlMarkerSymbol* one = display->courseSymbol();
  QmlMarkerSymbol* two = display->courseSymbol();
  ASSERT_NE(one, nullptr);
  // Both copies are still alive here, so different addresses really mean different objects.
  EXPECT_NE(one, two);
  EXPECT_EQ(one->parent(), nullptr);

  QSignalSpy course(display, &QmlPositionDisplay::courseSymbolChanged);
  QSignalSpy accuracy(display, &QmlPositionDisplay::accuracySymbolChanged);
  Log_capture log;
  // Null is a write like any other: it signals once and logs one line that names the property.
  display->setCourseSymbol(nullptr);
  display->setAccuracySymbol(nullptr);
  EXPECT_EQ(course.count(), 1);
  EXPECT_EQ(accuracy.count(), 1);
  EXPECT_EQ(log.count(QStringLiteral("propertyName=courseSymbol")), 1);
  EXPECT_EQ(log.count(QStringLiteral("propertyName=accuracySymbol")), 1);
  // The copies have no parent, so whoever reads the symbol from C++ has to delete it.
  delete one;
  delete two;
}

TEST_F(Quenfel_position_display, after_a_reset_the_element_hands_out_a_new_display_and_the_old_one_is_neutral)
{
  QmlMap* map = load_map();
  ASSERT_NE(map, nullptr);
  QmlPositionDisplay* before = map->positionDisplay();
  // Gives the display a source first, so that the reset has something to take apart.
  before->setDeclarativePositionSource(child(map, "source"));
  map->reset();
  QmlPositionDisplay* after = map->positionDisplay();
  EXPECT_NE(after, before);
  EXPECT_EQ(before->mode(), QmlEnums::AutoPanModeOff);
  EXPECT_EQ(before->courseSymbol(), nullptr);
  // Nothing is checked after this write: it only has to return without harm although the display
  // has no map behind it any more.
  before->setZoomScale(5);
  EXPECT_EQ(before->mapPoint(), nullptr);
}

} // namespace

#include "position_display_test.moc"
#include "test_data_dir.h"
