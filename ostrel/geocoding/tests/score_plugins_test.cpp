// The two scoring plugins over a small equivalency table: which table and
// which items the sensitivity picks, the whole-text and word-pairing
// scores, the per-character flags of an array input and the failures.
#include "engine/plugins/score_plugins.h"

#include "engine/equivalency_table.h"
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::throws_invalid_properties;
using plugin_test::Value_list;

// Inputs whose evaluated text differs from their stored value, as a
// virtual value's do when the stored value is an array of flags.
class Flagged_inputs final : public Value_buffer {
public:
  Flagged_inputs(Variant text, Variant target, Variant stored_text, Variant stored_target)
      : evaluated_{std::move(text), std::move(target)}, stored_{std::move(stored_text),
                                                                std::move(stored_target)}
  {
  }
  std::uint32_t size() const override { return 2; }
  bool get_value(std::uint32_t index, Variant& out) override
  {
    out = evaluated_[index];
    return true;
  }
  const Variant& get_value_ex(std::uint32_t index) const override { return stored_[index]; }

private:
  Variant evaluated_[2];
  Variant stored_[2];
};

struct Tables {
  Equivalency_table table;
  std::vector<Equivalency_table*> list;
  Tables()
  {
    table.name = "default";
    list.push_back(&table);
  }
};

template <typename Plugin>
std::unique_ptr<Plugin> make(Tables& tables, Property_set_impl properties = Property_set_impl())
{
  auto plugin = std::make_unique<Plugin>();
  plugin->initialize(properties, &tables.list, Plugin_field_map());
  return plugin;
}

double score(Plugin_method& plugin, const wchar_t* text, const wchar_t* target)
{
  Value_list values({Variant(text), Variant(target)});
  Variant result;
  plugin.calculate(&values, nullptr, result);
  EXPECT_EQ(result.type(), Variant_type::real);
  return static_cast<double>(result);
}

TEST(Score_plugins, table_lookup_and_configuration)
{
  Tables tables;
  Property_set_impl properties;
  properties.set_property("CharacterTable", Variant(L"DEFAULT"));
  auto plugin = make<Plugin_calculate_score>(tables, properties);
  // No insignificant items: the space alone costs nothing.
  EXPECT_EQ(score(*plugin, L"MAIN ST", L"MAINST"), 1.0);
  EXPECT_DOUBLE_EQ(score(*plugin, L"MAIN-ST", L"MAINST"), 1.0 - 100.0 / 800.0);
  EXPECT_EQ(score(*plugin, L"Main St", L"MAIN ST"), 1.0);

  // Items apply from their level down: at 80 the level-90 '-' is free and
  // the level-70 'X' is not, and the character transition costs a quarter.
  tables.table.insignificant_characters = {{L"-", 90.0, 0.0, false}, {L"x", 70.0, 0.0, false}};
  tables.table.transitions = {
      {L"a", L"e", 90.0, 0.25, false, Transition_item::string_transition},
      {L"st", L"street", 90.0, 0.1, false, Transition_item::string_transition},
      {L"kc", L"q", 90.0, 0.5, false, Transition_item::character_transition}};
  plugin = make<Plugin_calculate_score>(tables);
  EXPECT_EQ(score(*plugin, L"MAIN-ST", L"MAINST"), 1.0);
  // The largest cost is still the default 1, so 'A' for 'E' costs 25.
  EXPECT_DOUBLE_EQ(score(*plugin, L"MAXIN", L"MAIN"), 1.0 - 100.0 / 600.0);
  EXPECT_DOUBLE_EQ(score(*plugin, L"PARK", L"PERK"), 1.0 - 25.0 / 500.0);
  EXPECT_DOUBLE_EQ(score(*plugin, L"PERK", L"PARK"), 1.0 - 100.0 / 500.0);
  EXPECT_DOUBLE_EQ(score(*plugin, L"KAT", L"QAT"), 1.0 - 50.0 / 400.0);
  EXPECT_DOUBLE_EQ(score(*plugin, L"OAK ST", L"OAK STREET"), 1.0 - 0.1 / 10.0);

  Property_set_impl strict;
  strict.set_property("SpellingSensitivity", Variant(95.0));
  plugin = make<Plugin_calculate_score>(tables, strict);
  EXPECT_DOUBLE_EQ(score(*plugin, L"PARK", L"PERK"), 1.0 - 100.0 / 500.0);

  Property_set_impl integers;
  integers.set_property("CompareMode", Variant(L"TRYINTEGERS"));
  plugin = make<Plugin_calculate_score>(tables, integers);
  EXPECT_EQ(score(*plugin, L"0012", L"12"), 1.0);
}

