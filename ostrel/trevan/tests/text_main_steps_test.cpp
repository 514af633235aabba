// The main text's steps against the templates they stand for: which
// templates they take, and for those, over turns, names present and
// missing, junction and exit names, the same text, success and maneuver
// type as the template's own generator and its tree; options whose token
// cannot speak on a route are left out for that route's pass only. A step
// that words one case differently changes a maneuver's main text.
#include "text_main_steps.h"

#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"
#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace text_generator_test;
using Maneuver_type = Route_result::Direction_maneuver_type;

struct Worded {
  bool ok = false;
  std::string text;
  Maneuver_type type = Maneuver_type::unknown;
};

class Main_steps_test : public ::testing::Test, protected Route_data, protected Kept_factories {
protected:
  // The template's own generator, or its steps, over a result of records
  // 1 to 2 turning by angle, in a pass of its own when pass is not 0.
  template <class Wording>
  static Worded word(const Wording& wording, double angle, const Recognition_data& data,
                     std::uint64_t pass = 0)
  {
    auto result = make_result(1, 0.0, 2, 1.0);
    result->turn_angle = angle;
    Text_generator::Context context(result, data, Distance_units::miles, Attribute_units::minutes,
                                    Attribute_units::miles, false, false);
    context.set_pass(pass);
    Worded out;
    out.ok = wording.run_for(context, out.text);
    out.type = result->maneuver_type;
    return out;
  }
  // The template's own generator, run as the steps are.
  struct Tree {
    const Text_generator& generator;
    bool run_for(const Text_generator::Context& context, std::string& text) const
    {
      return generator.generate(context, text);
    }
  };
  struct Steps {
    const Main_steps& steps;
    bool run_for(const Text_generator::Context& context, std::string& text) const
    {
      return steps.run(context, text);
    }
  };
  // The steps laid out in a room of capacity bytes, which a longer text
  // goes on past in a string holding other text before.
  struct Room_steps {
    const Main_steps& steps;
    std::size_t capacity;
    bool run_for(const Text_generator::Context& context, std::string& text) const
    {
      char room[64];
      std::string overflow = "left over from before";
      Text_room laid_out(room, capacity, overflow);
      const bool ok = steps.write(context, laid_out);
      text.assign(laid_out.data(), laid_out.size());
      return ok;
    }
  };

  // The road's and the junction's names, each set or not, and lengths,
  // over turns into every sector: the steps word as the template's
  // generator and as its tree.
  void expect_alike(const Text_generator& made, const Text_generator& tree, const Main_steps& steps,
                    const std::string& rule)
  {
    const char* const names[] = {"", "Elm St", " Bay Rd "};
    const char* const alt_names[] = {"", "US 1"};
    const char* const junctions[] = {"", "Oak Sq"};
    const char* const exits[] = {"", "12B"};
    const double angles[] = {-90.0, 0.0, 30.0, 90.0, 200.0};
    // A length the style words, and one it says nothing for.
    for (const double length_value : {0.5, 0.0})
      for (const char* road : names)
        for (const char* alt : alt_names)
          for (const char* junction : junctions)
            for (const char* exit : exits)
              for (const double angle : angles) {
                name.texts = {{1, road}};
                alt_name.texts = {{1, alt}};
                name.from_junction_texts = {{1, junction}};
                alt_name.from_junction_texts = {{1, alt}};
                exit_name.texts = {{1, exit}};
                length.doubles = {{1, length_value}, {2, length_value}};
                destination.text_lists = {};
                if (exit[0] != '\0')
                  destination.text_lists = {{1, {"Bay Rd", "Pier"}}};
                const std::string where = rule + " at [" + road + "] [" + alt + "] [" + junction +
                                          "] [" + exit + "] " + std::to_string(angle);
                const Worded expected = word(Tree{made}, angle, set.data());
                const Worded reference = word(Tree{tree}, angle, set.data());
                EXPECT_EQ(expected.text, reference.text) << where;
                EXPECT_EQ(expected.ok, reference.ok) << where;
                const Worded got =
                    word(Steps{steps}, angle, set.data(), Text_generator::Context::new_pass());
                EXPECT_EQ(got.text, expected.text) << where;
                EXPECT_EQ(got.ok, expected.ok) << where;
                EXPECT_EQ(got.type, expected.type) << where;
                // Laid out in a room, one the text passes at its first
                // bytes or within a name, or one it fits.
                for (const std::size_t capacity : {0, 7, 64}) {
                  const Worded in_room = word(Room_steps{steps, capacity}, angle, set.data(),
                                              Text_generator::Context::new_pass());
                  EXPECT_EQ(in_room.text, expected.text) << where << " in " << capacity;
                  EXPECT_EQ(in_room.ok, expected.ok) << where << " in " << capacity;
                  EXPECT_EQ(in_room.type, expected.type) << where << " in " << capacity;
                }
              }
  }

