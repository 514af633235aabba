// Feature sets and related-record sets read from real-shaped query answers:
// the feature maximum, counts from object ids, aliases from fields, the
// geometry type taken from the first graphic, ownership of the graphics
// read across repeated reads and layer adoption, 64-bit dates and ids.
#include "layers_test_data.h"
#include "test_graphics.h"

#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/polyline.h"
#include "qt_api/related_record_set.h"
#include "qt_api/symbols/symbols.h"

#include <QPointer>

#include <iterator>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// Reads query and related-record answers into Graphic objects and checks their counts, references,
// attributes and lifetimes, and the text written from them. Two stored answers serve the broad
// tests; those about a single rule carry their JSON inline, often as a table of cases run in a
// loop. Written text is judged by parsing it with json_to_variant_map and writing it again with
// variant_map_to_json. Graphics that a set or group made itself are deleted with its contents
// unless a layer has taken them, so the lifetime tests hold them in QPointer.
QString query_answer() { return QString::fromUtf8(layers_test::read_data("query_answer.json")); }
QString related_records() { return QString::fromUtf8(layers_test::read_data("related_records.json")); }

SimpleMarkerSymbol marker() { return SimpleMarkerSymbol(Qt::red, 8); }

// A graphic without a name adds an empty text, so the list is as long as the graphics and an extra
// one cannot hide.
QStringList names_of(const QList<Graphic*>& graphics)
{
  QStringList names;
  for (const Graphic* g : graphics)
    names.append(g->attributeValue("NAME").toString());
  return names;
}

TEST(Feature_set, the_maximum_counts_non_empty_features_only)
{
  ASSERT_FALSE(query_answer().isEmpty());
  // 0 is a real maximum and reads nothing; -1 means no limit. With 2, the empty feature uses up no
  // place, so the reader goes past it to reach Sound.
  const struct {
    int maximum;
    QStringList names;
  } cases[] = {
      {0, {}},
      {2, {"Harbour", "Sound"}}, // the empty feature between them is skipped
      {-1, {"Harbour", "Sound", "Reef", "Bank", "Deep"}},
  };
  for (const auto& c : cases) {
    FeatureSet set;
    set.fromJson(query_answer(), c.maximum);
    EXPECT_EQ(names_of(set.graphics()), c.names) << "maximum " << c.maximum;
  }
}

TEST(Feature_set, reads_every_key_of_a_query_answer)
{
  FeatureSet set;
  // Before any reading the count is -1, which sets an unread set apart from an answer with nothing
  // to count, where it is 0.
  EXPECT_EQ(set.count(), -1);
  set.fromJson(query_answer());
  EXPECT_EQ(set.displayFieldName(), "NAME");
  EXPECT_EQ(set.geometryType(), GeometryType::Point);
  EXPECT_EQ(set.spatialReference().wkid(), 4326);
  EXPECT_EQ(set.objectIdFieldName(), "OBJECTID"); // from the field of type OID
  EXPECT_EQ(set.fields().size(), 4);
  // The object ids win over "count", and the third id does not fit 32 bits.
  EXPECT_EQ(set.objectIds(), (QList<qint64>{11, 12, 8589934592LL}));
  EXPECT_EQ(set.count(), 3);
  // No "fieldAliases": they come from the fields.
  EXPECT_EQ(set.fieldAliases().value("DEPTH").toString(), "Depth (m)");
  EXPECT_EQ(set.fieldAliases().size(), 4);
  EXPECT_EQ(set.graphics().first()->spatialReference().wkid(), 4326);
  // The text names the attributes of each graphic in sorted order and leaves out their values.
  EXPECT_EQ(set.toString(), "FeatureSet [displayFieldName=NAME, geometryType=wexoGeometryPoint, "
                            "spatialReference=4326, graphics={DEPTH,NAME,OBJECTID,SURVEYED}"
                            "{DEPTH,NAME,OBJECTID,SURVEYED}{DEPTH,NAME,OBJECTID,SURVEYED}"
                            "{DEPTH,NAME,OBJECTID,SURVEYED}{DEPTH,NAME,OBJECTID,SURVEYED}]");
}

