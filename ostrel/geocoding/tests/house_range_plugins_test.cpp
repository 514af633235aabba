// MatchHouseToRange over the placements of a house in its range (right
// and wrong side, outside, reversed, letters, fractions, empty ranges),
// its settings, and the postal add-on range and Select plugins. Expected
// fractions are written as the exact ratios Python's fractions give.
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/zip4_select_plugins.h"

#include "plugin_test_support.h"

#include <gtest/gtest.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::throws_invalid_properties;
using plugin_test::Value_list;

struct Match {
  const wchar_t* house;
  const wchar_t* from;
  const wchar_t* to;
  // An empty text here means that the call gets no parity argument at all.
  const wchar_t* parity;
  double pct_along;
  double score;
  const wchar_t* matched;
};

TEST(Match_house_to_range, places_houses_in_their_range)
{
  // A house on the wrong side moves up one: 121 is placed as 122, and 199 as 200, which puts
  // Pct_along at about 102. Outside the range the score stays below 0.25: 250 lies 52 past 198,
  // and 10250 is 10000 plus the larger of the two numbers, giving about 0.2487. For 12 7/8 the
  // ratio fits a count in 128ths, where 112 against 96 gives the 16 over 10112.
  const Match cases[] = {
      {L"120", L"100", L"198", L"E", 20.0 / 98 * 100, 1.0, L"120"},
      {L"121", L"100", L"198", L"E", 22.0 / 98 * 100, 0.5, L"122"},
      {L"199", L"100", L"198", L"E", 100.0 / 98 * 100, 0.5, L"200"},
      {L"250", L"100", L"198", L"E", 100.0, 0.25 * (1 - 52.0 / 10250), L"198"},
      {L"50", L"100", L"198", L"e", 0.0, 0.25 * (1 - 50.0 / 10100), L"100"},
      {L"120", L"198", L"100", L"E", (1 - 20.0 / 98) * 100, 1.0, L"120"},
      {L"250", L"198", L"100", L"E", 0.0, 0.25 * (1 - 52.0 / 10250), L"198"},
      {L"100a", L"100A", L"198A", L"E", 0.0, 1.0, L"100A"},
      {L"198A", L"100A", L"198A", L"E", 100.0, 1.0, L"198A"},
      {L"7", L"7", L"7", L"O", 50.0, 1.0, L"7"},
      // The placed number ends the text: groups after it are not repeated.
      {L"150A", L"100A", L"198A", L"E", 50.0 / 98 * 100, 1.0, L"150"},
      // Without a parity the range's ends decide it: odd here.
      {L"104", L"101", L"199", L"", 4.0 / 98 * 100, 0.5, L"105"},
      {L"C", L"A", L"F", L"D", 40.0, 1.0, L"C"},
      {L"12c", L"12A", L"12F", L"B", 40.0, 1.0, L"12C"},
      // Letters on a sided range do not place.
      {L"C", L"A", L"F", L"E", 0.0, 0.0, L""},
      {L"12 1/2", L"12 1/4", L"12 3/4", L"D", 50.0, 1.0, L"12 "},
      {L"12 7/8", L"12 1/4", L"12 3/4", L"D", 100.0, 0.25 * (1 - 16.0 / 10112), L"12 3/4"},
      // Ranges without numbers score below an unmatched house.
      {L"5", L"0", L"0", L"E", 50.0, -0.1, L""},
      {L"5", L".", L".", L"E", 50.0, -0.1, L""},
      // An unknown parity or an unparsable house leaves the house unplaced.
      {L"120", L"100", L"198", L"Q", 50.0, 0.0, L""},
      {L"1-2-3", L"100", L"198", L"E", 50.0, 0.0, L""},
  };
  Plugin_match_house_to_range plugin;
  Property_set_impl settings;
  plugin.initialize(settings, nullptr, {});
  for (const Match& k : cases) {
    std::vector<Variant> args{Variant(k.house), Variant(k.from), Variant(k.to)};
    if (*k.parity)
      args.emplace_back(k.parity);
    Value_list values(args);
    // Each row gets a new property set, so the values read below can come only from this call and
    // not from the row before.
    Property_set_impl out;
    Variant result;
    plugin.calculate(&values, &out, result);
    SCOPED_TRACE(std::wstring(k.house) + L" in " + k.from + L"-" + k.to);
    EXPECT_NEAR(static_cast<double>(result), k.score, 1e-15);
    Variant v;
    // A house that is not placed still writes both properties: 1-2-3 gives 50 and an empty House.
    ASSERT_TRUE(out.get_property("Pct_along", v));
    // Percentages reach about 100, where neighbouring doubles lie some 1.4e-14 apart, so the
    // tolerance is wider than for the score.
    EXPECT_NEAR(static_cast<double>(v), k.pct_along, 1e-12);
    ASSERT_TRUE(out.get_property("House", v));
    EXPECT_EQ(v.get_text(), k.matched);
  }
}

