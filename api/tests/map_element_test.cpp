// The Map element: its settings and their notify rule, the status, layers
// declared inside it and added later, refused indexes and arguments with
// their messages, conversions between screen and map, extents given in
// another spatial reference (PROJ's figures), and its lifetime: reset,
// companions QML still holds, a map item that could not be made.
#include "map_test_view.h"
#include "quenfel_test_support.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Layers/qml_group_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_tiled_map_service_layer.h>
#include <TorvikRuntimeLib/Map/qml_grid.h>
#include <TorvikRuntimeLib/Map/qml_resolution_list.h>

#include <QPointer>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QSignalSpy>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using namespace Quenfel_test;

namespace {

// Loads Map elements into a QQuickView and drives them both from C++ and from scripts, checking
// values, signals, log messages and ownership. Scripts go through evaluate(), which runs them with
// the map as scope and turns a script error into a test failure, and object_of() takes the wrapper
// out of what they return. Tests that need no drawn map load their own declaration, while those
// that convert or navigate use a fixture whose map a local tile service has made ready. Readiness
// and drawing arrive through the event loop, so these tests wait for them before they read
// results. QPointer is used wherever a test has to learn that an object was deleted without
// touching it.
QVariant evaluate(QQuickView& view, QObject* scope, const QString& script)
{
  QQmlExpression expression(view.rootContext(), scope, script);
  const QVariant value = expression.evaluate();
  if (expression.hasError())
    ADD_FAILURE() << expression.error().toString().toStdString();
  return value;
}

// Null both for a value that holds no object and for an object of another class, so callers can
// test for a wrong type and for a null answer alike.
template <typename T>
T* object_of(const QVariant& value)
{
  return qobject_cast<T*>(value.value<QObject*>());
}

// Every setting of the element with a value other than the one a new map
// has (the element given holds a new map's values).
struct Setting {
  // The Qt property name, used to look the property up at run time. It points at a string literal,
  // so copies of a Setting stay valid.
  const char* name;
  QVariant value;
};

// Most values are derived from the map passed in, by flipping a flag or adding to a number: a
// tolerance of 4 would give 7. They count as changed just for a map that still has its starting
// values, so call this before writing any setting.
std::vector<Setting> changed_settings(const QmlMap& map)
{
  return {
      {"minMapScale", 1e8},
      {"maxMapScale", 1000.0},
      {"wrapAroundEnabled", !map.wrapAroundEnabled()},
      {"wexoLogoVisible", !map.wexoLogoVisible()},
      {"hidingNoDataTiles", !map.hidingNoDataTiles()},
      {"panAnimationEnabled", !map.panAnimationEnabled()},
      {"animationDuration", map.animationDuration() + 0.7},
      {"animationMode", map.animationMode() == QmlEnums::AnimationModeAnimate ? 0 : 1},
      {"panTolerance", map.panTolerance() + 3},
      {"panToleranceEnabled", !map.panToleranceEnabled()},
      {"zoomSnapEnabled", !map.zoomSnapEnabled()},
      {"rotationByPinchingEnabled", !map.rotationByPinchingEnabled()},
      {"zoomByPinchingEnabled", !map.zoomByPinchingEnabled()},
      {"wheelZoomDirection", map.wheelZoomDirection() == 0 ? 1 : 0},
      {"magnifierOnPressAndHoldEnabled", !map.magnifierOnPressAndHoldEnabled()},
      {"mapPanningByMagnifierEnabled", !map.mapPanningByMagnifierEnabled()},
      {"keyboardEnabled", !map.keyboardEnabled()},
  };
}

class Quenfel_map_element : public Map_view {};

// A map made ready by a service layer from the local tile service.
class Quenfel_ready_map_element : public Map_view {
protected:
  void SetUp() override
  {
    // The service has to listen before the declaration below is loaded, since the layer in it gets
    // its address from there.
    ASSERT_TRUE(http.start());
    service = std::make_unique<layers_test::Tile_service>(http);
    // With both animations off a navigation call has its full effect when it returns, which lets
    // tests read the scale or rotation on the next line.
    map = load(QStringLiteral("Map { animationMode: Enums.AnimationModeNoAnimation; panAnimationEnabled: false\n"
                              "  TorvikTiledMapServiceLayer { url: \"%1\" } }")
                   .arg(service->url()));
    ASSERT_NE(map, nullptr);
    // Until the map is ready it has no extent, and conversions between screen and map would have
    // nothing to work from.
    ASSERT_TRUE(wait_ready(map));
    frame();
  }

  // Declared ahead of the service built on it: members are destroyed in reverse order, so the
  // service goes while its server still exists.
  Gavlin_test::Local_service http{false};
  std::unique_ptr<layers_test::Tile_service> service;
  // Borrowed: the map belongs to the view that loaded it.
  QmlMap* map = nullptr;
};

TEST_F(Quenfel_map_element, a_setting_written_again_emits_nothing_and_a_new_value_once)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  for (const auto& s : changed_settings(*map)) {
    // An unknown name gives index -1 and with it an invalid property, which the next line reports
    // by name instead of letting the spy attach to nothing.
    const QMetaProperty property = map->metaObject()->property(map->metaObject()->indexOfProperty(s.name));
    ASSERT_TRUE(property.isValid()) << s.name;
    // Taking the notify signal from the meta-object lets one loop cover every setting, and also
    // requires each of them to have one.
    QSignalSpy spy(map, property.notifySignal());
    ASSERT_TRUE(map->setProperty(s.name, map->property(s.name))) << s.name;
    EXPECT_EQ(spy.count(), 0) << s.name << " written with its own value";
    ASSERT_TRUE(map->setProperty(s.name, s.value)) << s.name;
    EXPECT_EQ(spy.count(), 1) << s.name;
    // Compared as text, because the table's value and the property's can be held in different
    // variant types.
    EXPECT_EQ(map->property(s.name).toString(), s.value.toString()) << s.name;
    // The spy is not cleared, so a count still at 1 shows that this repeated write was silent.
    map->setProperty(s.name, s.value);
    EXPECT_EQ(spy.count(), 1) << s.name << " written again";
  }
  EXPECT_EQ(map->property("objectType").toString(), "Map");
  // An invalid variant, which a script reads as undefined, not as a progress of 0.
  EXPECT_EQ(map->property("progress"), QVariant());
}

