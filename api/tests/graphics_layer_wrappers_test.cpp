// Graphics as QML declares and changes them: declared graphics are added in
// order once the layer is declared and drawn where the map puts their
// points; a graphic's writes go to its own graphic before it is in a layer
// and to the layer by id afterwards; ids cross as decimal text; the
// rendering mode is fixed once the layer is in a map or holds graphics; a
// hit test at a marker's pixel answers its id; a layer out of its map keeps
// its scale range and labels; the position layer takes a QML position
// source.
#include "declaring_test.h"
#include "map_test_view.h"
#include "quenfel_test_support.h"
#include "tile_service.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>
#include <TorvikRuntimeLib/Core/qml_error.h>
#include <TorvikRuntimeLib/Layers/qml_position_layer.h>
#include <TorvikRuntimeLib/Map/qml_position_source.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/graphics_layer.h>
#include <qt_api/point.h>
#include <qt_api/position_layer.h>

#include <QFileInfo>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Quenfel_test;

namespace {

// A red marker at a point of Web Mercator.
QString red_marker(double x, double y)
{
  return QStringLiteral(
             "Graphic { geometry: Point { x: %1; y: %2; spatialReference: SpatialReference { wkid: 3857 } }\n"
             "  symbol: SimpleMarkerSymbol { color: \"red\"; size: 24; style: Enums.SimpleMarkerSymbolStyleSquare } "
             "}\n")
      .arg(x, 0, 'f', 6)
      .arg(y, 0, 'f', 6);
}

class Quenfel_graphics_layer : public Map_view {
protected:
  void SetUp() override { ASSERT_TRUE(http.start()); }

  // The local tile service shows the world in 2 × 2 tiles on a 512 × 512
  // view, so map point (0, 0) is pixel (256, 256) and one pixel is
  // 2 × 20037508.34 / 512 metres.
  QmlMap* load_map(const QString& layers)
  {
    QmlMap* map = load(QStringLiteral("Map { wexoLogoVisible: false\n"
                                      "  TorvikTiledMapServiceLayer { url: \"%1\" }\n%2 }")
                           .arg(service.url(), layers));
    if (map && !wait_ready(map))
      ADD_FAILURE() << "the map never became ready";
    return map;
  }