  // The template T of the strings as the factory makes it, and under the
  // tree form.
  std::pair<Text_generator_ptr, Text_generator_ptr>
  made_and_tree(const std::vector<std::pair<std::string, std::string>>& strings)
  {
    const Text_generator_ptr made = factory(strings).create("T", set.data());
    const Sequence_tree_form tree_form;
    return {made, factory(strings).create("T", set.data())};
  }
};

TEST_F(Main_steps_test, templates_of_the_common_forms_word_as_their_trees)
{
  const char* const rules[] = {
      // The turn onto a road, with its exit, junction and toward.
      "#FirstUpper( (@AtExit #TurnAction @AtIntersectionNames ({ on } @@Names) "
      "({ toward } #Destination)) )",
      "#FirstUpper( (#TurnAction ({ to stay on } @@Names)) )",
      "#FirstUpper(({go} ({ } #Azimuth) ({ on } @@Names)))",
      // No capital; bare tokens, whose silence is the whole text's.
      "{go} ({ } #Azimuth) ({ on } @@Names) {!}",
      "NAME { / } ALT_NAME",
      "#TurnAction {, } NAME",
      // A restricted group that fails the text, a capital under a
      // restricted reference (the template then fails on empty text), a
      // capital of a group that may say nothing, nested groups.
      "@@Required ({ (} ALT_NAME {)})",
      "@@Capital",
      "#FirstUpper(({ on } NAME))",
      "{a} ((({ b } NAME) { c }) ({ d } ALT_NAME))",
      // A measure's group leads with its constants.
      "{walk} ({ } #ItemLength) ({ on } NAME)",
      // Constants alone.
      "{Continue}",
  };
  for (const char* rule : rules) {
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"T", rule},
        {"AtExit", "{at exit } #SignpostExit { }"},
        {"Required", "{on } NAME"},
        {"Capital", "#FirstUpper(({ on } NAME))"},
        {"Destination", "#String(0) ({ / } #String(1))"},
        {"DistanceShort", "#TotalTimeStart"}};
    const auto [made, tree] = made_and_tree(strings);
    const auto steps = Main_steps::of(*made);
    ASSERT_NE(steps, nullptr) << rule;
    expect_alike(*made, *tree, *steps, rule);
  }
}

TEST_F(Main_steps_test, templates_holding_anything_else_are_left_to_their_trees)
{
  const char* const rules[] = {
      // A choice between texts, a token that never fails.
      "{go} #Select(NAME, {somewhere})",
      "{arrive} #StopSide",
      // The same under a capital.
      "#FirstUpper(({arrive} #StopSide))",
      // Groups nested past the steps' depth.
      "{a} (((((((((NAME)))))))))",
  };
  for (const char* rule : rules) {
    const Text_generator_ptr tree = factory({{"T", rule}}).create("T", set.data());
    EXPECT_EQ(Main_steps::of(*tree), nullptr) << rule;
  }
  // The tree form is the reference: it is never made steps.
  const Sequence_tree_form tree_form;
  const Text_generator_ptr tree =
      factory({{"T", "#FirstUpper((#TurnAction ({ on } NAME)))"}}).create("T", set.data());
  EXPECT_EQ(Main_steps::of(*tree), nullptr);
}