TEST_F(Quenfel_map_element, status_goes_initializing_with_the_first_layer_and_ready_with_the_map)
{
  Gavlin_test::Local_service http{false};
  ASSERT_TRUE(http.start());
  layers_test::Tile_service service(http);
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->status(), QmlEnums::MapStatusUninitialized);
  QSignalSpy status(map, &QmlMap::statusChanged);
  QSignalSpy sr(map, &QmlMap::spatialReferenceChanged);
  QmlSpatialReference* before = map->spatialReference();
  EXPECT_TRUE(before->value().isEmpty());
  EXPECT_EQ(map->spatialReference(), before) << "kept until the map is ready";

  auto* layer = new QmlTorvikTiledMapServiceLayer(QVariantMap{{"url", service.url()}}, nullptr);
  // Attached before the layer is added, because being added is itself expected to change the
  // layer's status.
  QSignalSpy layer_status(layer, &QmlLayer::statusChanged);
  QSignalSpy layers(map, &QmlMap::layersChanged);
  QSignalSpy count(map, &QmlMap::layerCountChanged);
  // The layer was made without a parent. On success the map becomes its parent and so its owner,
  // which is why the test does not delete it.
  ASSERT_TRUE(map->addLayer(layer));
  EXPECT_EQ(layer->parent(), map);
  EXPECT_GE(layer_status.count(), 1);
  EXPECT_EQ(map->status(), QmlEnums::MapStatusInitializing);
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(layers.count(), 1);
  EXPECT_EQ(count.count(), 1);
  // From here on the raw pointer must not be used: becoming ready deletes the wrapper, and the
  // QPointer is what can tell.
  QPointer<QmlSpatialReference> old = before;
  ASSERT_TRUE(wait_ready(map));
  EXPECT_EQ(status.count(), 2);
  EXPECT_EQ(sr.count(), 1);
  EXPECT_TRUE(old.isNull()) << "the cached wrapper goes when the map is ready";
  // Any of the Web Mercator ids will do here, so the check does not depend on which one the
  // service reports.
  EXPECT_TRUE(map->spatialReference()->value().isAnyWebMercator());
  EXPECT_EQ(layer->map(), map);

  // A second layer leaves the status where it is.
  auto* second = new QmlTorvikTiledMapServiceLayer(QVariantMap{{"url", service.url()}}, nullptr);
  // Readiness belongs to the map, not to its newest layer: adding one that is still loading must
  // not send the status back to initializing.
  ASSERT_TRUE(map->addLayer(second));
  EXPECT_EQ(map->status(), QmlEnums::MapStatusReady);
}

TEST_F(Quenfel_map_element, the_readmes_smallest_map_shows_its_marker_where_proj_puts_it)
{
  // The README's QML section, declared as it is there (the window aside).
  QmlMap* map = load(QStringLiteral(
      "Map { id: map\n"
      "  property SpatialReference webMercator: SpatialReference { wkid: 3857 }\n"
      "  property Envelope world: Envelope { xMin: -20037508; yMin: -15000000; xMax: 20037508; yMax: 15000000\n"
      "    spatialReference: map.webMercator }\n"
      "  spatialReference: webMercator\n"
      "  fullExtent: world\n"
      "  extent: world\n"
      "  GraphicsLayer {\n"
      "    Graphic {\n"
      "      geometry: Point { x: 100; y: 40; spatialReference: SpatialReference { wkid: 4326 } }\n"
      "      symbol: SimpleMarkerSymbol { color: \"red\"; size: 12 } } } }"));
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(wait_ready(map)) << "the README's map never became ready";
  // PROJ: echo "40 100" | cs2cs -f %.3f EPSG:4326 EPSG:3857 gives 11131949.079 4865942.280; the
  // 512-pixel view fits the extent's width, 2 * 20037508 m.
  const double metres_per_pixel = 2 * 20037508.0 / 512;
  // One pixel is about 78271.5 m, so the marker lies 142.2 pixels right of the centre and 62.2
  // above it, at (398, 194). The second term is subtracted from y because screen y grows
  // downwards.
  const QPoint at(qRound(256 + 11131949.079 / metres_per_pixel), qRound(256 - 4865942.280 / metres_per_pixel));
  QImage shown;
  // Ready does not mean drawn, so each try renders a new frame. The image is kept outside the
  // lambda for the failure text and for the check after it.
  EXPECT_TRUE(wait_for([&] {
    shown = frame();
    return near_colour(shown.pixelColor(at), Qt::red, 8);
  })) << "pixel ("
      << at.x() << ", " << at.y() << ") shows " << shown.pixelColor(at).name().toStdString();
  // Catches a marker whose degrees were taken for metres: 100 m and 40 m are far less than one
  // pixel here, so it would be drawn at (256, 256).
  EXPECT_FALSE(near_colour(shown.pixelColor(256, 256), Qt::red, 8)) << "nothing at the origin";
}

TEST_F(Quenfel_map_element, a_spatial_reference_given_before_any_layer_readies_a_map_of_graphics)
{
  // Graphics bring no spatial reference of their own: the map's comes from
  // QML, then its extent, then the layer.
  QmlMap* map = load(QStringLiteral(
      "Map { id: m\n"
      "  property SpatialReference mercator: SpatialReference { wkid: 3857 }\n"
      "  property Envelope world: Envelope { xMin: -2.0e7; yMin: -1.0e7; xMax: 2.0e7; yMax: 1.0e7\n"
      "    spatialReference: SpatialReference { wkid: 3857 } }\n"
      "  property GraphicsLayer graphics: GraphicsLayer { }\n"
      "  Component.onCompleted: { m.spatialReference = mercator; m.fullExtent = world; m.extent = world;\n"
      "    m.addLayer(graphics) } }"));
  ASSERT_NE(map, nullptr);
  // The reference was set while the map had no layer yet, and in this order it counts: once the
  // graphics layer is in, a new one is ignored, as shown below.
  ASSERT_TRUE(wait_ready(map)) << "a map of graphics alone never became ready";
  EXPECT_EQ(map->spatialReference()->value().wkid(), 3857);

  // With a layer in it the map keeps its reference and says nothing.
  QSignalSpy changed(map, &QmlMap::spatialReferenceChanged);
  QmlSpatialReference geographic(Gavlin::SpatialReference(4326), nullptr);
  map->setSpatialReference(&geographic);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(map->spatialReference()->value().wkid(), 3857);
}

