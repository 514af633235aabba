// Fields, domains, feature types and templates as QML reads them: the rule
// that brings attribute values to their field's type (dates from
// milliseconds, a missing date kept missing), coded values rebuilt after a
// new JSON, domain kinds decided by the map's "type", and wrappers that are
// new at each read except a feature type's domains.
#include "declaring_test.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Features/qml_domain.h>
#include <TorvikRuntimeLib/Features/qml_domain_factory.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QDateTime>
#include <QQmlListReference>
#include <QSignalSpy>

#include <memory>

using namespace Quenfel_test;

namespace {

// convertValueType changes the value in place and returns whether it converted it. A false
// therefore covers two outcomes: the value already fits or needs no change, as with a date for a
// date field, or it cannot be converted, as with "abc" for an integer.
TEST(Quenfel_field_values, values_are_brought_to_their_fields_type)
{
  // 1,400,000,000,000 ms is 2014-05-13 16:53:20 UTC. The number does not fit in 32 bits, so the
  // row that passes it as milliseconds has to hold it as qint64.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'400'000'000'000, Qt::UTC);
  const struct {
    const char* name;
    QVariant value;
    QmlEnums::FieldType type;
    bool converted;
    // An invalid expected value is read together with the flag: with converted true the result
    // must be invalid, with converted false the value left behind is not checked.
    QVariant expected;
  } cases[] = {
      {"a date stays a date", when, QmlEnums::FieldTypeDate, false, when},
      {"0 is the epoch", 0, QmlEnums::FieldTypeDate, true, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)},
      {"milliseconds", qint64(1'400'000'000'000), QmlEnums::FieldTypeDate, true, when},
      {"a missing date stays missing", QVariant(), QmlEnums::FieldTypeDate, true, QVariant()},
      {"text to an integer", QStringLiteral("12"), QmlEnums::FieldTypeInteger, true, 12},
      {"text that is no number", QStringLiteral("abc"), QmlEnums::FieldTypeInteger, false, QVariant()},
      {"small integer", 3.0, QmlEnums::FieldTypeSmallInteger, true, 3},
      {"single", 2, QmlEnums::FieldTypeSingle, true, 2.0},
      {"object id", 7, QmlEnums::FieldTypeObjectId, true, qint64(7)},
      {"a geometry field leaves values", QStringLiteral("x"), QmlEnums::FieldTypeGeometry, false, QStringLiteral("x")},
  };
  for (const auto& c : cases) {
    QVariant value = c.value;
    EXPECT_EQ(QmlField::convertValueType(value, c.type), c.converted) << c.name;
    if (c.expected.isValid()) {
      EXPECT_EQ(value, c.expected) << c.name;
      // Equality alone is too weak, since QVariant compares numbers across types: a 3.0 left as a
      // double would equal the expected int 3. The type check also tells an object id's qint64
      // from a plain int.
      EXPECT_EQ(value.userType(), c.expected.userType()) << c.name;
    } else if (c.converted) {
      EXPECT_FALSE(value.isValid()) << c.name;
    }
  }
  EXPECT_EQ(QmlField::toVariantType(QmlEnums::FieldTypeGlobalId), QMetaType::QUuid);
  // The two mappings are not interchangeable. A small integer field has the meta type Short, yet
  // the table above expects its values to be converted to int.
  EXPECT_EQ(QmlField::toMetaType(QmlEnums::FieldTypeSmallInteger), QMetaType::Short);
  // A number that the mapping has no type for gives 0, which is QMetaType::UnknownType, so callers
  // can test for it.
  EXPECT_EQ(QmlField::toVariantType(static_cast<QmlEnums::FieldType>(14)), 0);
  QVariant untouched = 5;
  EXPECT_FALSE(QmlField::convertValueType(untouched, Gavlin::Field())) << "no field, no change";
}

const char* coded_field_json =
    R"({"name":"KIND","alias":"Kind","type":"wexoFieldTypeSmallInteger","editable":true,)"
    R"("domain":{"type":"codedValue","name":"Kinds","codedValues":[{"code":1,"name":"A"},{"code":2,"name":"B"}]}})";

