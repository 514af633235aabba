// Military message values and the standard message builders.
#include "qt_api/symbols/message.h"
#include "qt_api/symbols/message_helper.h"

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// The key is folded to "_id" and the number turned into text when the map is taken in, so
// messageId() finds "42" although the caller passed "_ID" with the int 42. Other keys such as
// "sic" keep their values under their own names.
TEST(Message, an_id_key_in_any_case_is_stored_lower_case_as_text)
{
  const Message message({{"_ID", 42}, {"sic", "SFGP"}});
  EXPECT_EQ(message.messageId(), "42");
  EXPECT_EQ(message.properties().keys(), QStringList({"_id", "sic"}));
  EXPECT_EQ(message.property("_id").type(), QVariant::String);
  // A missing key gives an invalid QVariant, not an empty text.
  EXPECT_FALSE(message.property("missing").isValid());
  EXPECT_TRUE(Message().messageId().isEmpty());
}

// The type is set before the id, yet "_id" prints first: the order comes from the sorted keys, not
// from the calls. The id shows twice, once as mID and once as a pair, because it is itself a
// property.
TEST(Message, to_string_lists_the_pairs_in_key_order)
{
  Message message;
  message.setProperty("_type", "t");
  message.setMessageId("a1");
  EXPECT_EQ(message.toString(), "Message [mID=a1, m_properties={_id,a1},{_type,t}]");
  EXPECT_EQ(Message().toString(), "Message [mID=, m_properties=]");
}

TEST(Message, copies_are_independent_and_a_moved_from_message_is_empty)
{
  Message original;
  original.setMessageId("m");
  Message copy = original;
  copy.setMessageId("other");
  copy.setProperty("x", 1);
  EXPECT_EQ(original.messageId(), "m");
  EXPECT_FALSE(original.property("x").isValid());

  Message assigned;
  assigned = original;
  // Clearing the source after the assignment shows that the two share no state a change could leak
  // through.
  original.clear();
  EXPECT_EQ(assigned.messageId(), "m");
  EXPECT_TRUE(original.isEmpty());

  Message moved = std::move(assigned);
  EXPECT_EQ(moved.messageId(), "m");
  EXPECT_TRUE(assigned.isEmpty()); // NOLINT(bugprone-use-after-move): the documented state
  // A moved-from message must still accept a new value.
  assigned = moved;
  EXPECT_EQ(assigned.messageId(), "m");
}

// property() reports a single value for a key; the multi-map lists every value held under it, the
// latest inserted first.
QVariantList all_values(const Message& message, const QString& key)
{
  return QMultiMap<QString, QVariant>(message.properties()).values(key);
}

TEST(Message, added_properties_go_in_front_and_set_properties_starts_afresh)
{
  Message message;
  message.setProperty("sic", "old");
  message.addProperties({{"sic", "new"}, {"extra", 1}});
  EXPECT_EQ(message.property("sic").toString(), "new");
  EXPECT_EQ(all_values(message, "sic"), QVariantList({"new", "old"}));

  // setProperty replaces every value of the key, so both "new" and "old" go, whereas addProperties
  // kept "old" behind "new".
  message.setProperty("sic", "only");
  EXPECT_EQ(all_values(message, "sic"), QVariantList({"only"}));

  message.setProperties({{"a", 1}});
  EXPECT_EQ(message.properties().keys(), QStringList({"a"}));
}

TEST(MessageHelper, builds_the_standard_messages_for_both_standards)
{
  for (const auto type : {SymbolDictionaryType::Mil2525C, SymbolDictionaryType::App6B}) {
    const Message update =
        MessageHelper::createUpdateMessage(type, "u", "position_report", {Point(1, 2), Point(3.5, -4)});
    EXPECT_EQ(update.messageId(), "u");
    EXPECT_EQ(update.property("_type").toString(), "position_report");
    EXPECT_EQ(update.property("_action").toString(), "update");
    // Each point is written as "x,y" and points are joined by ";", in the order given.
    EXPECT_EQ(update.property("_control_points").toString(), "1,2;3.5,-4");

    EXPECT_EQ(MessageHelper::createRemoveMessage(type, "r", "t").property("_action").toString(), "remove");
    EXPECT_EQ(MessageHelper::createSelectMessage(type, "s", "t", true).property("_action").toString(), "select");
    EXPECT_EQ(MessageHelper::createSelectMessage(type, "s", "t", false).property("_action").toString(), "un-select");

    const Message with_wkid = MessageHelper::createUpdateMessage(type, "w", "t", {}, {{"sic", "X"}}, 3857);
    EXPECT_EQ(with_wkid.property("_control_points").toString(), "");
    EXPECT_EQ(with_wkid.property("sic").toString(), "X");
    EXPECT_EQ(with_wkid.property("_wkid").toInt(), 3857);
    // The type of the last argument picks the key: an int is stored under "_wkid", a QString under
    // "_wkt".
    EXPECT_EQ(MessageHelper::createUpdateMessage(type, "w", "t", {}, {}, QString("WKT")).property("_wkt"), "WKT");
  }
}

TEST(MessageHelper, an_unknown_dictionary_type_gives_empty_messages)
{
  const auto type = static_cast<SymbolDictionaryType>(2);
  EXPECT_TRUE(MessageHelper::createRemoveMessage(type, "r", "t").isEmpty());
  EXPECT_TRUE(MessageHelper::createSelectMessage(type, "r", "t", true).isEmpty());
  EXPECT_TRUE(MessageHelper::createUpdateMessage(type, "r", "t", {Point(1, 2)}).isEmpty());
  // Attributes and a reference don't make the message non-empty: nothing is stored for an unknown
  // type.
  EXPECT_TRUE(MessageHelper::createUpdateMessage(type, "r", "t", {}, {{"a", 1}}, 4326).isEmpty());
}

TEST(MessageHelper, control_points_read_back_exactly)
{
  // Projected metres lost tens of metres when written with six digits.
  const Message message = MessageHelper::createUpdateMessage(
      SymbolDictionaryType::Mil2525C, "p", "t", {Point(1234567.25, -0.1), Point(1e-300, 6378137.000000001)});
  const QStringList points = message.property("_control_points").toString().split(';');
  ASSERT_EQ(points.size(), 2);
  // The text must be the short form: -0.1 has no exact binary value, and a fixed 17 digits would
  // print -0.10000000000000001.
  EXPECT_EQ(points[0], "1234567.25,-0.1");
  const QStringList second = points[1].split(',');
  ASSERT_EQ(second.size(), 2);
  EXPECT_EQ(second[0].toDouble(), 1e-300);
  // Doubles near 6378137 lie about 9.3e-10 apart, so this value is the very next one above
  // 6378137, and losing the last digit would fail the exact comparison.
  EXPECT_EQ(second[1].toDouble(), 6378137.000000001);
}

} // namespace