TEST(Feature_set, count_and_aliases_follow_the_keys_present)
{
  // The number of object ids beats a "count" that disagrees, so 7 with five ids gives 5, and a
  // count that is no number gives 0. Aliases stated in the answer beat those of the fields:
  // "Given" wins over "Alpha".
  const struct {
    const char* json;
    int count;
    QMap<QString, QVariant> aliases;
  } cases[] = {
      {R"({"features": []})", 0, {}},
      {R"({"count": 7})", 7, {}},
      {R"({"count": "many"})", 0, {}},
      {R"({"count": 7, "objectIds": [1, 2, 3, 4, 5]})", 5, {}},
      {R"({"fields": [{"name": "A", "type": "wexoFieldTypeString", "alias": "Alpha"}],
           "fieldAliases": {"A": "Given"}})",
       0,
       {{"A", "Given"}}},
      {R"({"fields": [{"name": "A", "type": "wexoFieldTypeString", "alias": "Alpha"}]})", 0, {{"A", "Alpha"}}},
  };
  // A new set for each case, so that no count or alias from the one before can satisfy a check.
  for (const auto& c : cases) {
    FeatureSet set;
    set.fromJson(c.json);
    EXPECT_EQ(set.count(), c.count) << c.json;
    EXPECT_EQ(set.fieldAliases(), c.aliases) << c.json;
  }
}

TEST(Feature_set, written_text_reads_back_to_the_same_set_without_count)
{
  FeatureSet first;
  first.fromJson(query_answer());
  const QString written = first.toJson();
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, written));
  // The count is left out of the text. A set that has object ids gets it back from their number
  // when the text is read.
  EXPECT_FALSE(map.contains("count"));
  EXPECT_EQ(map.value("geometryType").toString(), "wexoGeometryPoint");
  EXPECT_EQ(map.value("objectIds").toList().last().toLongLong(), 8589934592LL);

  FeatureSet second;
  second.fromJson(written);
  // Comparing the second text with the first covers the members not checked one by one: whatever
  // was lost in reading or changed in writing would make the two differ.
  EXPECT_EQ(second.toJson(), written);
  EXPECT_EQ(second.toString(), first.toString());
  EXPECT_EQ(second.objectIds(), first.objectIds());
  EXPECT_EQ(second.graphics().at(2)->attributeValue("DEPTH").toDouble(), 1.25);
  EXPECT_EQ(second.graphics().at(2)->geometry().type(), GeometryType::Point);
}