TEST(Score_plugins, word_pairs_in_any_order)
{
  struct Case {
    const wchar_t* text;
    const wchar_t* target;
    double score;
  };
  const Case cases[] = {
      {L"NORTH MAIN", L"MAIN NORTH", 1.0},
      {L"MAIN", L"MAIN STREET", 0.9},
      // The best word scores 0.6, so the words average plainly.
      {L"ABCD EFGH", L"EFXX ABXX", 0.6},
      // The whole-text score wins when the words do worse.
      {L"OAK", L"ELM ST", 1.0 - 500.0 / 700.0},
      // '-A' splits into an empty word and 'A': the empty word takes the
      // only target word, so the whole-text score stands.
      {L"-A", L"A", 1.0 - 100.0 / 300.0},
      {L"MAIN,,ST", L"ST MAIN", 1.0},
  };
  Tables tables;
  auto plugin = make<Plugin_calculate_permutable_score>(tables);
  for (const Case& k : cases)
    EXPECT_NEAR(score(*plugin, k.text, k.target), k.score, 1e-12) << k.text;
}

TEST(Score_plugins, flags_of_an_array_input_block_substitutions)
{
  Tables tables;
  tables.table.transitions = {
      {L"st", L"street", 90.0, 1.0, false, Transition_item::string_transition}};
  auto plugin = make<Plugin_calculate_score>(tables);
  auto flags = [](std::vector<Variant> v) { return Variant(std::move(v)); };
  const Variant off(false);
  const Variant on(L"true");
  Variant result;
  // Flags from input 0, one per character of the text.
  Flagged_inputs blocked(Variant(L"OAK ST"), Variant(L"OAK STREET"),
                         flags({off, off, off, off, on, Variant(0)}), Variant());
  plugin->calculate(&blocked, nullptr, result);
  EXPECT_DOUBLE_EQ(static_cast<double>(result), 1.0 - 400.0 / 1100.0);
  // The cache does not key on flags: a fresh plugin for the unflagged run.
  plugin = make<Plugin_calculate_score>(tables);
  Flagged_inputs free(Variant(L"OAK ST"), Variant(L"OAK STREET"),
                      flags({off, off, off, off, Variant(-1.0), Variant(L"no")}), Variant());
  plugin->calculate(&free, nullptr, result);
  EXPECT_DOUBLE_EQ(static_cast<double>(result), 1.0 - 1.0 / 10.0);

  Flagged_inputs short_array(Variant(L"OAK ST"), Variant(L"X"), flags({off}), Variant());
  EXPECT_THROW(plugin->calculate(&short_array, nullptr, result), std::out_of_range);
  Flagged_inputs bad_kind(Variant(L"AB"), Variant(L"XY"), Variant(),
                          flags({off, Variant(std::vector<Variant>())}));
  EXPECT_TRUE(throws_casting_issue([&] { plugin->calculate(&bad_kind, nullptr, result); }));
}

TEST(Score_plugins, failures)
{
  Tables tables;
  Plugin_calculate_score plugin;
  Property_set_impl properties;
  EXPECT_TRUE(throws_internal_error([&] { plugin.initialize(properties, nullptr, {}); }));
  properties.set_property("CharacterTable", Variant(L"scoring"));
  EXPECT_TRUE(throws_invalid_properties([&] { plugin.initialize(properties, &tables.list, {}); }));

  auto ready = make<Plugin_calculate_permutable_score>(tables);
  Variant result;
  Value_list one({Variant(L"A")});
  EXPECT_TRUE(throws_internal_error([&] { ready->calculate(&one, nullptr, result); }));
  EXPECT_TRUE(throws_internal_error([&] { ready->calculate(nullptr, nullptr, result); }));
  Value_list geometry({Variant(std::shared_ptr<Geometry::Geometry>()), Variant(L"A")});
  EXPECT_TRUE(throws_casting_issue([&] { ready->calculate(&geometry, nullptr, result); }));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
