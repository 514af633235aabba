// GUID text, row values read into attribute values and attribute values
// written into row values, and the feature-set JSON of a cursor.
#include "geodatabase_helpers.h"

#include "qt_api/internal/attribute_conversion.h"

#include "gdb_test_fixture.h"

#include "qt_api/feature_set.h"
#include "qt_api/json_conversion.h"

#include <QDateTime>
#include <QUuid>

using namespace Gavlin;

namespace {

// Expected texts from Python: '{' + str(uuid.UUID(text)).upper() + '}'.
TEST(Guid_text, accepts_the_hyphen_layout_with_or_without_braces)
{
  const std::pair<const char*, const char*> good[] = {
      {"{11111111-2222-4333-8444-555555555501}", "{11111111-2222-4333-8444-555555555501}"},
      {"a0b1c2d3-e4f5-4677-8899-aabbccddeeff", "{A0B1C2D3-E4F5-4677-8899-AABBCCDDEEFF}"},
      {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
      {"FFFFFFFF-ffff-FFFF-ffff-FFFFFFFFFFFF", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
  };
  for (const auto& g : good)
    EXPECT_EQ(uuid_to_text(text_to_uuid(g.first)), QString(g.second)) << g.first;
  for (const char* bad : {"", "{}", "a0b1c2d3e4f546778899aabbccddeeff", "{a0b1c2d3-e4f5-4677-8899-aabbccddeeff",
                          "a0b1c2d3-e4f5-4677-8899-aabbccddeeff}", "a0b1c2d3-e4f5-4677-8899-aabbccddeefg",
                          "a0b1c2d3e-4f5-4677-8899-aabbccddeeff", "urn:uuid:a0b1c2d3-e4f5-4677-8899-aabbccddeeff"})
    EXPECT_THROW(text_to_uuid(bad), std::runtime_error) << bad;
}

TEST(Variant_to_row_value, by_core_type)
{
  using gdb::Value_type;
  EXPECT_TRUE(variant_to_row_value(8, QVariant()).is_null());
  EXPECT_EQ(variant_to_row_value(1, 7).get_type(), Value_type::int16);
  EXPECT_EQ(static_cast<int>(variant_to_row_value(2, QString("12"))), 12);
  EXPECT_EQ(static_cast<long long>(variant_to_row_value(3, qlonglong(1) << 40)), 1LL << 40);
  EXPECT_EQ(variant_to_row_value(9, 5).get_type(), Value_type::int64);
  EXPECT_EQ(variant_to_row_value(5, 1.5).get_type(), Value_type::float32);
  EXPECT_DOUBLE_EQ(static_cast<double>(variant_to_row_value(6, 2.25)), 2.25);
  EXPECT_EQ(static_cast<std::string>(variant_to_row_value(8, QString::fromUtf8("Brønn"))), "Brønn");
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
  EXPECT_EQ(static_cast<Wexo_ostrel::Common::Date_time>(variant_to_row_value(7, moment)).to_unix_milliseconds(),
            1700000000123);
  EXPECT_EQ(static_cast<Wexo_ostrel::Common::Date_time>(variant_to_row_value(7, qlonglong(42))).to_unix_milliseconds(),
            42);

  const boost::uuids::uuid guid = text_to_uuid("a0b1c2d3-e4f5-4677-8899-aabbccddeeff");
  EXPECT_EQ(static_cast<boost::uuids::uuid>(variant_to_row_value(4, QString("{A0B1C2D3-E4F5-4677-8899-AABBCCDDEEFF}"))),
            guid);
  EXPECT_EQ(static_cast<boost::uuids::uuid>(
                variant_to_row_value(10, QVariant::fromValue(QUuid("{a0b1c2d3-e4f5-4677-8899-aabbccddeeff}")))),
            guid);
  // Anything but GUID text leaves the value as made; bad text is no GUID
  // and no error.
  for (const QVariant& value : {QVariant(7), QVariant(QString("not a guid")), QVariant(QString("{}"))}) {
    const gdb::Row_value row = variant_to_row_value(4, value);
    EXPECT_EQ(row.get_type(), gdb::Row_value().get_type()) << value.toString().toStdString();
  }
  EXPECT_TRUE(variant_to_row_value(12, 5).is_null());
}

// A number no 64-bit integer holds (a JSON number an answer or a caller
// gave) is no value for a 64-bit or date column: it is refused, and where it
// is converted unchecked it reads as 0, or as null (no date) for a date,
// rather than converted with undefined behaviour; a large number that fits
// is written as itself.
TEST(Variant_to_row_value, a_number_no_64_bit_column_holds_is_refused)
{
  for (const int type : {3, 7, 9}) {
    for (const double number : {1e300, -1e300, 9223372036854775808.0}) {
      EXPECT_FALSE(is_convertible_to_row_value(type, number)) << number << " as type " << type;
      const gdb::Row_value row = variant_to_row_value(type, number);
      if (type == 7)
        EXPECT_TRUE(row.is_null()) << number;
      else
        EXPECT_EQ(static_cast<long long>(row), 0) << number << " as type " << type;
    }
    EXPECT_TRUE(is_convertible_to_row_value(type, 4102444800000.0)) << type;
  }
  EXPECT_EQ(static_cast<long long>(variant_to_row_value(3, 4102444800000.0)), 4102444800000LL);
  EXPECT_EQ(
      static_cast<Wexo_ostrel::Common::Date_time>(variant_to_row_value(7, 4102444800000.0)).to_unix_milliseconds(),
      4102444800000LL);
}

// A number no int holds is no value for a 16- or 32-bit column: Qt reads
// 2^32 + 1 as 1, which fits either, so it was written as 1. Every number an
// int holds is taken or refused as before.
TEST(Variant_to_row_value, a_number_no_int_holds_is_refused_for_small_integer_columns)
{
  const struct {
    QVariant value;
    bool int16;
    bool int32;
  } cases[] = {
      {QVariant(4294967297.0), false, false},
      {QVariant(qlonglong(4294967297)), false, false},
      {QVariant(qlonglong(-4294967295)), false, false},
      {QVariant(QStringLiteral("4294967297")), false, false},
      {QVariant(1e300), false, false},
      {QVariant(2147483648.0), false, false},
      {QVariant(qlonglong(2147483647)), false, true},
      {QVariant(-2147483648.0), false, true},
      {QVariant(40000), false, true},
      {QVariant(32767.0), true, true},
      {QVariant(qlonglong(-32768)), true, true},
      {QVariant(QStringLiteral("12")), true, true},
      {QVariant(QStringLiteral("abc")), false, false},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string(c.value.typeName()) + " " + c.value.toString().toStdString();
    EXPECT_EQ(is_convertible_to_row_value(1, c.value), c.int16) << shown;
    EXPECT_EQ(is_convertible_to_row_value(2, c.value), c.int32) << shown;
    if (c.int32) {
      EXPECT_EQ(static_cast<int>(variant_to_row_value(2, c.value)), c.value.toInt()) << shown;
    }
  }
}

// A feature's attribute reaches the row as its QVariant would: the same
// refusals, the same column value, for every column type.
TEST(Attribute_to_row_value, reads_as_the_attributes_variant_would)
{
  using Variant = Wexo_ostrel::Map_renderer::Variant;
  const std::pair<const char*, Variant> values[] = {
      {"empty", Variant()},
      {"null", Variant(Variant::Null{})},
      {"int16", Variant(static_cast<short>(-7))},
      {"int32", Variant(5)},
      {"int32 beyond int16", Variant(40000)},
      {"int32 below int16", Variant(-40000)},
      {"int64", Variant(1LL << 40)},
      {"small int64", Variant(12LL)},
      {"uint32", Variant(7u)},
      {"double", Variant(2.5)},
      {"large double", Variant(1e10)},
      {"float", Variant(1.5f)},
      {"bool", Variant(true)},
      {"number text", Variant(std::string("12"))},
      {"text", Variant(std::string("abc"))},
      {"non-ASCII text", Variant(std::string("Br\xc3\xb8nn"))},
      {"not UTF-8", Variant(std::string("a\xff"))},
      {"GUID text", Variant(std::string("{A0B1C2D3-E4F5-4677-8899-AABBCCDDEEFF}"))},
      {"date", Variant(Variant::Date_wrapper{1700000000123.0})},
      {"date before 1970", Variant(Variant::Date_wrapper{-86400000.0})},
      {"far date", Variant(Variant::Date_wrapper{1e17})},
      {"uuid", Variant(text_to_uuid("a0b1c2d3-e4f5-4677-8899-aabbccddeeff"))},
  };
  for (int type = 0; type <= 14; ++type) {
    for (const auto& [name, value] : values) {
      const QVariant variant = from_core_value(value);
      const bool convertible = is_convertible_to_row_value(type, variant);
      gdb::Row_value row = gdb::Row_value(3);
      EXPECT_EQ(attribute_to_row_value(type, value, row), convertible) << name << " as type " << type;
      if (!convertible)
        continue;
      const gdb::Row_value expected = variant_to_row_value(type, variant);
      EXPECT_EQ(row.get_type(), expected.get_type()) << name << " as type " << type;
      if (!expected.is_null()) {
        EXPECT_TRUE(row == expected) << name << " as type " << type;
      }
    }
  }
}

class Row_values : public gdb_test::Wells_geodatabase {};

TEST_F(Row_values, rows_read_into_attribute_values)
{
  const auto connection = wells_->lock_connection();
  gdb::Cursor cursor = wells_->query(std::vector<long long>{1, 6});
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(row_value_to_variant(8, cursor["Name"]), QVariant(QString("north")));
  EXPECT_EQ(row_value_to_variant(1, cursor["Kind"]).userType(), QMetaType::Int);
  EXPECT_EQ(row_value_to_variant(9, cursor["OBJECTID"]), QVariant(qlonglong(1)));
  EXPECT_EQ(row_value_to_variant(6, cursor["Depth"]), QVariant(120.5));
  EXPECT_EQ(row_value_to_variant(10, cursor["GlobalID"]), QVariant(QString("{11111111-2222-4333-8444-555555555501}")));
  EXPECT_FALSE(row_value_to_variant(12, cursor["Shape"]).isValid());
  ASSERT_TRUE(cursor.next());
  EXPECT_FALSE(row_value_to_variant(8, cursor["Name"]).isValid());
}

// A stored text that starts with a byte order mark reads with it, as its
// first character, in an attribute value and in the feature-set text.
TEST_F(Row_values, a_leading_byte_order_mark_of_a_text_is_read)
{
  Wexo_ostrel::Common::JSON_parser page(
      R"({"objectIdFieldName": "OBJECTID", "features": [{"attributes": {"OBJECTID": 100, "Name": "\ufeff\ufeffnorth",
                   "GlobalID": "{11111111-2222-4333-8444-555555555599}"}, "geometry": {"x": 10, "y": 20}}]})");
  wells_->import_rows(page, false);
  const QString expected = QString(QChar(0xFEFF)) + QChar(0xFEFF) + "north";
  QString json;
  {
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = wells_->query(std::vector<long long>{100});
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(row_value_to_variant(8, cursor["Name"]).toString(), expected);
    gdb::Query_filter filter;
    filter.set_where_clause("OBJECTID = 100");
    gdb::Cursor rows = wells_->query(filter);
    json = cursor_to_feature_set_json(rows, false, "Shape", "wexoGeometryPoint", false, SpatialReference(4326));
  }
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, json));
  const QVariantList features = map.value("features").toList();
  ASSERT_EQ(features.size(), 1);
  EXPECT_EQ(features.at(0).toMap().value("attributes").toMap().value("Name").toString(), expected);
}

