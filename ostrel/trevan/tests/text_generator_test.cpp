// The generic generators: which parts of a sequence print when tokens are
// silent or fail, how the policies report success, that generators append
// to the text before them, the lookup table and the additional values of a
// context.
#include "text_generator.h"
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;

// A token with a fixed text.
template <class Policy>
class Fixed_token : public Token_generator<Policy> {
public:
  explicit Fixed_token(std::string text) : text_(std::move(text)) {}

protected:
  std::string get_text_(const Text_generator::Context&) const override { return text_; }

private:
  std::string text_;
};

// Counts its runs, to show that items after a failure are not run.
class Counting_constant : public Constant_generator {
public:
  Counting_constant() : Constant_generator("!") {}
  bool generate(const Context& context, std::string& result) const override
  {
    ++runs;
    return Constant_generator::generate(context, result);
  }
  mutable int runs = 0;
};

Text_generator_ptr constant(const std::string& text)
{
  return std::make_shared<Constant_generator>(text);
}
Text_generator_ptr token(const std::string& text)
{
  return std::make_shared<Fixed_token<Restrict_empty>>(text);
}
Text_generator_ptr allowing_token(const std::string& text)
{
  return std::make_shared<Fixed_token<Allow_empty>>(text);
}
Text_generator_ptr group(std::vector<Text_generator_ptr> items)
{
  return std::make_shared<Sequence_generator<Allow_empty>>(std::move(items));
}
Text_generator_ptr restricted(std::vector<Text_generator_ptr> items)
{
  return std::make_shared<Sequence_generator<Restrict_empty>>(std::move(items));
}

class Text_generator_framework : public ::testing::Test {
protected:
  Generated run(const Text_generator_ptr& generator)
  {
    return generate(*generator, result_, data_set_.data());
  }
  // Runs the generator into a buffer that already holds "before|": the
  // whole buffer comes back.
  Generated run_after_text(const Text_generator_ptr& generator)
  {
    Text_generator::Context context(result_, data_set_.data(), Distance_units::miles,
                                    Attribute_units::minutes, Attribute_units::miles, false, false);
    Generated out;
    out.text = "before|";
    out.ok = generator->generate(context, out.text);
    return out;
  }

  Data_set data_set_;
  std::unique_ptr<Recognition_result> result_ = make_result(0, 0.0, 0, 1.0);
};

TEST_F(Text_generator_framework, empty_sequences_succeed_only_when_empty_text_is_allowed)
{
  const Generated allowed = run(group({}));
  EXPECT_TRUE(allowed.ok);
  EXPECT_EQ(allowed.text, "");
  EXPECT_FALSE(run(restricted({})).ok);
  EXPECT_TRUE(run(allowing_token("")).ok);
  EXPECT_FALSE(run(token("")).ok);
}

TEST_F(Text_generator_framework, optional_groups_print_only_what_their_tokens_say)
{
  struct Case {
    const char* what;
    Text_generator_ptr generator;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      // "{Start} ({ at } #StopName)" without and with a stop name; the
      // stop name token allows empty text, as a silent token does.
      {"silent stop name",
       group({constant("Start"), group({constant(" at "), allowing_token("")})}), true, "Start"},
      {"stop name", group({constant("Start"), group({constant(" at "), allowing_token("Depot")})}),
       true, "Start at Depot"},
      // "NAME ({ (} ALT_NAME {)})": the group's only token is silent.
      {"no alternative name",
       group(
           {allowing_token("Main St"), group({constant(" ("), allowing_token(""), constant(")")})}),
       true, "Main St"},
      {"only constants", group({constant("a"), group({constant("b"), constant("c")})}), true,
       "abc"},
      {"one token speaks", group({constant("<"), allowing_token(""), allowing_token("x")}), true,
       "<x"},
      // A failing token wipes its group, and only its group.
      {"failure mid-group",
       group({constant("Take"), group({constant(" the "), token(""), constant(" exit")})}), true,
       "Take"},
      // "({ on } @@Names)" with empty names: the restricted sequence fails.
      {"restricted reference empty",
       group({constant("Go"), group({constant(" on "), restricted({allowing_token("")})}),
              constant(".")}),
       true, "Go."},
      // The same group over a plain reference keeps its constant.
      {"plain reference empty",
       group({constant("Go"), group({constant(" on "), group({allowing_token("")})})}), true,
       "Go on "},
      // A wipe climbs through restricted sequences to the first allowing one.
      {"wipe climbs", group({constant("a"), group({constant("b"), restricted({token("")})})}), true,
       "a"},
      {"restricted fails upward", restricted({constant("b"), restricted({token("")})}), false, ""},
  };
  for (const Case& c : cases) {
    const Generated out = run(c.generator);
    EXPECT_EQ(out.ok, c.ok) << c.what;
    EXPECT_EQ(out.text, c.text) << c.what;
  }
}

