// The geoprocessing values: what a response's parameter object becomes,
// the forms a request sends, the record sets' graphics and copies.
#include "qt_api/gp_values.h"

#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>

#include <cmath>
#include <memory>

using namespace Gavlin;

namespace {

std::unique_ptr<GPParameter> read(const QString& json)
{
  return std::unique_ptr<GPParameter>(GPParameter::createFromJson(json, nullptr));
}

// Collects what the code under test writes to Qt's warning log.
class Warning_log {
public:
  Warning_log() { previous_ = qInstallMessageHandler(&Warning_log::handle); lines().clear(); }
  ~Warning_log() { qInstallMessageHandler(previous_); }
  static QStringList& lines()
  {
    static QStringList kept;
    return kept;
  }

private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
  {
    if (type == QtWarningMsg)
      lines().append(text);
  }
  QtMessageHandler previous_;
};

} // namespace

TEST(GP_values, create_from_json_by_data_type)
{
  struct Case {
    const char* json;
    const char* class_name;  // null: no object
    QVariant value;          // generateValueParams
  };
  QVariantMap linear;
  linear.insert("distance", 5.0);
  linear.insert("units", "wexoMeters");
  const Case cases[] = {
      {R"({"paramName":"Distance","dataType":"GPLinearUnit","value":{"distance":5,"units":"wexoMeters"}})",
       "Gavlin::GPLinearUnit", linear},
      {R"({"paramName":"n","dataType":"GPLong","value":12})", "Gavlin::GPLong", QVariant(qint64(12))},
      // A text that is no integer converts to 0, as QVariant does.
      {R"({"paramName":"n","dataType":"GPLong","value":"12.5"})", "Gavlin::GPLong", QVariant(qint64(0))},
      {R"({"paramName":"b","dataType":"GPBoolean","value":false})", "Gavlin::GPBoolean", QVariant(false)},
      {R"({"paramName":"b","dataType":"GPBoolean","value":true})", "Gavlin::GPBoolean", QVariant(true)},
      {R"({"paramName":"d","dataType":"GPDouble","value":12.5})", "Gavlin::GPDouble", QVariant(12.5)},
      {R"({"paramName":"t","dataType":"GPDate","value":1400000000000})", "Gavlin::GPDate",
       QVariant(qint64(1400000000000))},
      {R"({"paramName":"s","dataType":"GPString","value":"abc"})", "Gavlin::GPString", QVariant("abc")},
      {R"({"paramName":"f","dataType":"GPDataFile","value":{"url":"http://h/x.zip"}})", "Gavlin::GPDataFile",
       QVariant("http://h/x.zip")},
      {R"({"paramName":"f","dataType":"GPDataFile"})", "Gavlin::GPDataFile", QVariant()},
      {R"({"paramName":"n","dataType":"gplong","value":1})", nullptr, QVariant()},
      {R"({"paramName":"n","dataType":"GPMultiValue:GPString","value":["a"]})", nullptr, QVariant()},
      {R"({"paramName":"n","value":1})", nullptr, QVariant()},
      {R"(not json)", nullptr, QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto p = read(c.json);
    if (!c.class_name) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->metaObject()->className(), c.class_name);
    EXPECT_EQ(p->dataType(), QString(c.class_name).mid(8));
    EXPECT_EQ(p->generateValueParams(), c.value);
  }
}

TEST(GP_values, scalar_details)
{
  const auto unit = read(R"({"paramName":"Distance","dataType":"GPLinearUnit",
                             "value":{"distance":5,"units":"wexoMeters"}})");
  auto* linear = qobject_cast<GPLinearUnit*>(unit.get());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->paramName(), "Distance");
  EXPECT_EQ(linear->distance(), 5.0);
  EXPECT_EQ(linear->toString(), "GPLinearUnit [distance=5, units=wexoMeters]");

  const auto date = read(R"({"paramName":"t","dataType":"GPDate","value":1400000000000})");
  EXPECT_EQ(qobject_cast<GPDate*>(date.get())->value(), QDateTime::fromMSecsSinceEpoch(1400000000000));

  // An empty text is no value: the string stays null.
  const auto empty = read(R"({"paramName":"s","dataType":"GPString","value":""})");
  EXPECT_TRUE(qobject_cast<GPString*>(empty.get())->value().isNull());

  GPDouble d("x", nullptr);
  d.setValue(1.0 / 3.0);
  EXPECT_EQ(d.toString(), "GPDouble [value=0.333333]");
  EXPECT_TRUE(std::isnan(GPDouble().value()));
  EXPECT_EQ(GPBoolean().dataType(), "GPBoolean") << "the one bare constructor that names its type";
  EXPECT_TRUE(GPString().dataType().isEmpty());
}

