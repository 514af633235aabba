// Labels an application gives a feature layer, placed by the map's label
// engine in a shown map: the countries of the example's GeoPackage named
// by a label class on their "name" field, read back as the placed labels
// (texts and screen boxes). The labels do not overlap, stay after a small
// pan, follow a new list of classes, and classes the table cannot serve
// are named through the layer's error while the others still label.
#include "map_window.h"
#include "qt_wait_until.h"

#include "qt_api/feature_layer.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/labeling_info.h"
#include "qt_api/map.h"
#include "qt_api/symbols/renderer.h"
#include "qt_api/symbols/simple_symbols.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QRectF>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;

namespace {

// A label class of the example's kind: the field's value in a small
// dark font, one label per country.
QString label_class_json(const QString& expression, const QString& extra = QString())
{
  return QStringLiteral(R"({"labelExpression": "%1", )"
                        R"("labelPlacement": "wexoServerPolygonPlacementAlwaysHorizontal", )"
                        R"("symbol": {"type": "wexoTS", "color": [20, 20, 20, 255], )"
                        R"("font": {"family": "DejaVu Sans", "size": 9}}%2})")
      .arg(expression, extra);
}

struct Placed {
  QString text;
  QRectF box;
};

class Feature_layer_labels_in_map : public map_test::Map_window {
protected:
  void SetUp() override
  {
    Map_window::SetUp();
    if (HasFatalFailure())
      return;
    window->resize(640, 360);
    item->setSize(QSizeF(640, 360));
    map->setAnimationMode(AnimationMode::NoAnimation);
    map->setWrapAroundEnabled(false);
    // Drawing reads the file only, but a copy keeps the example's data safe.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("countries.gpkg"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(WORLD_COUNTRIES_GPKG), path));
    file = std::make_unique<Geodatabase>(path);
    ASSERT_TRUE(file->isValid());
    countries = file->geodatabaseFeatureTableByLayerName(QStringLiteral("countries"));
    ASSERT_NE(countries, nullptr);
  }
  void TearDown() override
  {
    Map_window::TearDown();
    file.reset();
  }

  // The countries' layer in a WGS 84 map showing lon0 ... lon1 by
  // lat0 ... lat1, labelled by the classes.
  FeatureLayer* show(const QStringList& classes, double lon0, double lat0, double lon1, double lat1)
  {
    const SpatialReference wgs84(4326);
    map->setExtent(Envelope(lon0, lat0, lon1, lat1, wgs84));
    map->setSpatialReference(wgs84);
    auto* layer = new FeatureLayer(countries, map);
    layer->setRenderer(Renderer::createFromJson(
        QStringLiteral(R"({"type": "simple", "symbol": {"type": "wexoSFS", "style": "wexoSFSSolid", )"
                       R"("color": [230, 230, 210, 255]}})"),
        layer));
    set_classes(layer, classes);
    layer->setEnableLabels(true);
    EXPECT_TRUE(map->addLayer(layer));
    EXPECT_TRUE(wait_ready());
    EXPECT_EQ(layer->status(), LayerStatusInitialized);
    return layer;
  }
  static void set_classes(FeatureLayer* layer, const QStringList& classes)
  {
    QObject owner;
    QList<LabelingInfo*> infos;
    for (const QString& json : classes) {
      auto* info = new LabelingInfo(&owner);
      info->fromJson(json);
      infos.append(info);
    }
    // The layer keeps copies: the records go with the owner.
    layer->setLabelingInfo(infos);
  }

  static std::vector<Placed> read(const QVariantList& labels)
  {
    std::vector<Placed> out;
    for (const QVariant& entry : labels) {
      const QVariantMap m = entry.toMap();
      out.push_back({m.value("text").toString(), QRectF(m.value("x").toDouble(), m.value("y").toDouble(),
                                                        m.value("width").toDouble(), m.value("height").toDouble())});
    }
    return out;
  }
  // Frames until the placed labels are the same three times running
  // (labelling and fading done).
  std::vector<Placed> settled()
  {
    QSet<QString> last;
    int same = 0;
    std::vector<Placed> placed;
    EXPECT_TRUE(gavlin_test::wait_with_events("the placed labels to settle", [&] {
      frame(150);
      placed = read(map->placedLabels());
      QSet<QString> now;
      for (const Placed& p : placed)
        now.insert(p.text);
      same = (!now.isEmpty() && now == last) ? same + 1 : 0;
      last = now;
      return same >= 3;
    }));
    return placed;
  }
  static QSet<QString> texts(const std::vector<Placed>& placed)
  {
    QSet<QString> out;
    for (const Placed& p : placed)
      out.insert(p.text);
    return out;
  }

