// Feature-service layer descriptions read from recorded layer JSON, and
// the relationships of a table read from its stored description.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_service_info.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/relationship.h"
#include "qt_api/time_info.h"

#include "layers_test_data.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;

namespace {

// A missing key gives an invalid variant, whose toList() is empty, so a key left out of the
// expected file compares equal to an empty list. An element that is no number becomes 0.
QList<int> ints_of(const QVariant& value)
{
  QList<int> list;
  for (const QVariant& element : value.toList())
    list.append(element.toInt());
  return list;
}

// Works like ints_of() for texts: the order is kept and a missing key gives an empty list.
QStringList texts_of(const QVariant& value)
{
  QStringList list;
  for (const QVariant& element : value.toList())
    list.append(element.toString());
  return list;
}

// Each entry of expected.json names a recorded layer file and the values it should give. The
// descriptions are checked against that file, not against values written here.
TEST(Feature_layer_info, recorded_layers_read_as_jq_reads_them)
{
  QVariantList expected;
  ASSERT_TRUE(json_array_to_variant_list(expected, QString(),
                                         QString::fromUtf8(layers_test::read_data("layer_info/expected.json"))));
  // An exact count, since the loop below would pass without checking anything if the list were
  // empty.
  ASSERT_EQ(expected.size(), 3);
  for (const QVariant& entry : expected) {
    const QVariantMap want = entry.toMap();
    const QString file = want.value("file").toString();
    // Names the recorded file in each failure message of this round.
    SCOPED_TRACE(file.toStdString());
    FeatureLayerInfo info;
    info.fromJson(QString::fromUtf8(layers_test::read_data("layer_info/" + file)), "https://127.0.0.1/x");
    // A key missing from the entry reads as 0, which is also the id of a description that was
    // given none.
    EXPECT_EQ(info.featureLayerId(), want.value("id").toInt());
    EXPECT_EQ(info.name(), want.value("name").toString());
    EXPECT_EQ(info.type(), want.value("type").toString());
    EXPECT_EQ(info.parentLayerId(), want.value("parentLayerId").toInt());
    EXPECT_EQ(info.subLayerIds(), ints_of(want.value("subLayerIds")));
    // Names are gathered in the order of the description, so the comparison below checks order as
    // well as content.
    QStringList field_names;
    for (const Field& field : info.fields())
      field_names.append(field.name());
    EXPECT_EQ(field_names, texts_of(want.value("fieldNames")));
    QList<int> relationship_ids;
    for (const LayerRelationship& relationship : info.relationships())
      relationship_ids.append(relationship.layerId());
    // What layerId() answers is held against the file's "relationshipIds".
    EXPECT_EQ(relationship_ids, ints_of(want.value("relationshipIds")));
    QStringList template_names;
    for (const FeatureTemplate& feature_template : info.templates())
      template_names.append(feature_template.name());
    EXPECT_EQ(template_names, texts_of(want.value("templateNames")));
    EXPECT_EQ(info.capabilities(), want.value("capabilities").toString());
    EXPECT_EQ(info.isHasAttachments(), want.value("hasAttachments").toBool());
    // The url is not part of the recorded text; it is the one handed to fromJson().
    EXPECT_EQ(info.url(), "https://127.0.0.1/x");
  }
}

TEST(Feature_layer_info, point_layer_names_its_system_fields_as_the_field_list_spells_them)
{
  FeatureLayerInfo info;
  info.fromJson(QString::fromUtf8(layers_test::read_data("layer_info/point_layer.json")), QString());
  // "objectIdField" says OBJECTID, but the field of the object-id type is FID.
  EXPECT_EQ(info.objectIdField(), "FID");
  EXPECT_EQ(info.displayField(), "NAME");
  EXPECT_EQ(info.globalIdField(), "GlobalID");
  EXPECT_EQ(info.typeIdField(), "Status");
  // The look-up ignores case and the field found keeps the spelling of the list: "fid" finds
  // "FID".
  EXPECT_EQ(info.field("fid").name(), "FID");
  EXPECT_EQ(info.field("GLOBALID").name(), "GlobalID");
  // An unknown name gives an empty Field by value, so callers test isEmpty() and not a pointer.
  EXPECT_TRUE(info.field("no such field").isEmpty());
  EXPECT_EQ(info.geometryType(), GeometryType::Point);
  EXPECT_FALSE(info.isAllowGeometryUpdates());
  EXPECT_TRUE(info.isSupportsStatistics());
  EXPECT_TRUE(info.hasM());
  EXPECT_TRUE(info.isDefaultZEnabled());
  EXPECT_DOUBLE_EQ(info.defaultZ(), 12.5);
  EXPECT_DOUBLE_EQ(info.minScale(), 50000);
  EXPECT_EQ(info.definitionExpression(), "STATUS <> 9");
  EXPECT_EQ(info.editFieldInfo().creatorField(), "Creator");
  EXPECT_TRUE(info.ownershipBasedAccessControlForFeatures().isAllowOthersToUpdate());
  EXPECT_FALSE(info.extent().isEmpty());
  // The drawing info is a pointer that stays null when the text has none; without it the check of
  // the renderer would say little.
  ASSERT_NE(info.drawingInfo(), nullptr);
  EXPECT_NE(info.renderer(), nullptr);

  // The later of two types with id 2 stays; ids sort as text.
  const QList<FeatureType> types = info.subTypes();
  // Two types are left although id 2 was given twice, and this guards the at() calls. As text "10"
  // comes before "2", because '1' sorts before '2'.
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types.at(0).featureTypeId(), "10");
  EXPECT_EQ(types.at(1).featureTypeId(), "2");
  EXPECT_EQ(info.subType("2").name(), "In service");
  // Ids are compared as texts and not as numbers, so "02" does not find "2".
  EXPECT_TRUE(info.subType("02").isEmpty());
  // toString() is empty even for a description that was read in full, so it is no use for
  // comparing two of them; described() below serves for that.
  EXPECT_EQ(info.toString(), QString());
}

