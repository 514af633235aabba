// The solve inputs as the request builders send them: compressed points,
// the "features" and "layer" objects, the list rules of the graphics, the
// spatial filter's text and emptiness, the stop attributes, the attribute
// parameter value reader and the whole numbers read back from answers.
#include "qt_api/attribute_parameter_value.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"
#include "qt_api/tn_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// Text that is no JSON object gives an empty object, so a broken output shows up as failed value
// checks.
QJsonObject object_of(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// A geometry with real coordinates that is still no point, for the graphics the compressed form
// must leave out.
Polyline two_point_line()
{
  Polyline line;
  line.startPath(0, 0);
  line.lineTo(1, 1);
  return line;
}

} // namespace

TEST(Tn_features, compressed_points_with_fourteen_decimals)
{
  // Parent of the graphics; declared first, so it is destroyed after the list that points to them.
  QObject owner;
  // The null in the middle must vanish together with its separator: two points, one semicolon.
  TNFeaturesAsFeature features(
      {new StopGraphic(Point(1, 2), &owner), nullptr, new StopGraphic(Point(3.5, -4), &owner)});
  features.setCompressedRequest(true);
  // The compressed form carries coordinates only, so the URL must not show up in the text.
  features.setURL(QStringLiteral("http://127.0.0.1/ignored"));
  EXPECT_EQ(features.toJson(), QStringLiteral("1.00000000000000,2.00000000000000;3.50000000000000,-4.00000000000000"));

  // With z switched on for the list, the point's z follows as a third number.
  TNFeaturesAsFeature with_z({new StopGraphic(Point(1, 2, 7.25, SpatialReference()), &owner)}, true, false);
  with_z.setCompressedRequest(true);
  EXPECT_EQ(with_z.toJson(), QStringLiteral("1.00000000000000,2.00000000000000,7.25000000000000"));

  // Without graphics the compressed text is empty, not an empty object.
  TNFeaturesAsFeature empty;
  empty.setCompressedRequest(true);
  EXPECT_EQ(empty.toJson(), QString());
}

TEST(Tn_features, compressed_points_leave_out_graphics_that_are_no_points)
{
  QObject owner;
  // The line comes first and the empty point last, so the text has to start with the second
  // graphic, 5,6. An empty point has no coordinates to write, and must not put "nan" into the
  // request.
  TNFeaturesAsFeature features({new StopGraphic(two_point_line(), &owner), new StopGraphic(Point(5, 6), &owner),
                                new StopGraphic(Point(), &owner)});
  features.setCompressedRequest(true);
  const QString text = features.toJson();
  EXPECT_FALSE(text.contains(QStringLiteral("nan"))) << text.toStdString();
  // Only the start is compared, which leaves open whether anything follows the point.
  EXPECT_TRUE(text.startsWith(QStringLiteral("5.00000000000000,6.00000000000000"))) << text.toStdString();
}

TEST(Tn_features, the_features_object_writes_only_what_is_set)
{
  // Whole texts are compared, so the order of the keys counts as well. "hasZ" and "type" are
  // written even for a default object.
  EXPECT_EQ(TNFeaturesAsFeature().toJson(), QStringLiteral(R"({"hasZ":false,"type":"features"})"));
  EXPECT_EQ(TNFeaturesAsFeature(QStringLiteral("http://127.0.0.1/stops"), true, true).toJson(),
            QStringLiteral(R"({"doNotLocateOnRestrictedElements":true,"hasZ":true,"type":"features",)"
                           R"("url":"http://127.0.0.1/stops"})"));
  // A list holding just a null pointer writes an empty "features" array, while the default object
  // above has no such key.
  EXPECT_EQ(TNFeaturesAsFeature(QList<Graphic*>{nullptr}).toJson(),
            QStringLiteral(R"({"features":[],"hasZ":false,"type":"features"})"));

  QObject owner;
  auto* stop = new StopGraphic(Point(1, 2), &owner);
  stop->setName(QStringLiteral("Depot"));
  // Parsed instead of compared as text, so that the test depends only on the values it names.
  const QJsonObject written = object_of(TNFeaturesAsFeature({stop, nullptr}).toJson());
  const QJsonArray features = written.value(QStringLiteral("features")).toArray();
  // Asserted because first() on an empty array is not allowed.
  ASSERT_EQ(features.size(), 1);
  const QJsonObject feature = features.first().toObject();
  EXPECT_EQ(feature.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("Name")).toString(),
            QStringLiteral("Depot"));
  EXPECT_EQ(feature.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("x")).toDouble(), 1.0);
  EXPECT_FALSE(written.contains(QStringLiteral("url")));
}