  Gavlin_test::Local_service http{false};
  layers_test::Tile_service service{http};
};

constexpr double metres_per_pixel = 2 * 20037508.342789244 / 512;

TEST_F(Quenfel_graphics_layer, declared_graphics_are_added_in_order_and_drawn_where_the_map_puts_them)
{
  QmlMap* map =
      load_map(QStringLiteral("GraphicsLayer { objectName: \"graphics\"; renderingMode: Enums.RenderingModeStatic\n") +
               red_marker(0, 0) + red_marker(100 * metres_per_pixel, 0) + red_marker(0, -100 * metres_per_pixel) +
               QStringLiteral("} "));
  ASSERT_NE(map, nullptr);
  auto* layer = map->findChild<QmlGraphicsLayer*>(QStringLiteral("graphics"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->numberOfGraphics(), 3);
  QQmlListReference graphics(layer, "graphics");
  ASSERT_EQ(graphics.count(), 3);
  std::unique_ptr<QObject> second(graphics.at(1));
  auto* second_graphic = qobject_cast<QmlGraphic*>(second.get());
  ASSERT_NE(second_graphic, nullptr);
  std::unique_ptr<QmlGeometry> where(second_graphic->geometry());
  ASSERT_TRUE(qobject_cast<QmlPoint*>(where.get()));
  EXPECT_NEAR(static_cast<QmlPoint*>(where.get())->x(), 100 * metres_per_pixel, 1e-6) << "declaration order";
  EXPECT_EQ(layer->status(), QmlEnums::LayerStatusInitialized) << "the layer's status reaches QML";

  const struct {
    int x, y;
  } pixels[] = {{256, 256}, {356, 256}, {256, 356}};
  QImage shown;
  ASSERT_TRUE(wait_for([&] {
    shown = frame();
    for (const auto& p : pixels)
      if (!near_colour(shown.pixelColor(p.x, p.y), Qt::red, 8))
        return false;
    return true;
  })) << "pixel (256, 256) shows "
      << shown.pixelColor(256, 256).name().toStdString();
  EXPECT_FALSE(near_colour(shown.pixelColor(306, 306), Qt::red, 8)) << "nothing between the markers";

  // A hit test at the second marker answers its id, by signal only.
  QSignalSpy found(layer, &QmlGraphicsLayer::findGraphicsComplete);
  layer->findGraphic(356, 256, 4);
  EXPECT_EQ(found.count(), 0);
  ASSERT_TRUE(wait_for([&] { return found.count() == 1; }));
  EXPECT_EQ(found.at(0).at(0).toStringList(), QStringList{second_graphic->uniqueIdText()});

  // A place no pixel holds, as a script may give, hits nothing: an empty
  // answer, where the conversion to pixels was undefined.
  for (const char* script : {"findGraphic(NaN, 256, 4)", "findGraphic(356, Infinity, 4)",
                             "findGraphics(-1e300, 256, 4, 5)", "findGraphic(3e9, 256, 4)"}) {
    found.clear();
    QQmlExpression expression(view->rootContext(), layer, QString::fromLatin1(script));
    expression.evaluate();
    ASSERT_FALSE(expression.hasError()) << script;
    ASSERT_TRUE(wait_for([&] { return found.count() == 1; })) << script;
    EXPECT_TRUE(found.at(0).at(0).toStringList().isEmpty()) << script;
  }

  // Hiding it through the graphic's own property goes to the layer.
  second_graphic->setVisible(false);
  EXPECT_FALSE(layer->isGraphicVisible(second_graphic->uniqueIdText()));
  EXPECT_TRUE(wait_for([&] { return !near_colour(frame().pixelColor(356, 256), Qt::red, 8); }));

  // Fixed once the layer is in a map.
  Log_capture log;
  layer->setRenderingMode(QmlEnums::RenderingModeDynamic);
  EXPECT_EQ(layer->renderingMode(), QmlEnums::RenderingModeStatic);
  EXPECT_TRUE(log.contains(
      QStringLiteral("Unable to change the rendering mode on GraphicsLayer since it is already initialized")));
}

TEST_F(Quenfel_graphics_layer, a_graphic_in_another_spatial_reference_is_projected_into_the_maps)
{
  // WGS 84 markers on the Web Mercator map, each where PROJ puts it, none
  // at the map's origin; in both rendering modes.
  QList<Projected_corner> places;
  for (const Projected_corner& c : projected_corners()) {
    const double px = 256 + c.x / metres_per_pixel, py = 256 - c.y / metres_per_pixel;
    if (std::hypot(px - 256, py - 256) > 40 && px > 14 && px < 498 && py > 14 && py < 498)
      places.append(c);
  }
  ASSERT_GE(places.size(), 3) << "fixture rows inside the view";
  for (const char* mode : {"Enums.RenderingModeStatic", "Enums.RenderingModeDynamic"}) {
    SCOPED_TRACE(mode);
    QmlMap* map = load_map(QStringLiteral("GraphicsLayer { objectName: \"graphics\"; renderingMode: %1 }").arg(mode));
    ASSERT_NE(map, nullptr);
    auto* layer = map->findChild<QmlGraphicsLayer*>(QStringLiteral("graphics"));
    ASSERT_NE(layer, nullptr);
    QStringList ids;
    for (const Projected_corner& c : places) {
      const QVariantMap graphic{
          {"geometry", QVariantMap{{"x", c.lon}, {"y", c.lat}, {"spatialReference", QVariantMap{{"wkid", 4326}}}}},
          {"symbol", QVariantMap{{"type", "wexoSMS"},
                                 {"style", "wexoSMSSquare"},
                                 {"size", 18},
                                 {"color", QVariantList{255, 0, 0, 255}}}}};
      ids.append(layer->addGraphic(graphic));
      ASSERT_NE(ids.last(), QStringLiteral("-1"));
    }
    Gavlin::GraphicsLayer* api = layer->rtGraphicsLayer();
    for (int i = 0; i < places.size(); ++i) {
      const Gavlin::Geometry g = api->geometry(ids[i].toLongLong());
      ASSERT_EQ(g.geometryType(), Gavlin::GeometryType::Point);
      const Gavlin::Point p(g);
      EXPECT_NEAR(p.x(), places[i].x, 0.01) << places[i].lat << " " << places[i].lon;
      EXPECT_NEAR(p.y(), places[i].y, 0.01) << places[i].lat << " " << places[i].lon;
      EXPECT_TRUE(g.spatialReference().isAnyWebMercator());
    }
    QImage shown;
    EXPECT_TRUE(wait_for([&] {
      shown = frame();
      for (const Projected_corner& c : places)
        if (!near_colour(shown.pixelColor(qRound(256 + c.x / metres_per_pixel), qRound(256 - c.y / metres_per_pixel)),
                         Qt::red, 8))
          return false;
      return true;
    })) << "a marker is missing from its place";
    EXPECT_FALSE(near_colour(shown.pixelColor(256, 256), Qt::red, 8)) << "a marker drawn at the origin";
  }
}

// A script's layer out of its map holds no core layer (the map dropped the
// binding); its scale range and labels are still read and written, and the
// values written meanwhile are drawn once it is in a map again. Reading
// the scale went through a null core layer.
TEST_F(Quenfel_graphics_layer, a_layer_taken_out_of_its_map_keeps_its_scale_range_and_labels)
{
  QmlMap* map = load_map(QStringLiteral("GraphicsLayer { objectName: \"graphics\"; minScale: 1e6; maxScale: 100 }"));
  ASSERT_NE(map, nullptr);
  auto* layer = map->findChild<QmlGraphicsLayer*>(QStringLiteral("graphics"));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(map->layerByIndex(1), layer);
  const auto run = [&](const char* script) {
    QQmlExpression expression(view->rootContext(), layer, QString::fromLatin1(script));
    const QVariant value = expression.evaluate();
    EXPECT_FALSE(expression.hasError()) << script << ": " << qPrintable(expression.error().toString());
    return value;
  };
  map->removeLayerByIndex(1);
  ASSERT_FALSE(map->containsLayer(layer));
  struct Case {
    const char* property;
    const char* write;
    QVariant before;
    QVariant after;
  } cases[] = {
      {"minScale", "minScale = 2e6", 1e6, 2e6},
      {"maxScale", "maxScale = 50", 100.0, 50.0},
      {"enableLabels", "enableLabels = true", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(run(c.property), c.before);
    QSignalSpy changed(layer, QByteArray("2").append(c.property).append("Changed()").constData());
    run(c.write);
    EXPECT_EQ(run(c.property), c.after);
    EXPECT_EQ(changed.count(), 1);
  }
  ASSERT_TRUE(map->addLayer(layer));
  for (const Case& c : cases)
    EXPECT_EQ(run(c.property), c.after) << c.property;
}

TEST(Quenfel_graphics_layer_ids, ids_cross_as_text_and_removing_always_announces)
{
  QmlGraphicsLayer layer;
  QSignalSpy changed(&layer, &QmlGraphicsLayer::graphicsChanged);
  EXPECT_EQ(layer.addGraphic(QVariant()), QStringLiteral("-1"));
  EXPECT_EQ(layer.addGraphic(QVariant::fromValue(static_cast<QmlGraphic*>(nullptr))), QStringLiteral("-1"));
  EXPECT_EQ(changed.count(), 0);

  const QVariantMap json{{"geometry", QVariantMap{{"x", 1.0}, {"y", 2.0}}}, {"attributes", QVariantMap{{"name", "a"}}}};
  const QString id = layer.addGraphic(json);
  ASSERT_GE(id.toLongLong(), 1) << id.toStdString();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(layer.graphicIds(), QStringList{id});
  // The public layer owns the graphic made from the map, not the wrapper.
  EXPECT_TRUE(layer.findChildren<Gavlin::Graphic*>().isEmpty());

  std::unique_ptr<QmlGraphic> one(layer.graphic(id));
  std::unique_ptr<QmlGraphic> two(layer.graphic(id));
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(one->attributes().value("name").toString(), QStringLiteral("a"));
  EXPECT_EQ(one->layer(), &layer);

  layer.selectGraphic(id);
  EXPECT_TRUE(layer.isGraphicSelected(id));
  EXPECT_EQ(layer.selectionIds(), QStringList{id});
  EXPECT_TRUE(layer.updateGraphicDrawOrder(id, 7));
  EXPECT_EQ(one->drawOrder(), 7);

  layer.removeGraphic(QStringLiteral("999999"));
  EXPECT_EQ(changed.count(), 2) << "an id the layer does not hold still announces";
  layer.removeGraphic(id);
  EXPECT_EQ(layer.numberOfGraphics(), 0);
  // The public graphic is gone: the wrappers answer as ones without it.
  EXPECT_EQ(one->uniqueIdText(), QStringLiteral("-1"));
  EXPECT_EQ(one->layer(), nullptr);
  one->setVisible(true);
  EXPECT_FALSE(one->visible());
}

TEST(Quenfel_graphics_layer_ids, a_graphic_writes_to_itself_until_a_layer_holds_it_then_to_the_layer)
{
  QmlGraphic graphic;
  QSignalSpy visible(&graphic, &QmlGraphic::visibleChanged);
  graphic.setVisible(graphic.visible());
  EXPECT_EQ(visible.count(), 0);
  EXPECT_EQ(graphic.uniqueIdText(), QString::number(graphic.rtGraphic()->uniqueId()))
      << "a graphic not yet added reads its own graphic's id";

  // Not in a layer: the moves are refused before the point is read.
  std::vector<std::unique_ptr<QmlError>> errors;
  QObject::connect(&graphic, &QmlObject::error, [&errors](QmlError* e) { errors.emplace_back(e); });
  graphic.moveTo(QVariant(QStringLiteral("not a point")));
  graphic.bringToFront();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]->description(), QStringLiteral("Graphic is not in a layer"));

  QmlGraphicsLayer layer;
  QSignalSpy id_changed(&graphic, &QmlGraphic::uniqueIdChanged);
  QSignalSpy layer_changed(&graphic, &QmlGraphic::layerChanged);
  const qint64 id = layer.addGraphic(&graphic);
  ASSERT_GE(id, 1);
  EXPECT_EQ(graphic.layer(), &layer);
  EXPECT_EQ(id_changed.count(), 1);
  EXPECT_EQ(layer_changed.count(), 1);

  graphic.setVisible(false);
  EXPECT_EQ(visible.count(), 1);
  EXPECT_FALSE(layer.rtGraphicsLayer()->isGraphicVisible(id));
  QmlPoint target;
  target.setXY(5, 6);
  graphic.moveTo(QVariant::fromValue(&target));
  EXPECT_EQ(Gavlin::Point(layer.rtGraphicsLayer()->geometry(id)).x(), 5);
  graphic.moveTo(QVariant());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[2]->description(), QStringLiteral("Cannot move to null point"));
  graphic.setAttributes({{"kind", "b"}});
  EXPECT_EQ(layer.rtGraphicsLayer()->attributes(id).value("kind").toString(), QStringLiteral("b"));