// The set writes its text itself rather than through a variant tree; it
// must still be the text the variant writer gives for the same members:
// keys sorted (non-ASCII ones in UTF-16 order too), values escaped, the
// geometry in the set's reference, a missing part leaving no stray comma.
TEST(Feature_set, written_text_is_the_variant_writers_text_of_its_members)
{
  // These two names tell the sort orders apart. In UTF-16 the star starts with the unit D83D,
  // which is below FF21, so it comes first; by code point or by UTF-8 bytes it would come last.
  const QString star = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair
  const QString wide_a = QString::fromUtf8("\xEF\xBC\xA1");   // U+FF21
  // The attributes cover what writing can spoil: quotes, a backslash, a tab and a control
  // character, a number beyond 32 bits, and a text that already has quotes round it and must gain
  // escaped ones.
  Graphic plain(Point(10, 59, SpatialReference(4326)), Symbol());
  plain.setAttributes({{"b\"q", "say \"hi\"\\now"},
                       {"a\tb", 1},
                       {"Z", qlonglong(8589934592LL)},
                       {"quoted", "\"as is\""},
                       {"ctl", QString(QChar(1))}});
  Graphic non_ascii(Point(11, 60, SpatialReference(4326)), Symbol());
  non_ascii.setAttributes({{wide_a, 1}, {star, 2}, {"z", 3}, {QString::fromUtf8("\xC3\xA9"), 4.5}});
  Graphic no_geometry;
  no_geometry.setAttributes({{"only", "attributes"}});
  Graphic bare;
  Graphic marked(Point(12, 61, SpatialReference(4326)), marker());

  FeatureSet set;
  // The set's reference differs on purpose from the 4326 of the graphics, so their points have to
  // be projected on the way out.
  set.setSpatialReference(SpatialReference(3857));
  // The null entry stands in the middle, where a separator written too early or too late would
  // break the text. The entry with nothing to write tests the same further on.
  set.setGraphics({&plain, nullptr, &non_ascii, &no_geometry, &bare, &marked});
  const QString written = set.toJson();

  QVariantMap read;
  ASSERT_TRUE(json_to_variant_map(read, written)) << written.toStdString();
  // QVariantMap keeps its keys sorted, so writing the parsed map again gives the expected form.
  // Equal texts show that the set's own writer agrees on order, escapes and numbers.
  EXPECT_EQ(variant_map_to_json(read), written);

  const QVariantList features = read.value("features").toList();
  ASSERT_EQ(features.size(), 5); // the null entry is skipped
  const QVariantMap first = features.at(0).toMap();
  EXPECT_EQ(first.value("attributes").toMap().value("b\"q").toString(), "say \"hi\"\\now");
  EXPECT_EQ(first.value("attributes").toMap().value("ctl").toString(), QString(QChar(1)));
  const QVariantMap geometry = first.value("geometry").toMap();
  // Longitude 10 in Web Mercator is 10 times about 111319.49 metres, or 1113194.9; an unprojected
  // point would show 10.
  EXPECT_NEAR(geometry.value("x").toDouble(), 1113194.9, 0.1); // written in the set's reference
  // The set was given 3857 and the text says 102100, another number for the same Web Mercator
  // reference, so code that compares written ids must expect this one.
  EXPECT_EQ(geometry.value("spatialReference").toMap().value("wkid").toInt(), 102100);
  EXPECT_EQ(features.at(1).toMap().value("attributes").toMap().keys(),
            (QStringList{"z", QString::fromUtf8("\xC3\xA9"), star, wide_a}));
  // Parts that are absent are left out altogether. Attributes alone give an object with one
  // member, without an empty geometry or symbol beside it.
  EXPECT_EQ(variant_map_to_json(features.at(2).toMap()), R"({"attributes":{"only":"attributes"}})");
  // Nothing to write: the form services use for a feature without
  // geometry, since an empty object reads as no feature at all.
  EXPECT_EQ(variant_map_to_json(features.at(3).toMap()), R"({"geometry":null})");
  EXPECT_TRUE(features.at(4).toMap().contains("symbol"));
  EXPECT_FALSE(features.at(4).toMap().contains("attributes"));

  // A single feature writes the same object as it stands in the set.
  EXPECT_EQ(non_ascii.toJson(SpatialReference(3857)), variant_map_to_json(features.at(1).toMap()));
}

// The value form of a feature is the object its text form writes, member
// for member: projected geometry, attribute keys beyond ASCII, attributes
// alone, nothing at all and a symbol.
TEST(Feature_set, each_graphics_value_is_the_object_its_text_writes)
{
  Graphic projected(Point(10, 59, SpatialReference(4326)), Symbol());
  projected.setAttributes({{"b\"q", "say"}, {"Z", qlonglong(8589934592LL)}});
  Graphic non_ascii(Point(11, 60, SpatialReference(4326)), Symbol());
  non_ascii.setAttributes({{QString::fromUtf8("\xEF\xBC\xA1"), 1}, {"z", 3}});
  Graphic no_geometry;
  no_geometry.setAttributes({{"only", "attributes"}});
  Graphic bare;
  Graphic marked(Point(12, 61, SpatialReference(4326)), marker());
  for (const Graphic* graphic : {&projected, &non_ascii, &no_geometry, &bare, &marked}) {
    // Runs each graphic with an empty reference and with one that forces a projection, so the
    // value form and the text form must agree on both paths.
    for (const SpatialReference& sr : {SpatialReference(), SpatialReference(3857)}) {
      const QVariantMap value = graphic->toJsonValue(sr);
      // Holds for the bare graphic too: its value has one member, a null geometry, and is not an
      // empty map.
      EXPECT_FALSE(value.isEmpty());
      // The value goes through the variant writer and must give the same characters as the direct
      // writer. A change to one form therefore needs the same change in the other.
      EXPECT_EQ(variant_map_to_json(value), graphic->toJson(sr)) << graphic->toJson(sr).toStdString();
    }
  }
  EXPECT_TRUE(marked.toJsonValue().contains("symbol"));
  EXPECT_NEAR(projected.toJsonValue(SpatialReference(3857)).value("geometry").toMap().value("x").toDouble(), 1113194.9,
              0.1);
}

