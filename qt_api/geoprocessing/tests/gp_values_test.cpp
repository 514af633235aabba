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
  Warning_log()
  {
    previous_ = qInstallMessageHandler(&Warning_log::handle);
    lines().clear();
  }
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
    const char* class_name; // null: no object
    QVariant value;         // generateValueParams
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

namespace {

// What a reader makes of a record set, down to each graphic's fields.
QStringList record_set_facts(const GPParameter& value)
{
  QStringList facts;
  facts << variant_map_to_json(value.generateRequestParams());
  QList<Graphic*> graphics;
  if (auto* set = qobject_cast<const GPRecordSet*>(&value))
    graphics = set->graphics();
  if (auto* layer = qobject_cast<const GPFeatureRecordSetLayer*>(&value)) {
    graphics = layer->graphics();
    facts << QString("layer %1 %2 %3")
                 .arg(int(layer->geometryType()))
                 .arg(layer->spatialReference().wkid())
                 .arg(layer->mapImage() ? layer->mapImage()->width() : -1);
  }
  for (const Graphic* graphic : graphics) {
    QStringList types;
    const QVariantMap attributes = graphic->attributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
      types << it.key() + ":" + QString::number(it.value().userType());
    facts << QString("%1 | %2 | sr %3 | geometry sr %4 | %5 %6 %7 | %8")
                 .arg(graphic->toJson(), types.join(','))
                 .arg(graphic->spatialReference().wkid())
                 .arg(graphic->geometry().isNull() ? -2 : graphic->geometry().spatialReference().wkid())
                 .arg(graphic->drawOrder())
                 .arg(graphic->isVisible())
                 .arg(graphic->isSelected())
                 .arg(graphic->symbol().isNull() ? QString() : graphic->symbol().toJson());
  }
  return facts;
}

} // namespace

// A response's record set is read straight from its text; what it makes
// must be what reading the parsed value object makes, for both kinds.
TEST(GP_values, record_sets_from_a_response_match_those_read_from_their_value)
{
  const char* values[] = {
      // Attribute kinds, a repeated name, escapes and non-ASCII text.
      R"({"spatialReference":{"wkid":4326},"features":[{"attributes":{"I":5,"L":8589934592,"D":0.5,
          "S":"a\"b\u00e9\n","T":true,"F":false,"N":null,"O":{"k":1},"A":[1,[2]],"I":7},
          "geometry":{"x":1.5,"y":-2.25}}]})",
      // Geometry forms, one with its own reference, refused and missing
      // ones, empty and non-object features, attributes that are no object.
      R"({"features":[{"geometry":{"paths":[[[0,0],[1,1]]]}},{},5,
          {"attributes":{"A":1},"geometry":{"rings":[[[0,0],[0,1],[1,1],[0,0]]],"spatialReference":{"wkid":3857}}},
          {"geometry":{"points":[[1,2],[3,4]]}},{"geometry":{"x":1,"y":2,"z":3,"m":4}},
          {"geometry":{"paths":5}},{"geometry":null},{"geometry":7},{"attributes":[1,2],"geometry":{"x":0,"y":0}},
          {"attributes":"text"}],"spatialReference":{"wkid":102100}})",
      // What only graphics hold: draw order, visibility, selection, symbols.
      R"({"features":[{"geometry":{"x":1,"y":2},"drawOrder":3,"visible":false,"selected":true,
          "symbol":{"type":"wexoSMS","style":"wexoSMSDiamond","color":[0,0,255,255],"size":9}},
          {"geometry":{"x":1,"y":2},"symbol":{"type":"unknownKind"},"visible":"false","drawOrder":"4"},
          {"geometry":{"x":1,"y":2},"symbol":{"type":"wexoSMS","size":4},"symbol":5}]})",
      // Repeated members: the later one wins.
      R"({"features":[{"attributes":{"A":1}}],"spatialReference":{"wkid":3857},
          "features":[{"attributes":{"A":2},"attributes":{"B":3},"geometry":{"x":1,"y":2},"geometry":{"x":5,"y":6}}],
          "spatialReference":{"wkid":4326},"exceededTransferLimit":true})",
      // The layer's own members, and a features member that is no array.
      R"({"geometryType":"wexoGeometryPolyline","features":{"a":1},"exceededTransferLimit":"false",
          "mapImage":{"href":"http://h/i.png","width":10,"height":20}})",
      R"({"features":[]})",
      R"({"exceededTransferLimit":true})",
  };
  for (const char* type : {"GPRecordSet", "GPFeatureRecordSetLayer"}) {
    for (const char* value : values) {
      const auto fast = read(QString(R"({"paramName":"p","dataType":"%1","value":%2})").arg(type, value));
      ASSERT_NE(fast, nullptr) << type << value;
      std::unique_ptr<GPParameter> slow(fast->clone(nullptr));
      slow->fromJson(value);
      const QStringList read_facts = record_set_facts(*fast);
      // The clone starts from the same graphics; reading replaces them.
      EXPECT_EQ(read_facts, record_set_facts(*slow)) << type << value;
      EXPECT_GT(read_facts.size(), 0);
    }
  }
}