TEST(Feature_layer_info, texts_that_are_no_object_read_as_an_empty_object)
{
  // An empty object, no text at all, an array and a damaged file must all end in the same state.
  // The name "broken.json" only marks the round that loads its text from the file.
  for (const char* text : {"{}", "", "[1, 2]", "broken.json"}) {
    SCOPED_TRACE(text);
    const QString json = QString(text) == "broken.json"
                             ? QString::fromUtf8(layers_test::read_data("layer_info/broken.json"))
                             : QString(text);
    // A new description for each round, because a read keeps some values of the one before, as the
    // next test shows.
    FeatureLayerInfo info;
    info.fromJson(json, QString());
    EXPECT_EQ(info.featureLayerId(), 0);
    EXPECT_EQ(info.parentLayerId(), 0);
    // Editing geometry is allowed unless the text forbids it, so the default is true, unlike the
    // zeros and empty lists around it.
    EXPECT_TRUE(info.isAllowGeometryUpdates());
    EXPECT_TRUE(info.fields().isEmpty());
    EXPECT_TRUE(info.subTypes().isEmpty());
    EXPECT_TRUE(info.templates().isEmpty());
    EXPECT_TRUE(info.relationships().isEmpty());
    EXPECT_TRUE(info.name().isEmpty());
    EXPECT_EQ(info.drawingInfo(), nullptr);
  }
}

TEST(Feature_layer_info, values_read_only_from_a_present_key_survive_a_later_read)
{
  FeatureLayerInfo info;
  info.fromJson(QString::fromUtf8(layers_test::read_data("layer_info/point_layer.json")), "https://127.0.0.1/a");
  // Kept so that the check after the second read can tell the same object from a new one with
  // equal content.
  DrawingInfo* drawing = info.drawingInfo();
  // This text lacks most keys and comes with an empty url. What is checked next is which values
  // such a read leaves alone and which it resets.
  info.fromJson(R"({"id": 4, "displayField": "nothing like it"})", QString());
  EXPECT_FALSE(info.isAllowGeometryUpdates());
  // The pointer handed out earlier is still the current one: a read without "drawingInfo" does not
  // replace the object.
  EXPECT_EQ(info.drawingInfo(), drawing);
  EXPECT_FALSE(info.extent().isEmpty());
  // An empty url does not overwrite the one already held.
  EXPECT_EQ(info.url(), "https://127.0.0.1/a");
  // No fields now: a display field that names none stays as read.
  EXPECT_EQ(info.displayField(), "nothing like it");
  // The field list, by contrast, is emptied by a text without "fields", and the look-up by name
  // goes with it.
  EXPECT_TRUE(info.fields().isEmpty());
  EXPECT_TRUE(info.field("NAME").isEmpty());
}

