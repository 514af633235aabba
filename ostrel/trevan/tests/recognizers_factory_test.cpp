// The recognizers a style's recognition list yields: which entries become
// recognizers and in what order, which are dropped without a word, which
// stop the style, and the distances converted from the style's miles into
// the network's length unit.
#include "recognition_stages_fixture.h"
#include "recognizers_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace recognition_stages;
using Units = Recognizers_factory::Attribute_units;
using Type = Directions_configuration::Recognizer_type;

std::vector<std::string> described(const Recognizers_factory::Recognizers& recognizers,
                                   Names& names)
{
  std::vector<std::string> texts;
  for (const auto& [type, recognizer] : recognizers)
    texts.push_back(std::to_string(static_cast<int>(type)) + ' ' +
                    names.name(recognizer->get_id()));
  return texts;
}

TEST(Recognizers_factory, entries_become_recognizers_in_order_and_incomplete_ones_none)
{
  Drawn_route route(3, {"Probe"});
  route.road_classes({1, 3, 3});
  const Recognition_data& data = route.data();
  Names names;
  for (const char* name : {"Ramps", "Stop", "Broken", "Turn", "Restrictions", "Stop2"})
    names.id(name);

  std::vector<Directions_configuration::Recognizer> entries = stages_style("ramps").recognizers;
  // A type no creator makes.
  entries.insert(entries.begin() + 1,
                 Directions_configuration::Recognizer("Unknown", static_cast<Type>(13), "", {}));
  const auto recognizers = Recognizers_factory().create(entries, data, Units::meters);

  // An unknown type, "Ramp" (no road class), a sequence without class, a fork without
  // its fact and rule recognizers without a rule make nothing; the rule
  // that names no key is kept.
  EXPECT_EQ((std::vector<std::string>{"3 Ramps", "0 Stop", "2 Broken", "2 Turn", "7 Restrictions",
                                      "0 Stop2"}),
            described(recognizers, names));
  EXPECT_EQ((std::vector<std::string>{"maneuver 1:0-2:1 sequence_end_record=2 road_record=2"}),
            run(*recognizers[0].second, data));
  EXPECT_EQ((std::vector<std::string>{"not started"}), run(*recognizers[2].second, data));
}

TEST(Recognizers_factory, double_turn_threshold_defaults_to_four_hundredths_of_a_mile)
{
  // 0.04 miles are 64.37376 metres.
  struct Case {
    double metres;
    std::size_t results;
  };
  for (const Case& row : {Case{64.3, 1}, Case{64.5, 0}}) {
    Drawn_route route(3, {"Probe"});
    route.key("Probe").facts = {{0, 1}, {1, 2}};
    route.key("LENGTH").doubles[1] = row.metres;
    const Recognition_data& data = route.data();
    const auto recognizers =
        Recognizers_factory().create(stages_style("double_turn").recognizers, data, Units::meters);
    ASSERT_EQ(1u, recognizers.size());
    EXPECT_EQ(Type::eRTComplex, recognizers[0].first);
    EXPECT_EQ(row.results, run(*recognizers[0].second, data).size()) << row.metres;
  }
}

TEST(Recognizers_factory, refused_styles_name_what_is_missing)
{
  struct Case {
    const char* style;
    Units units;
    const char* message;
  };
  const Case cases[] = {
      // Origin is looked for before the rule.
      {"double_turn_without_anything", Units::meters, "Origin parameter was not found"},
      {"double_turn_without_origin", Units::meters, "Origin parameter was not found"},
      {"double_turn_without_rule", Units::meters, "Recognizer rule is empty"},
      // Distances are lengths: a network measured in time cannot take them.
      {"uturn", Units::minutes, "Unsupported conversion"},
      {"double_turn", Units::hours, "Unsupported conversion"},
  };
  Drawn_route route(3, {"Probe"});
  const Recognition_data& data = route.data();
  for (const Case& row : cases) {
    try {
      Recognizers_factory().create(stages_style(row.style).recognizers, data, row.units);
      ADD_FAILURE() << row.style << " was accepted";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(row.message), error.what()) << row.style;
    }
  }
  // The u-turn entry lacking a threshold is dropped, the complete one kept.
  EXPECT_EQ(
      2u,
      Recognizers_factory().create(stages_style("uturn").recognizers, data, Units::feet).size());
}

TEST(Recognizers_factory, numbers_are_read_from_the_start_of_the_text)
{
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"0.031", 0.031}, {"  1.5 miles", 1.5}, {"2e-2", 0.02}, {"+4", 4.0},
                        {"-0.5", -0.5},   {"abc", 0.0},         {"", 0.0},      {".25", 0.25},
                        {"inf", 0.0},     {"nan", 0.0},         {"-x", 0.0}};
  for (const Case& row : cases)
    EXPECT_DOUBLE_EQ(row.value, Recognizers_factory::read_number(row.text)) << row.text;
}

} // namespace
