// The grammar model: alternatives' states and their re-initialisation, the
// choice of a symbol's first alternative, the shared null alternative, a
// symbol's reset and the log forms.
#include "engine/grammar.h"

#include "grammar_test_support.h"

#include <gtest/gtest.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using grammar_test::Grammar;
using grammar_test::Street_grammar;

TEST(Grammar_alternative,
     initialize_makes_header_symbol_states_and_terminator_in_their_initial_form)
{
  for (std::uint32_t count : {0u, 1u, 3u}) {
    SCOPED_TRACE(count);
    Alternative a;
    a.enabled = false;
    a.initialize(count, "UseZone", true);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ("UseZone", a.name);
    EXPECT_TRUE(a.needs_extent);
    ASSERT_EQ(count + 2, a.states.size());
    for (const State& s : a.states) {
      EXPECT_EQ(0.0, s.weight);
      EXPECT_EQ(nullptr, s.symbol);
      EXPECT_EQ(nullptr, s.evaluator);
      EXPECT_EQ(3, s.separator_mode);
      EXPECT_EQ(3, s.post_separator_mode);
      EXPECT_EQ(nullptr, s.separators);
      EXPECT_TRUE(s.search_name.empty());
      // Every state, the header and the terminator among them, leads back
      // to its alternative.
      EXPECT_EQ(&a, s.owner);
    }
    EXPECT_EQ(&a.states[1], a.first_state());
  }
}

TEST(Grammar_alternative, initialize_again_drops_the_old_states_and_name)
{
  Alternative a;
  a.initialize(2, "First", false);
  a.states[1].separators = std::make_unique<Charset>();
  a.states[2].search_name = "street";
  a.initialize(1, "", false);
  ASSERT_EQ(3u, a.states.size());
  EXPECT_TRUE(a.name.empty());
  EXPECT_EQ(nullptr, a.states[1].separators);
  EXPECT_TRUE(a.states[2].search_name.empty());
}

TEST(Grammar_alternative, a_long_chain_is_destroyed_without_deep_recursion)
{
  auto head = std::make_unique<Alternative>();
  Alternative* tail = head.get();
  for (int i = 0; i < 200000; ++i) {
    tail->next = std::make_unique<Alternative>();
    tail = tail->next.get();
  }
  head.reset();
  SUCCEED();
}

TEST(Grammar_symbol, get_first_alternative_skips_disabled_and_extent_alternatives)
{
  Grammar g;
  const Symbol& word = g.terminal(L"MAIN");
  struct Case {
    const char* what;
    std::vector<std::pair<bool, bool>> alternatives; // enabled, needs extent
    bool extent_set;
    int expected; // index of the chosen alternative, -1 for the null one
  } cases[] = {
      {"no alternatives", {}, false, -1},
      {"all disabled", {{false, false}, {false, false}}, true, -1},
      {"only one needing an extent, none set", {{false, false}, {true, true}}, false, -1},
      {"only one needing an extent, one set", {{false, false}, {true, true}}, true, 1},
      {"extent alternative skipped for the next enabled",
       {{true, true}, {false, false}, {true, false}},
       false,
       2},
      {"the first enabled when an extent is set", {{true, true}, {true, false}}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Symbol& s = g.non_terminal("Name");
    std::vector<const Alternative*> made;
    for (const auto& [enabled, extent] : c.alternatives) {
      Alternative& a = g.alternative(s, {&word}, extent);
      a.enabled = enabled;
      made.push_back(&a);
    }
    const Alternative* expected = c.expected < 0 ? Alternative::null_instance() : made[c.expected];
    EXPECT_EQ(expected, s.get_first_alternative(c.extent_set));
  }
}

TEST(Grammar_symbol, the_null_alternative_is_one_object_with_a_header_and_a_terminator)
{
  const Alternative* none = Alternative::null_instance();
  EXPECT_EQ(none, Alternative::null_instance());
  EXPECT_TRUE(none->enabled);
  EXPECT_TRUE(none->name.empty());
  ASSERT_EQ(2u, none->states.size());
  EXPECT_EQ(nullptr, none->first_state()->symbol);
  EXPECT_EQ(nullptr, none->next);
}

TEST(Grammar_symbol, reset_keeps_name_and_literal_and_makes_a_plain_terminal)
{
  Street_grammar street;
  Symbol& s = street.street;
  s.literal = L"X";
  s.value_symbol = true;
  s.indexed = true;
  s.linked_symbol = &street.name;
  s.dictionary_index = 4;
  s.data_field_index = 2;
  s.pattern = std::make_unique<Regexp>(L"[0-9]+", 0);
  s.reset();
  EXPECT_EQ("Street", s.name);
  EXPECT_EQ(L"X", s.literal);
  EXPECT_EQ(Symbol::terminal, s.type);
  EXPECT_FALSE(s.value_symbol);
  EXPECT_FALSE(s.indexed);
  EXPECT_FALSE(s.optimized);
  EXPECT_EQ(nullptr, s.linked_symbol);
  EXPECT_EQ(nullptr, s.synonyms);
  EXPECT_EQ(nullptr, s.dictionary);
  EXPECT_EQ(nullptr, s.alternatives);
  EXPECT_EQ(nullptr, s.pattern);
  EXPECT_EQ(-1, s.dictionary_index);
  EXPECT_EQ(-1, s.data_field_index);
  EXPECT_EQ(Alternative::null_instance(), s.get_first_alternative(true));
}

// A dictionary the grammar holds without knowing its class.
struct Counted {
  explicit Counted(int& alive) : alive_(alive) { ++alive_; }
  virtual ~Counted() { --alive_; }
  int& alive_;
};

TEST(Grammar_symbol, owned_objects_go_with_their_owner_through_their_own_destructor)
{
  int alive = 0;
  {
    Owned_ptr<Counted> held = own(std::make_unique<Counted>(alive));
    EXPECT_EQ(1, alive);
  }
  EXPECT_EQ(0, alive);
}

TEST(Grammar_symbol, log_forms_of_symbols_and_alternatives)
{
  Street_grammar street;
  std::string out = "kept ";
  street.zone.append_to_log(out);
  EXPECT_EQ("kept $Zone ", out);
  out.clear();
  EXPECT_EQ("\"ST\" ", street.st.append_to_log(out));
  out.clear();
  Symbol odd;
  odd.name = "Odd";
  odd.type = 7;
  EXPECT_EQ(" ", odd.append_to_log(out));

  Grammar g;
  Symbol& s = g.non_terminal("Test");
  g.alternative(s, {&street.st, &street.name});
  out = "old text";
  EXPECT_EQ("\"ST\" [Name] ", s.alternatives->to_log_string(out));
  Alternative empty;
  empty.initialize(0, "", false);
  out = "old text";
  EXPECT_EQ("", empty.to_log_string(out));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
