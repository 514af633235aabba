// The fix-unnamed plugin on hand-made routes: its thresholds from the
// sensitivity and the length unit (expected values computed apart, see
// below), its refusals, and which unnamed stretches take their
// neighbours' full names (routes written per record as compact text).
#include "directions_plugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace trevan = Wexo_ostrel::Trevan;
using Units = trevan::Fix_unnamed_plugin::Attribute_units;
using Name = trevan::Directions_name_generator::Name;
using Names = trevan::Directions_name_generator::Names;
using Road_names = trevan::Directions_name_generator::Road_names;

// A record's length from a list the test fills.
class Lengths_evaluator : public trevan::Evaluator_observer {
public:
  Lengths_evaluator() : Evaluator_observer("LENGTH", Wexo_ostrel::Geodatabase::Value_type::float64)
  {
  }
  void get_edge_info(std::int32_t record, double& value) const override
  {
    // at() throws std::out_of_range for a record past the end of the list, and for a negative one,
    // which the cast turns into a huge index. The failing-length test below depends on that throw.
    value = lengths.at(static_cast<std::size_t>(record));
  }
  using Evaluator_observer::get_edge_info;

  std::vector<double> lengths;
};

TEST(Fix_unnamed_plugin, thresholds_follow_the_sensitivity_and_the_length_unit)
{
  // python3: f = 0.5/s if s <= 0.5 else 0.5/(1-s); per unit u with miles
  // per unit m (feet 1/5280, meters 0.000621371192237334, kilometers
  // 0.621371192237334, nautical miles 1.1507794480235425):
  // 0.1*f/m, 0.00625*f/m, 70*f.
  struct Case {
    double sensitivity;
    Units units;
    double short_gap;
    double trailing_gap;
    double ratio;
  };
  // For 0.25 in meters f is 0.5/0.25 = 2, so the short gap is 0.1 * 2 miles = 321.8688 m, the
  // trailing gap 0.00625 * 2 miles = 20.1168 m and the ratio 70 * 2 = 140. Sensitivity 0.75
  // reaches the same f through the other branch. The last digits of 350.00000000000006 come from 1
  // - 0.9 being slightly below 0.1 in binary.
  const Case cases[] = {
      {0.5, Units::meters, 160.93439999999998, 10.058399999999999, 70.0},
      {0.5, Units::feet, 528.0, 33.0, 70.0},
      {0.25, Units::meters, 321.86879999999996, 20.116799999999998, 140.0},
      {0.75, Units::feet, 1056.0, 66.0, 140.0},
      {0.5, Units::kilometers, 0.1609344, 0.0100584, 70.0},
      {0.5, Units::miles, 0.1, 0.00625, 70.0},
      {0.9, Units::nautical_miles, 0.4344881209503241, 0.027155507559395255, 350.00000000000006},
  };
  Lengths_evaluator lengths;
  for (const Case& c : cases) {
    const trevan::Fix_unnamed_plugin plugin(c.sensitivity, lengths, c.units);
    // The tolerance is relative because the expected values run from 0.00625 to 1056: one absolute
    // bound would be too loose for the smallest or too tight for the largest.
    const auto near = [](double expected) { return std::abs(expected) * 1e-12; };
    EXPECT_NEAR(c.short_gap, plugin.get_short_gap_length(), near(c.short_gap)) << c.sensitivity;
    EXPECT_NEAR(c.trailing_gap, plugin.get_trailing_gap_length(), near(c.trailing_gap))
        << c.sensitivity;
    EXPECT_NEAR(c.ratio, plugin.get_length_ratio(), near(c.ratio)) << c.sensitivity;
  }
}

