// Service JSON to variants and back, ServiceError, and the classification
// that drives the connection state machine.
#include "qt_api/json_conversion.h"
#include "qt_api/service_error.h"

#include "common/json_parser.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

using namespace Gavlin;

namespace {

int classify(const char* json)
{
  QVariantMap map;
  json_to_variant_map(map, QString::fromUtf8(json));
  return classify_service_response(map);
}

// The writer's output must read back as JSON with the same value.
QVariant reread(const QString& json)
{
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(("{\"v\":" + json + "}").toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  return doc.toVariant().toMap().value(QStringLiteral("v"));
}

} // namespace

TEST(Service_classification, answers_map_to_event_codes)
{
  const struct {
    const char* json;
    int code;
  } cases[] = {
      {R"({"layers":[]})", 3},
      {R"({"error":{"message":"x"}})", 8},
      {R"({"error":{"code":200}})", 4},
      {R"({"error":{"code":401}})", 1},
      {R"({"error":{"code":499}})", 1},
      {R"({"error":{"code":498}})", 2},
      {R"({"error":{"code":400,"details":["unauthorized access"]}})", 1},
      {R"({"error":{"code":400,"details":["Invalid username or password."]}})", 4},
      {R"({"error":{"code":400,"details":["x","'password' must be specified"]}})", 4},
      {R"({"error":{"code":400,"details":["'USERNAME' must be specified"]}})", 4},
      {R"({"error":{"code":400,"details":["Unable to complete operation."]}})", 0},
      {R"({"error":{"code":400,"details":[]}})", 0},
      {R"({"error":{"code":400}})", 0},
      {R"({"error":{"code":500,"details":[]}})", 3},
      // Codes no int holds are no code we know, not one they wrap onto.
      {R"({"error":{"code":4294967496}})", 3},
      {R"({"error":{"code":4294967794.0}})", 3},
      {R"({"error":{"code":-4294966896,"details":["Unauthorized Access"]}})", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.json), c.code) << c.json;
}

TEST(Service_error, reads_message_description_and_joined_details)
{
  ServiceError error;
  error.fromJson(R"({"error":{"code":498,"message":"Invalid token.","details":[]}})");
  EXPECT_EQ(error.code(), 498);
  EXPECT_EQ(error.message(), "Invalid token.");
  EXPECT_TRUE(error.details().isEmpty());

  error.fromJson(R"({"error":{"code":400,"description":"Bad","details":["one","two"]}})");
  EXPECT_EQ(error.message(), "Bad");
  EXPECT_EQ(error.details(), "one two");

  error.fromJson(R"({"layers":[]})");
  EXPECT_TRUE(error.isEmpty());
}

TEST(Service_error, only_a_top_level_error_object_counts)
{
  struct Case {
    const char* json;
    int code;
  };
  const Case cases[] = {
      {R"({"features":[{"attributes":{"error":{"code":1}}}],"error":{"code":7}})", 7},
      {R"({"features":[{"attributes":{"error":{"code":1}}}]})", -1},
      {R"({"error":{"code":1},"error":{"code":2}})", 2},
      {R"({"error":"text"})", -1},
      {R"({"error":{"code":5}, "features":[1,2)", -1},
      {R"({"features":[1,2, "error":{"code":5}})", -1},
      {R"({"error":{"code":5)", -1},
      {R"([{"error":{"code":5}}])", -1},
      {"", -1},
      // A byte order mark that starts a name is its first character, so
      // the name is not "error".
      {"{\"\xEF\xBB\xBF"
       "error\":{\"code\":7}}",
       -1},
  };
  for (const Case& c : cases) {
    ServiceError error;
    error.fromJson(c.json);
    EXPECT_EQ(error.code(), c.code) << c.json;
  }
}

// An error member is an error whatever its code: a code no int holds, like
// a null or a text one, reads as 0 (no known code), never as the -1 of no
// error, which would let callers take the answer for a success, nor as the
// code it wraps onto (2^32 + 400 is no 400).
TEST(Service_error, an_error_whose_code_no_int_holds_is_still_an_error)
{
  struct Case {
    const char* json;
    int code;
  };
  const Case cases[] = {
      {R"({"error":{"code":4294967696}})", 0},
      {R"({"error":{"code":4294967696,"message":"","details":[]}})", 0},
      {R"({"error":{"code":1e300}})", 0},
      {R"({"error":{"code":-4294967296.0}})", 0},
      {R"({"error":{"code":null}})", 0},
      {R"({"error":{"code":"x"}})", 0},
      {R"({"error":{"code":2147483647}})", 2147483647},
      {R"({"error":{"code":-2147483648}})", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    ServiceError error;
    error.fromJson(c.json);
    EXPECT_EQ(error.code(), c.code) << c.json;
    EXPECT_FALSE(error.isEmpty()) << c.json;
  }
}

TEST(Service_response, classifying_the_text_reads_as_the_whole_map_would)
{
  const char* texts[] = {
      R"({"error":{"code":498}})",
      R"({"features":[{"error":{"code":498}}],"error":{"code":401}})",
      R"({"error":{"code":400,"details":["Unauthorized Access"]}})",
      R"({"error":{}})",
      R"({"a":1})",
      "{}",
      "[1,2]",
      R"({"a":[1,2)",
      R"({"a":1,"error":{"code":498)",
      "",
      "{\"\xEF\xBB\xBF"
      "error\":{\"code\":498}}",
  };
  for (const char* text : texts) {
    QVariantMap map;
    json_to_variant_map(map, text);
    EXPECT_EQ(classify_service_text(text), map.isEmpty() ? 0 : classify_service_response(map)) << text;
  }
}

TEST(Service_error, writes_code_details_message_in_key_order)
{
  EXPECT_EQ(ServiceError(400, "m", "d").toJson(), R"({"error":{"code":400,"details":"d","message":"m"}})");
  EXPECT_EQ(ServiceError().toJson(), R"({"error":{"code":-1,"details":"","message":""}})");
  // The time-out error applications compare keeps its spelling.
  const QString timeout =
      ServiceError(-1, "Timeout occured", "A timeout occured while waiting for user input.").toJson();
  EXPECT_TRUE(timeout.contains("\"Timeout occured\""));
}

// A byte order mark inside a string is a character of it (U+FEFF), however
// many start the string and whether escaped or not; Qt's text decoding takes
// a leading one for a header, which the readers must not do to names or
// values, or what they write would read back otherwise.
TEST(Json_reading, keeps_byte_order_marks_that_start_names_and_values)
{
  const QByteArray bom("\xEF\xBB\xBF");
  const QString mark(QChar(0xFEFF));
  struct Case {
    QByteArray text;
    QVariantMap expected;
  };
  const Case cases[] = {
      {"{\"t\":\"" + bom + "\\u00e9 map\"}", {{"t", mark + QString::fromUtf8("\u00e9 map")}}},
      {"{\"" + bom + bom + "n\":[\"" + bom + "\",\"\\ufeff" + bom + "\"]}",
       {{mark + mark + "n", QVariantList{mark, mark + mark}}}},
      {"{\"" + bom + "error\":{\"code\":7},\"r\":[{\"\\ufeffa\":1}]}",
       {{mark + "error", QVariantMap{{"code", 7}}}, {"r", QVariantList{QVariantMap{{mark + "a", 1}}}}}},
  };
  for (const Case& c : cases) {
    const std::string text = c.text.toStdString();
    QVariantMap from_bytes;
    ASSERT_TRUE(json_utf8_to_variant_map(from_bytes, text)) << text;
    EXPECT_EQ(from_bytes, c.expected) << text;
    QVariantMap from_text;
    ASSERT_TRUE(json_to_variant_map(from_text, QString::fromUtf8(c.text))) << text;
    EXPECT_EQ(from_text, c.expected) << text;
    QVariantMap back;
    ASSERT_TRUE(json_to_variant_map(back, variant_map_to_json(from_bytes))) << text;
    EXPECT_EQ(back, c.expected) << text;
    for (auto i = c.expected.begin(); i != c.expected.end(); ++i) {
      QVariant member;
      EXPECT_TRUE(json_member_to_variant(member, QString::fromUtf8(c.text), i.key())) << text;
      EXPECT_EQ(member, i.value()) << text;
    }
  }
}

TEST(Json_reading, reads_nested_values_with_their_types)
{
  QVariantMap map;
  ASSERT_TRUE(
      json_to_variant_map(map, R"({"a":[{"x":1},{"y":2.5}],"b":{"c":true,"d":null},"e":"t","big":9000000000})"));
  const QVariantList list = map.value("a").toList();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toMap().value("x").userType(), QMetaType::Int);
  EXPECT_DOUBLE_EQ(list[1].toMap().value("y").toDouble(), 2.5);
  EXPECT_TRUE(map.value("b").toMap().value("c").toBool());
  EXPECT_FALSE(map.value("b").toMap().value("d").isValid());
  EXPECT_EQ(map.value("e").toString(), "t");
  EXPECT_EQ(map.value("big").userType(), QMetaType::LongLong);
}

TEST(Json_reading, refuses_malformed_and_non_object_documents)
{
  const char* bad[] = {
      R"({"a":1 "b"})", // garbage after a value
      R"([{"a":1}])",   // must open an object
      R"("text")",      R"({"a":)", "",
  };
  for (const char* text : bad) {
    QVariantMap map;
    EXPECT_FALSE(json_to_variant_map(map, QString::fromUtf8(text))) << text;
  }
}

// Members in or out of key order, a later duplicate replacing an earlier
// one, and a member nested too deep: the members read before it stay, the
// one too deep does not, even where it would have replaced an earlier one.
TEST(Json_reading, members_in_any_order_and_up_to_one_too_deep)
{
  const std::string too_deep = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
  const struct {
    std::string text;
    bool complete;
    const char* kept; // the members read, as JSON text
  } cases[] = {
      {R"({"a":1,"b":2,"c":3})", true, R"({"a":1,"b":2,"c":3})"},
      {R"({"c":3,"a":1,"b":2})", true, R"({"a":1,"b":2,"c":3})"},
      {R"({"a":1,"a":2})", true, R"({"a":2})"},
      {R"({"b":1,"a":2,"b":3})", true, R"({"a":2,"b":3})"},
      {R"({"a":1,"b":{"c":[1,"x"]},"b":"y"})", true, R"({"a":1,"b":"y"})"},
      {R"({"a":1,"b":)" + too_deep + R"(,"c":3})", false, R"({"a":1})"},
      {R"({"b":1,"a":)" + too_deep + "}", false, R"({"b":1})"},
      {R"({"a":1,"a":)" + too_deep + "}", false, R"({"a":1})"},
  };
  for (const auto& c : cases) {
    QVariantMap map;
    EXPECT_EQ(json_utf8_to_variant_map(map, c.text), c.complete) << c.text.substr(0, 20);
    EXPECT_EQ(map, QJsonDocument::fromJson(c.kept).object().toVariantMap()) << c.text.substr(0, 20);
  }
}

TEST(Json_reading, nesting_is_bounded)
{
  auto nested = [](int depth) {
    QString text;
    for (int i = 0; i < depth; ++i)
      text += "{\"a\":";
    text += "1";
    for (int i = 0; i < depth; ++i)
      text += "}";
    return text;
  };
  QVariantMap map;
  EXPECT_TRUE(json_to_variant_map(map, nested(max_json_depth)));
  map.clear();
  EXPECT_FALSE(json_to_variant_map(map, nested(max_json_depth + 1)));
  map.clear();
  EXPECT_FALSE(json_to_variant_map(map, nested(100000))); // no stack overflow
}

// Names and strings as QJsonDocument reads them across many objects of one
// document: more distinct names than the reader keeps texts for, in turn, so
// that every kept text is replaced; names with escapes, long names, names that
// differ only at the end; and empty names and strings, which read as empty
// (not null) texts.
TEST(Json_reading, names_and_strings_across_many_objects)
{
  QStringList names;
  for (int i = 0; i < 40; ++i)
    names.append(QStringLiteral("name_%1").arg(i));
  names << QString(40, 'n') + "1" << QString(40, 'n') + "2"
        << "tab\\tname"
        << "\\u00c5land"
        << "quote\\\"d"
        << "";
  QString text = "{\"objects\":[";
  for (int o = 0; o < 30; ++o) {
    if (o)
      text += ',';
    text += '{';
    for (int k = 0; k < names.size(); ++k) {
      if (k)
        text += ',';
      const QString& name = names[(k + o) % names.size()];
      text += '"' + name + "\":\"" + (k % 7 ? name + QString::number(o) : QString()) + '"';
    }
    text += '}';
  }
  text += "]}";
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, text));
  const QVariantList expected = QJsonDocument::fromJson(text.toUtf8()).object().value("objects").toVariant().toList();
  const QVariantList read = map.value("objects").toList();
  ASSERT_EQ(expected.size(), 30);
  ASSERT_EQ(read.size(), expected.size());
  for (int o = 0; o < read.size(); ++o) {
    const QVariantMap got = read[o].toMap();
    const QVariantMap want = expected[o].toMap();
    ASSERT_EQ(got.keys(), want.keys()) << "object " << o;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
      const QVariant value = got.value(it.key());
      EXPECT_EQ(value.userType(), QMetaType::QString);
      EXPECT_EQ(value.toString(), it.value().toString()) << "object " << o;
      EXPECT_FALSE(value.toString().isNull()) << "object " << o;
    }
  }
  EXPECT_TRUE(read[0].toMap().contains(QString()));
}