// Where the data type and value stand, and how deep the value nests, must
// not change what is read.
TEST(GP_values, record_set_responses_in_any_member_order_and_at_the_nesting_limit)
{
  const QString features = R"({"features":[{"attributes":{"A":1}},{"attributes":{"A":2}}]})";
  const auto arrays = [](int depth) { return QString(depth, '[') + QString(depth, ']'); };
  // Nested arrays in an attribute: the response's object is depth 1, so
  // 507 of them reach the readers' limit of 512 and 508 pass it.
  const auto nested = [&arrays](int depth) {
    return QString(R"({"features":[{"attributes":{"A":%1}},{"attributes":{"B":1}}]})").arg(arrays(depth));
  };
  const struct {
    QString json;
    const char* type; // null: no value made
    int graphics;
  } cases[] = {
      {R"({"dataType":"GPRecordSet","paramName":"p","value":)" + features + "}", "GPRecordSet", 2},
      {R"({"value":)" + features + R"(,"paramName":"p","dataType":"GPFeatureRecordSetLayer"})",
       "GPFeatureRecordSetLayer", 2},
      // The type named again after the value decides.
      {R"({"dataType":"GPRecordSet","value":)" + features + R"(,"dataType":"GPFeatureRecordSetLayer"})",
       "GPFeatureRecordSetLayer", 2},
      {R"({"dataType":"GPRecordSet","value":)" + features + R"(,"dataType":"GPString"})", "GPString", 0},
      {R"({"dataType":"GPRecordSet","value":)" + features + R"(,"dataType":"GPNothing"})", nullptr, 0},
      {R"({"dataType":"GPRecordSet","value":)" + features + R"(,"value":{}})", "GPRecordSet", 0},
      {R"({"dataType":"GPRecordSet","value":"text"})", "GPRecordSet", 0},
      {R"({"dataType":"GPRecordSet","value":)" + nested(507) + "}", "GPRecordSet", 2},
      // Too deep: the members before the value are all that is read.
      {R"({"dataType":"GPRecordSet","value":)" + nested(508) + "}", "GPRecordSet", 0},
      // A member before the value that nests too deep ends the reading
      // there too: 511 arrays in a member of the response reach the limit.
      {R"({"dataType":"GPRecordSet","other":)" + arrays(511) + R"(,"value":)" + features + "}", "GPRecordSet", 2},
      {R"({"dataType":"GPRecordSet","other":)" + arrays(512) + R"(,"value":)" + features + "}", "GPRecordSet", 0},
      // Text that is not JSON makes nothing.
      {R"({"dataType":"GPRecordSet","value":)" + features + R"(,"other":)", nullptr, 0},
  };
  for (const auto& c : cases) {
    const auto made = read(c.json);
    if (!c.type) {
      EXPECT_EQ(made, nullptr) << c.json.left(120).toStdString();
      continue;
    }
    ASSERT_NE(made, nullptr) << c.json.left(120).toStdString();
    EXPECT_EQ(made->dataType(), c.type) << c.json.left(120).toStdString();
    int count = 0;
    if (auto* set = qobject_cast<GPRecordSet*>(made.get()))
      count = set->graphics().size();
    if (auto* layer = qobject_cast<GPFeatureRecordSetLayer*>(made.get()))
      count = layer->graphics().size();
    EXPECT_EQ(count, c.graphics) << c.json.left(120).toStdString();
  }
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