TEST(Feature_set, an_unset_geometry_type_is_written_from_the_first_graphic)
{
  Polyline line;
  line.startPath(Point(0, 0));
  line.lineTo(Point(0, 1));
  Graphic graphic(line, marker());
  FeatureSet set;
  // No geometry type is set here, so the writer has to look at the first graphic and finds a
  // polyline.
  set.setGraphics({&graphic});
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, set.toJson()));
  EXPECT_EQ(map.value("geometryType").toString(), "wexoGeometryPolyline");
  EXPECT_EQ(map.value("features").toList().size(), 1);

  FeatureSet empty;
  // With neither a type nor a graphic to take one from, the key is left out, not written with an
  // unknown type.
  EXPECT_EQ(empty.toJson(), "{}");
}

TEST(Feature_set, object_ids_are_built_once_from_the_object_id_attribute)
{
  Graphic a(Point(1, 1), marker()), b(Point(2, 2), marker());
  // This id is 2 to the power 33 plus 1, which a cut to 32 bits would turn into 1.
  a.setAttributes({{"FID", 8589934593LL}});
  b.setAttributes({{"FID", 7}});
  FeatureSet set;
  set.setGraphics({&a, &b});
  // The empty answer given before the field name is known is not remembered, as the next call does
  // build the list.
  EXPECT_TRUE(set.objectIds().isEmpty()); // no object-id field name yet
  set.setObjectIdFieldName("FID");
  EXPECT_EQ(set.objectIds(), (QList<qint64>{8589934593LL, 7}));
  // The list was built by the call above, so the new value 9 does not reach it and the id stays 7.
  // Attributes and the field name have to be in place before the ids are first asked for.
  b.setAttributeValue("FID", 9);
  EXPECT_EQ(set.objectIds(), (QList<qint64>{8589934593LL, 7}));
}

TEST(Feature_set, set_fields_keeps_dates_after_1970_whole)
{
  FeatureSet set;
  set.fromJson(query_answer());
  // Setting the set's own fields again changes no definition but converts the attribute values to
  // the field types, and that conversion is what the test is after.
  set.setFields(set.fields());
  const Graphic* harbour = set.graphics().first();
  // The value is far beyond a 32-bit int, so it comes through unharmed only if the conversion
  // works in 64 bits.
  EXPECT_EQ(harbour->attributeValue("SURVEYED").toLongLong(), 1700000000000LL);
  EXPECT_EQ(harbour->attributeValue("DEPTH").toDouble(), 4.5);
  EXPECT_EQ(set.graphics().at(1)->attributeValue("DEPTH").type(), QVariant::Double);
}

TEST(Feature_set, a_second_read_deletes_the_graphics_of_the_first_unless_a_layer_took_them)
{
  // Declared before the set and so destroyed after it: the layer is still there when the set lets
  // go of its graphics.
  layers_test::Test_graphics_layer layer;
  FeatureSet set;
  set.fromJson(query_answer());
  QPointer<Graphic> kept = set.graphics().at(0);
  QPointer<Graphic> dropped = set.graphics().at(1);
  // A result above 0 means the layer accepted the graphic. Without that, the checks on what
  // survives would say nothing.
  ASSERT_GT(layer.addGraphic(kept), 0);

  set.fromJson(query_answer());
  EXPECT_TRUE(dropped.isNull());
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(kept->graphicsLayer(), &layer);
  // Five again and not ten: a second reading replaces the graphics of a set, where a
  // related-record set adds to what it has.
  EXPECT_EQ(set.graphics().size(), 5);

  // Graphics handed in stay their owner's.
  Graphic mine(Point(0, 0), marker());
  // This graphic is on the stack, so deleting it in the next reading would be undefined behaviour.
  // The set has to tell graphics it made from those it was handed.
  set.setGraphics({&mine});
  set.fromJson("{}");
  EXPECT_TRUE(set.graphics().isEmpty());
  EXPECT_EQ(mine.attributes().size(), 0);
}