// A member's string value that repeats from one object to the next reads
// as the same text; each value must still be the one its own object holds:
// values that differ only at the end, are prefixes of the last, are empty,
// are escaped forms of the last, are null or numbers in between, are longer
// than the reader keeps, or belong to a member whose kept slot another name
// took in between (more names than the reader keeps).
TEST(Json_reading, repeated_member_values_read_as_each_object_holds_them)
{
  const QString long_text(300, 'x');
  const QStringList owners = {"ann",           "ann",           "anna",          "an",     "",
                              "ann",           "a\\u006en",     "a\\\"n",        "a\\\"n", "ann",
                              long_text + "1", long_text + "1", long_text + "2", "ann"};
  QString text = "{\"objects\":[";
  for (int o = 0; o < owners.size(); ++o) {
    if (o)
      text += ',';
    text += "{\"owner\":\"" + owners[o] + "\",\"type\":";
    // Not every object's type is a text.
    text += o % 4 == 1 ? QStringLiteral("true") : o % 4 == 2 ? QStringLiteral("7") : QStringLiteral("\"Web Map\"");
    // Other names (more than are kept) between one object's "owner" and
    // the next, in some objects only.
    if (o % 3 == 2)
      for (int k = 0; k < 20; ++k)
        text += QStringLiteral(",\"other_%1\":\"%2\"").arg(k).arg(owners[(o + k) % owners.size()]);
    text += ",\"inner\":{\"owner\":\"" + owners[(o + 1) % owners.size()] + "\"}";
    text += ",\"tags\":[\"" + owners[o] + "\",\"roads\"]}";
  }
  text += "]}";
  const QVariantList expected = QJsonDocument::fromJson(text.toUtf8()).object().value("objects").toVariant().toList();
  ASSERT_EQ(expected.size(), owners.size());

  // Through a text held in memory and through a stream, whose views do not
  // outlive their tokens.
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, text));
  Wexo_ostrel::Common::JSON_parser stream_parser(std::make_shared<std::istringstream>(text.toStdString()));
  stream_parser.next_token();
  QVariant streamed;
  ASSERT_TRUE(json_value_to_variant(stream_parser, streamed));
  const struct {
    const char* label;
    QVariantList read;
  } reads[] = {{"in memory", map.value("objects").toList()}, {"streamed", streamed.toMap().value("objects").toList()}};
  for (const auto& r : reads) {
    ASSERT_EQ(r.read.size(), expected.size()) << r.label;
    for (int o = 0; o < r.read.size(); ++o) {
      EXPECT_EQ(r.read[o], expected[o]) << r.label << ", object " << o;
      const QVariant owner = r.read[o].toMap().value("owner");
      EXPECT_EQ(owner.userType(), QMetaType::QString) << r.label << ", object " << o;
      EXPECT_FALSE(owner.toString().isNull()) << r.label << ", object " << o;
    }
  }
}

