// The text generator factory: the trees templates become (in prefix form),
// what it shares through its cache, how argument lists are consumed, and
// the exact failure text of every malformed template, style or language.
#include "text_generator_factory.h"

#include "text_generator_fixture.h"
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;
namespace Config = Directions_configuration;

// S(...) an allowing sequence, R(...) a restricting one, C[text] a
// constant, T a token.
std::string prefix(const Text_generator_ptr& generator)
{
  // Recurses through prefix for each item, so groups may nest to any depth. No generator prints as
  // an empty string, so out is empty only before the first item and single spaces separate the
  // rest.
  const auto items = [](const std::vector<Text_generator_ptr>& list) {
    std::string out;
    for (const auto& item : list)
      out += (out.empty() ? "" : " ") + prefix(item);
    return out;
  };
  if (const auto* c = dynamic_cast<const Constant_generator*>(generator.get()))
    return "C[" + c->get_text() + "]";
  if (const auto* s = dynamic_cast<const Sequence_generator<Allow_empty>*>(generator.get()))
    return "S(" + items(s->get_items()) + ")";
  if (const auto* r = dynamic_cast<const Sequence_generator<Restrict_empty>*>(generator.get()))
    return "R(" + items(r->get_items()) + ")";
  // Arguments are left out and all other token types print alike, so Days and Distance are both T
  // here. A test that cares about the token type has to cast for it.
  return "T";
}

// The items of a generator that is an allowing sequence.
const std::vector<Text_generator_ptr>& items_of(const Text_generator_ptr& generator)
{
  // The cast is to a reference, so a generator of another type throws std::bad_cast instead of
  // yielding null. The list returned lives inside the generator and is good only while something
  // still owns that generator; tests that compare items across strings copy the vector.
  return dynamic_cast<const Sequence_generator<Allow_empty>&>(*generator).get_items();
}

// GoogleTest builds a new fixture object for each test, so changed styles and added keys stay
// within one test. Inside a test, successive calls of failure share both.
class Text_generator_factory_test : public ::testing::Test {
protected:
  // Runs before a test can add keys, which puts this one at place 0 and a test's own, such as
  // NAME, at place 1 and after.
  Text_generator_factory_test() { set.add("RECORDS_COUNT"); }