TEST(Feature_set, graphics_take_the_answers_reference_wherever_it_stands_unless_their_geometry_has_one)
{
  // In the first case the reference comes after the features, so it has to reach graphics whose
  // text was read before it. In the second, a geometry's own 3857 beats the answer's 4326, and the
  // next graphic still gets 4326. With no reference anywhere the id is -1.
  const struct {
    const char* json;
    QList<int> wkids;     // of each graphic, and of its geometry when it has one
    QList<bool> geometry; // whether each graphic has a geometry
  } cases[] = {
      {R"({"features": [{"geometry": {"x": 1, "y": 2}}], "spatialReference": {"wkid": 3857}})", {3857}, {true}},
      {R"({"spatialReference": {"wkid": 4326}, "features": [
           {"geometry": {"x": 1, "y": 2, "spatialReference": {"wkid": 3857}}}, {"geometry": {"x": 3, "y": 4}}]})",
       {3857, 4326},
       {true, true}},
      // A geometry the engine refuses leaves its feature without one, and
      // the features after it are read.
      {R"({"spatialReference": {"wkid": 4326}, "features": [
           {"attributes": {"A": 1}, "geometry": {"paths": 5}}, {"geometry": null},
           {"attributes": {"A": 3}, "geometry": {"x": 3, "y": 4}}]})",
       {4326, 4326, 4326},
       {false, false, true}},
      {R"({"features": [{"geometry": {"x": 1, "y": 2}}]})", {-1}, {true}},
  };
  for (const auto& c : cases) {
    FeatureSet set;
    set.fromJson(c.json);
    // A feature that says "geometry": null counts as a feature, unlike an empty object, so the
    // third case expects three graphics. The assert also keeps the indexing below in range.
    ASSERT_EQ(set.graphics().size(), c.wkids.size()) << c.json;
    for (int i = 0; i < c.wkids.size(); ++i) {
      const Graphic* graphic = set.graphics().at(i);
      EXPECT_EQ(graphic->spatialReference().wkid(), c.wkids[i]) << c.json << " graphic " << i;
      EXPECT_EQ(!graphic->geometry().isNull(), c.geometry[i]) << c.json << " graphic " << i;
      // A graphic without a geometry still carries the answer's reference, but there is no
      // geometry to ask for its own.
      if (c.geometry[i]) {
        EXPECT_EQ(graphic->geometry().spatialReference().wkid(), c.wkids[i]) << c.json << " graphic " << i;
      }
    }
  }
}

TEST(Feature_set, the_graphics_reference_stays_apart_from_the_set_and_from_each_other)
{
  layers_test::Test_graphics_layer layer;
  FeatureSet set;
  set.fromJson(query_answer());
  QPointer<Graphic> kept = set.graphics().at(0);
  Graphic* other = set.graphics().at(1);
  ASSERT_GT(layer.addGraphic(kept), 0);

  // Changes the reference after reading. The graphics got theirs while being read and are not
  // touched, so the other two still report 4326 below.
  set.setSpatialReference(SpatialReference(3857));
  // A new geometry brings its reference along and changes that of its own graphic alone.
  other->setGeometry(Point(1, 1, SpatialReference(3857)));
  EXPECT_EQ(other->spatialReference().wkid(), 3857);
  EXPECT_EQ(kept->spatialReference().wkid(), 4326);
  EXPECT_EQ(set.graphics().at(2)->geometry().spatialReference().wkid(), 4326);

  // A reference handed out is a copy: clearing it clears no graphic's.
  SpatialReference handed = kept->spatialReference();
  handed.clear();
  EXPECT_EQ(kept->spatialReference().wkid(), 4326);

  // A second answer in another reference gives the new graphics 3857, while the one the layer took
  // keeps the 4326 it was read with.
  set.fromJson(R"({"spatialReference": {"wkid": 3857}, "features": [{"geometry": {"x": 1, "y": 2}}]})");
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(kept->spatialReference().wkid(), 4326);
  EXPECT_EQ(set.graphics().first()->spatialReference().wkid(), 3857);
}

TEST(Feature_set, attribute_values_keep_their_json_kinds)
{
  FeatureSet set;
  set.fromJson(R"({"features": [{"attributes": {"I": 5, "L": 8589934592, "D": 0.5, "S": "x\u00e9", "T": true,
                   "N": null, "O": {"k": 1}, "A": [1, 2], "I": 6}}]})");
  ASSERT_EQ(set.graphics().size(), 1);
  const QVariantMap attributes = set.graphics().first()->attributes();
  const struct {
    const char* name;
    QVariant value;
  } cases[] = {
      {"I", 6}, // a repeated name: the later value
      {"L", qlonglong(8589934592LL)},
      {"D", 0.5},
      {"S", QString::fromUtf8("x\u00e9")},
      {"T", true},
      {"N", QVariant()},
      {"O", QVariant()}, // nested values have no attribute form
      {"A", QVariant()},
  };
  // Nine members are in the text and eight are expected, since the repeated "I" fills one place.
  EXPECT_EQ(attributes.size(), int(std::size(cases)));
  for (const auto& c : cases) {
    // value() gives an invalid variant for a missing name as well as for a null, so presence has
    // to be checked first. A null or nested value keeps its name and loses just its content.
    ASSERT_TRUE(attributes.contains(c.name)) << c.name;
    // QVariant compares numbers across types, so an int and a 64-bit value of the same size would
    // pass as equal. Comparing the types first shows that 6 stays an int and 8589934592 becomes a
    // long long.
    EXPECT_EQ(attributes.value(c.name).userType(), c.value.userType()) << c.name;
    EXPECT_EQ(attributes.value(c.name), c.value) << c.name;
  }
}