// A list member read as blocks holds what the map reader's list holds:
// each block is its object's members in key order, one per name (the last
// wins), with room for the members its reader adds; a list that holds
// anything but objects, and any other value of the member, is read into the
// map as usual. The oracle is QJsonDocument's reading of the same text.
TEST(Json_reading, a_list_of_records_read_as_blocks_holds_what_the_list_holds)
{
  const std::string too_deep = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
  const struct {
    std::string text;
    bool complete;
    bool as_blocks;
    const char* kept; // the document without repeated names (null: the text itself)
  } cases[] = {
      {R"({"num":2,"results":[{"a":1,"b":"x"},{"a":2,"c":[1,{"d":false}]}],"total":9})", true, true, nullptr},
      {R"({"results":[{"c":3,"a":1,"b":2},{"b":1,"a":2,"b":3,"a":4}]})", true, true,
       R"({"results":[{"a":1,"b":2,"c":3},{"a":4,"b":3}]})"},
      {R"({"results":[{"a":1,"b":2,"c":3},{"a":1,"b":2,"a":5},{"a":1,"c":1,"b":2},{"a":0,"b":0,"c":0,"d":0}]})", true,
       true, R"({"results":[{"a":1,"b":2,"c":3},{"a":5,"b":2},{"a":1,"b":2,"c":1},{"a":0,"b":0,"c":0,"d":0}]})"},
      {R"({"results":[{"a":1,"b":2,"c":3},{"c":1,"b":2}]})", true, true,
       R"({"results":[{"a":1,"b":2,"c":3},{"b":2,"c":1}]})"},
      {R"({"results":[{},{"a":{"b":[true,false]}}]})", true, true, nullptr},
      {R"({"results":[]})", true, true, nullptr},
      {R"({"results":[{"a":1},2,{"b":3}]})", true, false, nullptr},
      {R"({"results":["a",{"b":3}]})", true, false, nullptr},
      {R"({"results":{"a":1}})", true, false, nullptr},
      {R"({"results":7})", true, false, nullptr},
      {R"({"z":1,"results":[{"a":1}],"results":5})", true, false, R"({"results":5,"z":1})"},
      {R"({"results":5,"results":[{"a":1}]})", true, true, R"({"results":[{"a":1}]})"},
      {R"({"other":[{"a":1}]})", true, false, nullptr},
      {R"({"results":[{"a":1},{"a":)" + too_deep + "}]}", false, false, nullptr},
  };
  for (const auto& c : cases) {
    QVariantMap map;
    Json_block_list list;
    list.name = QStringLiteral("results");
    list.spare = 1;
    ASSERT_EQ(json_utf8_to_variant_map(map, c.text, list), c.complete) << c.text.substr(0, 60);
    if (!c.complete)
      continue;
    EXPECT_EQ(list.read, c.as_blocks) << c.text;
    if (list.read) {
      EXPECT_TRUE(map.contains(list.name)) << c.text;
      EXPECT_TRUE(map.value(list.name).isNull()) << c.text;
      QVariantList records;
      for (const Json_block& block : qAsConst(list.blocks)) {
        QVariantMap record;
        for (int m = 0; m < block.size(); ++m) {
          if (m > 0) {
            EXPECT_LT(block[m - 1].key, block[m].key) << c.text;
          }
          record.insert(block[m].key, block[m].value);
        }
        EXPECT_GE(block.capacity(), block.size() + 1) << c.text;
        records.append(record);
      }
      map.insert(list.name, records);
    } else {
      EXPECT_TRUE(list.blocks.isEmpty()) << c.text;
    }
    const QByteArray kept = c.kept != nullptr ? QByteArray(c.kept) : QByteArray::fromStdString(c.text);
    EXPECT_EQ(map, QJsonDocument::fromJson(kept).object().toVariantMap()) << c.text;
  }
}