  std::unique_ptr<QmlGraphic> copy(graphic.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->layer(), nullptr);
  EXPECT_EQ(copy->attributes().value("kind").toString(), QStringLiteral("b"));
}

// Graphics read from maps without JSON text match the ones the graphic JSON
// reading makes of the same maps, member by member, through one reader
// whose kept symbol must follow every change.
TEST(Quenfel_graphic_maps, maps_read_directly_give_what_their_json_text_gives)
{
  const QVariantMap wgs84{{"wkid", 4326}};
  const QVariantMap red{
      {"type", "wexoSMS"}, {"style", "wexoSMSCircle"}, {"size", 8}, {"color", QVariantList{255, 0, 0, 255}}};
  QVariantMap blue = red;
  blue.insert("color", QVariantList{0, 0, 255, 255});
  QVariantMap named = red;
  named.insert("color", QColor(Qt::green));
  const struct {
    const char* name;
    QVariantMap map;
  } cases[] = {
      {"point with a reference",
       {{"geometry", QVariantMap{{"x", 1.5}, {"y", 2}, {"spatialReference", wgs84}}},
        {"symbol", red},
        {"attributes", QVariantMap{{"id", 1}, {"name", "a"}}}}},
      {"same symbol, another colour", {{"geometry", QVariantMap{{"x", 3}, {"y", 4}}}, {"symbol", blue}}},
      {"a colour as a QColor", {{"geometry", QVariantMap{{"x", 3}, {"y", 4}}}, {"symbol", named}}},
      {"flags",
       {{"geometry", QVariantMap{{"x", 5}, {"y", 6}}},
        {"drawOrder", 4},
        {"visible", false},
        {"selected", true},
        {"symbol", red}}},
      {"point with z", {{"geometry", QVariantMap{{"x", 1}, {"y", 2}, {"z", 3}, {"spatialReference", wgs84}}}}},
      {"reference with more than an id",
       {{"geometry",
         QVariantMap{{"x", 1}, {"y", 2}, {"spatialReference", QVariantMap{{"wkid", 102100}, {"latestWkid", 3857}}}}}}},
      {"text coordinates", {{"geometry", QVariantMap{{"x", "1"}, {"y", "2"}}}}},
      {"polyline",
       {{"geometry", QVariantMap{{"paths", QVariantList{QVariantList{QVariantList{0, 0}, QVariantList{1, 1}}}},
                                 {"spatialReference", wgs84}}},
        {"symbol", red}}},
      {"nothing but attributes", {{"attributes", QVariantMap{{"when", 3.25}}}}},
  };
  QmlGraphic::MapReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Gavlin::Graphic> read(reader.read(c.map, nullptr));
    ASSERT_NE(read, nullptr);
    Gavlin::Graphic expected;
    expected.fromJson(JsonUtility::toString(QmlSymbol::jsonSymbolHelper(c.map)));
    EXPECT_EQ(read->toJson(), expected.toJson());
    EXPECT_EQ(read->drawOrder(), expected.drawOrder());
    EXPECT_EQ(read->isVisible(), expected.isVisible());
    EXPECT_EQ(read->isSelected(), expected.isSelected());
    EXPECT_EQ(read->spatialReference().wkid(), expected.spatialReference().wkid());
  }
}