// A name or text that starts with a byte order mark holds it as its first
// character, in the answer's display field as in its attributes, and in a
// feature's own attributes set and read back.
TEST(Feature_set, attribute_names_and_texts_keep_a_leading_byte_order_mark)
{
  const QString mark(QChar(0xFEFF));
  FeatureSet set;
  // The escapes stand in a raw literal, so the marks come out of the JSON decoder.
  // QString::fromUtf8 skips one leading mark, and a text converted that way would lose its first
  // character; the value with two marks would come back with one.
  set.fromJson(
      R"({"displayFieldName": "\ufeffa", "features": [{"attributes": {"\ufeffa": "\ufeff\ufeffb", "c": "\ufeff"}}]})");
  EXPECT_EQ(set.displayFieldName(), mark + "a");
  ASSERT_EQ(set.graphics().size(), 1);
  const Graphic* read = set.graphics().first();
  EXPECT_EQ(read->attributes(), (QVariantMap{{mark + "a", mark + mark + "b"}, {"c", mark}}));
  EXPECT_EQ(read->attributeValue(mark + "a").toString(), mark + mark + "b");
  // The mark is part of the name, so a lookup without it finds nothing, even though the two names
  // look alike on screen.
  EXPECT_FALSE(read->attributeValue("a").isValid());

  Graphic made;
  made.setAttributeValue(mark + "x", mark + "y");
  made.setAttributeValue(mark + QString::fromUtf8("\u00e9"), 1);
  EXPECT_EQ(made.attributeNames(), (QStringList{mark + "x", mark + QString::fromUtf8("\u00e9")}));
  EXPECT_EQ(made.attributeValue(mark + "x").toString(), mark + "y");
  EXPECT_EQ(made.attributeValue(mark + QString::fromUtf8("\u00c9")).toInt(), 1); // names match in any case
}

TEST(Feature_set, attributes_that_are_no_object_read_as_none_and_the_answer_reads_on)
{
  FeatureSet set;
  // The first list holds an object with an "A", which must be passed over whole and not taken for
  // the attributes. Features with such attributes still count, so three are expected.
  set.fromJson(R"({"features": [{"attributes": [1, {"A": 2}], "geometry": {"x": 1, "y": 2}},
                   {"attributes": "text"}, {"attributes": {"A": 3}}]})");
  ASSERT_EQ(set.graphics().size(), 3);
  EXPECT_TRUE(set.graphics().at(0)->attributes().isEmpty());
  // The geometry stands after the refused attributes, so reading it shows that the reader found
  // the right place to go on.
  EXPECT_FALSE(set.graphics().at(0)->geometry().isNull());
  EXPECT_TRUE(set.graphics().at(1)->attributes().isEmpty());
  EXPECT_EQ(set.graphics().at(2)->attributeValue("A"), 3);
}

TEST(Feature_set, unreadable_text_reads_as_an_empty_answer)
{
  FeatureSet set;
  // Starts from a full set, so the loop shows that a failed reading clears what was there and does
  // not leave the earlier answer standing.
  set.fromJson(query_answer());
  QPointer<Graphic> earlier = set.graphics().at(0);
  // The first text breaks off after a readable count and feature. Neither is kept: the count is 0
  // and not 4. The second is valid JSON, but an array where an object is needed.
  for (const char* json : {R"({"count": 4, "features": [{"attributes": {"A": 1}}], )", "[1, 2]", "not json"}) {
    set.fromJson(json);
    EXPECT_TRUE(set.graphics().isEmpty()) << json;
    EXPECT_EQ(set.count(), 0) << json;
    EXPECT_TRUE(set.fields().isEmpty()) << json;
  }
  EXPECT_TRUE(earlier.isNull());
}