TEST(Feature_layer_info, a_clone_owns_its_drawing_and_time_info)
{
  // Held by pointer so that the original can be destroyed before the copy is examined.
  auto original = std::make_unique<FeatureLayerInfo>();
  original->fromJson(QString::fromUtf8(layers_test::read_data("layer_info/point_layer.json")), QString());
  // Adds a time info to what the first read gave; the drawing info stays, as this text does not
  // mention it.
  original->fromJson(R"({"timeInfo": {"startTimeField": "Installed"}})", QString());
  ASSERT_NE(original->drawingInfo(), nullptr);
  ASSERT_NE(original->timeInfo(), nullptr);
  std::unique_ptr<FeatureLayerInfo> copy(original->clone(nullptr));
  // Different addresses show that both objects were copied and not shared.
  EXPECT_NE(copy->drawingInfo(), original->drawingInfo());
  EXPECT_NE(copy->timeInfo(), original->timeInfo());
  // From here on a copy that still pointed into the original would be reading freed memory.
  original.reset();
  ASSERT_NE(copy->drawingInfo(), nullptr);
  EXPECT_NE(copy->renderer(), nullptr);
  EXPECT_EQ(copy->timeInfo()->startTimeField(), "Installed");
}

// Everything a description answers, as text to compare.
QStringList described(const FeatureLayerInfo& info)
{
  QStringList d;
  // Each line becomes "name=value", such as "parent=3", so a failed comparison shows which value
  // differs. All values go through QVariant's text form.
  auto add = [&d](const char* what, const QVariant& value) { d.append(QString(what) + '=' + value.toString()); };
  add("id", info.featureLayerId());
  add("name", info.name());
  add("type", info.type());
  add("visible", info.isDefaultVisibility());
  add("parent", info.parentLayerId());
  QStringList sub_layers;
  for (int id : info.subLayerIds())
    sub_layers.append(QString::number(id));
  // Joined by hand, because a QVariant holding a QList<int> has no text form and would compare
  // equal whatever the ids were.
  add("subLayers", sub_layers.join(','));
  add("extent", GeometryEngine::geometryToJson(info.extent()));
  add("minScale", info.minScale());
  add("maxScale", info.maxScale());
  add("display", info.displayField());
  // A null pointer is written as "none", which keeps it apart from an object that is there but
  // empty.
  add("drawing", info.drawingInfo() ? info.drawingInfo()->toJson() : "none");
  add("geometryType", static_cast<int>(info.geometryType()));
  add("objectId", info.objectIdField());
  add("globalId", info.globalIdField());
  add("typeId", info.typeIdField());
  add("attachments", info.isHasAttachments());
  // Type and domain get lines of their own beside the field's JSON, so a difference in them shows
  // even where toJson() does not carry it.
  for (const Field& field : info.fields()) {
    add("field", field.toJson());
    add("fieldType", static_cast<int>(field.fieldType()));
    add("domain", field.domain() ? field.domain()->toJson() : "none");
  }
  // Asks the look-up by name as well as the list. In a layer without such a field the name is
  // empty, the same for both ways of reading.
  add("lookup", info.field("label").name());
  for (const FeatureType& sub_type : info.subTypes())
    add("subType", sub_type.toJson());
  add("definition", info.definitionExpression());
  for (const FeatureTemplate& feature_template : info.templates())
    add("template", feature_template.toJson());
  for (const LayerRelationship& relationship : info.relationships())
    add("relationship", relationship.toString());
  add("capabilities", info.capabilities());
  add("geometryUpdates", info.isAllowGeometryUpdates());
  add("versioned", info.isDataVersioned());
  add("time", info.timeInfo() ? info.timeInfo()->toString() : "none");
  add("creationField", info.editFieldInfo().creationDateField());
  add("rollback", info.isSupportsRollbackOnFailureParameter());
  add("statistics", info.isSupportsStatistics());
  add("advanced", info.isSupportsAdvancedQueries());
  add("zEnabled", info.isDefaultZEnabled());
  add("z", info.defaultZ());
  add("hasZ", info.hasZ());
  add("hasM", info.hasM());
  return d;
}