TEST(Match_house_to_range, settings_and_arguments)
{
  Plugin_match_house_to_range plugin;
  Property_set_impl settings;
  // No value stands for the missing parity: every other house scores 0.
  settings.set_property("MatchHouseToRange:Value:ParityDefault", Variant(L"X"));
  plugin.initialize(settings, nullptr, {});
  Value_list three({Variant(120), Variant(100), Variant(198)});
  Variant result;
  plugin.calculate(&three, nullptr, result);
  EXPECT_EQ(static_cast<double>(result), 0.0);
  // A house equal to an end of the range scores 1 even though the parity is not usable.
  Value_list exact({Variant(100), Variant(100), Variant(198)});
  plugin.calculate(&exact, nullptr, result);
  EXPECT_EQ(static_cast<double>(result), 1.0);

  // An empty end differs from a house that cannot be placed: the result is emptied, although it
  // still held 1.0 from the call before, and Pct_along is not written.
  Value_list no_end({Variant(120), Variant(L""), Variant(198)});
  Property_set_impl out;
  plugin.calculate(&no_end, &out, result);
  EXPECT_TRUE(result.is_empty());
  Variant v;
  EXPECT_FALSE(out.get_property("Pct_along", v));

  Value_list two({Variant(1), Variant(2)});
  EXPECT_TRUE(throws_invalid_properties([&] { plugin.calculate(&two, nullptr, result); }));
  Value_list geometry({Variant(std::shared_ptr<Geometry::Geometry>()), Variant(1), Variant(2)});
  EXPECT_TRUE(throws_casting_issue([&] { plugin.calculate(&geometry, nullptr, result); }));

  struct Bad {
    const char* key;
    Variant value;
  };
  // The penalty is refused on either side of 0 to 1. Each entry goes into a property set of its
  // own, so that one key must cause the error.
  const Bad bad[] = {
      {"MatchHouseToRange:DistanceScoring:Method", Variant(L"Quadratic")},
      {"MatchHouseToRange:GroupsMismatchNumPenalty", Variant(1.5)},
      {"MatchHouseToRange:GroupsMismatchNumPenalty", Variant(-0.5)},
  };
  for (const Bad& b : bad) {
    Property_set_impl s;
    s.set_property(b.key, b.value);
    EXPECT_TRUE(throws_invalid_properties([&] { plugin.initialize(s, nullptr, {}); })) << b.key;
  }
  const char* delta = "MatchHouseToRange:DistanceScoring:HouseDelta";
  const char* delta_score = "MatchHouseToRange:DistanceScoring:HouseDeltaScore";
  const char* max_score = "MatchHouseToRange:DistanceScoring:MaxOutOfRangeScore";
  for (const wchar_t* method : {L"linear", L"EXPONENTIAL"}) {
    Property_set_impl s;
    s.set_property("MatchHouseToRange:DistanceScoring:Method", Variant(method));
    s.set_property(delta, Variant(0));
    EXPECT_TRUE(throws_invalid_properties([&] { plugin.initialize(s, nullptr, {}); }));
    // A valid delta removes the first error, so the second refusal comes from the score at that
    // delta, 0.9, lying above the maximum of 0.8.
    s.set_property(delta, Variant(100));
    s.set_property(delta_score, Variant(0.9));
    s.set_property(max_score, Variant(0.8));
    EXPECT_TRUE(throws_invalid_properties([&] { plugin.initialize(s, nullptr, {}); }));
  }

  // The configured method is built with its parameters.
  Property_set_impl linear;
  linear.set_property("MatchHouseToRange:DistanceScoring:Method", Variant(L"linear"));
  linear.set_property(delta_score, Variant(0.5));
  plugin.initialize(linear, nullptr, {});
  // 500 numbers apart cost 0.25, or 0.0005 for each. At 4900 apart the line would reach -1.45, so
  // the next check shows that the score is held at 0.
  EXPECT_DOUBLE_EQ(plugin.scoring_method()->distance_score(100, 600), 0.75);
  EXPECT_EQ(plugin.scoring_method()->distance_score(100, 5000), 0.0);
  Property_set_impl exponential;
  exponential.set_property("MatchHouseToRange:DistanceScoring:Method", Variant(L"Exponential"));
  // Initializing the same plugin again replaces its method, so scoring_method() is asked anew.
  // With the default parameters a distance of 200 halves the score.
  plugin.initialize(exponential, nullptr, {});
  EXPECT_DOUBLE_EQ(plugin.scoring_method()->distance_score(300, 100), 0.5);
  EXPECT_DOUBLE_EQ(plugin.scoring_method()->distance_score(100, 100), 1.0);
  // Houses outside the range are still scored empirically.
  Value_list outside({Variant(250), Variant(100), Variant(198), Variant(L"E")});
  plugin.calculate(&outside, nullptr, result);
  EXPECT_DOUBLE_EQ(static_cast<double>(result), 0.25 * (1 - 52.0 / 10250));
}