// The map's reference written back as it was read stays with the script
// and the map, where the map deleted the very wrapper it was given.
TEST_F(Quenfel_map_element, its_own_spatial_reference_written_back_stays_alive)
{
  QmlMap* map = load(QStringLiteral("Map { id: m\n"
                                    "  property SpatialReference mercator: SpatialReference { wkid: 3857 }\n"
                                    "  Component.onCompleted: m.spatialReference = mercator }"));
  ASSERT_NE(map, nullptr);
  // The script keeps the wrapper in a local variable across both writes and then reads it, so a
  // wrapper deleted by the first write would show. The answer -1 means there was none to read.
  const QVariant wkid = evaluate(*view, map,
                                 "(function() { var sr = spatialReference; spatialReference = sr;"
                                 "  spatialReference = sr; return sr ? sr.wkid : -1; })()");
  EXPECT_EQ(wkid.toInt(), 3857);
  // The same round trip from C++: the QPointer becomes null if the setter deletes the object it
  // was handed, so the test finds out without reading freed memory.
  QPointer<QmlSpatialReference> held = map->spatialReference();
  map->setSpatialReference(held);
  ASSERT_TRUE(held);
  EXPECT_EQ(map->spatialReference(), held.data());
  EXPECT_EQ(held->value().wkid(), 3857);
}

TEST_F(Quenfel_map_element, the_time_window_is_the_elements_own_copy_and_always_announced)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  QSignalSpy changed(map, &QmlMap::timeIntervalChanged);
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
  const QDateTime end = QDateTime::fromMSecsSinceEpoch(2000000, Qt::UTC);
  // Made without a parent, so that the test can delete it while the map is still in use.
  auto* given = new QmlTimeExtent();
  given->rtTimeExtent()->setStartDate(start);
  given->rtTimeExtent()->setEndDate(end);
  map->setTimeInterval(given);
  // Writing the same object again is announced too, so a handler that writes the time window back
  // would call itself without end.
  map->setTimeInterval(given);
  EXPECT_EQ(changed.count(), 2) << "no comparison";
  // QML collecting the value it wrote leaves the map's window intact.
  delete given;
  // Read after the given object is gone: 1000000 and 2000000 can still be there just because the
  // map copied the dates.
  Gavlin::TimeExtent* window = map->rtMap()->timeInterval();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->startMSecs(), 1000000);
  EXPECT_EQ(window->endMSecs(), 2000000);
  // The getter makes a wrapper for its caller, who has to free it.
  std::unique_ptr<QmlTimeExtent> read(map->timeInterval());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->rtTimeExtent()->endMSecs(), 2000000);
  {
    Log_capture log;
    // Null is a valid way to remove the window, though it is logged as a null assignment: the
    // signal still comes and both getters answer null afterwards.
    map->setTimeInterval(nullptr);
    EXPECT_TRUE(log.contains("propertyName=timeInterval"));
    EXPECT_TRUE(log.contains("Null value assignment"));
  }
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(map->rtMap()->timeInterval(), nullptr);
  EXPECT_EQ(map->timeInterval(), nullptr);
}

TEST_F(Quenfel_map_element, declared_objects_become_layers_items_above_the_map_and_qt_children)
{
  // Layers are mixed with an item and a plain object on purpose: those two take no place among the
  // layers, so the second layer gets index 1.
  QmlMap* map = load(QStringLiteral("Map {\n"
                                    "  TorvikTiledMapServiceLayer { objectName: \"first\"; name: \"first\" }\n"
                                    "  Rectangle { objectName: \"box\"; width: 10; height: 10 }\n"
                                    "  QtObject { objectName: \"plain\" }\n"
                                    "  GroupLayer { objectName: \"second\"; name: \"second\" } }"));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->layerCount(), 2);
  EXPECT_EQ(map->layerNames(), (QStringList{"first", "second"}));
  EXPECT_EQ(map->status(), QmlEnums::MapStatusInitializing);
  QmlLayer* first = map->layerByIndex(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->objectName(), "first") << "the wrapper QML declared is the one handed out";
  EXPECT_EQ(first->parent(), map);
  // Layer names are matched without regard to case.
  EXPECT_EQ(map->layerByName("SECOND")->objectName(), "second");

  auto* box = map->findChild<QQuickItem*>("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentItem(), map);
  const QList<QQuickItem*> children = map->childItems();
  // Siblings of equal z are painted in child order, so the map item has to come first or it would
  // cover the declared items.
  EXPECT_LT(children.indexOf(map->mapItem()), children.indexOf(box)) << "items are drawn above the map";
  QObject* plain = map->findChild<QObject*>("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->parent(), map);

  // A new map item after a reset goes beneath the declared items again.
  map->reset();
  // The list is fetched again because reset() put a new map item in place of the one in the
  // earlier list.
  const QList<QQuickItem*> after = map->childItems();
  EXPECT_LT(after.indexOf(map->mapItem()), after.indexOf(box));
  // The new item has to take the element's size by itself, as the element is not resized and so
  // sends no size change.
  EXPECT_EQ(map->mapItem()->width(), map->width());

  QQmlListReference objects(map, "objects");
  // The list takes objects in but does not show them: it counts 0 although the box and the plain
  // object are still children of the map.
  EXPECT_EQ(objects.count(), 0);
  EXPECT_EQ(objects.at(0), nullptr);
  EXPECT_EQ(QQmlListReference(map, "layers").count(), 0) << "layers are not carried over";
}

TEST_F(Quenfel_map_element, objects_appended_after_the_declaration_go_through_addLayer)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  QSignalSpy layers(map, &QmlMap::layersChanged);
  QSignalSpy status(map, &QmlMap::statusChanged);
  auto* layer = new QmlGroupLayer();
  QQmlListReference objects(map, "objects");
  // QQmlListReference appends as QML would. The layer has to end up as after addLayer(): a child
  // of the map, with its signals sent and the status moved on.
  ASSERT_TRUE(objects.append(layer));
  EXPECT_EQ(map->layerCount(), 1);
  EXPECT_EQ(layers.count(), 1);
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(map->status(), QmlEnums::MapStatusInitializing);
  EXPECT_EQ(layer->parent(), map);
}