// A layer's text and the same layer already parsed, as a service
// description hands it over, read by the two ways in must agree: the text
// is read in one pass straight into the description.
TEST(Feature_layer_info, text_and_parsed_layer_read_alike)
{
  // The files differ in kind, covering mixed value types, a point layer, a table and a group
  // layer, so that both ways in meet different sets of keys.
  for (const char* file :
       {"mixed_values.json", "point_layer.json", "table_with_relationships.json", "group_layer.json"}) {
    SCOPED_TRACE(file);
    const QString text = QString::fromUtf8(layers_test::read_data(QString("layer_info/") + file));
    QVariantMap layer;
    ASSERT_TRUE(json_to_variant_map(layer, text));
    FeatureServiceInfo service;
    // The parsed way in is reached through a service description, so the layer is wrapped as the
    // only entry of its "layers" list.
    service.fromVariantMap(QVariantMap{{"layers", QVariantList{layer}}}, "https://127.0.0.1/s");
    // Guards the at(0) below.
    ASSERT_EQ(service.layers().size(), 1);

    FeatureLayerInfo info;
    // The url given here is empty while the service has one. That does no harm, as described()
    // leaves the url out.
    info.fromJson(text, QString());
    EXPECT_EQ(described(info), described(*service.layers().at(0)));
  }
}

TEST(Feature_layer_info, mixed_values_read_as_variants_convert)
{
  FeatureLayerInfo info;
  info.fromJson(QString::fromUtf8(layers_test::read_data("layer_info/mixed_values.json")), QString());
  EXPECT_EQ(info.featureLayerId(), 7);
  EXPECT_EQ(info.name(), "12");
  EXPECT_EQ(info.parentLayerId(), 3);
  EXPECT_EQ(info.subLayerIds(), (QList<int>{1, 2, 4}));
  EXPECT_FALSE(info.isAllowGeometryUpdates());
  // The later "fields" wins; a bare text entry is an empty field.
  ASSERT_EQ(info.fields().size(), 14);
  // The entry keeps its place as an empty field instead of being skipped, so the positions of the
  // fields after it do not shift.
  EXPECT_TRUE(info.fields().at(2).isEmpty());
  // Read after the list in the text, yet the object-id typed field wins.
  EXPECT_EQ(info.objectIdField(), "FID");
  // Found as "LABEL" though the list spells it "Label"; the result is a copy that does not depend
  // on later reads.
  const Field label = info.field("LABEL");
  EXPECT_EQ(label.name(), "Label");
  EXPECT_EQ(label.length(), 40);
  EXPECT_TRUE(label.isEditable());
  // 2.5 rounds as a variant's number does.
  const Field kind = info.field("KIND");
  EXPECT_EQ(kind.length(), 3);
  // The cast gives null for another kind of domain as well as for none, so the ASSERT below covers
  // both.
  auto* kinds = qobject_cast<CodedValueDomain*>(kind.domain());
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(kinds->codedValues().size(), 4);
  EXPECT_EQ(info.field("DEPTH").domain()->domainType(), DomainType::Range);
  EXPECT_EQ(info.field("ZONE").domain()->domainType(), DomainType::Inherited);
  // The field settles on a single kind of domain, and here it is the range.
  EXPECT_EQ(info.field("BOTH").domain()->domainType(), DomainType::Range);
  // Having no domain is told by a null pointer, not by an empty domain object, so callers have to
  // test domain() before using it.
  EXPECT_EQ(info.field("EMPTY").domain(), nullptr);
  EXPECT_EQ(info.field("ODD").domain()->domainName(), "Later");
  EXPECT_EQ(info.field("NOTLIST").domain(), nullptr);
  EXPECT_EQ(info.globalIdField(), "globalID");
}

