// Recognition results: the order of positions along a route part, the
// typed extra values (one entry per key, readable only under the kind it
// was written with) and the fixed identifiers of recognizer names.
#include "recognition_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using Wexo_ostrel::Trevan::Recognition_result;
using Position = Recognition_result::Position;
using Extra = Recognition_result::Extra_data_type;

TEST(Recognition_result, positions_compare_as_record_plus_position)
{
  EXPECT_EQ(-1, Position().record_index);
  EXPECT_EQ(0.0, Position().feature_position);
  EXPECT_TRUE(Position(3, 1.0) == Position(4, 0.0));
  EXPECT_FALSE(Position(3, 1.0) != Position(4, 0.0));
  EXPECT_TRUE(Position(3, 0.5) < Position(4, 0.0));
  EXPECT_TRUE(Position(4, 0.0) > Position(3, 0.5));
  EXPECT_TRUE(Position(3, 1.0) <= Position(4, 0.0));
  EXPECT_TRUE(Position(3, 1.0) >= Position(4, 0.0));
  EXPECT_FALSE(Position(4, 0.5) <= Position(4, 0.0));
  // <= and >= are the negations of > and <, so a NaN satisfies both.
  const Position nan(2, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan <= Position(1, 0.0));
  EXPECT_TRUE(nan >= Position(9, 0.0));
  EXPECT_FALSE(nan == nan);
}

TEST(Recognition_result, a_fresh_result)
{
  const Recognition_result result(17, Recognition_result::Result_type::maneuver);
  EXPECT_EQ(17u, result.recognizer_id);
  EXPECT_EQ(Recognition_result::Result_type::maneuver, result.result_type);
  EXPECT_EQ(Position(0, 0.0), result.from);
  EXPECT_EQ(0, result.to.record_index);
  EXPECT_EQ(nullptr, result.extra_data);
  EXPECT_TRUE(result.string_id.empty());
  EXPECT_EQ(0.0, result.turn_angle);
  EXPECT_EQ(0.0, result.depart_bearing_angle);
  EXPECT_EQ(0, result.local_arrive_time.to_time_t());
  // No key is there, under any kind, and the outputs stay as preset.
  for (int key = 0; key <= 26; ++key) {
    int i = 5;
    long long l = 6;
    double d = 7.5;
    std::string s = "preset";
    EXPECT_FALSE(result.get_extra(static_cast<Extra>(key), i));
    EXPECT_FALSE(result.get_extra(static_cast<Extra>(key), l));
    EXPECT_FALSE(result.get_extra(static_cast<Extra>(key), d));
    EXPECT_FALSE(result.get_extra(static_cast<Extra>(key), s));
    EXPECT_EQ(5, i);
    EXPECT_EQ(6, l);
    EXPECT_EQ(7.5, d);
    EXPECT_EQ("preset", s);
  }
}

TEST(Recognition_result, extra_values_keep_one_entry_per_key_and_their_kind)
{
  Recognition_result result;
  result.set_extra(Extra::road_record, 7);
  result.set_extra(Extra::road_record, 9);
  int value = 0;
  ASSERT_TRUE(result.get_extra(Extra::road_record, value));
  EXPECT_EQ(9, value);

  // Read under another kind: absent, output untouched.
  double as_double = -1.0;
  long long as_long = -1;
  std::string as_text = "x";
  EXPECT_FALSE(result.get_extra(Extra::road_record, as_double));
  EXPECT_FALSE(result.get_extra(Extra::road_record, as_long));
  EXPECT_FALSE(result.get_extra(Extra::road_record, as_text));
  EXPECT_EQ(-1.0, as_double);
  EXPECT_EQ(-1, as_long);

  // Texts under different keys are independent, also when one is
  // rewritten after the other was added.
  result.set_extra(Extra::restriction_name, std::string("Height"));
  result.set_extra(Extra::landmark_text, std::string("Church"));
  result.set_extra(Extra::restriction_name, std::string("Weight limit"));
  std::string text;
  ASSERT_TRUE(result.get_extra(Extra::landmark_text, text));
  EXPECT_EQ("Church", text);
  ASSERT_TRUE(result.get_extra(Extra::restriction_name, text));
  EXPECT_EQ("Weight limit", text);

  result.set_extra(Extra::second_turn_angle, -90.5);
  result.set_extra(Extra::landmark_id, 3);
  result.set_extra(Extra::azimuth, 12.25);
  double angle = 0.0;
  ASSERT_TRUE(result.get_extra(Extra::second_turn_angle, angle));
  EXPECT_EQ(-90.5, angle);
  ASSERT_TRUE(result.get_extra(Extra::azimuth, angle));
  EXPECT_EQ(12.25, angle);
  result.set_extra(Extra::beginning_record, 1LL << 40);
  long long big = 0;
  ASSERT_TRUE(result.get_extra(Extra::beginning_record, big));
  EXPECT_EQ(1LL << 40, big);
  ASSERT_TRUE(result.get_extra(Extra::road_record, value));
  EXPECT_EQ(9, value);
}