TEST(Tn_features, list_rules_of_graphics_and_stops)
{
  QObject owner;
  auto* a = new Graphic(Point(1, 1), Symbol(), &owner);
  auto* b = new StopGraphic(Point(2, 2), &owner);
  auto* c = new StopGraphic(Point(3, 3), &owner);
  TNFeaturesAsFeature features;

  // The overloads treat null differently: a list of graphics is stored as it is, a list of stops
  // is filtered.
  features.setFeatures(QList<Graphic*>{a, nullptr});
  EXPECT_EQ(features.features(), (QList<Graphic*>{a, nullptr})) << "graphic lists are kept whole";
  features.setFeatures(QList<StopGraphic*>{b, nullptr, c});
  EXPECT_EQ(features.features(), (QList<Graphic*>{b, c})) << "stop lists keep only the stops";
  // The casts pick the overload, since a bare nullptr would fit both. The list then holds b, c and
  // two nulls.
  features.addFeature(static_cast<Graphic*>(nullptr));
  features.addFeature(static_cast<StopGraphic*>(nullptr));
  EXPECT_EQ(features.features().size(), 4) << "single additions keep null pointers";
  features.clearFeatures();
  // Adding a list drops nulls for both element types, although setting a list of graphics keeps
  // them.
  features.addFeatures(QList<Graphic*>{nullptr, a});
  features.addFeatures(QList<StopGraphic*>{c, nullptr});
  EXPECT_EQ(features.features(), (QList<Graphic*>{a, c}));
}

TEST(Tn_features, the_layer_object_and_its_filter)
{
  EXPECT_EQ(TNFeaturesAsLayer(QStringLiteral("Stops")).toJson(),
            QStringLiteral(R"({"layerName":"Stops","type":"layer"})"));
  // A relationship alone is not sent: without a geometry the text equals that of a layer with no
  // filter.
  EXPECT_EQ(TNFeaturesAsLayer(QStringLiteral("Stops"), SpatialFilter(Point(), SpatialRelationship::Within)).toJson(),
            QStringLiteral(R"({"layerName":"Stops","type":"layer"})"))
      << "a filter without geometry adds nothing";

  // The second argument becomes the "where" text.
  TNFeaturesAsLayer layer(QStringLiteral("Stops"), QStringLiteral("Type = 1"));
  layer.setSpatialFilter(SpatialFilter(Point(3, 4, SpatialReference(4326)), SpatialRelationship::Intersects));
  layer.setDoNotLocateOnRestrictedElements(true);
  const QJsonObject written = object_of(layer.toJson());
  EXPECT_EQ(written.value(QStringLiteral("where")).toString(), QStringLiteral("Type = 1"));
  EXPECT_EQ(written.value(QStringLiteral("spatialRel")).toString(), QStringLiteral("wexoSpatialRelIntersects"));
  EXPECT_EQ(written.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("y")).toDouble(), 4.0);
  EXPECT_TRUE(written.value(QStringLiteral("doNotLocateOnRestrictedElements")).toBool());
  EXPECT_EQ(layer.spatialFilter().spatialRelationship(), SpatialRelationship::Intersects);
}

TEST(Spatial_filter, emptiness_clear_and_text)
{
  SpatialFilter filter(Point(1, 2), SpatialRelationship::Touches);
  EXPECT_FALSE(filter.isEmpty());
  EXPECT_EQ(filter.toString(),
            QStringLiteral("Spatial Filter: [Geometry Type: wexoGeometryPoint, Spatial Relationship: "
                           "wexoSpatialRelTouches]"));
  SpatialFilter copy(filter);
  // Clearing drops the geometry but keeps the relationship, so an emptied filter can still read as
  // Touches.
  filter.clear();
  EXPECT_TRUE(filter.isEmpty());
  EXPECT_EQ(filter.spatialRelationship(), SpatialRelationship::Touches);
  EXPECT_FALSE(copy.isEmpty()) << "a copy keeps its own geometry";

  SpatialFilter moved(std::move(copy));
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): reads as the defaults
  // Clearing a moved-from filter has to work too, although its contents have gone to the other
  // one.
  copy.clear();
  EXPECT_TRUE(SpatialFilter().isEmpty());
}