// Generators write after the text already in the buffer: what a wipe
// removes is the sequence's own text, never what came before it.
TEST_F(Text_generator_framework, generators_append_and_wipes_keep_the_text_before_them)
{
  struct Case {
    const char* what;
    Text_generator_ptr generator;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {"constant", constant("abc"), true, "abc"},
      {"token", token("x"), true, "x"},
      {"failing token", token(""), false, ""},
      {"failure mid-group",
       group({constant("Take"), group({constant(" the "), token(""), constant(" exit")})}), true,
       "Take"},
      {"silent group", group({constant(" ("), allowing_token(""), constant(")")}), true, ""},
      {"restricted fails", restricted({constant("b"), token("")}), false, ""},
      {"select takes the second",
       std::make_shared<Select_token>(group({constant("a"), token("")}), constant("b")), true, "b"},
      {"select takes the first", std::make_shared<Select_token>(token("a"), constant("b")), true,
       "a"},
  };
  for (const Case& c : cases) {
    const Generated out = run_after_text(c.generator);
    EXPECT_EQ(out.ok, c.ok) << c.what;
    EXPECT_EQ(out.text, std::string("before|") + c.text) << c.what;
  }
}

// Groups inside groups, as templates nest them through references: what
// follows a wiped group still prints, a wipe climbs exactly as far as the
// restricted sequences go, one group met twice or under two parents words
// alike, and nesting deeper than usual changes nothing.
TEST_F(Text_generator_framework, nested_groups_word_alike_at_any_depth)
{
  struct Case {
    const char* what;
    Text_generator_ptr generator;
    bool ok;
    std::string text;
  };
  // Built twice: flat, and kept as their trees.
  const auto make_cases = [] {
    // "{b} (@@Silent) {c}" with "@@Silent" a restricted empty reference.
    const Text_generator_ptr wiped =
        group({constant("b"), group({restricted({token("")})}), constant("c")});
    const Text_generator_ptr on_name = group({constant(" on "), allowing_token("Main St")});
    // depth groups around a core, each with a letter before it.
    const auto nest = [](int depth, Text_generator_ptr core, bool restricting) {
      for (int level = 0; level < depth; ++level) {
        std::vector<Text_generator_ptr> items{
            constant(std::string(1, static_cast<char>('a' + level % 26))), core};
        core = restricting ? restricted(std::move(items)) : group(std::move(items));
      }
      return core;
    };
    return std::vector<Case>{
        {"items after a wiped group", group({constant("a"), wiped, constant("d"), on_name}), true,
         "abcd on Main St"},
        {"one group twice", group({on_name, constant(","), on_name}), true,
         " on Main St, on Main St"},
        {"the same group deeper", group({constant("x"), group({group({on_name})}), on_name}), true,
         "x on Main St on Main St"},
        {"a wipe stops at the first allowing group",
         group({constant("go"), group({constant("!"), restricted({restricted({token("")})})}),
                constant(".")}),
         true, "go."},
        {"deep groups", nest(20, token("core"), false), true, "tsrqponmlkjihgfedcbacore"},
        {"deep restricted fail through all", nest(20, token(""), true), false, ""},
        {"deep restricted under one group",
         group({constant("kept"), group({nest(20, token(""), true)}), on_name}), true,
         "kept on Main St"},
        {"deep group wiped inside", nest(20, group({constant("x"), token("")}), true), true,
         "tsrqponmlkjihgfedcba"},
        // Around the depth past which groups stay items of the flat form.
        {"a failure seven deep", nest(7, token(""), false), true, "gfedcb"},
        {"a failure eight deep", nest(8, token(""), false), true, "hgfedcb"},
        {"a failure nine deep", nest(9, token(""), false), true, "ihgfedcb"},
        {"silence nine deep", nest(9, group({constant("x"), allowing_token("")}), true), true,
         "ihgfedcba"},
    };
  };
  const std::vector<Case> cases = make_cases();
  std::vector<Case> trees;
  {
    const Sequence_tree_form tree_form;
    trees = make_cases();
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Generated out = run_after_text(c.generator);
    EXPECT_EQ(out.ok, c.ok) << c.what;
    EXPECT_EQ(out.text, "before|" + c.text) << c.what;
    // The tree itself words the same.
    const Generated by_tree = run_after_text(trees[i].generator);
    EXPECT_EQ(by_tree.ok, c.ok) << c.what;
    EXPECT_EQ(by_tree.text, out.text) << c.what;
  }
}