  QTemporaryDir folder;
  std::unique_ptr<Geodatabase> file;
  GeodatabaseFeatureTable* countries = nullptr;
};

// No two placed boxes share more than a sliver (rounding of the screen
// boxes); a box is not empty.
void expect_no_overlaps(const std::vector<Placed>& placed)
{
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_GT(placed[i].box.width(), 1) << placed[i].text.toStdString();
    EXPECT_GT(placed[i].box.height(), 1) << placed[i].text.toStdString();
    const QRectF a = placed[i].box.adjusted(0.5, 0.5, -0.5, -0.5);
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(a.intersects(placed[j].box.adjusted(0.5, 0.5, -0.5, -0.5)))
          << placed[i].text.toStdString() << " and " << placed[j].text.toStdString();
  }
}

TEST_F(Feature_layer_labels_in_map, countries_are_named_without_overlaps_and_keep_their_labels_after_a_pan)
{
  FeatureLayer* layer = show({label_class_json(QStringLiteral("[name]"))}, -170, -60, 190, 85);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(layer->labelingInfo().size(), 1);
  const std::vector<Placed> before = settled();
  const QSet<QString> named = texts(before);
  for (const char* large : {"Russia", "Canada", "Brazil", "Australia", "China"})
    EXPECT_TRUE(named.contains(QLatin1String(large))) << large << " is not labelled";
  EXPECT_GT(named.size(), 20);
  for (const Placed& p : before)
    EXPECT_TRUE(QRectF(0, 0, 640, 360).intersects(p.box)) << p.text.toStdString() << " is off the screen";
  expect_no_overlaps(before);

  // A small pan keeps the labels of the countries well inside the view.
  const Point to = map->toMapPoint(300, 170);
  map->panTo(Point(to.x(), to.y(), map->spatialReference()));
  const std::vector<Placed> after = settled();
  const QSet<QString> named_after = texts(after);
  for (const Placed& p : before) {
    if (!QRectF(60, 60, 520, 240).contains(p.box))
      continue;
    EXPECT_TRUE(named_after.contains(p.text)) << p.text.toStdString() << " lost its label in the pan";
  }
  expect_no_overlaps(after);
}

TEST_F(Feature_layer_labels_in_map, a_new_list_of_classes_replaces_the_old_one)
{
  FeatureLayer* layer = show({label_class_json(QStringLiteral("[name]"))}, -170, -60, 190, 85);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(texts(settled()).contains(QStringLiteral("Australia")));

  set_classes(layer, {label_class_json(QStringLiteral("[continent]"))});
  const QSet<QString> continents{"Africa",        "Antarctica", "Asia",          "Europe",
                                 "North America", "Oceania",    "South America", "Seven seas (open ocean)"};
  QSet<QString> now;
  for (int i = 0; i < 40; ++i) {
    now = texts(settled());
    if (!now.isEmpty() && (now - continents).isEmpty())
      break;
  }
  EXPECT_FALSE(now.isEmpty());
  EXPECT_TRUE((now - continents).isEmpty()) << "a country's name is still placed";
  EXPECT_TRUE(now.contains(QStringLiteral("Asia")));

  // An empty list leaves the layer without classes: nothing is placed.
  set_classes(layer, {});
  EXPECT_TRUE(layer->labelingInfo().isEmpty());
  EXPECT_TRUE(gavlin_test::wait_with_events("the placed labels to go", [&] {
    frame(150);
    return map->placedLabels().isEmpty();
  }));
}

