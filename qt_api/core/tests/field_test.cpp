// Fields and domains as the services write them: the type tables, the
// domain kinds a "domain" object gives, "NaN" range ends, codes that stay
// what they were, and value conversions that fail instead of inventing a
// date.
#include "qt_api/field.h"
#include "qt_api/json_conversion.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Gavlin::Field;
using Gavlin::FieldType;

// Lets the tests compare JSON by key rather than by its text. QVariantMap sorts its keys, so
// keys() gives them in alphabetical order, whatever their order in the text.
QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  Gavlin::json_to_variant_map(map, json);
  return map;
}

// The two number columns differ for SmallInteger (2 and 33) and Single (6 and 38), so
// toVariantType() and toMetaType() cannot stand in for each other.
TEST(Field_types, names_and_qt_types)
{
  const struct {
    FieldType type;
    const char* name;
    int variant;
    int meta;
  } rows[] = {
      {FieldType::NoType, "", 0, 0},
      {FieldType::Integer, "wexoFieldTypeInteger", 2, 2},
      {FieldType::SmallInteger, "wexoFieldTypeSmallInteger", 2, 33},
      {FieldType::Single, "wexoFieldTypeSingle", 6, 38},
      {FieldType::Date, "wexoFieldTypeDate", 16, 16},
      {FieldType::ObjectId, "wexoFieldTypeOID", 4, 4},
      {FieldType::GlobalId, "wexoFieldTypeGlobalID", 30, 30},
      {FieldType::Raster, "wexoFieldTypeRaster", 70, 70},
      {FieldType::XML, "wexoFieldTypeXML", 1024, 1024},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Field::toWexoFieldType(row.type), row.name);
    EXPECT_EQ(Field::toVariantType(row.type), row.variant) << row.name;
    EXPECT_EQ(Field::toMetaType(row.type), row.meta) << row.name;
    // NoType is written as empty text, so it has no service name to look up.
    if (row.type != FieldType::NoType) {
      EXPECT_EQ(Field::toFieldType(row.name), row.type);
    }
  }
  // The lookup minds upper and lower case: the right letters in the wrong case give NoType.
  EXPECT_EQ(Field::toFieldType("WEXOFIELDTYPEOID"), FieldType::NoType);
  // Values forced in by a cast get the same answers as NoType, an empty name here and 0 below.
  EXPECT_EQ(Field::toWexoFieldType(static_cast<FieldType>(14)), "");
  EXPECT_EQ(Field::toVariantType(static_cast<FieldType>(-1)), 0);
}

TEST(Field, reads_the_domain_kind_the_object_holds)
{
  const struct {
    const char* domain;
    Gavlin::DomainType type;
  } rows[] = {
      {R"({"type": "INHERITED", "name": "d"})", Gavlin::DomainType::Inherited},
      {R"({"type": "codedValue", "name": "d", "codedValues": [{"code": "a", "name": "A"}]})",
       Gavlin::DomainType::CodedValue},
      // Both lists: the range, read last, wins.
      {R"({"type": "codedValue", "name": "d", "codedValues": [{"code": 1, "name": "A"}], "range": [1, 10]})",
       Gavlin::DomainType::Range},
  };
  for (const auto& row : rows) {
    Field field;
    // The domain's JSON goes in without quotes, so it becomes a nested object and not a string.
    field.fromJson(QStringLiteral(R"({"name": "f", "type": "wexoFieldTypeInteger", "domain": %1})").arg(row.domain));
    // Must stop the test when it fails, as the next lines go through the pointer.
    ASSERT_NE(field.domain(), nullptr) << row.domain;
    // The lists decide the kind over the "type" text: the last row says codedValue and still gives
    // Range.
    EXPECT_EQ(field.domain()->domainType(), row.type) << row.domain;
    EXPECT_EQ(field.domain()->domainName(), "d");
    // A copy holds a domain of its own.
    const Field copy = field;
    ASSERT_NE(copy.domain(), nullptr);
    // Different pointers with equal JSON show that the copy duplicated the domain instead of
    // sharing it.
    EXPECT_NE(copy.domain(), field.domain());
    EXPECT_EQ(copy.domain()->toJson(), field.domain()->toJson());
  }
}