TEST_F(Quenfel_map_element, a_layer_another_map_refuses_keeps_its_parent)
{
  // The root is an Item and not a Map, so the returned pointer is of no use here and the maps are
  // looked up by objectName.
  load(QStringLiteral("Item { Map { objectName: \"a\" } Map { objectName: \"b\" } }"));
  auto* a = view->rootObject()->findChild<QmlMap*>("a");
  auto* b = view->rootObject()->findChild<QmlMap*>("b");
  ASSERT_TRUE(a && b);
  auto* layer = new QmlGroupLayer();
  ASSERT_TRUE(a->addLayer(layer));
  QSignalSpy layers(b, &QmlMap::layersChanged);
  // The parent may change only after the map has accepted the layer. Otherwise the layer would be
  // a child of b while a still lists it, and would be deleted along with b.
  EXPECT_FALSE(b->addLayer(layer));
  EXPECT_EQ(layer->parent(), a);
  EXPECT_EQ(layers.count(), 0);
  EXPECT_EQ(b->layerCount(), 0);
}

TEST_F(Quenfel_map_element, bad_arguments_are_logged_and_answered_neutrally)
{
  QmlMap* map = load(QStringLiteral("Map { GroupLayer {} GroupLayer {} }"));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->layerCount(), 2);
  // A child of the map, and so freed with it, but not one of its layers. That makes it a valid
  // object for the insert that is refused because of its index.
  auto* outside = new QmlGroupLayer(map);
  // Each row gives the neutral answer for its return type: false, -1, a null object, an invalid
  // variant or the point (0, 0). With two layers, 2 is already outside for a removal, while the
  // insert row uses 3.
  const struct {
    const char* what;
    std::function<QVariant()> call;
    QVariant result;
    const char* message;
  } cases[] = {
      {"addLayer(null)", [&] { return QVariant(map->addLayer(nullptr)); }, false, "Null layer"},
      {"insertLayer(null, 0)", [&] { return QVariant(map->insertLayer(nullptr, 0)); }, false, "Null layer"},
      {"containsLayer(null)", [&] { return QVariant(map->containsLayer(nullptr)); }, false, "Null layer"},
      {"removeLayer(null)",
       [&] {
         // Calls that return nothing answer with an invalid variant, so that they fit the same
         // table.
         map->removeLayer(nullptr);
         return QVariant();
       },
       QVariant(), "Null layer"},
      {"layerIndex(null)", [&] { return QVariant(map->layerIndex(nullptr)); }, -1, "Null layer"},
      {"removeLayerByIndex(-1)",
       [&] {
         map->removeLayerByIndex(-1);
         return QVariant();
       },
       QVariant(), "Invalid layer index: -1"},
      {"removeLayerByIndex(count)",
       [&] {
         map->removeLayerByIndex(2);
         return QVariant();
       },
       QVariant(), "Invalid layer index: 2"},
      {"layerByIndex(-1)", [&] { return QVariant::fromValue<QObject*>(map->layerByIndex(-1)); },
       QVariant::fromValue<QObject*>(nullptr), "Invalid layer index: -1"},
      {"insertLayer(l, count + 1)", [&] { return QVariant(map->insertLayer(outside, 3)); }, false,
       "Invalid layer index: 3"},
      {"moveLayer(0, 99)", [&] { return QVariant(map->moveLayer(0, 99)); }, false, "Invalid layer index: 99"},
      {"toScreenPoint(empty)", [&] { return QVariant(map->toScreenPoint(QVariant())); }, QPointF(0, 0),
       "Empty or invalid point:"},
      {"toMapGeometry(text)", [&] { return QVariant::fromValue<QObject*>(map->toMapGeometry("abc")); },
       QVariant::fromValue<QObject*>(nullptr), "Unhandled geometry:"},
      {"fromMapGeometry(text)", [&] { return map->fromMapGeometry("abc"); }, QVariant(), "Unhandled geometry:"},
  };
  for (const auto& c : cases) {
    QSignalSpy layers(map, &QmlMap::layersChanged);
    // A new capture per row, so that a message from an earlier row cannot satisfy this one.
    Log_capture log;
    const QVariant result = c.call();
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.messages().join('\n').toStdString();
    EXPECT_EQ(layers.count(), 0) << c.what;
    // Checked after each row, since all of them use the same map: a call that got through would
    // also upset the indexes of the rows after it.
    EXPECT_EQ(map->layerCount(), 2) << c.what;
  }
  EXPECT_EQ(outside->parent(), map) << "a refused insert leaves the parent alone";
}

// Before a layer gives the map its extent there is nothing to convert an
// area into: the polygons are empty where an exception escaped into QML.
TEST_F(Quenfel_map_element, areas_of_a_map_not_drawn_yet_are_empty_polygons)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  // Three ways to name an area: the element's own, a plain script object with width and height,
  // and a Qt rectangle.
  const char* scripts[] = {
      "visibleExtent",
      "toMapGeometry({x: 1, y: 2, width: 3, height: 4})",
      "toMapGeometry(Qt.rect(1, 2, 3, 4))",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    QVariant value;
    ASSERT_NO_THROW(value = evaluate(*view, map, QString::fromLatin1(script)));
    auto* polygon = object_of<QmlPolygon>(value);
    // The polygon is empty but present, so a script can read its members without testing for null
    // first.
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->rtMultiPath().isEmpty());
  }
}