TEST_F(Main_steps_test, options_silent_on_a_route_are_left_out_for_its_pass_only)
{
  // A route whose data has names but no alternate ones: the alternate
  // name's options say nothing on it; the next route's data has them
  // again.
  Data_set plain;
  plain.add("RECORDS_COUNT");
  Table_evaluator& plain_name = plain.add("NAME");
  plain.set_road_names({"NAME"});
  plain_name.texts = {{1, "Elm St"}};
  name.texts = {{1, "Elm St"}};
  alt_name.texts = {{1, "US 1"}};
  struct Case {
    const char* rule;
    const char* with_alt;
    bool ok_with_alt;
    const char* without_alt;
    bool ok_without_alt;
  };
  const Case cases[] = {
      {"#FirstUpper((#TurnAction ({ on } NAME) ({ (} ALT_NAME {)})))",
       "Turn right on Elm St (US 1)", true, "Turn right on Elm St", true},
      // A restricted option fails its group, here the whole text (which
      // allows empty text).
      {"#FirstUpper((#TurnAction ({ on } NAME) @@Alt))", "Turn right on Elm St (US 1)", true, "",
       true},
      {"@@Both", "Elm St (US 1)", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Text_generator_factory& made =
        factory({{"T", c.rule}, {"Alt", "{ (} ALT_NAME {)}"}, {"Both", "NAME @@Alt"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Main_steps::of(*tree);
    ASSERT_NE(steps, nullptr);
    // The route without alternate names first, then one with them, then
    // without again: each pass asks its own data.
    for (const bool alt : {false, true, false, true}) {
      const Recognition_data& data = alt ? set.data() : plain.data();
      const Worded expected = word(Tree{*tree}, 90.0, data);
      EXPECT_EQ(expected.text, alt ? c.with_alt : c.without_alt);
      EXPECT_EQ(expected.ok, alt ? c.ok_with_alt : c.ok_without_alt);
      // Twice in the pass: the second run reads what the first found.
      const std::uint64_t pass = Text_generator::Context::new_pass();
      for (int run = 0; run < 2; ++run) {
        const Worded got = word(Steps{*steps}, 90.0, data, pass);
        EXPECT_EQ(got.text, expected.text) << alt << ' ' << run;
        EXPECT_EQ(got.ok, expected.ok) << alt << ' ' << run;
      }
    }
  }
}

TEST_F(Main_steps_test, groups_left_one_name_by_a_pass_word_as_their_trees)
{
  // On a route without alternate names, the groups below keep one name
  // between their constants once the alternate name's parts are left
  // out for the pass, and a restricted group holds the name alone or
  // with constants after it. Each
  // words, succeeds and sets the maneuver as the tree does, with the name
  // there or not, in both rooms, on that route and on the next, which has
  // alternate names.
  Data_set plain;
  plain.add("RECORDS_COUNT");
  Table_evaluator& plain_name = plain.add("NAME");
  plain.set_road_names({"NAME"});
  const char* const rules[] = {
      "#FirstUpper((#TurnAction ({ on } NAME ({ (} ALT_NAME {)})) {.}))",
      "#FirstUpper((#TurnAction ({ on } @@Names) { toward } @@Names))",
      "{go} ({ on } (NAME ({ / } ALT_NAME)) { now}) {!}",
      "{go} (@@Names) {!}",
      "(#TurnAction ((NAME) ({ / } ALT_NAME)) { end})",
      "({ on } @@Names ({ at } NAME))",
      // Restricted groups of a name and the constants after it.
      "{go } @@Tail {!}",
      "{go } ({ on } @@Tail)",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    Text_generator_factory& made = factory({{"T", rule},
                                            {"Names", "NAME ({ (} ALT_NAME {)})"},
                                            {"Tail", "NAME { now} ({ / } ALT_NAME)"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Main_steps::of(*tree);
    ASSERT_NE(steps, nullptr);
    for (const char* road : {"Elm St", "", "Elm St"}) {
      plain_name.texts = {{1, road}};
      name.texts = {{1, road}};
      alt_name.texts = {{1, "US 1"}};
      for (const bool alt : {false, true, false}) {
        const Recognition_data& data = alt ? set.data() : plain.data();
        for (const double angle : {90.0, -90.0}) {
          const Worded expected = word(Tree{*tree}, angle, data);
          const std::uint64_t pass = Text_generator::Context::new_pass();
          for (int run = 0; run < 2; ++run) {
            const Worded got = word(Steps{*steps}, angle, data, pass);
            const Worded in_room = word(Room_steps{*steps, 7}, angle, data, pass);
            for (const Worded* worded : {&got, &in_room}) {
              EXPECT_EQ(worded->text, expected.text) << road << alt << angle << run;
              EXPECT_EQ(worded->ok, expected.ok) << road << alt << angle << run;
              EXPECT_EQ(worded->type, expected.type) << road << alt << angle << run;
            }
          }
        }
      }
    }
  }
}

TEST_F(Main_steps_test, junction_names_of_a_route_with_none_fail_for_its_pass_only)
{
  // The junction's names fail where the evaluators know every junction of
  // the route unnamed, as a lone token, an option or within a group, and
  // speak again on the next route, which names them; the road's own name
  // stands on both.
  name.texts = {{1, "Elm St"}};
  alt_name.texts = {{1, "US 1"}};
  name.junction_texts_known = true;
  alt_name.junction_texts_known = true;
  struct Case {
    const char* rule;
    const char* named;
    const char* unnamed;
  };
  const Case cases[] = {
      {"#FirstUpper((#TurnAction ({ on } NAME) @@At))", "Turn right on Elm St at Oak Sq (Bay Sq)",
       ""},
      {"#FirstUpper((#TurnAction ({ on } NAME) ({ at } #Intersection(NAME))))",
       "Turn right on Elm St at Oak Sq", "Turn right on Elm St"},
      {"{go } #Intersection(ALT_NAME)", "go Bay Sq", ""},
      {"{go } (#Intersection(NAME) { / } #Intersection(ALT_NAME)) { now}", "go Oak Sq / Bay Sq now",
       "go  now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Text_generator_factory& made = factory(
        {{"T", c.rule}, {"At", "{ at } #Intersection(NAME) ({ (} #Intersection(ALT_NAME) {)})"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Main_steps::of(*tree);
    ASSERT_NE(steps, nullptr);
    for (const bool named : {false, true, false, true}) {
      name.from_junction_texts.clear();
      alt_name.from_junction_texts.clear();
      if (named) {
        name.from_junction_texts = {{1, "Oak Sq"}};
        alt_name.from_junction_texts = {{1, "Bay Sq"}};
      }
      const Worded expected = word(Tree{*tree}, 90.0, set.data());
      EXPECT_EQ(expected.text, named ? c.named : c.unnamed) << named;
      const std::uint64_t pass = Text_generator::Context::new_pass();
      for (int run = 0; run < 2; ++run) {
        const Worded got = word(Steps{*steps}, 90.0, set.data(), pass);
        EXPECT_EQ(got.text, expected.text) << named << ' ' << run;
        EXPECT_EQ(got.ok, expected.ok) << named << ' ' << run;
        EXPECT_EQ(got.type, expected.type) << named << ' ' << run;
      }
    }
  }
}

TEST_F(Main_steps_test, groups_failing_at_their_first_token_on_a_route_are_left_out_for_its_pass)
{
  // The junction's names fail on a route whose junctions are all unnamed.
  // A group that allows empty text and fails there at its first token is
  // left out of that route's steps, and the constants around it join;
  // each case words, succeeds and sets the maneuver as the tree does, on
  // that route and on the next, which names its junctions.
  name.texts = {{1, "Elm St"}};
  alt_name.texts = {{1, "US 1"}};
  name.junction_texts_known = true;
  alt_name.junction_texts_known = true;
  const char* const rules[] = {
      // Left out, and the constants either side joined.
      "{go } ({ at } #Intersection(NAME) { / } #Intersection(ALT_NAME)) { now} ({ on } NAME)",
      // Left out inside a group whose later group fails at a later token:
      // that group's end is still where the failure goes on.
      "#FirstUpper((#TurnAction ({ at } #Intersection(NAME) { x}) ({ on } NAME "
      "#Intersection(ALT_NAME)) { end} ({ on } NAME)))",
      // Two left out, one inside the other's neighbour.
      "(#Intersection(NAME)) (({ (} #Intersection(ALT_NAME) {)}) { y } #TurnAction)",
      // The failing token after another token: the group stays, and the
      // turn it words sets the maneuver though the group is cut.
      "({go } #TurnAction { at } #Intersection(NAME)) { z} NAME",
      // A group that fails on empty text fails the one around it.
      "{a } ({ on } NAME) @@At { b}",
      "({a } @@At { b}) NAME",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    Text_generator_factory& made = factory(
        {{"T", rule}, {"At", "{ at } #Intersection(NAME) ({ (} #Intersection(ALT_NAME) {)})"}});
    const Text_generator_ptr tree = made.create("T", set.data());
    const auto steps = Main_steps::of(*tree);
    ASSERT_NE(steps, nullptr);
    for (const bool named : {false, true, false}) {
      name.from_junction_texts.clear();
      alt_name.from_junction_texts.clear();
      if (named) {
        name.from_junction_texts = {{1, "Oak Sq"}};
        alt_name.from_junction_texts = {{1, "Bay Sq"}};
      }
      for (const double angle : {90.0, -90.0}) {
        const Worded expected = word(Tree{*tree}, angle, set.data());
        const std::uint64_t pass = Text_generator::Context::new_pass();
        for (int run = 0; run < 2; ++run) {
          const Worded got = word(Steps{*steps}, angle, set.data(), pass);
          EXPECT_EQ(got.text, expected.text) << named << ' ' << angle << ' ' << run;
          EXPECT_EQ(got.ok, expected.ok) << named << ' ' << angle << ' ' << run;
          EXPECT_EQ(got.type, expected.type) << named << ' ' << angle << ' ' << run;
        }
      }
    }
  }
}

TEST_F(Main_steps_test, a_pass_whose_steps_failed_to_be_laid_out_lays_them_out_again)
{
  // A route whose junctions are unnamed leaves the junction's group out of
  // its pass. On the next route the evaluator throws while the steps are
  // laid out for its pass; run again in that pass, the steps word that
  // route as the tree does, not with the last route's steps.
  name.texts = {{1, "Elm St"}};
  name.junction_texts_known = true;
  Text_generator_factory& made =
      factory({{"T", "{go } ({ at } #Intersection(NAME)) ({ on } NAME)"}});
  const Text_generator_ptr tree = made.create("T", set.data());
  const auto steps = Main_steps::of(*tree);
  ASSERT_NE(steps, nullptr);
  const Worded unnamed = word(Steps{*steps}, 90.0, set.data(), Text_generator::Context::new_pass());
  EXPECT_EQ(unnamed.text, word(Tree{*tree}, 90.0, set.data()).text);
  name.from_junction_texts = {{1, "Oak Sq"}};
  const Worded expected = word(Tree{*tree}, 90.0, set.data());
  EXPECT_NE(expected.text, unnamed.text);
  const std::uint64_t pass = Text_generator::Context::new_pass();
  name.junction_question_throws = true;
  EXPECT_THROW(word(Steps{*steps}, 90.0, set.data(), pass), std::runtime_error);
  name.junction_question_throws = false;
  const Worded got = word(Steps{*steps}, 90.0, set.data(), pass);
  EXPECT_EQ(got.text, expected.text);
  EXPECT_EQ(got.ok, expected.ok);
}

TEST_F(Main_steps_test, built_in_turn_templates_are_stepped_and_word_as_their_trees)
{
  // Each style's instruction templates in each of its languages: those the
  // steps take word as their trees, and the common turns are among them.
  for (const auto& [style_id, folder] : built_in_styles) {
    const auto built_in = Directions_configuration::create_by_id(style_id);
    ASSERT_NE(built_in, nullptr) << style_id;
    std::vector<std::string> ids;
    for (const auto& evaluator : built_in->evaluators)
      for (const auto& instruction : evaluator.instructions)
        ids.push_back(instruction.string_id);
    ASSERT_FALSE(ids.empty()) << style_id;
    const int languages_seen =
        for_each_language_of(folder, [&](const std::string& path, const std::string& words) {
          Text_generator_factory& made =
              factory(std::move(*Directions_resources::load_from_string(words)), *built_in);
          Text_generator_factory* tree_made = nullptr;
          {
            const Sequence_tree_form tree_form;
            tree_made =
                &factory(std::move(*Directions_resources::load_from_string(words)), *built_in);
          }
          std::size_t stepped = 0;
          for (const std::string& id : ids) {
            const Text_generator_ptr generator = made.create(id, set.data());
            const auto steps = Main_steps::of(*generator);
            if (steps == nullptr)
              continue;
            ++stepped;
            Text_generator_ptr tree;
            {
              const Sequence_tree_form tree_form;
              tree = tree_made->create(id, set.data());
            }
            expect_alike(*generator, *tree, *steps, path + ' ' + id);
          }
          // Most of a style's templates are of the common form.
          EXPECT_GT(2 * stepped, ids.size()) << path;
        });
    EXPECT_EQ(languages_seen, 17) << style_id;
  }
}

} // namespace