TEST(Quenfel_field_values, a_fields_domain_is_a_new_wrapper_at_each_read_and_coded_values_follow_its_json)
{
  QmlField field;
  field.setJson(JsonUtility::toVariantMap(QString::fromLatin1(coded_field_json)));
  EXPECT_EQ(field.name(), QStringLiteral("KIND"));
  EXPECT_EQ(field.fieldType(), QmlEnums::FieldTypeSmallInteger);
  EXPECT_EQ(field.fieldTypeString(), QStringLiteral("wexoFieldTypeSmallInteger"));
  // Each read hands over a wrapper that the caller frees, so two reads need two owners.
  std::unique_ptr<QmlDomain> one(field.domain());
  std::unique_ptr<QmlDomain> two(field.domain());
  ASSERT_TRUE(one && two);
  EXPECT_NE(one.get(), two.get());

  // This is only a typed view of the wrapper that "one" owns. It must not be deleted, nor used
  // after "one" is gone.
  auto* coded = qobject_cast<QmlCodedValueDomain*>(one.get());
  ASSERT_NE(coded, nullptr);
  EXPECT_EQ(coded->domainType(), QmlEnums::DomainTypeCodedValue);
  const QVariantList expected{QVariantMap{{"code", 1}, {"name", "A"}}, QVariantMap{{"code", 2}, {"name", "B"}}};
  // Both sides are compared as JSON text, so the written form counts and not the QVariant type in
  // which each code is held.
  EXPECT_EQ(JsonUtility::toString(QVariantMap{{"v", coded->codedValues()}}),
            JsonUtility::toString(QVariantMap{{"v", expected}}));

  // The coded values have already been read once above, so a list kept from that read would show
  // up below as two old entries in place of the single "Z".
  QSignalSpy values(coded, &QmlCodedValueDomain::codedValuesChanged);
  coded->setJson(JsonUtility::toVariantMap(
      QStringLiteral(R"({"type":"codedValue","name":"Kinds","codedValues":[{"code":9,"name":"Z"}]})")));
  EXPECT_EQ(values.count(), 1);
  ASSERT_EQ(coded->codedValues().size(), 1);
  EXPECT_EQ(coded->codedValues().at(0).toMap().value("name").toString(), QStringLiteral("Z"));

  QSignalSpy name(coded, &QmlDomain::domainNameChanged);
  // Writing the name it already has must stay silent; only a different name is announced. Without
  // that check, a binding that writes the same value back would notify for nothing.
  coded->setDomainName(coded->domainName());
  EXPECT_EQ(name.count(), 0);
  coded->setDomainName(QStringLiteral("Other"));
  EXPECT_EQ(name.count(), 1);

  // Element wrappers outside a list stand for an empty value.
  QList<Gavlin::Field> fields{field.value()};
  QQmlListProperty<QmlField> list(nullptr, &fields, &QmlField::listCount, &QmlField::listAt);
  // The only entry is at 0, so -1 and 1 are the nearest indexes outside it on either side. The
  // wrapper is used without a null check because one is returned even there.
  for (int index : {-1, 1}) {
    std::unique_ptr<QmlField> outside(QmlField::listAt(&list, index));
    EXPECT_TRUE(outside->value().isEmpty()) << index;
  }
  std::unique_ptr<QmlField> inside(QmlField::listAt(&list, 0));
  EXPECT_EQ(inside->alias(), QStringLiteral("Kind"));
}

// The type name passed in only has to be that of some domain; the kind comes from the map.
// "RangeDomain" with a "codedValue" map makes a coded value domain, while "Field" makes nothing
// even though its map says "range".
TEST(Quenfel_field_values, the_maps_type_decides_the_domain_kind_exactly)
{
  // The match on "type" is exact, so "Range" makes nothing, and neither does a map without a type.
  // An inherited domain also needs its "domainName": the two inherited rows differ in that key
  // alone.
  const struct {
    const char* type_name;
    QVariantMap map;
    const char* made; // class name, or null
  } cases[] = {
      {"RangeDomain", {{"type", "codedValue"}, {"name", "n"}, {"codedValues", QVariantList{}}}, "QmlCodedValueDomain"},
      {"Domain", {{"type", "range"}, {"name", "r"}, {"range", QVariantList{1, 5}}}, "QmlRangeDomain"},
      {"Domain", {{"type", "Range"}}, nullptr},
      {"Domain", {{"name", "no type"}}, nullptr},
      {"InheritedDomain", {{"type", "inherited"}, {"domainName", "Parent"}}, "QmlInheritedDomain"},
      {"InheritedDomain", {{"type", "inherited"}}, nullptr},
      {"Field", {{"type", "range"}}, nullptr},
  };
  for (const auto& c : cases) {
    // No parent is passed, so the unique_ptr is the sole owner of the wrapper.
    std::unique_ptr<QmlDomain> domain(QmlDomainFactory::create(QString::fromLatin1(c.type_name), c.map, nullptr));
    if (!c.made) {
      EXPECT_EQ(domain, nullptr) << c.type_name;
      // A row that expects nothing ends here, because the checks below follow the pointer.
      continue;
    }
    ASSERT_NE(domain, nullptr) << c.type_name;
    EXPECT_STREQ(domain->metaObject()->className(), c.made);
    // Through the parent link, deleting the wrapper frees the domain too, so neither may be freed
    // separately.
    EXPECT_EQ(domain->rtDomain()->parent(), domain.get()) << "the wrapper owns the domain it made";
  }
  std::unique_ptr<QmlDomain> range(
      QmlDomain::create({{"type", "range"}, {"name", "r"}, {"range", QVariantList{1, 5}}}, nullptr));
  auto* typed = qobject_cast<QmlRangeDomain*>(range.get());
  ASSERT_NE(typed, nullptr);
  // The two entries of "range" are read by position: [1, 5] gives 1 as the minimum and 5 as the
  // maximum.
  EXPECT_EQ(typed->minValue(), 1);
  EXPECT_EQ(typed->maxValue(), 5);
  std::unique_ptr<QmlInheritedDomain> inherited(qobject_cast<QmlInheritedDomain*>(
      QmlDomainFactory::create(QStringLiteral("Domain"), {{"type", "inherited"}, {"domainName", "Parent"}}, nullptr)));
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ(inherited->domainName(), QStringLiteral("Parent"));
  // Type names are matched with their case as well, so the lower-case spelling is no domain.
  EXPECT_TRUE(QmlDomainFactory::isDomain(QStringLiteral("CodedValueDomain")));
  EXPECT_FALSE(QmlDomainFactory::isDomain(QStringLiteral("codedvaluedomain")));
}