TEST(Json_reading, reads_an_array_into_a_list)
{
  QVariantList list;
  ASSERT_TRUE(json_array_to_variant_list(list, "array", R"([1,"two",[3],{"four":4}])"));
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[2].toList().value(0).toInt(), 3);
  EXPECT_EQ(list[3].toMap().value("four").toInt(), 4);
  QVariantList bad;
  EXPECT_FALSE(json_array_to_variant_list(bad, "array", R"([1,)"));
}

TEST(Json_writing, variants_as_json_text)
{
  const struct {
    QVariant value;
    const char* json;
  } cases[] = {
      {QVariant(), "null"},
      {QVariant(42), "42"},
      {QVariant(true), "true"},
      {QVariant(2.5), "2.5"},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), "null"},
      {QVariant(std::numeric_limits<double>::infinity()), "null"},
      {QVariant(QString("plain")), "\"plain\""},
      {QVariant(QString("\"quoted\"")), "\"quoted\""},
      {QVariant(QString("a\\b")), "\"a\\\\b\""},
      {QVariant(QString("say \"hi\"")), "\"say \\\"hi\\\"\""},
      {QVariant(QString("line\nbreak")), "\"line\\nbreak\""},
      {QVariant(QString("\"a\"b\"")), "\"\\\"a\\\"b\\\"\""}, // not one literal: escaped whole
      {QVariant(QString("\"")), "\"\\\"\""},
      {QVariant(QVariantList{1, "x"}), "[1,\"x\"]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(variant_to_json(c.value), c.json) << c.json;
  EXPECT_EQ(variant_to_json(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)).front(), '"');
}