TEST(Field, writes_only_what_it_has)
{
  Field field;
  field.fromJson(R"({"name": "POP", "alias": "Population", "type": "wexoFieldTypeDouble", "length": 0})");
  EXPECT_EQ(field.fieldType(), FieldType::Double);
  // A length of 0 and a missing domain are left out, so three keys remain, in sorted order.
  EXPECT_EQ(map_of(field.toJson()).keys(), (QStringList{"alias", "name", "type"}));
  // Unlike toJson(), the text form keeps the label of a domain that is not there.
  EXPECT_EQ(field.toString(), "Field: [ name: POP, alias: Population, fieldType: wexoFieldTypeDouble, Domain:  ]");
  field.clear();
  EXPECT_TRUE(field.isEmpty());
}

TEST(Range_domain, ends_and_their_text)
{
  Gavlin::RangeDomain fresh;
  const QVariantMap range = map_of(fresh.toJson()).value("range").toMap();
  // JSON has no number for NaN, so an end that is not set is written as the text "NaN".
  EXPECT_EQ(range.value("minValue").toString(), "NaN");
  EXPECT_EQ(range.value("maxValue").toString(), "NaN");

  Gavlin::RangeDomain read;
  read.fromJson(R"({"range": [1, 2, 3]})");
  // A range must be a pair: with three values neither end is taken, not even the first two.
  EXPECT_TRUE(std::isnan(read.minValue()));
  read.fromJson(R"({"range": [1, 10.5]})");
  EXPECT_EQ(read.minValue(), 1.0);
  EXPECT_EQ(read.maxValue(), 10.5);
  read.setDomainName("r");
  EXPECT_EQ(read.toString(), "RangeDomain: [ domainName:r, minValue:1, maxValue:10.5 ]");
}

TEST(Coded_value_domain, codes_keep_their_kind)
{
  Gavlin::CodedValueDomain domain;
  domain.fromJson(
      R"({"name": "c", "codedValues": [{"code": "x", "name": "X"}, {}, {"code": 2, "name": "Two"},
                                                    {"code": 2.7, "name": "Odd"}]})");
  const auto values = domain.codedValuesList();
  // The list has four entries but {} is skipped, so "Two" moves up to index 1. The test must stop
  // here on a wrong size, since the lines below index the list.
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0].first.type(), QVariant::String);
  // The type is checked apart from the value, because toInt() would also give 2 for a code stored
  // as a double or as text.
  EXPECT_EQ(values[1].first.type(), QVariant::Int);
  EXPECT_EQ(values[1].first.toInt(), 2);
  // A code with a fraction keeps it; turned into an int, 2.7 could not come back as 2.7.
  EXPECT_EQ(values[2].first.toDouble(), 2.7);
  EXPECT_EQ(domain.toString(), "CodedValueDomain(: [ domainName:c, codedValues:{x,X}{2,Two}{2.7,Odd} ]");
}

// convertValueType() changes the variant in place and returns whether that worked, so each case
// checks the result and then the variant itself.
TEST(Field, value_conversion)
{
  // Zero is a real date, the epoch, and must not be taken for a missing value.
  QVariant zero(0);
  ASSERT_TRUE(Field::convertValueType(zero, FieldType::Date));
  EXPECT_EQ(zero.toDateTime(), QDateTime::fromMSecsSinceEpoch(0));

  QVariant text(QStringLiteral("tomorrow"));
  EXPECT_FALSE(Field::convertValueType(text, FieldType::Date));
  // A failed conversion leaves the old value in place, so the caller can still use or show it.
  EXPECT_EQ(text.toString(), "tomorrow");

  QVariant number(QStringLiteral("12"));
  ASSERT_TRUE(Field::convertValueType(number, FieldType::Integer));
  EXPECT_EQ(number.type(), QVariant::Int);
  QVariant same(5);
  // An int already serves for SmallInteger; both integer types have variant type 2 in the table
  // above.
  EXPECT_TRUE(Field::convertValueType(same, FieldType::SmallInteger));
}

} // namespace
