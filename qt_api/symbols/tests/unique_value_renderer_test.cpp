// The unique-value renderer: its JSON text (checked against Python's json
// reader by the committed fixture), entries, matching and value infos.
#include "qt_api/symbols/simple_symbols.h"
#include "qt_api/symbols/unique_value_renderer.h"

#include "qt_api/internal/symbol_impl.h"
#include "unique_value_renderer_impl.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"
#include "test_data_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// Uses EXPECT because the fatal ASSERT macros only work in functions returning void. After a parse
// error the caller gets an empty object, and its own checks then fail too.
QJsonObject parsed(const QString& json)
{
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  return document.object();
}

TEST(Unique_value_renderer, writes_its_json_in_the_services_order)
{
  // Without attribute names the three field members and the delimiter are still written, as null.
  UniqueValueRenderer renderer;
  EXPECT_EQ(renderer.toJson(),
            R"({"type":"uniqueValue","field1":null,"field2":null,"field3":null,)"
            R"("fieldDelimiter":null,"defaultSymbol":null,"defaultLabel":"","uniqueValueInfos":[]})");
  renderer.setAttributeNames({"A", "B"});
  // Compared as text because the spaces around the colons are part of the expected output, which a
  // parsed object would not show. Setting names also turns the delimiter from null into a comma.
  EXPECT_TRUE(renderer.toJson().contains(R"("field1" : "A", "field2" : "B","fieldDelimiter":",")"));

  renderer.setAttributeNames({"A", "B", "C", "D"});
  // Names beyond the three fixed members get further numbered ones, so the fourth is not dropped.
  const QJsonObject four = parsed(renderer.toJson());
  EXPECT_EQ(four.value("field4").toString(), "D");
  // The core reads back every field it is given.
  UniqueValueRenderer read;
  read.fromJson(renderer.toJson());
  EXPECT_EQ(read.attributeNames(), (QStringList{"A", "B", "C", "D"}));
}