TEST(Json_writing, output_is_valid_json_for_hostile_strings)
{
  const QString texts[] = {QString("\"a\"b\""), QString("\"\t\""), QString("\\\""), QString(QChar(1)),
                           QString("\"x\\\"")};
  for (const QString& text : texts) {
    const QVariant back = reread(variant_to_json(text));
    if (!(text.startsWith('"') && text.endsWith('"') && text.size() > 1)) {
      EXPECT_EQ(back.toString(), text);
    }
  }
  QVariantMap map;
  map.insert("k\"ey", 1);
  map.insert("b", QVariantMap{{"c", QVariantList{}}});
  EXPECT_EQ(variant_map_to_json(QVariantMap()), "{}");
  EXPECT_EQ(reread(variant_map_to_json(map)).toMap().value("k\"ey").toInt(), 1);
}

TEST(Json_writing, round_trip_keeps_the_tree)
{
  const QString text = R"({"a":[1,2,{"b":"c"}],"d":{"e":false,"f":null},"g":-3.25})";
  QVariantMap map;
  ASSERT_TRUE(json_to_variant_map(map, text));
  EXPECT_EQ(variant_map_to_json(map), text);
}

// Writing a value straight from the parser gives the text the variant path
// gives: keys in order, the last of duplicates kept, numbers, strings and
// literals as their variants write them, and the same refusals.
TEST(Json_writing, from_the_parser_as_through_a_variant)
{
  const std::string deep_ok = std::string(510, '[') + std::string(510, ']');
  const std::string too_deep = std::string(513, '[') + std::string(513, ']');
  const std::string cases[] = {
      R"({"y":59.0001,"x":10.0001,"spatialReference":{"wkid":4326,"latestWkid":4326}})",
      R"({"a":1,"b":[1,2.5,-0.0,1e300,NaN],"c":{"z":null,"m":true,"a":false}})",
      R"({"k":1,"j":2,"k":3,"a":{"q":1,"q":{"r":2}}})",
      R"({"s":"back\\slash \"quoted\" \n\u0001","t":"\"whole\"","big":9007199254740993,"i":-2147483649})",
      R"({"\u00e9":1,"e":2,"\ud83d\ude00":3,"\uffff":4,"":5})",
      R"({"rings":[[[1,2],[3,4]],[]],"empty":{},"list":[]})",
      R"({"d":)" + deep_ok + "}",
      R"({"d":)" + too_deep + "}",
      R"([{"b":1,"a":2},"x",3])",
  };
  for (const std::string& text : cases) {
    Wexo_ostrel::Common::JSON_parser through_variant(text);
    through_variant.next_token();
    QVariant value;
    const bool read = json_value_to_variant(through_variant, value);
    QString expected;
    if (read)
      append_json_value(expected, value);

    Wexo_ostrel::Common::JSON_parser direct(text);
    direct.next_token();
    QString written = QStringLiteral("prefix,");
    EXPECT_EQ(append_json_value(written, direct), read) << text;
    if (read) {
      EXPECT_EQ(written, QStringLiteral("prefix,") + expected) << text;
    }
  }
}