TEST(Stop_graphic, properties_are_attributes_and_unset_values_remove_them)
{
  StopGraphic stop(Point(1, 2));
  stop.setName(QStringLiteral("Depot"));
  stop.setRouteName(QStringLiteral("North"));
  stop.setSequence(3);
  // The times do not fit 32 bits, so they have to pass through the attributes as 64-bit numbers.
  stop.setTimeWindowStart(1767225600000LL);
  stop.setTimeWindowEnd(1767229200000LL);
  EXPECT_EQ(stop.attributeValue(QStringLiteral("Name")).toString(), QStringLiteral("Depot"));
  EXPECT_EQ(stop.attributeValue(QStringLiteral("RouteName")).toString(), QStringLiteral("North"));
  EXPECT_EQ(stop.attributeValue(QStringLiteral("Sequence")).toInt(), 3);
  EXPECT_EQ(stop.attributeValue(QStringLiteral("TimeWindowStart")).toLongLong(), 1767225600000LL);
  EXPECT_EQ(stop.timeWindowEnd(), 1767229200000LL);

  // An attribute key and a setter call whose value means "not set".
  struct Unset {
    const char* key;
    std::function<void(StopGraphic&)> unset;
  };
  // What counts as unset depends on the type: a null or empty text for the names, and 0 or a
  // negative number for the sequence and times.
  const std::vector<Unset> unsets = {
      {"Name", [](StopGraphic& s) { s.setName(QString()); }},
      {"RouteName", [](StopGraphic& s) { s.setRouteName(QStringLiteral("")); }},
      {"Sequence", [](StopGraphic& s) { s.setSequence(0); }},
      {"TimeWindowStart", [](StopGraphic& s) { s.setTimeWindowStart(-5); }},
      {"TimeWindowEnd", [](StopGraphic& s) { s.setTimeWindowEnd(0); }},
  };
  for (const Unset& u : unsets) {
    u.unset(stop);
    // The attribute must be gone, not stored as an empty text or 0; an invalid QVariant tells the
    // two apart.
    EXPECT_FALSE(stop.attributeValue(QLatin1String(u.key)).isValid()) << u.key;
  }
  // For a removed attribute the getters return the same empty text or 0 that unsets it.
  EXPECT_TRUE(stop.name().isEmpty());
  EXPECT_EQ(stop.sequence(), 0);
  EXPECT_EQ(stop.timeWindowStart(), 0);

  // The sequence is already absent here, so this shows that a negative number does not create the
  // attribute either.
  stop.setSequence(-1);
  EXPECT_FALSE(stop.attributeValue(QStringLiteral("Sequence")).isValid());
}

TEST(Stop_graphic, a_clone_is_a_stop_of_its_own)
{
  StopGraphic stop(Point(1, 2), {{QStringLiteral("Name"), QStringLiteral("A")}});
  // The clone has no parent, so the caller must own it.
  std::unique_ptr<StopGraphic> copy(stop.clone());
  stop.setName(QStringLiteral("B"));
  EXPECT_EQ(copy->name(), QStringLiteral("A"));
  EXPECT_EQ(Point(copy->geometry()).x(), 1);
  EXPECT_EQ(copy->parent(), nullptr);
}

TEST(Attribute_parameter_value, from_json_replaces_all_three_fields)
{
  // All three fields start filled, so one that a read leaves alone would show.
  AttributeParameterValue value(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("v"));
  value.fromJson(QStringLiteral(R"({"attributeName":"Height"})"));
  EXPECT_EQ(value.attributeName(), QStringLiteral("Height"));
  EXPECT_TRUE(value.parameterName().isEmpty());
  EXPECT_TRUE(value.value().isEmpty());

  // A JSON number is accepted for the value and kept as text.
  value.fromJson(QStringLiteral(R"({"attributeName":"Height","parameterName":"Vehicle","value":4.5})"));
  EXPECT_EQ(value.value(), QStringLiteral("4.5"));
  // Text that does not parse clears the fields as well; "Height" from the last read must not
  // survive.
  value.fromJson(QStringLiteral("not json"));
  EXPECT_TRUE(value.attributeName().isEmpty());
}

// A message's type or a stop's sequence the service answers with a number
// no int holds reads as none (0), as a missing one does, not as the type or
// the sequence 2^32 less; within an int each reads as before, rounded as Qt
// rounds.
TEST(Tn_answers, whole_numbers_no_int_holds_read_as_none)
{
  // Each case goes through two readers: the text as a message's type, the attribute as a stop's
  // sequence. Cut to 32 bits, 4294967346 would read as 50, 4294967299 as 3 and -4294967295 as 1,
  // so the expected 0 tells a range check from a cut. Both ends of the int range must still read
  // exactly.
  const struct {
    const char* number;
    QVariant attribute;
    int expected;
  } cases[] = {
      {"4294967346", QVariant(qlonglong(4294967299)), 0},
      {"4294967346.0", QVariant(4294967299.0), 0},
      {"-4294967295", QVariant(qlonglong(-4294967295)), 0},
      {"1e300", QVariant(1e300), 0},
      {"2147483647", QVariant(qlonglong(2147483647)), 2147483647},
      {"-2147483648", QVariant(-2147483648.0), -2147483647 - 1},
      {"2.5", QVariant(2.5), 3},
  };
  for (const auto& c : cases) {
    TNMessage message;
    // The number is inserted without quotes, so the reader meets a JSON number, also in the forms
    // with a fraction or an exponent.
    message.fromJson(QStringLiteral(R"({"type": %1, "description": "d"})").arg(QLatin1String(c.number)));
    EXPECT_EQ(message.type(), c.expected) << c.number;
    StopGraphic stop(Point(1, 2));
    // Stored directly as an attribute, because setSequence() removes negative values. The getter
    // does return a stored negative number if an int holds it, as the smallest int shows.
    stop.setAttributeValue(QStringLiteral("Sequence"), c.attribute);
    EXPECT_EQ(stop.sequence(), c.expected) << c.attribute.toString().toStdString();
  }
}