TEST(GP_values, base_class_warns_and_changes_nothing)
{
  Warning_log log;
  GPParameter base;
  base.setParamName("p");
  base.fromJson(R"({"value":"1"})");
  EXPECT_FALSE(base.generateValueParams().isValid());
  EXPECT_EQ(Warning_log::lines(), (QStringList{"WARNING: GPParameter::fromJson() called.",
                                                "WARNING: GPParameter::generateValueParams() called."}));
  EXPECT_EQ(base.generateRequestParams().value("paramName"), "p");
}

TEST(GP_values, raster_values)
{
  const auto layer = read(R"({"paramName":"r","dataType":"GPRasterDataLayer","value":{
      "url":"http://h/r.tif","format":"tif",
      "mapImage":{"href":"http://h/i.png","width":10,"height":20,"scale":5000,
                  "extent":{"xmin":1,"ymin":2,"xmax":3,"ymax":4,"spatialReference":{"wkid":3857}}}}})");
  auto* raster = qobject_cast<GPRasterDataLayer*>(layer.get());
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->format(), "tif");
  EXPECT_EQ(raster->rasterDataUrl().toString(), "http://h/r.tif");
  ASSERT_NE(raster->mapImage(), nullptr);
  EXPECT_EQ(raster->mapImage()->width(), 10);
  EXPECT_EQ(raster->mapImage()->scale(), 5000.0);
  EXPECT_EQ(raster->mapImage()->spatialReference().wkid(), 3857);
  const QVariantMap value = raster->generateValueParams().toMap();
  EXPECT_EQ(value.value("url"), "http://h/r.tif");
  EXPECT_EQ(value.value("format"), "tif");

  GPRasterDataLayer none("r", nullptr);
  EXPECT_FALSE(none.generateValueParams().isValid());
}

TEST(GP_values, record_sets)
{
  // An empty feature record set sends an empty map.
  GPFeatureRecordSetLayer empty("in", nullptr);
  EXPECT_EQ(empty.generateValueParams().toMap(), QVariantMap());

  // The first graphic with a spatial reference gives the layer its own.
  GPFeatureRecordSetLayer layer("in", nullptr);
  Graphic first(Point(1, 2, SpatialReference(3857)), Symbol());
  Graphic second(Point(3, 4, SpatialReference(4326)), Symbol());
  layer.addGraphic(nullptr);
  layer.addGraphic(&first);
  layer.addGraphic(&second);
  EXPECT_EQ(layer.graphics().size(), 2);
  EXPECT_EQ(layer.spatialReference().wkid(), 3857);
  layer.setGeometryType(GeometryType::Point);
  const QVariantMap value = layer.generateValueParams().toMap();
  EXPECT_EQ(value.value("geometryType"), "wexoGeometryPoint");
  EXPECT_EQ(value.value("spatialReference").toMap().value("wkid"), 3857);
  ASSERT_EQ(value.value("features").toList().size(), 2);
  EXPECT_EQ(value.value("features").toList()[1].toMap().value("geometry").toMap().value("x"), 3);

  // A graphic deleted by its owner leaves the set instead of dangling.
  auto* passing = new Graphic(Point(5, 6, SpatialReference(3857)), Symbol());
  layer.addGraphic(passing);
  EXPECT_EQ(layer.graphics().size(), 3);
  delete passing;
  EXPECT_EQ(layer.graphics().size(), 2);
  EXPECT_EQ(layer.generateValueParams().toMap().value("features").toList().size(), 2);

  // The flag is text for a record set and a bool for a feature record set.
  GPRecordSet records("rs", nullptr);
  EXPECT_EQ(records.generateRequestParams().value("exceededTransferLimit").userType(), QMetaType::QString);
  EXPECT_EQ(records.generateRequestParams().value("exceededTransferLimit"), "false");
  EXPECT_EQ(layer.generateRequestParams().value("exceededTransferLimit").userType(), QMetaType::Bool);
  EXPECT_EQ(layer.generateRequestParams().value("exceededTransferLimit"), false);
}