// Integers are written as the variant's own text, limits included.
TEST(Json_writing, integers_as_their_variant_text)
{
  const QVariant values[] = {0,
                             -1,
                             std::numeric_limits<int>::min(),
                             std::numeric_limits<int>::max(),
                             std::numeric_limits<uint>::max(),
                             std::numeric_limits<qlonglong>::min(),
                             std::numeric_limits<qlonglong>::max(),
                             std::numeric_limits<qulonglong>::max(),
                             qlonglong(1700000000000)};
  for (const QVariant& value : values)
    EXPECT_EQ(variant_to_json(value), value.toString()) << value.typeName();
}

// Members read as 64-bit integers (a token's expiry, a record's dates): a
// number no qint64 holds reads as the fallback rather than as what Qt's
// unchecked rounding makes of it; every other value as Qt reads it.
TEST(Json_numbers, a_number_no_qint64_holds_reads_as_the_fallback)
{
  const double two_63 = 9223372036854775808.0;
  const struct {
    QVariant value;
    qint64 expected;
  } cases[] = {
      {QVariant(1e300), -7},
      {QVariant(-1e300), -7},
      {QVariant(std::numeric_limits<double>::infinity()), -7},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), -7},
      {QVariant(two_63), -7},
      {QVariant(-two_63), std::numeric_limits<qint64>::min()},
      {QVariant(4102444800000.0), 4102444800000},
      {QVariant(2.5), QVariant(2.5).toLongLong()},
      {QVariant(qint64(5)), 5},
      {QVariant(QStringLiteral("12")), 12},
      {QVariant(), -7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(variant_to_qint64(c.value, -7), c.expected) << c.value.toString().toStdString();
  // The reader for members that tell a number from anything else: not ok
  // where Qt's own reading is not, nor for a number no qint64 holds.
  const struct {
    QVariant value;
    bool ok;
    qint64 number;
  } told[] = {
      {QVariant(1e300), false, -7},
      {QVariant(-two_63 * 2), false, -7},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), false, -7},
      {QVariant(-two_63), true, std::numeric_limits<qint64>::min()},
      {QVariant(4102444800000.0), true, 4102444800000},
      {QVariant(QStringLiteral("12")), true, 12},
      {QVariant(QStringLiteral("x")), false, -7},
      {QVariant(), false, -7},
  };
  for (const auto& c : told) {
    qint64 number = -7;
    EXPECT_EQ(try_variant_to_qint64(c.value, number), c.ok) << c.value.toString().toStdString();
    EXPECT_EQ(number, c.number) << c.value.toString().toStdString();
  }
  QVariantMap answer;
  ASSERT_TRUE(json_to_variant_map(answer, QStringLiteral(R"({"expires":1e300,"expires_in":-1e300})")));
  EXPECT_EQ(variant_to_qint64(answer.value(QStringLiteral("expires"))), 0);
  EXPECT_EQ(variant_to_qint64(answer.value(QStringLiteral("expires_in"))), 0);
}