  // The error of building id "T" from rule, or "" when it builds.
  std::string failure(const std::string& rule,
                      const std::vector<std::pair<std::string, std::string>>& extra = {})
  {
    auto strings = extra;
    strings.emplace_back("T", rule);
    const auto language = make_english(strings);
    // A new factory for each call keeps generators cached for one template from answering for the
    // next, and picks up style as the test has changed it by now.
    Text_generator_factory factory(style, language);
    try {
      factory.create("T", set.data());
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "";
  }

  Config::Style style = make_style();
  Data_set set;
};

// Each template becomes string T of an otherwise English language. Names is NAME ({ (} ALT_NAME
// {)}), so @Names gives S(T S(C[ (] T C[)])), while @@Names gives the same items inside R.
TEST_F(Text_generator_factory_test, templates_become_trees)
{
  // Arguments do not show in the prefix form: #Select with two of them is a single T. HoursOfDay
  // takes no list, so its (0) is read as a group of its own, S(C[0]), after the R(C[]) that stands
  // for the function. Blanks between items leave no constant, whereas { } gives C[ ].
  const std::pair<const char*, const char*> cases[] = {
      {"{Take} ({ } @@Names) { ferry}", "S(C[Take] S(C[ ] R(T S(C[ (] T C[)]))) C[ ferry])"},
      {"{Start} ({ at } #StopName)", "S(C[Start] S(C[ at ] T))"},
      {"@Names", "S(S(T S(C[ (] T C[)])))"},
      // A number prints its digits.
      {"{Exit } 12", "S(C[Exit ] C[12])"},
      // The argument list belongs to its function, also in a group.
      {"#Days(0)", "S(T)"},
      {"(#TotalHours(0) { hr })", "S(S(T C[ hr ]))"},
      {"#Select(@AtIntersectionNames, ({ at } #CrossNames))", "S(T)"},
      {"#Select(#Distance(1), {0}) {!}", "S(T C[!])"},
      {"(#HoursOfDay(0) { hr })", "S(S(R(C[]) S(C[0]) C[ hr ]))"},
      {"@@ExitNumberString(#ExitNumber) { exit}", "S(T C[ exit])"},
      {"#FirstTurn(#TurnAction) {.}", "S(T C[.])"},
  };
  for (const auto& c : cases) {
    const auto language = make_english({{"T", c.first}});
    Text_generator_factory factory(style, language);
    EXPECT_EQ(prefix(factory.create("T", set.data())), c.second) << c.first;
  }
}

TEST_F(Text_generator_factory_test, number_functions_take_their_argument)
{
  const auto language = make_english({{"D", "#Days(0)"},
                                      {"H", "#TotalHours(0)"},
                                      {"S", "#String(1)"},
                                      {"Two", "#Distance(2)"},
                                      {"One", "#Distance(1)"},
                                      {"Again", "{x} #Distance(1)"}});
  Text_generator_factory factory(style, language);
  const auto& days = items_of(factory.create("D", set.data()));
  // One item means that (0) went to the function; left over, it would stand as a second item, as
  // after HoursOfDay above. ASSERT ends the test here, before days[0] could be read from an empty
  // list.
  ASSERT_EQ(days.size(), 1u);
  EXPECT_NE(dynamic_cast<const Days_token*>(days[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const Total_hours*>(items_of(factory.create("H", set.data()))[0].get()),
            nullptr);
  // String(1) reads the second additional text.
  const auto& string = items_of(factory.create("S", set.data()));
  ASSERT_EQ(string.size(), 1u);
  auto result = make_result(0, 0.0, 0, 1.0);
  EXPECT_EQ(generate(*string[0], result, set.data(), Units(), {}, {"a", "b"}).text, "b");
  // One generator per function and argument list.
  const auto one = items_of(factory.create("One", set.data()))[0];
  // Compares addresses, not texts. Item 0 of Again is the constant x, and item 1 must be the very
  // generator that One uses. Distance(2) differs in its argument alone and is another object.
  EXPECT_EQ(items_of(factory.create("Again", set.data()))[1], one);
  EXPECT_NE(items_of(factory.create("Two", set.data()))[0], one);
}

TEST_F(Text_generator_factory_test, equal_tokens_share_one_generator)
{
  const auto language = make_english(
      {{"A", "{Go} ({ on } @Names)"}, {"B", "{Turn} ({ on } @@Names)"}, {"C", "({ on } @@Names)"}});
  Text_generator_factory factory(style, language);
  // Built by itself first, so that the later @Names in A has to find this generator instead of
  // making one.
  const auto names = factory.create("Names", set.data());
  EXPECT_EQ(factory.create("Names", set.data()), names);
  const auto a = items_of(factory.create("A", set.data()));
  const auto b = items_of(factory.create("B", set.data()));
  const auto on_names_a = items_of(a[1]);
  const auto on_names_b = items_of(b[1]);
  // A plain reference is the string's own generator; a restricted one is
  // another.
  EXPECT_EQ(on_names_a[1], names);
  EXPECT_NE(on_names_b[1], names);
  EXPECT_EQ(on_names_a[0], on_names_b[0]);
  // The same group text is one generator.
  EXPECT_EQ(items_of(factory.create("C", set.data()))[0], b[1]);
}

TEST_F(Text_generator_factory_test, a_reused_lookup_reads_its_own_argument)
{
  const auto language = make_english({{"A", "{a } @@ExitNumberString(#ExitNumber) { exit}"},
                                      {"B", "{b } @@ExitNumberString(#ExitNumber) { exit}"}});
  Text_generator_factory factory(style, language);
  // Has to come before the first data() call, which fixes the keys. No lists are drawn, so no
  // record has adjacents.
  set.add_adjacencies();
  const auto a = factory.create("A", set.data());
  const auto b = factory.create("B", set.data());
  EXPECT_EQ(items_of(a)[1], items_of(b)[1]);
  auto result = make_result(2, 0.0, 2, 1.0);
  // Without adjacents the exit number comes out as 1, and the lookup turns key 1 into first. B
  // then runs through the same lookup object and must not be disturbed by this call.
  EXPECT_EQ(generate(*a, result, set.data()).text, "a first exit");
  EXPECT_EQ(generate(*b, result, set.data()).text, "b first exit");
}

TEST_F(Text_generator_factory_test, style_tokens_are_built_where_they_occur)
{
  // Texts are keyed by record. Only record 3 has names, the one the result below ends on, so a
  // token that read record 1 would find nothing.
  set.add("NAME").texts = {{3, "Main St"}};
  set.add("ALT_NAME").texts = {{3, "US-1"}};
  const auto language = make_english({{"T", "#To(NAME) #To(ALT_NAME)"}});
  Text_generator_factory factory(style, language);
  const auto& two = items_of(factory.create("T", set.data()));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(dynamic_cast<const Position_token*>(two[0].get()), nullptr);
  EXPECT_NE(two[0], two[1]);
  auto result = make_result(1, 0.0, 3, 0.0);
  // To reads at the end of the result, record 3. The blank between the two calls in the template
  // is no constant, so the names come out joined.
  EXPECT_EQ(generate(*factory.create("T", set.data()), result, set.data()).text, "Main StUS-1");
}

TEST_F(Text_generator_factory_test, malformed_templates_fail_with_their_text)
{
  // An empty expected text marks a template that builds. After the colon stands what failed:
  // nothing for a missing string or an empty group, the template itself for the blank one, and the
  // function's name where its argument list is absent. One argument where two are wanted ends in
  // the comma message.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Failed to parse string: "},
      {" \n", "Failed to parse string:  \n"},
      {"{a} ()", "Failed to parse string: "},
      {"@Missing", "Failed to parse string: "},
      {"{a} @@Missing", "Failed to parse string: "},
      {"({a}, {b})", "Unknown token"},
      {", {a}", "Unknown token"},
      {"#Select(@AtIntersectionNames, ({ at } #CrossNames))", ""},
      {"#Nope", "Unknown function: Nope"},
      {"#ItemLength(1)", ""},
      {"#StopArrival({early},{late})", ""},
      {"#StopArrival({early})", "Comma symbol is unexpected at"},
      {"#Select({a} {b})", "Comma symbol is unexpected at"},
      {"#StopArrival()", "Unexpected expression in the parameters list"},
      {"#Select({a},)", "Unexpected expression in the parameters list"},
      {"#FirstTurn()", "Unexpected expression in the parameters list"},
      // A function that takes an argument list and has none.
      {"{x} #Distance", "Failed to parse string: Distance"},
      {"#FirstTurn", "Failed to parse string: FirstTurn"},
      {"{x} @@ExitNumberString", "Failed to parse string: ExitNumberString"},
      {"@@ExitNumberString()", "Failed to parse string: "},
      // A malformed template fails in the tokenizer, unchanged.
      {"{a} (", "Unexpected end of expression at \" \""},
      {"@@", "Variable identifier is expected."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure(c.first), c.second) << c.first;
}

TEST_F(Text_generator_factory_test, strings_that_name_themselves_fail)
{
  // First, Second and Third form a ring that passes through a group, a restricted reference and a
  // function argument. Sector and LoopText close theirs through the style, where a token's text is
  // the string that contains the token.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Self", "{a} (@Self)"},        {"Restricted", "{a} @@Restricted"}, {"First", "{a} @Second"},
      {"Second", "({b} @@Third)"},    {"Third", "#FirstUpper(@First)"},   {"Sector", "#Loop"},
      {"LoopText", "{<} #ItemLength"}};
  style.sector_tokens.push_back({"Loop",
                                 Config::Token_type::eTTSector,
                                 Config::Token_feed_type::eTFTTurnAngle,
                                 {},
                                 {},
                                 {{Config::Sector_type::eSSTRange, 0.0, 10.0,
                                   Config::Direction_maneuver_type::unknown, "Sector"}}});
  for (auto& token : style.system_tokens) {
    if (token.id == "ItemLength")
      token.resources = {{Config::Token_resource_key::Standard, "LoopText"}};
  }
  // The name reported is that of the string met a second time. For {x} @First the path is T,
  // First, Second, Third, First, so the error ends in First, not in T or Third.
  const std::pair<const char*, const char*> cases[] = {
      {"@Self", "Failed to parse string: Self"},
      {"@Restricted", "Failed to parse string: Restricted"},
      {"{x} @First", "Failed to parse string: First"},
      {"@Sector", "Failed to parse string: Sector"},
      {"#ItemLength", "Failed to parse string: LoopText"},
      {"@T", "Failed to parse string: T"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure(c.first, strings), c.second) << c.first;
  // Two uses of one string in a row are no cycle.
  EXPECT_EQ(failure("@Names {/} @@Names {/} @Names"), "");
}

TEST_F(Text_generator_factory_test, styles_and_languages_that_lack_what_a_template_names)
{
  using Key = Config::Token_resource_key;
  struct Case {
    const char* what;
    std::function<void(Config::Style&)> change;
    const char* rule;
    const char* text;
  };
  // Gives a change that removes the first token with this id. It returns right after erase, which
  // invalidates the loop's iterator. The id is captured as a pointer, which holds because the rows
  // pass string literals.
  const auto drop = [](const char* id) {
    return [id](Config::Style& s) {
      for (auto it = s.system_tokens.begin(); it != s.system_tokens.end(); ++it) {
        if (it->id == id) {
          s.system_tokens.erase(it);
          return;
        }
      }
    };
  };
  const auto resources = [](const char* id, std::vector<Config::Token_resource> list) {
    return [id, list](Config::Style& s) {
      for (auto& token : s.system_tokens) {
        if (token.id == id)
          token.resources = list;
      }
    };
  };
  // In the unit row, units[1] is the kilometer and resources[2] its neutral text, so building
  // DistanceUnits resolves the texts of every form it may need, before an output unit is known.
  // Rows with an empty expected text show what a style may leave out or repeat.
  const Case cases[] = {
      {"system token not built in",
       [](Config::Style& s) { s.system_tokens.push_back(system_token("Foo", {}, {})); }, "#Foo",
       "Unknown function: Foo"},
      {"no CrossNames", drop("CrossNames"), "#CrossNames", "No system token: "},
      {"no Branch for destinations", drop("Branch"), "#Destination", "No system token: "},
      {"no ItemLength", drop("ItemLength"), "#ItemLength", "No system token: ItemLength"},
      {"totals read the stay time", drop("StopStayTime"), "#TotalStopWaitTime",
       "No system token: StopStayTime"},
      {"no StopSide", drop("StopSide"), "#StopSide", "No system token: StopSide"},
      {"below text missing",
       resources("ItemLength", {{Key::BelowThreshold, "Nowhere"}, {Key::Standard, "DistanceLong"}}),
       "#ItemLength", "Resources doesn't contain key: Nowhere"},
      {"standard text missing",
       resources("ItemLength", {{Key::BelowThreshold, "DistanceShort"}, {Key::Standard, "Gone"}}),
       "#ItemLength", "Resources doesn't contain key: Gone"},
      {"only a below text", resources("ItemLength", {{Key::BelowThreshold, "DistanceShort"}}),
       "#ItemLength", ""},
      {"the last resource of a key wins",
       resources("ItemLength", {{Key::BelowThreshold, "Gone"},
                                {Key::BelowThreshold, "DistanceShort"},
                                {Key::Standard, "DistanceLong"}}),
       "#ItemLength", ""},
      {"one side only", resources("StopSide", {{Key::SideLeft, "StopSideLeft"}}), "#StopSide",
       "Resources doesn't contain key: "},
      {"side text missing",
       resources("StopSide", {{Key::SideLeft, "StopSideLeft"}, {Key::SideRight, "Gone"}}),
       "#StopSide", "Resources doesn't contain key: "},
      {"cross names without resources", resources("CrossNames", {}), "#CrossNames",
       "Resources doesn't contain key: "},
      {"cumulative text missing", resources("CumulativeDistance", {{Key::Empty, "Gone"}}),
       "#CumulativeDistance", "Failed to parse string: "},
      {"unit text missing",
       [](Config::Style& s) { s.formatting.units[1].resources[2].second = "Gone"; },
       "#DistanceUnits", "Failed to parse string: "},
      {"sector feed",
       [](Config::Style& s) {
         // Index 0 is TurnAction, the first sector token that make_style adds. The rows for select
         // and position tokens depend on its order in the same way.
         s.sector_tokens[0].feed_type = Config::Token_feed_type::eTFTForkSide;
       },
       "#TurnAction", "Unsupported feed type: eTFTForkSide"},
      {"select feed",
       [](Config::Style& s) {
         s.select_tokens[0].feed_type = Config::Token_feed_type::eTFTAzimuth;
       },
       "#ForkSide", "Unsupported feed type: eTFTAzimuth"},
      {"sector text missing",
       [](Config::Style& s) { s.sector_tokens[0].sectors[0].string_id = "Gone"; }, "#TurnAction",
       "Failed to parse string: "},
      {"position parameters",
       [](Config::Style& s) {
         // FirstTurn already has an origin and a position, so this gives it a second origin. The
         // error ends with the text of the argument, NAME.
         s.position_tokens[0].params.push_back({Config::Token_parameter_type::Origin, "eOTEnd"});
       },
       "#FirstTurn(NAME)", "Failed to parse string: NAME"},
  };
  for (const Case& c : cases) {
    // Undoes the previous row's change; otherwise a dropped token would stay gone and later rows
    // would fail for the wrong reason.
    style = make_style();
    c.change(style);
    EXPECT_EQ(failure(c.rule), c.text) << c.what;
  }
}

TEST_F(Text_generator_factory_test, malformed_lookups)
{
  // Stands in for failure, which cannot pass lookups of its own. The language is taken by value,
  // so the parameter outlives the factory that reads it.
  const auto fail = [&](Directions_resources::Language language) {
    Text_generator_factory factory(style, language);
    try {
      factory.create("T", set.data());
    } catch (const std::runtime_error& error) {
      // Both returns build a std::string, because a lambda without a declared return type must
      // deduce the same type from each.
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(fail(make_language({{"T", "@@Empty(#ExitNumber)"}}, {{"Empty", {}}})),
            "Failed to create lookup map: Empty");
  EXPECT_EQ(fail(make_language({{"T", "@@L(#ExitNumber)"}}, {{"L", {{"1", " "}}}})),
            "Failed to parse string:  ");
  // A lookup and a string of one id: the lookup wins.
  auto both = make_language({{"T", "@L(12)"}, {"L", "{string}"}}, {{"L", {{"12", "{twelve}"}}}});
  Text_generator_factory factory(style, both);
  auto result = make_result(0, 0.0, 0, 1.0);
  // The argument prints as 12, the key that the lookup holds; the string of the same id would have
  // brought the word string instead.
  EXPECT_EQ(generate(*factory.create("T", set.data()), result, set.data()).text, "twelve");
}

} // namespace