// isEmpty() tells whether anything was read, not whether there is content: an empty object already
// ends the empty state.
TEST(Relationship, default_and_read_values)
{
  Relationship relationship;
  EXPECT_TRUE(relationship.isEmpty());
  // The id is -1 before any read, which differs from the 0 that a text without an id gives below.
  EXPECT_EQ(relationship.toString(), "Relationship [id=-1, name=]");
  relationship.fromJson("{}", nullptr);
  EXPECT_FALSE(relationship.isEmpty());
  EXPECT_EQ(relationship.relationshipId(), 0);
  EXPECT_EQ(relationship.relatedTableId(), 0);
  // clear() goes back to the state before any read, so the next fromJson() starts afresh.
  relationship.clear();
  EXPECT_TRUE(relationship.isEmpty());

  relationship.fromJson(R"({"id": 4, "name": "Inspector", "keyField": "INSP_ID", "relatedTableId": 9,
                            "cardinality": "wexoRelCardinalityOneToMany", "role": "wexoRelRoleOrigin",
                            "composite": true})",
                        nullptr);
  EXPECT_EQ(relationship.toString(), "Relationship [id=4, name=Inspector]");
  EXPECT_EQ(relationship.keyField(), "INSP_ID");
  EXPECT_EQ(relationship.cardinality(), RelationshipCardinality::OneToMany);
  EXPECT_EQ(relationship.role(), RelationshipRole::Origin);
  EXPECT_TRUE(relationship.isComposite());
  // Null was passed along with the text, and no geodatabase is made up for it.
  EXPECT_EQ(relationship.geodatabase(), nullptr);
}

// Tells three things apart for each key: a known text sets the value, an unknown one resets it,
// and a missing or empty one leaves it alone.
TEST(Relationship, wire_texts_compare_without_case_and_missing_keys_keep_the_value)
{
  // One second read, with the state expected after it.
  struct Case {
    const char* json;
    RelationshipCardinality cardinality;
    RelationshipRole role;
    bool composite;
  };
  // Each case is read over a relationship that was ManyToMany,
  // Destination and composite.
  const Case cases[] = {
      {R"({"cardinality": "WEXORELCARDINALITYONETOMANY"})", RelationshipCardinality::OneToMany,
       RelationshipRole::Destination, true},
      {R"({"cardinality": "wexoRelCardinalityOneToOne", "role": "WexoRelRoleOrigin"})",
       RelationshipCardinality::OneToOne, RelationshipRole::Origin, true},
      {R"({"cardinality": "OneToMany", "role": "origin"})", RelationshipCardinality::NoCardinality,
       RelationshipRole::NoRole, true},
      {R"({"cardinality": "", "composite": false})", RelationshipCardinality::ManyToMany, RelationshipRole::Destination,
       false},
      {R"({"composite": "false"})", RelationshipCardinality::ManyToMany, RelationshipRole::Destination, false},
      {"{}", RelationshipCardinality::ManyToMany, RelationshipRole::Destination, true},
  };
  // "OneToMany" without its prefix is an unknown text and gives NoCardinality, while an empty
  // cardinality counts as missing and leaves ManyToMany. The text "false" reads as the boolean
  // false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Relationship relationship;
    // The first read sets all three values away from their unset state, so that a kept value can
    // be told from one that was reset.
    relationship.fromJson(R"({"cardinality": "wexoRelCardinalityManyToMany",
                              "role": "wexoRelRoleDestination", "composite": true})",
                          nullptr);
    // Read into the same object on purpose: a new one would have nothing to keep.
    relationship.fromJson(c.json, nullptr);
    EXPECT_EQ(relationship.cardinality(), c.cardinality);
    EXPECT_EQ(relationship.role(), c.role);
    EXPECT_EQ(relationship.isComposite(), c.composite);
  }
}

TEST(Relationship, copies_are_independent_and_a_moved_from_one_is_empty)
{
  Relationship first;
  first.fromJson(R"({"id": 2, "name": "Owner"})", nullptr);
  Relationship second(first);
  // Overwrites the copy only; the checks below expect the first one to hold id 2 and "Owner"
  // still.
  second.fromJson(R"({"id": 5, "name": "Other"})", nullptr);
  Relationship third;
  third = first;
  // Clearing the assigned copy must not reach back into its source either.
  third.clear();
  EXPECT_EQ(first.relationshipId(), 2);
  EXPECT_EQ(first.name(), "Owner");
  EXPECT_EQ(second.relationshipId(), 5);
  EXPECT_TRUE(third.isEmpty());

  // The new object takes over id 5. The source must then be empty, which is more than the valid
  // but unspecified state the standard library promises for its own types.
  Relationship moved(std::move(second));
  EXPECT_EQ(moved.relationshipId(), 5);
  EXPECT_TRUE(second.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
  // A moved-from relationship can be assigned to again and is then an ordinary copy.
  second = first;
  EXPECT_EQ(second.name(), "Owner");
}

} // namespace