class Quenfel_graphic_values : public Declaring_test {};

// A draw order in a graphic's map or JSON is taken as the drawOrder
// property takes the number: truncated, where it was rounded (2.5 drew at
// 3), and one no int holds refused with a warning, leaving the draw order
// as it was, where it was read as 0 or a wrapped order.
TEST_F(Quenfel_graphic_values, a_draw_order_number_reads_as_the_property_takes_it)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double order;
    std::optional<int> expected;
  } cases[] = {
      {2.5, 2}, {1.7, 1}, {-2.7, -2}, {nan, std::nullopt}, {inf, std::nullopt}, {4294967298.0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    const QVariantMap map{{"geometry", QVariantMap{{"x", 1.0}, {"y", 2.0}}}, {"drawOrder", c.order}};
    Log_capture log;
    QmlGraphic::MapReader reader;
    std::unique_ptr<Gavlin::Graphic> read(reader.read(map, nullptr));
    ASSERT_NE(read, nullptr);
    const int fresh = Gavlin::Graphic().drawOrder();
    EXPECT_EQ(read->drawOrder(), c.expected.value_or(fresh)) << "read from the map";

    auto graphic = declare<QmlGraphic>(QStringLiteral("Graphic { drawOrder: 5 }"));
    ASSERT_TRUE(graphic);
    graphic->setJson(map);
    EXPECT_EQ(graphic->drawOrder(), c.expected.value_or(5)) << "written as JSON";
    EXPECT_EQ(log.count(QStringLiteral("Invalid draw order")), c.expected ? 0 : 2);
    if (c.expected) {
      eval(graphic.get(), (std::string("drawOrder = ") + QString::number(c.order).toStdString()).c_str());
      EXPECT_EQ(graphic->drawOrder(), *c.expected) << "written to the property";
    }
  }
}