// A constant alone in groups of one item is appended as a constant by the
// sequences and sectors that hold it: only where its groups would give
// exactly its text and succeed. An empty one in a restricted group fails
// that group, and a class derived from a constant may word otherwise.
TEST_F(Text_generator_framework, constants_in_groups_of_one_word_as_their_groups_do)
{
  const auto derived = std::make_shared<Counting_constant>();
  struct Case {
    const char* what;
    Text_generator_ptr item;
    const char* fixed; // null: not a fixed text
  };
  const Case cases[] = {
      {"constant", constant("on"), "on"},
      {"in a group", group({constant("on")}), "on"},
      {"in a restricted group", restricted({constant("on")}), "on"},
      {"in groups of both kinds", restricted({group({restricted({constant("on")})})}), "on"},
      {"empty constant", constant(""), nullptr},
      {"empty constant restricted", restricted({constant("")}), nullptr},
      {"empty constant in a group", group({constant("")}), nullptr},
      {"two constants", group({constant("o"), constant("n")}), nullptr},
      {"a token", group({token("on")}), nullptr},
      {"a derived constant", group({derived}), nullptr},
  };
  for (const Case& c : cases) {
    const std::string* fixed = fixed_text_of(c.item.get());
    ASSERT_EQ(fixed != nullptr, c.fixed != nullptr) << c.what;
    const Generated alone = run_after_text(c.item);
    if (fixed != nullptr) {
      EXPECT_EQ(*fixed, c.fixed) << c.what;
      EXPECT_TRUE(alone.ok) << c.what;
      EXPECT_EQ(alone.text, std::string("before|") + c.fixed) << c.what;
    }
    // Held by a sequence, between a token and a constant, it words what it
    // words alone: a failure wipes the sequence.
    const std::string expected =
        alone.ok ? "go" + alone.text.substr(std::string("before|").size()) + "." : "";
    const Generated held = run(group({token("go"), c.item, constant(".")}));
    EXPECT_TRUE(held.ok) << c.what;
    EXPECT_EQ(held.text, expected) << c.what;
  }
  // The derived class ran each time it was asked, none skipped.
  EXPECT_EQ(derived->runs, 2);
  EXPECT_EQ(fixed_text_of(nullptr), nullptr);
}

TEST_F(Text_generator_framework, items_after_a_failure_are_not_run)
{
  const auto after = std::make_shared<Counting_constant>();
  EXPECT_EQ(run(group({constant("a"), token(""), after})).text, "");
  EXPECT_EQ(after->runs, 0);
}