// Members read as ints (layer ids, generations, counts, codes): Qt narrows
// every kind of number to an int unchecked and calls it ok, so 3e9, the
// integer 3000000000 and the text "3000000000" all read as -1294967296. A
// number no int holds reads as the fallback, or not ok; every number an int
// holds as Qt reads it, rounding included.
TEST(Json_numbers, a_number_no_int_holds_reads_as_the_fallback)
{
  const struct {
    QVariant value;
    bool ok;
    int number;
  } cases[] = {
      {QVariant(3e9), false, -7},
      {QVariant(-3e9), false, -7},
      {QVariant(4294967296.0 + 5), false, -7},
      {QVariant(1e300), false, -7},
      {QVariant(std::numeric_limits<double>::infinity()), false, -7},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), false, -7},
      {QVariant(2147483647.5), false, -7},
      {QVariant(-2147483648.6), false, -7},
      {QVariant(qlonglong(3000000000)), false, -7},
      {QVariant(qlonglong(-2147483649)), false, -7},
      {QVariant(uint(3000000000u)), false, -7},
      {QVariant(qulonglong(-1)), false, -7},
      {QVariant(3e9f), false, -7},
      {QVariant(std::numeric_limits<float>::quiet_NaN()), false, -7},
      {QVariant(QStringLiteral("3000000000")), false, -7},
      {QVariant(2147483647.4), true, 2147483647},
      {QVariant(-2147483648.5), true, std::numeric_limits<int>::min()},
      {QVariant(2.5), true, 3},
      {QVariant(-2.5), true, -2},
      {QVariant(qlonglong(-2147483648)), true, std::numeric_limits<int>::min()},
      {QVariant(uint(2147483647u)), true, 2147483647},
      {QVariant(qulonglong(12)), true, 12},
      {QVariant(1.5f), true, 2},
      {QVariant(QStringLiteral("12")), true, 12},
      {QVariant(true), true, 1},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string(c.value.typeName()) + " " + c.value.toString().toStdString();
    EXPECT_EQ(variant_to_int(c.value, -7), c.number) << shown;
    int number = -7;
    EXPECT_EQ(try_variant_to_int(c.value, number), c.ok) << shown;
    EXPECT_EQ(number, c.number) << shown;
  }
  // Null is the fallback; a text that is no number reads as Qt reads it (0)
  // and is not ok, as before.
  EXPECT_EQ(variant_to_int(QVariant(), -7), -7);
  EXPECT_EQ(variant_to_int(QVariant(QStringLiteral("x")), -7), 0);
  int number = -7;
  EXPECT_FALSE(try_variant_to_int(QVariant(QStringLiteral("x")), number));
  EXPECT_FALSE(try_variant_to_int(QVariant(), number));
  EXPECT_EQ(number, -7);
  // A float no qint64 holds reads as the 64-bit fallback too.
  EXPECT_EQ(variant_to_qint64(QVariant(std::numeric_limits<float>::quiet_NaN()), -7), -7);
  EXPECT_EQ(variant_to_qint64(QVariant(1e30f), -7), -7);
}