TEST_F(Quenfel_graphic_values, a_declared_geometry_gives_the_graphic_its_final_values_and_lists_convert)
{
  std::unique_ptr<QObject> root =
      declare<QObject>(QStringLiteral("QtObject { property real px: 1\n"
                                      "  property Graphic g: Graphic { geometry: Point { x: px; y: 2 } }\n"
                                      "  Component.onCompleted: px = 9 }"));
  ASSERT_TRUE(root);
  auto* graphic = qvariant_cast<QmlGraphic*>(root->property("g"));
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(Gavlin::Point(graphic->rtGraphic()->geometry()).x(), 1)
      << "the binding changed after the declaration: the graphic keeps its copy";

  QVariantList mixed{QVariant::fromValue(graphic), QVariantMap{{"geometry", QVariantMap{{"x", 3.0}, {"y", 4.0}}}}, 7};
  QObject parent;
  Log_capture log;
  const QList<Gavlin::Graphic*> graphics = QmlGraphic::rtGraphics(mixed, &parent);
  ASSERT_EQ(graphics.size(), 3);
  EXPECT_EQ(graphics[0], graphic->rtGraphic());
  ASSERT_NE(graphics[1], nullptr);
  EXPECT_EQ(Gavlin::Point(graphics[1]->geometry()).y(), 4);
  EXPECT_EQ(graphics[2], nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("Unknown")));
}