TEST(Fix_unnamed_plugin, refuses_sensitivities_outside_the_open_unit_interval_and_non_lengths)
{
  Lengths_evaluator lengths;
  // Both ends are refused too, since f above would divide by zero at 0 and at 1. NaN has a row of
  // its own because it compares false with every number, so a test for s <= 0 or s >= 1 alone
  // would let it in.
  const std::pair<double, const char*> sensitivities[] = {
      {0.0, "Invalid plugin sensitivity: 0"},
      {1.0, "Invalid plugin sensitivity: 1"},
      {-0.5, "Invalid plugin sensitivity: -0.5"},
      {1.5, "Invalid plugin sensitivity: 1.5"},
      {std::numeric_limits<double>::quiet_NaN(), "Invalid plugin sensitivity: nan"}};
  for (const auto& s : sensitivities) {
    try {
      trevan::Fix_unnamed_plugin(s.first, lengths, Units::meters);
      ADD_FAILURE() << "no exception for " << s.first;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(s.second, e.what());
    }
  }
  for (Units units : {Units::minutes, Units::hours, Units::unknown}) {
    // The sensitivity is a valid 0.5, which leaves the unit as the reason to refuse.
    // std::invalid_argument does not derive from std::runtime_error, so the two kinds of refusal
    // need different handlers.
    try {
      trevan::Fix_unnamed_plugin(0.5, lengths, units);
      ADD_FAILURE() << "no exception for units " << static_cast<int>(units);
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("Unsupported conversion", e.what());
    }
  }
  // Degrees count as a length.
  EXPECT_NO_THROW(trevan::Fix_unnamed_plugin(0.5, lengths, Units::decimal_degrees));
}

// "A,C:100": a record whose names have the full names A and C, 100 long;
// "~" a name whose values are all empty, "-" an empty placeholder.
struct Route {
  Road_names names;
  std::vector<double> lengths;
};

Name full_name(const std::string& text)
{
  // The placeholder is returned with no component set, while "~" goes on to set both components to
  // empty text; has_component tells the two apart.
  Name name;
  if (text == "-")
    return name;
  const std::string value = text == "~" ? std::string() : text;
  name.set_component(Name::eCTStreetName, value);
  name.set_component(Name::eCTFullName, value);
  return name;
}

Route parse_route(const std::string& text)
{
  Route route;
  std::size_t start = 0;
  while (start < text.size()) {
    // The last record has no separator after it, so find gives npos and min turns that into the
    // end of the text. "A:100; ~:5" is cut at 0 to 5 and 7 to 10, and start = 12 then ends the
    // loop.
    const std::size_t end = std::min(text.find("; ", start), text.size());
    const std::string record = text.substr(start, end - start);
    const std::size_t colon = record.find(':');
    Names names;
    std::size_t name_start = 0;
    // A record needs its colon, which bounds this loop. In "A,C:100" the colon is at 3: the first
    // pass takes A and moves to 2, the second finds no comma, takes C up to the colon and moves to
    // 4, which ends the loop.
    while (name_start <= colon) {
      const std::size_t comma = std::min(record.find(',', name_start), colon);
      names.push_back(full_name(record.substr(name_start, comma - name_start)));
      name_start = comma + 1;
    }
    route.names.push_back(names);
    route.lengths.push_back(std::stod(record.substr(colon + 1)));
    start = end + 2;
  }
  return route;
}

// The full names only, as the plugin sees them.
std::string full_names_text(const Road_names& names)
{
  std::string text;
  for (const Names& record : names) {
    if (!text.empty())
      text += "; ";
    for (std::size_t i = 0; i < record.size(); ++i) {
      const Name& name = record[i];
      const std::string full(name.get_component(Name::eCTFullName));
      // Presence is asked before emptiness, as an absent component also reads back as empty text.
      text += (i ? "," : "") + (!name.has_component(Name::eCTFullName) ? std::string("-")
                                : full.empty()                         ? std::string("~")
                                                                       : full);
    }
  }
  return text;
}