TEST(Recognition_result, a_result_holds_every_key_at_once)
{
  // Keys added from the highest down (each goes in front of the others),
  // more of one kind than a store keeps beside itself, then rewritten:
  // every key keeps its own value.
  Recognition_result result;
  const int keys[] = {26, 25, 22, 21, 19, 17, 16, 15, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 0};
  for (int key : keys)
    result.set_extra(static_cast<Extra>(key), 100 + key);
  result.set_extra(Extra::azimuth, 18.5);
  for (int key : keys)
    if (key % 3 == 0)
      result.set_extra(static_cast<Extra>(key), -key);
  for (int key : keys) {
    int value = 0;
    ASSERT_TRUE(result.get_extra(static_cast<Extra>(key), value)) << key;
    EXPECT_EQ(key % 3 == 0 ? -key : 100 + key, value) << key;
  }
  double azimuth = 0.0;
  ASSERT_TRUE(result.get_extra(Extra::azimuth, azimuth));
  EXPECT_EQ(18.5, azimuth);
  int absent = -7;
  EXPECT_FALSE(result.get_extra(static_cast<Extra>(1), absent));
  EXPECT_EQ(-7, absent);
}

TEST(Recognition_result, a_store_ends_with_its_result_wherever_it_was_made)
{
  // Texts longer than any string keeps in itself: a store that is not
  // destroyed, or destroyed twice, or freed although it lives inside its
  // result, shows under the sanitizers.
  const std::string long_name(64, 'r');
  for (const bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "store made apart" : "store made by set_extra");
    auto result = std::make_unique<Recognition_result>(3, Recognition_result::Result_type::event);
    if (apart)
      result->extra_data.reset(new Recognition_result::Extra_data());
    result->set_extra(Extra::restriction_name, long_name);
    result->set_extra(Extra::landmark_name, long_name + "s");
    result->set_extra(Extra::road_record, 4);
    ASSERT_NE(nullptr, result->extra_data);
    std::string name;
    ASSERT_TRUE(result->get_extra(Extra::landmark_name, name));
    EXPECT_EQ(long_name + "s", name);
    // A second result made where the first was keeps nothing of it.
    result.reset();
    result = std::make_unique<Recognition_result>(4, Recognition_result::Result_type::maneuver);
    EXPECT_EQ(nullptr, result->extra_data);
    EXPECT_FALSE(result->get_extra(Extra::landmark_name, name));
  }
}

TEST(Recognition_result, identifiers_are_a_fixed_hash_of_the_name_bytes)
{
  // FNV-1a of the bytes, so ids agree across builds and between the
  // recognizers, the conflict rules and the instruction evaluators.
  EXPECT_EQ(Recognition_result::s_none_id, Recognition_result::make_id(""));
  EXPECT_EQ(0xe40c292cu, Recognition_result::make_id("a"));
  EXPECT_EQ(0xbf9cf968u, Recognition_result::make_id("foobar"));
  EXPECT_NE(Recognition_result::make_id("Turn"), Recognition_result::make_id("turn"));
  static_assert(Recognition_result::make_id("Stop", 4) != Recognition_result::s_none_id, "");
}

} // namespace