TEST(Unique_value_renderer, labels_with_control_characters_and_failed_symbols_stay_json)
{
  UniqueValueRenderer renderer({"KIND"}, SimpleMarkerSymbol(Qt::red, 5));
  renderer.setDefaultLabel(QStringLiteral("line\nnext\ttab\u0001\"quoted\"\\"));
  UniqueValueInfo info(QVariant("a\"b"), SimpleLineSymbol());
  info.setLabel(QStringLiteral("x\ny"));
  renderer.addValue(info);
  renderer.addValue(UniqueValueInfo(QVariant("none"), Symbol()));
  const QString json = renderer.toJson();
  const QJsonObject object = parsed(json);
  EXPECT_EQ(object.value("defaultLabel").toString(), QStringLiteral("line\nnext\ttab\u0001\"quoted\"\\"));
  const QJsonArray infos = object.value("uniqueValueInfos").toArray();
  ASSERT_EQ(infos.size(), 2);
  EXPECT_EQ(infos[0].toObject().value("value").toString(), "a\"b");
  EXPECT_EQ(infos[0].toObject().value("label").toString(), "x\ny");
  // Inside the renderer an entry without a symbol is written with null, whereas a value info
  // written on its own gives an empty object, as the last test shows.
  EXPECT_TRUE(infos[1].toObject().value("symbol").isNull());

  // The same text as committed, which Python's json reader accepts
  // (tests/data/unique_value_renderer.json, see the README there).
  QFile fixture(QStringLiteral(SYMBOLS_TEST_DATA_DIR "/unique_value_renderer.json"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  // Trimming drops a line end at the end of the file; everything else must match character for
  // character.
  EXPECT_EQ(json, QString::fromUtf8(fixture.readAll()).trimmed());
}

TEST(Unique_value_renderer, entries_keep_the_first_per_key_and_come_back_sorted_as_clones)
{
  UniqueValueRenderer renderer({"KIND"}, Symbol());
  const SimpleMarkerSymbol first(Qt::red, 4);
  renderer.addValue(UniqueValueInfo(QVariant("b"), first));
  // A second entry for the same value is ignored and does not replace the first: the symbol read
  // back below is still the red one.
  renderer.addValue(UniqueValueInfo(QVariant("b"), SimpleMarkerSymbol(Qt::blue, 4)));
  renderer.addValue(UniqueValueInfo(QVariant("a"), SimpleLineSymbol()));
  const auto values = renderer.uniqueValues();
  ASSERT_EQ(values.size(), 2);
  // "a" was added last but comes first, so the order is that of the values and not of insertion.
  EXPECT_EQ(values[0].value(), QList<QVariant>{"a"});
  EXPECT_EQ(SimpleMarkerSymbol(values[1].symbol()).color(), QColor(Qt::red));
  // The returned infos hold clones, so changing one of their symbols cannot reach the renderer.
  EXPECT_NE(core_symbol_of(values[1].symbol()), core_symbol_of(first));

  // Differs from the stored entry in symbol and label and still removes it, because removal goes
  // by the values alone. Only "a" is left.
  UniqueValueInfo other_label(QVariant("b"), Symbol());
  other_label.setLabel("different");
  renderer.removeValue(other_label);
  ASSERT_EQ(renderer.uniqueValues().size(), 1);
  renderer.removeAll();
  EXPECT_TRUE(renderer.uniqueValues().isEmpty());
}

TEST(Unique_value_renderer, features_match_by_the_type_of_their_values)
{
  const SimpleMarkerSymbol fallback(Qt::gray, 3);
  UniqueValueRenderer renderer({"KIND"}, fallback);
  // Each symbol has its own colour, because the checks compare symbols by their JSON and equal
  // ones could not tell which entry matched.
  const SimpleMarkerSymbol red(Qt::red, 5), five(Qt::green, 5), yes(Qt::blue, 5), empty_entry(Qt::yellow, 5);
  renderer.addValue(UniqueValueInfo(QVariant("Red"), red));
  renderer.addValue(UniqueValueInfo(QVariant("5"), five));
  renderer.addValue(UniqueValueInfo(QVariant("true"), yes));
  // The rows point at the symbols above instead of copying them, so those must stay alive through
  // the loop. Entry values are texts: the numbers 5 and 5.0 both match "5", true matches "true",
  // and text is compared with regard to case.
  const struct {
    QVariant value;
    const SimpleMarkerSymbol* expected;
  } cases[] = {
      {QVariant("Red"), &red},
      {QVariant("red"), &fallback},
      {QVariant("Blue"), &fallback},
      {QVariant(5), &five},
      {QVariant(qlonglong(5)), &five},
      {QVariant(5.0), &five},
      {QVariant(5.0f), &five},
      {QVariant(true), &yes},
      {QVariant(false), &fallback},
      // A text that is no number matches no number, and none is a boolean.
      {QVariant(0), &fallback},
      {QVariant(0.0), &fallback},
  };
  for (const auto& c : cases) {
    Feature feature(Point(0, 0), QVariantMap{{"KIND", c.value}});
    EXPECT_TRUE(renderer.symbol(&feature) == *c.expected) << c.value.toString().toStdString();
  }
  // Without feature only an entry without values could match.
  EXPECT_TRUE(renderer.symbol(nullptr) == fallback);
  renderer.addValue(UniqueValueInfo(QList<QVariant>{}, empty_entry));
  // The same call gave the fallback before the entry without values was added, so nothing but that
  // entry can have matched.
  EXPECT_TRUE(renderer.symbol(nullptr) == empty_entry);
  UniqueValueRenderer no_names({}, fallback);
  no_names.addValue(UniqueValueInfo(QList<QVariant>{}, empty_entry));
  Feature any(Point(0, 0), QVariantMap{{"KIND", "Red"}});
  // With no attribute names there is nothing to compare, so the entry without values matches a
  // feature whatever its attributes are.
  EXPECT_TRUE(no_names.symbol(&any) == empty_entry);
  // An entry with fewer values than names never matches.
  UniqueValueRenderer two({"KIND", "SIZE"}, fallback);
  two.addValue(UniqueValueInfo(QVariant("Red"), red));
  // The entry's single value does equal KIND of this feature, but two names need two values, so
  // the fallback is used.
  EXPECT_TRUE(two.symbol(&any) == fallback);
}

TEST(Unique_value_info, copies_are_their_own_and_equality_follows_the_json)
{
  UniqueValueInfo info(QList<QVariant>{"a", 2}, SimpleMarkerSymbol(Qt::red, 4));
  info.setLabel("label");
  UniqueValueInfo copy = info;
  EXPECT_TRUE(copy == info);
  // Changing the copy must leave info as it was, and the label alone is enough to make the two
  // unequal.
  copy.setLabel("other");
  EXPECT_EQ(info.label(), "label");
  EXPECT_FALSE(copy == info);

  // The argument is the delimiter that joins the values: "a" and 2 become "a/2".
  const QString json = info.toJson("/");
  EXPECT_TRUE(json.startsWith(R"({"description":"","label":"label","symbol":{)")) << json.toStdString();
  EXPECT_TRUE(json.endsWith(R"("value":"a/2"})")) << json.toStdString();
  EXPECT_EQ(UniqueValueInfo().toJson(","), R"({"description":"","label":"","symbol":{},"value":""})");

  UniqueValueInfo only_symbol(QList<QVariant>{}, SimpleMarkerSymbol());
  // Being empty depends on the values only; an info that has just a symbol counts as empty.
  EXPECT_TRUE(only_symbol.isEmpty());
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  // clear() takes away the values but leaves the symbol in place.
  EXPECT_FALSE(info.symbol().isNull());
  UniqueValueInfo moved = std::move(copy);
  // The moved-from info may still be asked and reports empty, while its values are now in moved.
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_FALSE(moved.isEmpty());
}

} // namespace