TEST(Quenfel_graphics_layer_modes, a_property_map_chooses_the_mode_and_a_change_before_use_keeps_the_rotation)
{
  const struct {
    QVariant value;
    QmlEnums::RenderingMode mode;
  } cases[] = {{QStringLiteral("STATIC"), QmlEnums::RenderingModeStatic},
               {QStringLiteral("1"), QmlEnums::RenderingModeDynamic},
               {QVariant(), QmlEnums::RenderingModeDynamic},
               {0, QmlEnums::RenderingModeStatic},
               {QStringLiteral("dynamic"), QmlEnums::RenderingModeDynamic},
               {QStringLiteral("flat"), QmlEnums::RenderingModeDynamic}};
  for (const auto& c : cases) {
    QVariantMap properties{{"name", "layer"}};
    if (c.value.isValid())
      properties.insert("renderingMode", c.value);
    QmlGraphicsLayer layer(properties, nullptr);
    EXPECT_EQ(layer.renderingMode(), c.mode) << c.value.toString().toStdString();
    EXPECT_EQ(layer.name(), QStringLiteral("layer"));
  }

  QmlGraphicsLayer layer;
  layer.setMarkerRotationMode(QmlEnums::MarkerRotationModeAroundMarkerCenter);
  QSignalSpy mode(&layer, &QmlGraphicsLayer::renderingModeChanged);
  layer.setRenderingMode(layer.renderingMode());
  EXPECT_EQ(mode.count(), 0);
  const Gavlin::GraphicsLayer* before = layer.rtGraphicsLayer();
  layer.setRenderingMode(QmlEnums::RenderingModeStatic);
  EXPECT_EQ(mode.count(), 1);
  EXPECT_NE(layer.rtGraphicsLayer(), before);
  EXPECT_EQ(layer.renderingMode(), QmlEnums::RenderingModeStatic);
  EXPECT_EQ(QmlLayerFactory::create(layer.rtGraphicsLayer()), &layer) << "the new layer is recorded";

  // Holding graphics fixes the mode: they would be lost with the old layer.
  ASSERT_NE(layer.addGraphic(QVariantMap{{"geometry", QVariantMap{{"x", 1.0}, {"y", 1.0}}}}), "-1");
  layer.setRenderingMode(QmlEnums::RenderingModeDynamic);
  EXPECT_EQ(layer.renderingMode(), QmlEnums::RenderingModeStatic);
  EXPECT_EQ(layer.numberOfGraphics(), 1);
}