TEST(Quenfel_field_values, a_feature_types_domains_are_the_same_wrappers_and_its_templates_are_listed)
{
  // The inherited domain here has no "domainName". QmlDomainFactory::create makes nothing from
  // such a map, but the feature type still lists a wrapper for it under "KIND".
  const QString json =
      QStringLiteral(R"({"id":"1","name":"Road","domains":{"KIND":{"type":"inherited"}},)"
                     R"("templates":[{"name":"New road","description":"d","drawingTool":"wexoFeatureEditToolLine",)"
                     R"("prototype":{"attributes":{"KIND":1}}}]})");
  QmlFeatureType type;
  type.setJson(JsonUtility::toVariantMap(json));
  EXPECT_EQ(type.featureTypeId(), QStringLiteral("1"));
  EXPECT_EQ(type.name(), QStringLiteral("Road"));
  const QVariantMap first = type.domains();
  const QVariantMap again = type.domains();
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first.value("KIND").value<QmlDomain*>(), again.value("KIND").value<QmlDomain*>());
  // The wrappers are children of the feature type and die with it. Unlike those from
  // QmlField::domain, they must not be put in a unique_ptr.
  EXPECT_EQ(first.value("KIND").value<QmlDomain*>()->parent(), &type);

  QQmlListProperty<QmlFeatureTemplate> templates = type.templates();
  ASSERT_EQ(templates.count(&templates), 1);
  // A template's wrapper, by contrast, is the caller's to free.
  std::unique_ptr<QObject> entry(templates.at(&templates, 0));
  auto* feature_template = qobject_cast<QmlFeatureTemplate*>(entry.get());
  ASSERT_NE(feature_template, nullptr);
  EXPECT_EQ(feature_template->name(), QStringLiteral("New road"));
  EXPECT_EQ(feature_template->drawingTool(), QmlEnums::DrawingToolLine);
  // The template makes a round trip, from wrapper to JSON text to map and back to a value, and has
  // to keep its name on the way.
  const Gavlin::FeatureTemplate read =
      QmlFeatureTemplate::fromVariantMap(JsonUtility::toVariantMap(feature_template->toJsonString()));
  EXPECT_EQ(read.name(), QStringLiteral("New road"));
}

class Quenfel_domain_declarations : public Declaring_test {};

TEST_F(Quenfel_domain_declarations, a_fields_new_json_replaces_all_it_held)
{
  // The parentheses make the braces an object literal; with unquoted keys they could be read as a
  // block of statements.
  std::unique_ptr<QmlField> field = declare<QmlField>(
      QStringLiteral("Field { json: ({name: 'N', alias: 'A', type: 'wexoFieldTypeString', length: 5, editable: true,"
                     "               domain: {type: 'range', name: 'R', range: [1, 2]}}) }"));
  ASSERT_TRUE(field);
  // The fields are joined into one text in a fixed order, with the field type as its number: 6 for
  // the string type here, 5 for the date type below. In the second text the missing alias leaves
  // nothing between two commas, and the length and editable flag are back at 0 and false.
  EXPECT_EQ(eval(field.get(), "[name, alias, fieldType, length, isEditable, domain.maxValue].join(',')").toString(),
            QStringLiteral("N,A,6,5,true,2"));
  // Nothing of the field before is left: a domain it had is no domain of
  // the new one.
  EXPECT_EQ(eval(field.get(), "json = {name: 'M', type: 'wexoFieldTypeDate'};"
                              "[name, alias, fieldType, length, isEditable, domain === null].join(',')")
                .toString(),
            QStringLiteral("M,,5,0,false,true"));
  // The JSON written back has to leave the key out altogether; a "domain" written as null would
  // fail here.
  EXPECT_FALSE(eval(field.get(), "JSON.stringify(json)").toString().contains(QStringLiteral("domain")));
}

TEST_F(Quenfel_domain_declarations, qml_creates_each_domain_kind_and_not_the_base)
{
  std::unique_ptr<QmlRangeDomain> range =
      declare<QmlRangeDomain>(QStringLiteral("RangeDomain { json: {\"type\": \"range\", \"name\": \"r\", "
                                             "\"range\": [2, 4]} }"));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->maxValue(), 4);
  QString errors;
  // The creation is meant to fail, so the test goes through create() and keeps the error text. The
  // null result alone would not tell a refused type from a mistake in the QML.
  std::unique_ptr<QObject> base(create(*engine_, imports_ + QStringLiteral("Domain {}"), &errors));
  EXPECT_FALSE(base);
  EXPECT_TRUE(errors.contains(QStringLiteral("The Torvik type Domain is not creatable"))) << errors.toStdString();
}

} // namespace