TEST_F(Quenfel_map_element, layer_list_changes_and_their_signals)
{
  QmlMap* map = load(QStringLiteral("Map { GroupLayer { name: \"a\" } GroupLayer { name: \"b\" } }"));
  ASSERT_NE(map, nullptr);
  QSignalSpy layers(map, &QmlMap::layersChanged);
  QSignalSpy count(map, &QmlMap::layerCountChanged);
  // Moving reorders the layers and leaves their number alone, hence one layersChanged and no
  // layerCountChanged.
  EXPECT_TRUE(map->moveLayer(0, 1));
  EXPECT_EQ(map->layerNames(), (QStringList{"b", "a"}));
  EXPECT_EQ(layers.count(), 1);
  EXPECT_EQ(count.count(), 0);
  auto* c = new QmlGroupLayer();
  c->setName("c");
  // Inserting at 1 puts the layer before the one that had that index, so b, a becomes b, c, a.
  EXPECT_TRUE(map->insertLayer(c, 1));
  EXPECT_EQ(map->layerNames(), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(c->parent(), map);
  EXPECT_EQ(map->layerIndex(c->rtLayer()), 1);
  EXPECT_TRUE(map->containsLayer(c));
  // Removing a layer that is not on the map still reports a change.
  auto* stranger = new QmlGroupLayer(map);
  layers.clear();
  count.clear();
  map->removeLayer(stranger);
  EXPECT_EQ(layers.count(), 1);
  EXPECT_EQ(count.count(), 1);
  // Index 0 is b after the move above, which leaves c and a.
  map->removeLayerByIndex(0);
  EXPECT_EQ(map->layerNames(), (QStringList{"c", "a"}));
  QQmlListReference(map, "layers").clear();
  EXPECT_EQ(map->layerCount(), 0);
}

TEST_F(Quenfel_map_element, keyboard_handling_follows_the_key_handlers)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  map->setKeyboardEnabled(false);
  // Connecting a handler is enough to turn the keyboard on, even though it was just switched off
  // explicitly.
  auto first = QObject::connect(map, &QmlMap::keyPressed, [](QmlKeyEvent*) {});
  EXPECT_TRUE(map->keyboardEnabled());
  auto second = QObject::connect(map, &QmlMap::keyReleased, [](QmlKeyEvent*) {});
  QObject::disconnect(first);
  // The map asks again in a queued call: once it ran, the answer stands.
  QCoreApplication::sendPostedEvents(map);
  EXPECT_TRUE(map->keyboardEnabled()) << "a key handler is still connected";
  QObject::disconnect(second);
  // With the last handler gone the keyboard goes off again, but through the queued call, so the
  // test has to wait for it.
  EXPECT_TRUE(wait_for([map] { return !map->keyboardEnabled(); }));
  // A QML handler does the same.
  QmlMap* declared = load(QStringLiteral("Map { keyboardEnabled: false; onKeyPressed: {} }"));
  ASSERT_NE(declared, nullptr);
  // The handler in the declaration counts as a connection and wins over the false written beside
  // it.
  EXPECT_TRUE(declared->keyboardEnabled());
}

// A script may size the map element NaN, infinite or 1e300 wide: the map
// keeps the size it has until a size of whole pixels comes, where the
// rounding to device pixels was undefined (and overflowed), and draws again
// at that size.
TEST_F(Quenfel_ready_map_element, a_size_no_pixel_count_holds_leaves_the_map_as_it_was)
{
  // The map position under the middle of the 512-pixel view. It moves if the map takes on another
  // size, so it serves as the sign that nothing changed.
  const auto centre = [&] {
    return QPointF(evaluate(*view, map, QStringLiteral("toMapPoint(256, 256).x")).toDouble(),
                   evaluate(*view, map, QStringLiteral("toMapPoint(256, 256).y")).toDouble());
  };
  const QPointF before = centre();
  ASSERT_FALSE(std::isnan(before.x()));
  // 2147483648 is the first whole number past the largest int, so the list covers the exact limit
  // as well as values far beyond it.
  for (const char* script : {"width = NaN", "height = Infinity", "width = -Infinity", "width = 1e300",
                             "height = -1e300", "width = 2147483648", "height = 3e9"}) {
    evaluate(*view, map, QString::fromLatin1(script));
    frame(10);
    const QPointF now = centre();
    EXPECT_NEAR(now.x(), before.x(), 1e-6) << script;
    EXPECT_NEAR(now.y(), before.y(), 1e-6) << script;
    // Both sides are restored whichever one the script changed, so each script starts from 512 by
    // 512.
    evaluate(*view, map, QStringLiteral("width = 512"));
    evaluate(*view, map, QStringLiteral("height = 512"));
  }
  frame();
  EXPECT_NEAR(centre().x(), before.x(), 1e-6);
}