TEST(Fix_unnamed_plugin, short_gaps_between_equal_names_and_short_tails_are_filled)
{
  struct Case {
    const char* what;
    const char* route;
    const char* fixed;
  };
  // Sensitivity 0.5, lengths in meters: gaps below 160.9344 m, tails
  // below 10.0584 m, or neighbours both more than 70 times the gap.
  const Case cases[] = {
      {"a short gap inside one road", "A:100; A:100; ~:100; A:100", "A; A; A; A"},
      {"a gap of two records", "A:100; ~:50; ~:50; A:100", "A; A; A; A"},
      {"a gap at the threshold is long", "A:100; ~:160.9344; A:100", "A; ~; A"},
      {"a long gap between stretches 10 times longer", "A:5000; ~:500; A:5000", "A; ~; A"},
      {"a long gap between stretches 80 times longer", "A:40000; ~:500; A:40000", "A; A; A"},
      {"one side too short", "A:40000; ~:500; A:30000", "A; ~; A"},
      {"the stretch after the gap counts while its names last", "A:40000; ~:500; A:20000; A:20000",
       "A; A; A; A"},
      {"another road ends the gap", "A:100; ~:100; B:100", "A; ~; B"},
      {"the road that ended a gap is the next reference", "A:100; ~:500; B:100; ~:10; B:100",
       "A; ~; B; B; B"},
      {"leading unnamed records stay", "~:10; ~:10; A:100; A:100", "~; ~; A; A"},
      {"leading records count before the first gap", "~:40000; A:1; ~:500; A:40000", "~; A; A; A"},
      {"a short tail", "A:100; ~:5", "A; A"},
      {"a long tail", "A:100; ~:20", "A; ~"},
      {"a tail after a change of road", "A:100; B:100; ~:3; ~:3", "A; B; B; B"},
      {"a missing alternate is a hole", "A,C:100; A,~:100; A,C:100", "A,C; A,C; A,C"},
      {"a placeholder alternate is a hole too", "A,C:100; A,-:100; A,C:100", "A,C; A,C; A,C"},
      {"another alternate is no hole", "A,C:100; A,D:100; A,C:100", "A,C; A,D; A,C"},
      {"a record of the reference names is no gap", "A,C:100; A,C:100", "A,C; A,C"},
      {"nothing named", "~:100; ~:100", "~; ~"},
  };
  // The records of a gap add up: 50 + 50 = 100 is below 160.9344 and is filled. In a long gap both
  // neighbours count: 40000/500 = 80 passes 70, 30000/500 = 60 does not, and 20000 + 20000 after
  // the gap passes as one stretch. Leading unnamed records add to the first stretch, 40000 + 1
  // against 70 * 500 = 35000. A tail of 3 + 3 = 6 stays below 10.0584.
  for (const Case& c : cases) {
    Route route = parse_route(c.route);
    Lengths_evaluator lengths;
    lengths.lengths = route.lengths;
    trevan::Fix_unnamed_plugin plugin(0.5, lengths, Units::meters);
    plugin.update_names(route.names);
    EXPECT_EQ(c.fixed, full_names_text(route.names)) << c.what << ": " << c.route;
  }
  Lengths_evaluator lengths;
  trevan::Fix_unnamed_plugin plugin(0.5, lengths, Units::meters);
  Road_names none;
  // The list of lengths is empty, so asking for the length of any record would throw and fail the
  // test.
  plugin.update_names(none);
  EXPECT_TRUE(none.empty());
}

TEST(Fix_unnamed_plugin, only_the_full_name_is_filled)
{
  // The middle record's names hold no component at all, so whatever they hold afterwards was put
  // there by the plugin.
  Route route = parse_route("A,C:100; -,-:100; A,C:100");
  // The neighbour gets a language, and already has a street name, so that copying the whole name
  // instead of its full name would show in the checks below.
  route.names[0][0].set_component(Name::eCTLanguage, "en");
  Lengths_evaluator lengths;
  lengths.lengths = route.lengths;
  trevan::Fix_unnamed_plugin plugin(0.5, lengths, Units::meters);
  plugin.update_names(route.names);
  const Name& filled = route.names[1][0];
  EXPECT_EQ("A", filled.get_component(Name::eCTFullName));
  EXPECT_FALSE(filled.has_component(Name::eCTStreetName));
  EXPECT_FALSE(filled.has_component(Name::eCTLanguage));
  EXPECT_EQ("C", route.names[1][1].get_component(Name::eCTFullName));
}

TEST(Fix_unnamed_plugin, a_failing_length_leaves_the_error_to_the_caller)
{
  Route route = parse_route("A:100; ~:500; A:100");
  Lengths_evaluator lengths;
  // Only record 0 has a length; those parsed from the text go unused. Asking for a later record
  // throws in the evaluator, and the exception has to pass through update_names as
  // std::out_of_range.
  lengths.lengths = {100.0};
  trevan::Fix_unnamed_plugin plugin(0.5, lengths, Units::meters);
  EXPECT_THROW(plugin.update_names(route.names), std::out_of_range);
}

} // namespace