// A number in the property map chooses the mode as the property takes it:
// truncated, where it was rounded (-0.6 gave Dynamic), and one that is no
// mode refused with a warning, where NaN or a wrapped number gave Static.
TEST(Quenfel_graphics_layer_modes, a_number_in_the_property_map_chooses_as_the_property_does)
{
  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double number;
    QmlEnums::RenderingMode mode;
    bool refused;
  } cases[] = {
      {0.6, QmlEnums::RenderingModeStatic, false},
      {-0.6, QmlEnums::RenderingModeStatic, false},
      {std::numeric_limits<double>::quiet_NaN(), QmlEnums::RenderingModeDynamic, true},
      {inf, QmlEnums::RenderingModeDynamic, true},
      {-inf, QmlEnums::RenderingModeDynamic, true},
      {4294967296.0, QmlEnums::RenderingModeDynamic, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Log_capture log;
    QmlGraphicsLayer by_map(QVariantMap{{"renderingMode", c.number}}, nullptr);
    EXPECT_EQ(by_map.renderingMode(), c.mode);
    EXPECT_EQ(log.contains(QStringLiteral("Invalid rendering mode")), c.refused);
    if (c.refused)
      continue;
    QString errors;
    std::unique_ptr<QObject> declared(
        create(*engine,
               QStringLiteral("import Torvik.Runtime 10.26\nGraphicsLayer { property real n: %1; renderingMode: n }")
                   .arg(c.number),
               &errors));
    auto* by_property = qobject_cast<QmlGraphicsLayer*>(declared.get());
    ASSERT_NE(by_property, nullptr) << errors.toStdString();
    EXPECT_EQ(by_property->renderingMode(), c.mode) << "the same number written to the property";
  }
}

TEST(Quenfel_position_layer, a_declared_source_is_taken_and_switches_signal_only_a_change)
{
  auto engine = make_engine();
  load_plugin_with_logging(*engine);
  QString errors;
  std::unique_ptr<QObject> object(create(
      *engine,
      QStringLiteral("import QtPositioning 5.15\nimport Torvik.Runtime 10.26\n"
                     "PositionLayer { PositionSource { active: false; nmeaSource: \"%1\" } }")
          .arg(QUrl::fromLocalFile(
                   QFileInfo(QStringLiteral(QUENFEL_TEST_DATA_DIR "/positions/two_fixes.nmea")).absoluteFilePath())
                   .toString()),
      &errors));
  auto* layer = qobject_cast<QmlPositionLayer*>(object.get());
  ASSERT_NE(layer, nullptr) << errors.toStdString();
  ASSERT_NE(layer->declarativePositionSource(), nullptr);
  EXPECT_TRUE(layer->declarativePositionSource()->inherits("QDeclarativePositionSource"));
  EXPECT_NE(layer->rtPositionLayer()->positionSource(), nullptr);
  EXPECT_TRUE(qobject_cast<QmlPositionSource*>(layer->rtPositionLayer()->positionSource()));

  QSignalSpy trail(layer, &QmlPositionLayer::showTrailChanged);
  layer->setShowTrail(layer->showTrail());
  EXPECT_EQ(trail.count(), 0);
  layer->setShowTrail(!layer->showTrail());
  EXPECT_EQ(trail.count(), 1);
  QSignalSpy symbol(layer, &QmlPositionLayer::trailSymbolChanged);
  layer->setTrailSymbol(nullptr);
  EXPECT_EQ(symbol.count(), 1);

  // A plain object is refused, and the layer keeps no source.
  QObject plain;
  layer->setDeclarativePositionSource(&plain);
  EXPECT_EQ(layer->declarativePositionSource(), nullptr);
  EXPECT_EQ(layer->rtPositionLayer()->positionSource(), nullptr);

  // Its rendering mode stays: the layer made anew for another mode would be
  // a plain graphics layer, read as a position layer from then on.
  const QmlEnums::RenderingMode mode = layer->renderingMode();
  layer->setRenderingMode(mode == QmlEnums::RenderingModeStatic ? QmlEnums::RenderingModeDynamic
                                                                : QmlEnums::RenderingModeStatic);
  EXPECT_EQ(layer->renderingMode(), mode);
  EXPECT_TRUE(qobject_cast<Gavlin::PositionLayer*>(layer->rtGraphicsLayer()));
  layer->setShowTrackPoints(!layer->showTrackPoints());

  QmlLayer* made = QmlLayerFactory::create(QStringLiteral("PositionLayer"), {{"name", "me"}});
  ASSERT_TRUE(qobject_cast<QmlPositionLayer*>(made));
  EXPECT_EQ(made->name(), QStringLiteral("me"));
  delete made;
}

} // namespace