TEST(Match_zip4_to_range, scores_codes_against_the_range)
{
  struct Case {
    Variant code;
    double score;
    std::int32_t matched;
  };
  // Text counts up to its first non-digit, so "1250x" is 1250. A fraction is cut off: 1299.9 stays
  // inside as 1299, where rounding to 1300 would give the score of the row for 1300.
  const Case cases[] = {
      {Variant(1234), 1.0, 1234},
      {Variant(1150), 0.25 * (1 - 50.0 / 11200), 1200},
      {Variant(1300), 0.25 * (1 - 1.0 / 11300), 1299},
      {Variant(L"1250x"), 1.0, 1250},
      {Variant(1299.9), 1.0, 1299},
  };
  Plugin_match_ZIP4_to_range plugin;
  for (const Case& k : cases) {
    Value_list values({k.code, Variant(1200), Variant(L"1299")});
    Property_set_impl out;
    Variant result;
    plugin.calculate(&values, &out, result);
    EXPECT_DOUBLE_EQ(static_cast<double>(result), k.score);
    Variant v;
    ASSERT_TRUE(out.get_property("ZIP4", v));
    EXPECT_EQ(v.type(), Variant_type::integer);
    EXPECT_EQ(static_cast<std::int32_t>(v), k.matched);
  }
  Variant result;
  // A negative code scores 0, not the near-miss score that its distance of 5 from the range would
  // otherwise suggest.
  Value_list negative({Variant(-5), Variant(0), Variant(99)});
  plugin.calculate(&negative, nullptr, result);
  EXPECT_EQ(static_cast<double>(result), 0.0);
  // The leading zero does not make the text octal: 0123 is read as 123, inside the range, and not
  // as 83.
  Value_list leading_zero({Variant(L"0123"), Variant(100), Variant(L"200")});
  Property_set_impl out;
  plugin.calculate(&leading_zero, &out, result);
  Variant v;
  out.get_property("ZIP4", v);
  EXPECT_EQ(static_cast<std::int32_t>(v), 123);
  Value_list two({Variant(1), Variant(2)});
  EXPECT_TRUE(throws_internal_error([&] { plugin.calculate(&two, nullptr, result); }));
}

TEST(Select_plugin, chooses_by_the_condition)
{
  struct Case {
    Variant condition;
    bool ignore_spaces;
    int chosen;
  };
  // Numbers choose the first value when above zero: 0.5 does, although it would be 0 as an
  // integer, and -1 does not. Empty text chooses the second value whatever the setting; text of
  // blanks does so only while spaces are ignored.
  const Case cases[] = {
      {Variant(L"   "), true, 2}, {Variant(L"   "), false, 1}, {Variant(), true, 2},
      {Variant(L""), false, 2},   {Variant(L" x "), true, 1},  {Variant(0.5), true, 1},
      {Variant(-1), true, 2},     {Variant(true), true, 1},    {Variant(L"\t\n"), true, 2},
  };
  for (const Case& k : cases) {
    Plugin_select plugin;
    Property_set_impl s;
    // The setting is written only to turn it off, so the other rows test the default.
    if (!k.ignore_spaces)
      s.set_property("IgnoreSpaces", Variant(L"false"));
    plugin.initialize(s, nullptr, {});
    Value_list values({k.condition, Variant(1), Variant(2)});
    Variant result;
    plugin.calculate(&values, nullptr, result);
    EXPECT_EQ(static_cast<std::int32_t>(result), k.chosen);
  }
  Plugin_select plugin;
  Property_set_impl s;
  // A setting that is present but empty acts like false: the blank text below counts as content
  // and chooses 1.
  s.set_property("IgnoreSpaces", Variant());
  plugin.initialize(s, nullptr, {});
  Value_list blank({Variant(L" "), Variant(1), Variant(2)});
  Variant result;
  plugin.calculate(&blank, nullptr, result);
  EXPECT_EQ(static_cast<std::int32_t>(result), 1);
  // Both choices are valid, so it is the geometry used as the condition that raises the error.
  Value_list geometry({Variant(std::shared_ptr<Geometry::Geometry>()), Variant(1), Variant(2)});
  EXPECT_TRUE(throws_casting_issue([&] { plugin.calculate(&geometry, nullptr, result); }));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