TEST_F(Text_generator_framework, lookups_map_the_source_text_and_fall_back_to_it)
{
  const auto lookup = [](Text_generator_ptr source) {
    return std::make_shared<Lookup_generator>(
        std::vector<std::pair<std::string, Text_generator_ptr>>{{"3", constant("third")},
                                                                {"1", constant("first")},
                                                                {"3", constant("3rd")},
                                                                {"9", token("")}},
        std::move(source));
  };
  // A key given twice takes the later entry.
  EXPECT_EQ(run(lookup(token("3"))).text, "3rd");
  EXPECT_EQ(run(lookup(token("12"))).text, "12");
  // An entry that fails gives the key itself.
  EXPECT_EQ(run(lookup(token("9"))).text, "9");
  // An empty key without an entry: the lookup, a restricted token, fails.
  EXPECT_FALSE(run(lookup(allowing_token(""))).ok);
}

TEST_F(Text_generator_framework, additional_values_are_read_by_position)
{
  Text_generator::Context context(result_, data_set_.data(), Distance_units::miles,
                                  Attribute_units::minutes, Attribute_units::meters, true, false);
  context.add_additional_data(std::string("first"));
  context.add_additional_data(2.5);
  std::string text = "unchanged";
  double number = -1.0;
  EXPECT_TRUE(context.get_additional_data(0U, text));
  EXPECT_EQ(text, "first");
  EXPECT_FALSE(context.get_additional_data(1U, text));
  EXPECT_EQ(text, "first");
  EXPECT_TRUE(context.get_additional_data(0U, number));
  EXPECT_EQ(number, 2.5);
  EXPECT_FALSE(context.get_additional_data(1U, number));
  EXPECT_EQ(number, 2.5);
}

TEST_F(Text_generator_framework, many_numbers_are_read_back_in_order)
{
  Text_generator::Context context(result_, data_set_.data(), Distance_units::miles,
                                  Attribute_units::minutes, Attribute_units::meters, true, false);
  const std::vector<double> numbers = {1.5, -2.0, 3.25, 4.0, 5.5, 6.0, 7.75};
  for (const double number : numbers)
    context.add_additional_data(number);
  for (unsigned i = 0; i < numbers.size(); ++i) {
    double read = 0.0;
    EXPECT_TRUE(context.get_additional_data(i, read)) << i;
    EXPECT_EQ(read, numbers[i]) << i;
  }
  double past = -1.0;
  EXPECT_FALSE(context.get_additional_data(static_cast<unsigned>(numbers.size()), past));
  EXPECT_EQ(past, -1.0);
  // A context handed down starts without the outer one's numbers.
  const Text_generator::Context nested(context, Distance_units::meters, Attribute_units::hours,
                                       Attribute_units::meters, false, false);
  EXPECT_FALSE(nested.get_additional_data(0U, past));
}

// A token keeps where its key stands only for one pass over a route: the
// next pass, or no pass at all, may read other data with the key at
// another place.
TEST(Text_generator_passes, a_key_place_is_kept_for_one_pass_only)
{
  Data_set near;
  near.add("RECORDS_COUNT").count = 1;
  near.add("NAME").texts[0] = "Near Road";
  Data_set far;
  far.add("RECORDS_COUNT").count = 1;
  far.add("OTHER").texts[0] = "Wrong Road";
  far.add("NAME").texts[0] = "Far Road";
  const Attribute_token name("NAME", Attribute_token::Element_type::edge);
  auto result = make_result(0, 0.0, 0, 1.0);

  const std::uint64_t first = Text_generator::Context::new_pass();
  const std::uint64_t second = Text_generator::Context::new_pass();
  const std::uint64_t third = Text_generator::Context::new_pass();
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  struct Case {
    Data_set* data;
    std::uint64_t pass;
    const char* text;
  };
  const Case cases[] = {{&near, first, "Near Road"}, {&near, first, "Near Road"},
                        {&far, second, "Far Road"},  {&near, 0, "Near Road"},
                        {&far, 0, "Far Road"},       {&far, third, "Far Road"}};
  for (const Case& c : cases) {
    Text_generator::Context context(result, c.data->data(), Distance_units::miles,
                                    Attribute_units::minutes, Attribute_units::miles, false, false);
    context.set_pass(c.pass);
    std::string text;
    EXPECT_TRUE(name.generate(context, text));
    EXPECT_EQ(text, c.text) << c.pass;
  }
}