TEST_F(Feature_layer_labels_in_map, classes_the_table_cannot_serve_are_named_and_the_others_label)
{
  const struct {
    const char* name;
    QString json;
    const char* error;
  } cases[] = {
      {"a field the table lacks", label_class_json(QStringLiteral("[population]")), "\"population\""},
      {"no label expression", label_class_json(QString()), "no label expression"},
      {"text that is not JSON", QStringLiteral("{labelExpression: [name"), "no label expression"},
      {"a where clause on a field the table lacks",
       label_class_json(QStringLiteral("[name]"), QStringLiteral(R"(, "where": "pop_est > 1000000")")), "\"pop_est\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (HasFatalFailure())
      return;
    const SpatialReference wgs84(4326);
    map->setExtent(Envelope(-170, -60, 190, 85, wgs84));
    map->setSpatialReference(wgs84);
    auto* layer = new FeatureLayer(countries, map);
    layer->setRenderer(Renderer::createFromJson(
        QStringLiteral(R"({"type": "simple", "symbol": {"type": "wexoSFS", "style": "wexoSFSSolid", )"
                       R"("color": [230, 230, 210, 255]}})"),
        layer));
    QSignalSpy errors(layer, &Layer::layerCreateError);
    set_classes(layer, {c.json, label_class_json(QStringLiteral("[name]"))});
    layer->setEnableLabels(true);
    ASSERT_TRUE(map->addLayer(layer));
    ASSERT_TRUE(wait_ready());
    // Found when the layer binds to its table: the layer draws all the same.
    EXPECT_EQ(layer->status(), LayerStatusInitialized);
    ASSERT_EQ(errors.size(), 1);
    const QString text = errors.at(0).at(0).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Label class 1: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(c.error))) << text.toStdString();
    const QSet<QString> shown = texts(settled());
    EXPECT_TRUE(shown.contains(QStringLiteral("Australia"))) << QStringList(shown.values()).join(' ').toStdString();

    // Set again on the bound layer: the same answer at once.
    set_classes(layer, {c.json});
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.at(1).at(0).toString().contains(QLatin1String(c.error)));
  }
}

TEST_F(Feature_layer_labels_in_map, graphics_are_labelled_by_their_attributes)
{
  const SpatialReference wgs84(4326);
  map->setExtent(Envelope(-170, -60, 190, 85, wgs84));
  map->setSpatialReference(wgs84);
  auto* layer = new GraphicsLayer(map);
  const QStringList names{"Oslo", "Lima", "Perth", "Osaka"};
  const QList<Point> places{Point(10.75, 59.9, wgs84), Point(-77.0, -12.0, wgs84), Point(115.9, -31.9, wgs84),
                            Point(135.5, 34.7, wgs84)};
  for (int i = 0; i < names.size(); ++i) {
    auto* g = new Graphic(places[i], SimpleMarkerSymbol(Qt::black, 6, SimpleMarkerSymbolStyle::Circle),
                          QVariantMap{{QStringLiteral("name"), names[i]}}, layer);
    ASSERT_GE(layer->addGraphic(g), 0);
  }
  QSignalSpy errors(layer, &Layer::layerCreateError);
  QObject owner;
  // Without a symbol of its own: the default font.
  auto* named = new LabelingInfo(&owner);
  named->fromJson(QStringLiteral(R"({"labelExpression": "[name]"})"));
  auto* empty = new LabelingInfo(&owner);
  layer->setLabelingInfo({named, empty});
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QLatin1String("Label class 2: ")))
      << errors.at(0).at(0).toString().toStdString();
  layer->setEnableLabels(true);
  EXPECT_TRUE(layer->isEnableLabels());
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_ready());
  const std::vector<Placed> placed = settled();
  EXPECT_EQ(texts(placed), QSet<QString>(names.begin(), names.end()));
  expect_no_overlaps(placed);
}

// A label whose text starts with a byte order mark is placed with the mark
// as its first character, as the attribute holds it.
TEST_F(Feature_layer_labels_in_map, placed_texts_keep_a_leading_byte_order_mark)
{
  const SpatialReference wgs84(4326);
  map->setExtent(Envelope(-170, -60, 190, 85, wgs84));
  map->setSpatialReference(wgs84);
  auto* layer = new GraphicsLayer(map);
  const QString mark(QChar(0xFEFF));
  const QStringList names{mark + "Oslo", mark + mark + "Lima", "Pe" + mark + "rth"};
  const QList<Point> places{Point(10.75, 59.9, wgs84), Point(-77.0, -12.0, wgs84), Point(115.9, -31.9, wgs84)};
  for (int i = 0; i < names.size(); ++i) {
    auto* g = new Graphic(places[i], SimpleMarkerSymbol(Qt::black, 6, SimpleMarkerSymbolStyle::Circle),
                          QVariantMap{{QStringLiteral("name"), names[i]}}, layer);
    ASSERT_GE(layer->addGraphic(g), 0);
  }
  QObject owner;
  auto* named = new LabelingInfo(&owner);
  named->fromJson(QStringLiteral(R"({"labelExpression": "[name]"})"));
  layer->setLabelingInfo({named});
  layer->setEnableLabels(true);
  ASSERT_TRUE(map->addLayer(layer));
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(texts(settled()), QSet<QString>(names.begin(), names.end()));
}

} // namespace
