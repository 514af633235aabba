// Features and feature sets as QML reads them: which writes announce
// themselves, JSON read in the feature's own reference, a feature that is
// gone reading as empty, and a set's lists and counts taken from the set.
#include "declaring_test.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/point.h>

#include <QSignalSpy>

#include <memory>

using namespace Quenfel_test;

namespace {

// The spies are not cleared between steps, so each expected count is a running total for the whole
// test. A write inserted early shifts the counts checked after it.
TEST(Quenfel_features, only_whole_writes_announce_themselves)
{
  QmlFeature feature;
  QSignalSpy attributes(&feature, &QmlFeature::attributesChanged);
  QSignalSpy geometry(&feature, &QmlFeature::geometryChanged);

  feature.setAttributes({{"name", "a"}, {"kind", 1}});
  EXPECT_EQ(attributes.count(), 1);
  feature.setAttributeValue(QStringLiteral("name"), QStringLiteral("b"));
  feature.removeAttribute(QStringLiteral("kind"));
  EXPECT_EQ(attributes.count(), 1) << "single values change silently";
  // Lookup by name ignores case: the attribute stored as "name" is found as "NAME". The list of
  // names still gives the spelling it was set with, and "kind" is gone from it.
  EXPECT_EQ(feature.attributeValue(QStringLiteral("NAME")).toString(), QStringLiteral("b"));
  EXPECT_EQ(feature.attributeNames(), QStringList{QStringLiteral("name")});

  // A null geometry is accepted as a write of an empty one. It announces itself like any other, so
  // the count goes to 1 although the feature had no geometry before.
  feature.setGeometry(nullptr);
  EXPECT_EQ(geometry.count(), 1);
  EXPECT_TRUE(feature.rtFeature()->geometry().isEmpty());

  QmlPoint point;
  point.setXY(3, 4);
  // This reference has to survive until the end of the test, because the JSON read below gives x
  // and y but no reference of its own.
  point.setSpatialReference(Gavlin::SpatialReference(4326));
  feature.setGeometry(&point);
  EXPECT_EQ(geometry.count(), 2);

  // JSON is read in the feature's own reference and announces both.
  feature.setJson(JsonUtility::toVariantMap(QStringLiteral(R"({"attributes":{"id":7},"geometry":{"x":10,"y":20}})")));
  // One setJson adds one signal to each spy: attributes go from 1 to 2, geometry from 2 to 3.
  EXPECT_EQ(attributes.count(), 2);
  EXPECT_EQ(geometry.count(), 3);
  const QVariantMap json = feature.json();
  EXPECT_EQ(json.value("geometry").toMap().value("x").toDouble(), 10);
  EXPECT_EQ(json.value("attributes").toMap().value("id").toInt(), 7);
  // The 4326 can only come from the point set earlier, so reading the JSON must not reset the
  // feature's reference.
  EXPECT_EQ(feature.rtFeature()->spatialReference().wkid(), 4326);
  EXPECT_EQ(feature.typedAttributes(), feature.attributes());
}

TEST(Quenfel_features, a_feature_that_is_gone_reads_empty_and_takes_no_writes)
{
  auto* owned = new Gavlin::Feature();
  owned->setAttributes({{"a", 1}});
  QmlFeature feature(owned, nullptr);
  EXPECT_EQ(feature.attributes().value("a").toInt(), 1);
  // The feature is deleted behind the wrapper's back. Each read and write below goes through a
  // wrapper whose feature no longer exists, so it has to notice the deletion and not follow the
  // old pointer.
  delete owned;
  QSignalSpy attributes(&feature, &QmlFeature::attributesChanged);
  feature.setAttributes({{"b", 2}});
  feature.setJson({{"attributes", QVariantMap{{"c", 3}}}});
  EXPECT_EQ(attributes.count(), 0);
  EXPECT_TRUE(feature.attributes().isEmpty());
  EXPECT_EQ(feature.geometry(), nullptr);
  EXPECT_FALSE(feature.attributeValue(QStringLiteral("a")).isValid());
  // The id text is the one read here that does not come back empty, null or invalid: without a
  // feature it is "-1".
  EXPECT_EQ(feature.uniqueIdText(), QStringLiteral("-1"));
}

TEST(Quenfel_features, conversions_between_features_and_maps)
{
  QObject parent;
  Gavlin::Feature* made = QmlFeature::rtFeature(
      JsonUtility::toVariantMap(QStringLiteral(R"({"attributes":{"n":"x"},"geometry":{"x":1,"y":2}})")), &parent);
  ASSERT_NE(made, nullptr);
  // The object passed in becomes the parent and frees the feature, so the test must not delete it.
  // Being declared first, it is also destroyed last, after the wrappers below that refer to the
  // feature.
  EXPECT_EQ(made->parent(), &parent);
  EXPECT_EQ(Gavlin::Point(made->geometry()).y(), 2);
  // Three entries with a null in the middle give two maps, so after a null an index in the result
  // no longer matches the index in the input.
  const QVariantList list = QmlFeature::toVariantList(QList<Gavlin::Feature*>{made, nullptr, made});
  ASSERT_EQ(list.size(), 2) << "nulls are skipped";
  EXPECT_EQ(list.at(0).toMap().value("attributes").toMap().value("n").toString(), QStringLiteral("x"));

  QList<Gavlin::Feature*> features{made};
  QQmlListProperty<QmlFeature> property(nullptr, &features, &QmlFeature::listCount, &QmlFeature::listAt);
  // A new wrapper is made for each call, even for the same index, and the test has to free it.
  // Both wrappers still stand for the one feature in the list.
  std::unique_ptr<QmlFeature> one(QmlFeature::listAt(&property, 0));
  std::unique_ptr<QmlFeature> two(QmlFeature::listAt(&property, 0));
  EXPECT_NE(one.get(), two.get()) << "features are not cached";
  EXPECT_EQ(one->rtFeature(), made);
  // Past the end this list gives null, whereas QmlField::listAt gives a wrapper of an empty value.
  EXPECT_EQ(QmlFeature::listAt(&property, 1), nullptr);
}

// Adjacent literals join into one JSON text. The test reads the second entry of both lists: the
// field NAME with length 20, and the graphic whose NAME is "b".
const char* two_graphics_set =
    R"({"objectIdFieldName":"OBJECTID","displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
    R"("spatialReference":{"wkid":4326},"fieldAliases":{"NAME":"Name"},)"
    R"("fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"},)"
    R"({"name":"NAME","type":"wexoFieldTypeString","alias":"Name","length":20}],)"
    R"("features":[{"attributes":{"OBJECTID":1,"NAME":"a"},"geometry":{"x":1,"y":2}},)"
    R"({"attributes":{"OBJECTID":2,"NAME":"b"},"geometry":{"x":3,"y":4}}]})";

TEST(Quenfel_features, a_feature_sets_lists_and_counts_come_from_the_set)
{
  QmlFeatureSet set;
  set.setJson(JsonUtility::toVariantMap(QString::fromLatin1(two_graphics_set)));
  EXPECT_EQ(set.objectIdFieldName(), QStringLiteral("OBJECTID"));
  EXPECT_EQ(set.displayFieldName(), QStringLiteral("NAME"));
  EXPECT_EQ(set.geometryType(), QmlEnums::GeometryTypePoint);
  EXPECT_FALSE(set.geometryTypeString().isEmpty());
  EXPECT_EQ(set.fieldAliases().value("NAME").toString(), QStringLiteral("Name"));
  EXPECT_EQ(set.count(), 2) << "the graphics";

  QQmlListProperty<QmlField> fields = set.fields();
  ASSERT_EQ(fields.count(&fields), 2);
  // Ownership differs between the set's lists. A field wrapper is the caller's to free, hence the
  // unique_ptr, while a graphic's wrapper is shared between reads and must be left alone.
  std::unique_ptr<QmlField> name(fields.at(&fields, 1));
  EXPECT_EQ(name->name(), QStringLiteral("NAME"));
  EXPECT_EQ(name->length(), 20);

  QQmlListProperty<QmlGraphic> graphics = set.graphics();
  ASSERT_EQ(graphics.count(&graphics), 2);
  QmlGraphic* second = graphics.at(&graphics, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->attributes().value("NAME").toString(), QStringLiteral("b"));
  EXPECT_EQ(graphics.at(&graphics, 1), second) << "one wrapper per graphic";
  EXPECT_EQ(graphics.at(&graphics, 2), nullptr);

  QmlSpatialReference* reference = set.spatialReference();
  EXPECT_EQ(reference->value().wkid(), 4326);
  // The reference wrapper has no other owner here, so the test frees it by hand.
  delete reference;
}

class Quenfel_feature_set_declarations : public Declaring_test {};

TEST_F(Quenfel_feature_set_declarations, a_new_json_lists_the_new_features_and_fields)
{
  std::unique_ptr<QmlFeatureSet> set = declare<QmlFeatureSet>(QStringLiteral("FeatureSet {}"));
  ASSERT_TRUE(set);
  // The script assigns the JSON and reads the lists in one run, so they have to be up to date as
  // soon as the assignment returns. Reading graphics[0] also makes a wrapper for a graphic that
  // the second JSON replaces.
  EXPECT_EQ(eval(set.get(), "json = {fields: [{name: 'A', type: 'wexoFieldTypeInteger'}],"
                            "        features: [{attributes: {A: 1}}]};"
                            "graphics.length + ' ' + graphics[0].attributes.A + ' ' + fields[0].name")
                .toString(),
            QStringLiteral("1 1 A"));
  // The lists read before were of the graphics the old JSON made, which the
  // set freed when it read the new one.
  EXPECT_EQ(eval(set.get(), "json = {fields: [{name: 'B', type: 'wexoFieldTypeString'}],"
                            "        features: [{attributes: {B: 'x'}}, {attributes: {B: 'y'}}]};"
                            "graphics.length + ' ' + count + ' ' + graphics[1].attributes.B + ' ' + fields[0].name")
                .toString(),
            QStringLiteral("2 2 y B"));
}

} // namespace