TEST_F(Row_values, feature_set_json_skips_guid_and_geometry_fields_and_reads_back)
{
  QString json;
  {
    const auto connection = wells_->lock_connection();
    gdb::Query_filter filter;
    filter.set_where_clause("OBJECTID IN (1, 2, 6)");
    gdb::Cursor cursor = wells_->query(filter);
    json = cursor_to_feature_set_json(cursor, true, "Shape", "wexoGeometryPoint", true, SpatialReference(4326));
  }
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, json));
  // The display field is given as the quoted empty text, which the map
  // writer takes as quoted already.
  EXPECT_TRUE(json.startsWith(R"({"displayFieldName":"",)")) << json.left(40).toStdString();
  EXPECT_EQ(map.value("displayFieldName").toString(), QString());
  EXPECT_EQ(map.value("objectIdFieldName").toString(), "OBJECTID");
  EXPECT_EQ(map.value("objectIds").toString(), "[1,2,6]");
  EXPECT_EQ(map.value("geometryType").toString(), "wexoGeometryPoint");
  QStringList names;
  for (const QVariant& field : map.value("fields").toList())
    names.append(field.toMap().value("name").toString());
  // Owner (a GUID), GlobalID and Shape are left out; the editor-tracking
  // columns are ordinary fields.
  EXPECT_EQ(names, (QStringList{"OBJECTID", "Name", "Kind", "Depth", "Status", "Drilled", "Creator", "Created",
                                "Editor", "Edited"}));
  const QVariantList features = map.value("features").toList();
  ASSERT_EQ(features.size(), 3);
  const QVariantMap first = features.at(0).toMap();
  EXPECT_EQ(first.value("attributes").toMap().value("Name").toString(), "north");
  EXPECT_FALSE(first.value("attributes").toMap().contains("GlobalID"));
  // The stored shape is snapped to the layer's coordinate grid.
  EXPECT_NEAR(first.value("geometry").toMap().value("x").toDouble(), 10, 1e-9);
  EXPECT_NEAR(first.value("geometry").toMap().value("y").toDouble(), 20, 1e-9);
  // Null columns are left out.
  EXPECT_FALSE(features.at(2).toMap().value("attributes").toMap().contains("Name"));

  FeatureSet set;
  set.fromJson(json);
  EXPECT_EQ(set.graphics().size(), 3);
  EXPECT_EQ(set.objectIdFieldName(), "OBJECTID");
}