TEST_F(Quenfel_ready_map_element, conversions_truncate_to_whole_pixels_and_read_qml_values)
{
  Gavlin::Map* rt = map->rtMap();
  // Compares map coordinates with a tiny tolerance. Both sides come from the same conversion, so
  // any real difference means another pixel was used.
  auto same_point = [](const Gavlin::Point& a, const Gavlin::Point& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
  };
  // The pixel each script should end up at, with -1 where the argument is of a wrong kind and the
  // answer is null. Truncation goes towards zero: -0.5 becomes 0, where rounding down would give
  // -1.
  const struct {
    const char* script;
    int x, y;
  } points[] = {
      {"toMapPoint(10.9, 20.9)", 10, 20},
      {"toMapPoint(-0.5, 3.99)", 0, 3},
      {"toMapPoint(Qt.point(7.8, 9.2))", 7, 9},
      {"toMapPoint(Qt.rect(0, 0, 1, 1))", -1, -1},
      {"toMapPoint(\"x\")", -1, -1},
      {"toMapGeometry({x: 1, y: 2})", 1, 2},
      {"toMapGeometry(Qt.point(5.5, 6.5))", 5, 6},
  };
  for (const auto& p : points) {
    auto* point = object_of<QmlPoint>(evaluate(*view, map, p.script));
    if (p.x < 0) {
      EXPECT_EQ(point, nullptr) << p.script;
      continue;
    }
    ASSERT_NE(point, nullptr) << p.script;
    EXPECT_TRUE(same_point(point->rtPoint(), rt->toMapPoint(p.x, p.y))) << p.script;
    EXPECT_EQ(point->parent(), nullptr);
    // A result without a parent that the script engine owns is collected when no script holds it,
    // so the test does not delete it.
    EXPECT_EQ(QQmlEngine::objectOwnership(point), QQmlEngine::JavaScriptOwnership);
  }

  // A screen position no whole pixel holds (NaN, the infinities, numbers
  // past an int) has no map position: an empty point, or an empty polygon
  // for an area, where the conversion to a pixel was undefined.
  for (const char* script :
       {"toMapPoint(NaN, 1)", "toMapPoint(1, Infinity)", "toMapPoint(-1e308, 2)", "toMapPoint(2147483648, 0)",
        "toMapPoint(Qt.point(NaN, 0))", "toMapGeometry({x: 3e9, y: 2})"}) {
    auto* point = object_of<QmlPoint>(evaluate(*view, map, script));
    // Numbers outside the pixel range still give an object, unlike the arguments of a wrong kind
    // above, which give null.
    ASSERT_NE(point, nullptr) << script;
    EXPECT_TRUE(point->rtPoint().isEmpty()) << script;
  }
  // An object's x and y (an item's, a mouse event's) are read as those
  // numbers are: truncated, and no pixel for a number none holds, where
  // they were rounded and NaN, an infinity or 1e300 read as pixel 0 and
  // numbers past an int as a wrapped pixel.
  const struct {
    double x, y;
    // A pixel_x of -1 means that an empty point is expected. The limits are exact: 2147483647.6
    // truncates to INT_MAX and is accepted, -2147483649 is one below the smallest int and is not,
    // and 4294967306 would wrap round to 10.
    int pixel_x, pixel_y;
  } objects[] = {
      {10.9, 20.2, 10, 20},      {-0.5, 3.99, 0, 3},         {std::nan(""), 5, -1, -1},
      {5, INFINITY, -1, -1},     {1e300, 5, -1, -1},         {3e9, 5, -1, -1},
      {4294967306.0, 5, -1, -1}, {5, -2147483649.0, -1, -1}, {2147483647.6, 5, INT_MAX, 5},
  };
  for (const auto& o : objects) {
    // A bare QObject with dynamic x and y properties is enough, as the conversion reads them by
    // name and needs no particular class.
    QObject source;
    source.setProperty("x", o.x);
    source.setProperty("y", o.y);
    // Called from C++, where no script engine takes the result over, so the test owns it.
    const std::unique_ptr<QmlPoint> point(map->toMapPoint(QVariant::fromValue(&source)));
    ASSERT_NE(point, nullptr) << o.x << ", " << o.y;
    if (o.pixel_x == -1)
      EXPECT_TRUE(point->rtPoint().isEmpty()) << o.x << ", " << o.y;
    else
      EXPECT_TRUE(same_point(point->rtPoint(), rt->toMapPoint(o.pixel_x, o.pixel_y))) << o.x << ", " << o.y;
  }
  for (const char* script :
       {"toMapGeometry({x: 1, y: 2, width: 1e308, height: 4})", "toMapGeometry(Qt.rect(NaN, 0, 1, 1))"}) {
    auto* area = object_of<QmlPolygon>(evaluate(*view, map, script));
    ASSERT_NE(area, nullptr) << script;
    // One unusable number is enough to empty the whole area: in the first script the width alone
    // is out of range.
    EXPECT_EQ(area->rtMultiPath().pathCount(), 0) << script;
  }

  auto* polygon = object_of<QmlPolygon>(evaluate(*view, map, "toMapGeometry({x: 1, y: 2, width: 3, height: 4})"));
  ASSERT_NE(polygon, nullptr);
  const Gavlin::MultiPath& ring = polygon->rtMultiPath();
  ASSERT_EQ(ring.pathCount(), 1);
  // The area starts at (1, 2) and is 3 wide and 4 high, so the opposite corner is (4, 6). The ring
  // goes from the top left to the right and then down.
  const QPoint corners[] = {{1, 2}, {4, 2}, {4, 6}, {1, 6}};
  // At least four, as a ring may repeat its first point at the end to close itself. The loop
  // compares just the four corners.
  ASSERT_GE(ring.pointCount(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(same_point(ring.point(i), rt->toMapPoint(corners[i].x(), corners[i].y()))) << i;

  // Back to the screen.
  const QVariant screen = evaluate(*view, map, "fromMapGeometry(toMapPoint(100, 200))");
  EXPECT_NEAR(screen.toPointF().x(), 100, 1e-6);
  EXPECT_NEAR(screen.toPointF().y(), 200, 1e-6);
  const QPointF back = evaluate(*view, map, "toScreenPoint(toMapPoint(30, 40))").toPointF();
  EXPECT_NEAR(back.x(), 30, 1e-6);
  EXPECT_NEAR(back.y(), 40, 1e-6);

  // The visible extent is the element's area.
  auto* visible = map->visibleExtent();
  // Point 2 is the corner opposite the start, in the same order as the ring above, so for this
  // element it is the pixel (512, 512).
  EXPECT_TRUE(same_point(visible->rtMultiPath().point(2), rt->toMapPoint(512, 512)));
  // The getter made this polygon for its caller and no script engine holds it.
  delete visible;
}

TEST_F(Quenfel_ready_map_element, navigation_reaches_the_map_and_empty_points_do_nothing)
{
  const double scale = map->mapScale();
  {
    Log_capture log;
    // A zoom without a point must leave the map alone, and the log has to carry the factor along
    // with the message about the point.
    map->zoom(0.5, QVariant());
    EXPECT_TRUE(log.contains("Empty or invalid point:"));
    EXPECT_TRUE(log.contains("factor"));
  }
  EXPECT_DOUBLE_EQ(map->mapScale(), scale);
  QSignalSpy extent(map, &QmlMap::extentChanged);
  // The factor multiplies the scale, so 0.5 about the centre halves it.
  evaluate(*view, map, "zoom(0.5, toMapPoint(256, 256))");
  EXPECT_NEAR(map->mapScale(), scale / 2, scale * 1e-6);
  // The scale can be read at once, but the extent's signal is waited for, since it may come after
  // the call has returned.
  EXPECT_TRUE(wait_for([&] { return extent.count() >= 1; }));
  map->zoomToScale(scale);
  EXPECT_NEAR(map->mapScale(), scale, scale * 1e-6);
  QSignalSpy rotation(map, &QmlMap::mapRotationChanged);
  map->setMapRotation(30, 256, 256);
  EXPECT_NEAR(map->mapRotation(), 30, 1e-9);
  EXPECT_GE(rotation.count(), 1);
  map->zoomTo(QVariant());                                         // ignored
  // The envelope has the map as its parent, which frees it later.
  map->panTo(QVariant::fromValue<QObject*>(new QmlEnvelope(map))); // an empty envelope: ignored
  EXPECT_NEAR(map->mapRotation(), 30, 1e-9);
}

TEST_F(Quenfel_map_element, an_extent_is_projected_to_the_map_only_when_their_references_differ)
{
  QmlMap* map = load(QStringLiteral("Map {}"));
  ASSERT_NE(map, nullptr);
  const QList<Projected_corner> rows = projected_corners();
  // Rows are used in pairs, 0 with 1, 2 with 3 and 4 with 5, each pair giving two opposite corners
  // of one envelope in degrees and in metres.
  ASSERT_EQ(rows.size(), 6);
  const Gavlin::SpatialReference wgs84(4326);
  const Gavlin::SpatialReference mercator(3857);

  // Set on the runtime map directly, so that no layer or service is needed to give the map a
  // reference.
  map->rtMap()->setSpatialReference(mercator);
  for (int i = 0; i + 1 < rows.size(); i += 2) {
    const Projected_corner& a = rows[i];
    const Projected_corner& b = rows[i + 1];
    // The two corners may come in either order, and an envelope needs its smaller coordinates
    // first. The expected values are sorted the same way.
    QmlEnvelope given(Gavlin::Envelope(std::min(a.lon, b.lon), std::min(a.lat, b.lat), std::max(a.lon, b.lon),
                                       std::max(a.lat, b.lat), wgs84),
                      nullptr);
    const Gavlin::Envelope projected = map->projectedExtent(&given);
    EXPECT_NEAR(projected.xMin(), std::min(a.x, b.x), 1e-6) << i;
    EXPECT_NEAR(projected.yMin(), std::min(a.y, b.y), 1e-6) << i;
    EXPECT_NEAR(projected.xMax(), std::max(a.x, b.x), 1e-6) << i;
    EXPECT_NEAR(projected.yMax(), std::max(a.y, b.y), 1e-6) << i;
  }
  // Passed on unchanged: no spatial reference, or any Web Mercator.
  const struct {
    Gavlin::SpatialReference sr;
  } unchanged[] = {{Gavlin::SpatialReference()}, {Gavlin::SpatialReference(102100)}, {mercator}};
  // 102100 is another id for the same Web Mercator projection as 3857. Projecting between them
  // would add rounding error at best, so the numbers 10 and 40 have to come back exactly.
  for (const auto& u : unchanged) {
    QmlEnvelope given(Gavlin::Envelope(10, 20, 30, 40, u.sr), nullptr);
    const Gavlin::Envelope e = map->projectedExtent(&given);
    EXPECT_EQ(e.xMin(), 10);
    EXPECT_EQ(e.yMax(), 40);
  }
  // A null envelope gives an empty one, so callers need no check of their own.
  EXPECT_TRUE(map->projectedExtent(nullptr).isEmpty());

  // On a WGS 84 map a WGS 84 envelope is not projected.
  QmlMap* geographic = load(QStringLiteral("Map {}"));
  ASSERT_NE(geographic, nullptr);
  geographic->rtMap()->setSpatialReference(wgs84);
  QmlEnvelope given(Gavlin::Envelope(-120, 40, 10, 50, wgs84), nullptr);
  const Gavlin::Envelope e = geographic->projectedExtent(&given);
  EXPECT_EQ(e.xMin(), -120);
  EXPECT_EQ(e.yMax(), 50);
}

TEST_F(Quenfel_ready_map_element, reset_gives_a_new_map_and_old_companions_answer_neutrally)
{
  // The companion objects are made once per runtime map: the repeated reads below return the same
  // pointers until a reset.
  QmlGrid* grid = map->grid();
  QmlResolutionList* resolutions = map->resolutionList();
  EXPECT_EQ(map->grid(), grid);
  EXPECT_EQ(map->resolutionList(), resolutions);
  EXPECT_EQ(resolutions->resolutions().size(), 3) << "the map's own list";
  // Written with values a new grid does not have, so that state left over from the old map would
  // show up after the reset.
  grid->setGridType(QmlEnums::GridTypeUtm);
  grid->setVisible(true);
  ASSERT_TRUE(grid->visible());
  QPointer<QmlLayer> layer = map->layerByIndex(0);
  ASSERT_FALSE(layer.isNull());
  // Tells whether reset() really deletes the runtime map and does not merely stop using it.
  QPointer<Gavlin::Map> old_map = map->rtMap();
  QSignalSpy status(map, &QmlMap::statusChanged);

  map->reset();
  EXPECT_EQ(status.count(), 2) << "destroy and create each announce the status";
  EXPECT_EQ(map->status(), QmlEnums::MapStatusUninitialized);
  EXPECT_EQ(map->layerCount(), 0);
  EXPECT_TRUE(old_map.isNull()) << "the old runtime map is released";
  ASSERT_NE(map->rtMap(), nullptr);
  // The old grid still exists at this point, so a different address proves that a second one was
  // made.
  EXPECT_NE(map->grid(), grid);
  EXPECT_NE(map->resolutionList(), resolutions);
  // The old grid QML may still hold answers neutrally.
  EXPECT_FALSE(grid->visible());
  EXPECT_EQ(grid->gridType(), QmlEnums::GridTypeNoType);
  // A write to the detached grid is dropped, and must not reach the new map's grid either, which
  // is checked two lines further down.
  grid->setGridType(QmlEnums::GridTypeMgrs);
  EXPECT_EQ(grid->gridType(), QmlEnums::GridTypeNoType);
  EXPECT_EQ(map->grid()->gridType(), QmlEnums::GridTypeNoType) << "the new map has its own grid";
  // A layer of the old map lives on with its element and reads no map.
  ASSERT_FALSE(layer.isNull());
  EXPECT_EQ(layer->map(), nullptr);
  EXPECT_FALSE(layer->moveUp());
  // The new map works: a layer makes it ready again.
  ASSERT_TRUE(map->addLayer(layer));
  EXPECT_TRUE(wait_ready(map));
}

TEST_F(Quenfel_map_element, reset_keeps_the_settings_the_element_declared_or_was_given)
{
  QmlMap* fresh = load(QStringLiteral("Map {}"));
  ASSERT_NE(fresh, nullptr);
  // The table keeps values and no reference to the map they came from, so it can be used for the
  // other map below.
  const std::vector<Setting> settings = changed_settings(*fresh);
  // Looks a value up by the text of its name. A name the table lacks gives an invalid variant.
  const auto value_of = [&](const char* name) {
    for (const Setting& s : settings)
      if (qstrcmp(s.name, name) == 0)
        return s.value;
    return QVariant();
  };
  // Three declared, as the world map does, the rest written later.
  QmlMap* map = load(QStringLiteral("Map { wexoLogoVisible: %1; animationDuration: %2; "
                                    "magnifierOnPressAndHoldEnabled: %3 }")
                         .arg(value_of("wexoLogoVisible").toBool() ? "true" : "false")
                         .arg(value_of("animationDuration").toDouble())
                         .arg(value_of("magnifierOnPressAndHoldEnabled").toBool() ? "true" : "false"));
  ASSERT_NE(map, nullptr);
  for (const Setting& s : settings)
    ASSERT_TRUE(map->setProperty(s.name, s.value)) << s.name;
  QPointer<Gavlin::Map> old_map = map->rtMap();

  map->reset();
  ASSERT_NE(map->rtMap(), nullptr);
  // The QPointer reads null once the old map is deleted, and any live map differs from null. The
  // assertion before it makes sure there is a new map at all.
  EXPECT_NE(map->rtMap(), old_map.data()) << "a new runtime map";
  for (const Setting& s : settings)
    EXPECT_EQ(map->property(s.name).toString(), s.value.toString()) << s.name << " after reset";
  // Read from the runtime map, since the element could answer the properties above from values it
  // stored itself.
  EXPECT_EQ(map->rtMap()->isWexoLogoVisible(), value_of("wexoLogoVisible").toBool()) << "the new map itself has it";
  EXPECT_EQ(map->layerCount(), 0);
  EXPECT_EQ(map->status(), QmlEnums::MapStatusUninitialized);
}

TEST_F(Quenfel_map_element, the_element_going_first_leaves_companions_and_layers_safe)
{
  QmlMap* map = load(QStringLiteral("Map { GroupLayer {} }"));
  ASSERT_NE(map, nullptr);
  QmlGrid* grid = map->grid();
  // The element would delete the grid as its child. Without a parent it survives, and the smart
  // pointer below takes over the ownership.
  grid->setParent(nullptr); // as if QML kept it
  std::unique_ptr<QmlGrid> kept(grid);
  // A layer made outside the declaration that outlives the element.
  auto* layer = new QmlGroupLayer();
  ASSERT_TRUE(map->addLayer(layer));
  // Still a layer of the runtime map but no longer a child of the element, so it is there when the
  // map underneath it goes.
  layer->setParent(nullptr);
  std::unique_ptr<QmlLayer> kept_layer(layer);
  QPointer<Gavlin::Map> rt = map->rtMap();
  // Destroys the view and with it the map element. The raw map and its children must not be used
  // after this.
  view.reset();
  EXPECT_TRUE(rt.isNull());
  // The grid now has no map behind it and has to answer from neutral values, without following a
  // pointer to the deleted one.
  EXPECT_FALSE(kept->visible());
  EXPECT_EQ(kept->lineWidth(0), 0);
  EXPECT_EQ(kept_layer->map(), nullptr);
  EXPECT_FALSE(kept_layer->moveToTop());
  EXPECT_EQ(kept_layer->layerType(), QmlEnums::LayerTypeGroup) << "the layer itself lives on";
}

TEST(Quenfel_map_element_without_item, stays_uninitialised_and_answers_neutrally)
{
  // The maker is shared by all maps in the process, so the working one is kept here to be put
  // back.
  QmlMap::MapItemMaker previous = QmlMap::mapItemMaker();
  QmlMap::mapItemMaker() = [](Gavlin::Map*, QQuickItem*) -> Gavlin::MapQuickItem* { return nullptr; };
  QmlDebug::setAllEnabled(true);
  Log_capture log;
  QmlMap map;
  // Restored as soon as the map under test is built, before the first check, so that a failing
  // check cannot leave the broken maker behind. The reset at the end relies on it as well.
  QmlMap::mapItemMaker() = previous;
  EXPECT_TRUE(log.contains("The map item could not be made"));
  EXPECT_EQ(map.status(), QmlEnums::MapStatusUninitialized);
  EXPECT_EQ(map.rtMap(), nullptr);
  auto* layer = new QmlGroupLayer();
  // A refused layer gets no parent, so the test has to own it.
  std::unique_ptr<QmlGroupLayer> owned(layer);
  EXPECT_FALSE(map.addLayer(layer));
  EXPECT_EQ(layer->parent(), nullptr);
  EXPECT_EQ(map.layerCount(), 0);
  EXPECT_EQ(map.layerByIndex(0), nullptr);
  EXPECT_FALSE(map.moveLayer(0, 0));
  // The write goes nowhere, and the scale reads 0 and not the 5000 just given.
  map.setMapScale(5000);
  EXPECT_EQ(map.mapScale(), 0.0);
  // The grid wrapper exists even without a runtime map, so scripts that read map.grid find an
  // object.
  EXPECT_EQ(map.grid()->levelCount(), 0);
  std::unique_ptr<QmlPoint> point(map.toMapPoint(1, 2));
  EXPECT_TRUE(point->rtPoint().isEmpty());
  map.zoom(2);
  // Builds the item again, now through the restored maker, so a failure at construction is not
  // final.
  map.reset();
  EXPECT_NE(map.rtMap(), nullptr) << "a reset tries again";
  // Debug output was switched on for the message checked above and is shared state, so it is
  // switched off again for the tests that follow.
  QmlDebug::setAllEnabled(false);
}

} // namespace