TEST(Related_record_set, reads_groups_and_appends_on_a_second_read)
{
  RelatedRecordSet set;
  set.fromJson(related_records());
  EXPECT_EQ(set.spatialReference().wkid(), 3857);
  // Here the geometry type is the answer's own text, while FeatureSet turns it into a GeometryType
  // value.
  EXPECT_EQ(set.geometryType(), "wexoGeometryPolygon");
  ASSERT_EQ(set.fields().size(), 2);
  const auto groups = set.relatedRecordGroups();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups.at(0).objectId(), 3);
  ASSERT_EQ(groups.at(0).graphics().size(), 2);
  EXPECT_EQ(groups.at(0).graphics().at(1)->attributeValue("OWNER").toString(), "Dahl");
  EXPECT_TRUE(set.toString().startsWith("Spatial reference id: 3857, Geometry Type: wexoGeometryPolygon, Fields: {"));

  // Reading again adds to the fields and groups, so the 2 of each become 4. A caller who wants one
  // answer alone needs a new set.
  set.fromJson(related_records());
  EXPECT_EQ(set.fields().size(), 4);
  EXPECT_EQ(set.relatedRecordGroups().size(), 4);
}

TEST(Related_record_group, object_ids_beyond_int_read_as_unknown)
{
  // -1 stands for an id that exists but does not fit an int, and 0 for one that is missing or no
  // number. 4294967338 is 4294967296 plus 42, so a plain cast would give a wrong id that looks
  // right; objectId64() still has the whole value.
  const struct {
    const char* json;
    int id;
    qint64 full_id;
  } cases[] = {
      {R"({"objectId": 42})", 42, 42},
      {R"({"objectId": 4294967338})", -1, 4294967338}, // would cut to 42
      {R"({"objectId": "x"})", 0, 0},
      {R"({})", 0, 0},
  };
  for (const auto& c : cases) {
    RelatedRecordGroup group;
    EXPECT_TRUE(group.isEmpty());
    group.fromJson(c.json);
    EXPECT_EQ(group.objectId(), c.id) << c.json;
    EXPECT_EQ(group.objectId64(), c.full_id) << c.json;
    // The text uses the int form, so it says -1 for the large id even though the full one is
    // known.
    EXPECT_EQ(group.toString(), "ObjectId: " + QString::number(c.id)) << c.json;
  }
  RelatedRecordGroup group;
  group.fromJson(R"({"objectId": 5, "relatedRecords": [{"attributes": {"A": 1}}]})");
  EXPECT_FALSE(group.isEmpty());
  group.clear();
  EXPECT_TRUE(group.isEmpty());
  // clear() goes back to -1, not to the 0 that reading a text without an id leaves.
  EXPECT_EQ(group.objectId(), -1);
}

TEST(Related_record_group, copies_own_clones_and_layers_keep_what_they_took)
{
  RelatedRecordGroup source;
  source.fromJson(R"({"objectId": 5, "relatedRecords": [{"attributes": {"A": 1}}, {"attributes": {"A": 2}}]})");
  {
    // The copy has graphics of its own. It ends with the block, and the source must still have
    // both of its graphics afterwards.
    RelatedRecordGroup copy(source);
    ASSERT_EQ(copy.graphics().size(), 2);
    EXPECT_NE(copy.graphics().at(0), source.graphics().at(0));
    EXPECT_EQ(copy.graphics().at(1)->attributeValue("A").toInt(), 2);
  }
  ASSERT_EQ(source.graphics().size(), 2);
  EXPECT_EQ(source.graphics().at(0)->attributeValue("A").toInt(), 1);

  layers_test::Test_graphics_layer layer;
  // Declared outside the block so that they can still be asked once the group is gone.
  QPointer<Graphic> taken;
  QPointer<Graphic> left;
  {
    // Works on a copy, so the two graphics are clones that the group must delete. The layer takes
    // the first, and when the group ends just the second goes with it.
    RelatedRecordGroup group(source);
    taken = group.graphics().at(0);
    left = group.graphics().at(1);
    ASSERT_GT(layer.addGraphic(taken), 0);
  }
  EXPECT_FALSE(taken.isNull());
  EXPECT_TRUE(left.isNull());
}

} // namespace