// What one result's texts read is kept for them in its context: a road's
// text per key and record (more of them than are kept at once included),
// a length text per set of units, and nothing across contexts.
TEST(Text_generator_result_memo, kept_reads_give_what_the_data_gives)
{
  Data_set data_set;
  data_set.add("RECORDS_COUNT").count = 6;
  auto& names = data_set.add("NAME");
  auto& others = data_set.add("OTHER");
  // Record 3 has no name: its text is empty, whatever was read before.
  const auto name_of = [](int r) { return r == 3 ? std::string() : "Road " + std::to_string(r); };
  for (int r = 0; r < 6; ++r) {
    if (r != 3)
      names.texts[r] = name_of(r);
    others.texts[r] = "Other " + std::to_string(r);
  }
  const Recognition_data& data = data_set.data();
  const int name_key = data.find_key("NAME");
  const int other_key = data.find_key("OTHER");
  auto result = make_result(0, 0.0, 0, 1.0);
  Text_generator::Context context(result, data, Distance_units::miles, Attribute_units::minutes,
                                  Attribute_units::miles, false, false);
  const Text_generator::Context nested(context, Distance_units::meters, Attribute_units::hours,
                                       Attribute_units::meters, false, false);
  // Twice over, from the outer context and the nested one, so that reads
  // find both kept and pushed-out entries.
  const Text_generator::Context* readers[] = {&context, &nested};
  for (int round = 0; round < 2; ++round)
    for (const Text_generator::Context* reader : readers)
      for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(reader->get_edge_text(name_key, r), name_of(r));
        EXPECT_EQ(reader->get_edge_text(other_key, r), "Other " + std::to_string(r));
      }
}

TEST(Text_generator_result_memo, a_length_text_is_kept_per_set_of_units)
{
  Data_set data_set;
  data_set.add("RECORDS_COUNT").count = 2;
  auto& length = data_set.add("LENGTH");
  length.doubles[0] = 1.0;
  length.doubles[1] = 2.0;
  const Text_generator_ptr number = std::make_shared<Sequence_generator<Allow_empty>>(
      std::vector<Text_generator_ptr>{std::make_shared<Distance_paramater>(1)});
  const Item_length_token item_length(0.0, nullptr, number);
  struct Case {
    Distance_units distance;
    Attribute_units length;
    const char* text;
  };
  // 3 miles of records, stated in miles, kilometres, and miles of
  // kilometre records.
  const Case cases[] = {{Distance_units::miles, Attribute_units::miles, "3"},
                        {Distance_units::kilometers, Attribute_units::miles, "4.8"},
                        {Distance_units::miles, Attribute_units::miles, "3"},
                        {Distance_units::miles, Attribute_units::kilometers, "1.9"}};
  auto result = make_result(0, 0.0, 1, 1.0);
  Text_generator::Context context(result, data_set.data(), Distance_units::miles,
                                  Attribute_units::minutes, Attribute_units::miles, false, false);
  for (const Case& c : cases) {
    const Text_generator::Context nested(context, c.distance, Attribute_units::minutes, c.length,
                                         false, false);
    std::string text;
    EXPECT_TRUE(item_length.generate(nested, text));
    EXPECT_EQ(text, c.text);
  }
  // Another result, in a context of its own, sums its own records.
  auto second = make_result(1, 0.0, 1, 1.0);
  Text_generator::Context own(second, data_set.data(), Distance_units::miles,
                              Attribute_units::minutes, Attribute_units::miles, false, false);
  std::string text;
  EXPECT_TRUE(item_length.generate(own, text));
  EXPECT_EQ(text, "2");
}

} // namespace