TEST_F(Row_values, feature_set_json_without_geometry_or_ids)
{
  QString json;
  {
    const auto connection = wells_->lock_connection();
    gdb::Query_filter filter;
    gdb::Cursor cursor = wells_->query(filter);
    json = cursor_to_feature_set_json(cursor, false, "Shape", "wexoGeometryPoint", false, SpatialReference());
  }
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, json));
  EXPECT_FALSE(map.contains("geometryType"));
  EXPECT_FALSE(map.contains("objectIds"));
  const QVariantList features = map.value("features").toList();
  ASSERT_EQ(features.size(), 8);
  EXPECT_FALSE(features.at(0).toMap().contains("geometry"));
}

// The rows are written straight into the text; the readers and any cache
// of answers take it as the form the variant writer gives a feature set:
// keys in order, numbers, dates, nulls and geometry as a map of it writes.
TEST_F(Row_values, feature_set_json_is_written_as_its_variant_map_is)
{
  for (const bool with_geometry : {true, false}) {
    SCOPED_TRACE(with_geometry);
    QString json;
    {
      const auto connection = wells_->lock_connection();
      gdb::Query_filter filter;
      gdb::Cursor cursor = wells_->query(filter);
      json = cursor_to_feature_set_json(cursor, with_geometry, "Shape", "wexoGeometryPoint", with_geometry,
                                        SpatialReference(4326));
    }
    QVariantMap map;
    ASSERT_TRUE(json_to_variant_map(map, json));
    ASSERT_EQ(map.value("features").toList().size(), 8);
    EXPECT_EQ(json, variant_map_to_json(map));
  }
}

} // namespace