TEST(GP_values, record_set_reading_and_deep_clone)
{
  const auto read_set = read(R"({"paramName":"rs","dataType":"GPRecordSet","value":{
      "spatialReference":{"wkid":4326},"exceededTransferLimit":true,
      "features":[{"attributes":{"A":1},"geometry":{"x":1,"y":2}},{},
                  {"attributes":{"A":2},"geometry":{"x":3,"y":4}}]}})");
  auto* set = qobject_cast<GPRecordSet*>(read_set.get());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->graphics().size(), 2) << "empty features are skipped";
  EXPECT_EQ(set->graphics()[0]->spatialReference().wkid(), 4326);
  EXPECT_EQ(set->generateRequestParams().value("exceededTransferLimit"), "true");

  std::unique_ptr<GPParameter> copy(set->clone(nullptr));
  auto* cloned = qobject_cast<GPRecordSet*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->paramName(), "rs");
  EXPECT_EQ(cloned->dataType(), "GPRecordSet");
  EXPECT_EQ(cloned->generateRequestParams().value("exceededTransferLimit"), "true");
  ASSERT_EQ(cloned->graphics().size(), 2);
  QPointer<Graphic> kept = cloned->graphics()[1];
  EXPECT_NE(kept.data(), set->graphics()[1]);
  EXPECT_EQ(kept->attributeValue("A"), 2);
  // The clone's graphics are its own: they survive the original.
  const_cast<std::unique_ptr<GPParameter>&>(read_set).reset();
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(kept->geometry().isEmpty(), false);
  copy.reset();
  EXPECT_TRUE(kept.isNull());
}

TEST(GP_values, feature_record_set_reading)
{
  const auto made = read(R"({"paramName":"f","dataType":"GPFeatureRecordSetLayer","value":{
      "geometryType":"wexoGeometryPolygon","spatialReference":{"wkid":3857},
      "features":[{"attributes":{"A":1},"geometry":{"rings":[[[0,0],[0,1],[1,1],[0,0]]]}}],
      "exceededTransferLimit":"false"}})");
  auto* layer = qobject_cast<GPFeatureRecordSetLayer*>(made.get());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->geometryType(), GeometryType::Polygon);
  EXPECT_EQ(layer->spatialReference().wkid(), 3857);
  ASSERT_EQ(layer->graphics().size(), 1);
  EXPECT_EQ(layer->graphics()[0]->spatialReference().wkid(), 3857);
  EXPECT_EQ(layer->generateRequestParams().value("exceededTransferLimit"), false);
  // Reading again keeps the spatial reference when none is given.
  layer->fromJson(R"({"features":[]})");
  EXPECT_EQ(layer->spatialReference().wkid(), 3857);
  EXPECT_TRUE(layer->graphics().isEmpty());
}

// Truncated and mutated responses never crash the readers.
TEST(GP_values, damaged_responses_read_safely)
{
  const QString whole = R"({"paramName":"f","dataType":"GPFeatureRecordSetLayer","value":{
      "geometryType":"wexoGeometryPoint","spatialReference":{"wkid":4326},
      "features":[{"attributes":{"A":1},"geometry":{"x":1,"y":2}}],"mapImage":{"href":"x"}}})";
  for (int cut = 0; cut < whole.size(); cut += 3)
    delete GPParameter::createFromJson(whole.left(cut), nullptr);
  QString mutated = whole;
  for (int i = 0; i < mutated.size(); i += 7) {
    QString copy = whole;
    copy[i] = QLatin1Char(i % 2 ? '}' : '"');
    delete GPParameter::createFromJson(copy, nullptr);
  }
  SUCCEED();
}
