// The texts a grammar symbol produces: their order, the value symbols
// handed along, and the grammars that cannot be listed (a pattern terminal,
// a symbol that derives itself).
#include "engine/symbol_values.h"

#include "geocoding/geocode_exceptions.h"
#include "grammar_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using grammar_test::Grammar;
using grammar_test::Street_grammar;

struct Emitted {
  std::wstring text;
  std::vector<const Symbol*> values;
};

std::vector<Emitted> values_of(const Symbol& s)
{
  std::vector<Emitted> out;
  generate_symbol_values(s,
                         [&](const std::wstring& text, const std::vector<const Symbol*>& values) {
                           out.push_back({text, values});
                         });
  return out;
}

std::vector<std::wstring> texts_of(const std::vector<Emitted>& emitted)
{
  std::vector<std::wstring> texts;
  for (const Emitted& e : emitted)
    texts.push_back(e.text);
  return texts;
}

TEST(Symbol_values, alternatives_emit_in_grammar_order_and_a_literal_once)
{
  Grammar g;
  Symbol& n = g.terminal(L"N");
  Symbol& st = g.terminal(L"ST");
  Symbol& south = g.terminal(L"SOUTH");
  Symbol& s = g.non_terminal("Prefix");
  g.alternative(s, {&n, &st});
  g.alternative(s, {&south});
  EXPECT_EQ((std::vector<std::wstring>{L"N ST", L"SOUTH"}), texts_of(values_of(s)));
  EXPECT_EQ((std::vector<std::wstring>{L"AVE"}), texts_of(values_of(g.terminal(L"AVE"))));
}

TEST(Symbol_values, a_street_grammar_varies_the_last_symbol_fastest_and_hands_on_its_value_symbol)
{
  Street_grammar street;
  const auto emitted = values_of(street.street);
  // The input symbol has no alternatives: it derives the empty text and
  // adds no space.
  EXPECT_EQ(
      (std::vector<std::wstring>{L"N MAIN ST", L"N MAIN AVE", L"N OAK ST", L"N OAK AVE",
                                 L"NORTH MAIN ST", L"NORTH MAIN AVE", L"NORTH OAK ST",
                                 L"NORTH OAK AVE", L"MAIN ST", L"MAIN AVE", L"OAK ST", L"OAK AVE"}),
      texts_of(emitted));
  for (const Emitted& e : emitted)
    EXPECT_EQ(std::vector<const Symbol*>{&street.name}, e.values);
  // Without a value symbol on the way the stack stays empty.
  for (const Emitted& e : values_of(street.type))
    EXPECT_TRUE(e.values.empty());
}

TEST(Symbol_values, only_the_outermost_value_symbol_is_handed_on)
{
  Grammar g;
  Symbol& word = g.terminal(L"ELM");
  Symbol& inner = g.non_terminal("Inner");
  Symbol& outer = g.non_terminal("Outer");
  Symbol& top = g.non_terminal("Top");
  inner.value_symbol = true;
  outer.value_symbol = true;
  g.alternative(inner, {&word});
  g.alternative(outer, {&inner, &inner});
  g.alternative(top, {&outer});
  g.alternative(top, {&inner});
  const auto emitted = values_of(top);
  ASSERT_EQ(2u, emitted.size());
  EXPECT_EQ(L"ELM ELM", emitted[0].text);
  EXPECT_EQ(std::vector<const Symbol*>{&outer}, emitted[0].values);
  // The stack was emptied when Outer was left, so Inner is the value now.
  EXPECT_EQ(L"ELM", emitted[1].text);
  EXPECT_EQ(std::vector<const Symbol*>{&inner}, emitted[1].values);
}

TEST(Symbol_values, later_alternatives_are_listed_even_when_disabled)
{
  // Only the first alternative is chosen by the enabling rules; the ones
  // after it follow the plain chain, as the dictionaries built from them
  // always have.
  Grammar g;
  Symbol& a = g.terminal(L"A");
  Symbol& b = g.terminal(L"B");
  Symbol& s = g.non_terminal("S");
  g.alternative(s, {&a}, true);
  g.alternative(s, {&b}).enabled = true;
  g.alternative(s, {&a, &b}).enabled = false;
  EXPECT_EQ((std::vector<std::wstring>{L"B", L"A B"}), texts_of(values_of(s)));
}

TEST(Symbol_values, a_pattern_terminal_fails_after_the_texts_before_it)
{
  Grammar g;
  Symbol& oak = g.terminal(L"OAK");
  Symbol& digits = g.terminal(L"");
  digits.pattern = std::make_unique<Regexp>(L"[0-9]+", 0);
  Symbol& s = g.non_terminal("Name");
  g.alternative(s, {&oak});
  g.alternative(s, {&oak, &digits});
  std::vector<std::wstring> seen;
  try {
    generate_symbol_values(
        s, [&](const std::wstring& t, const std::vector<const Symbol*>&) { seen.push_back(t); });
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Unexpected regular expression set for terminal symbol", e.what());
  }
  EXPECT_EQ(std::vector<std::wstring>{L"OAK"}, seen);
}

TEST(Symbol_values, a_symbol_that_derives_itself_is_a_malformed_file_not_an_endless_walk)
{
  struct Case {
    const char* what;
    bool direct;
  } cases[] = {{"directly", true}, {"through another symbol", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grammar g;
    Symbol& word = g.terminal(L"ELM");
    Symbol& list = g.non_terminal("List");
    Symbol& more = g.non_terminal("More");
    g.alternative(list, {&word});
    if (c.direct) {
      g.alternative(list, {&word, &list});
    } else {
      g.alternative(list, {&more});
      g.alternative(more, {&word, &list});
    }
    std::vector<std::wstring> seen;
    try {
      generate_symbol_values(list, [&](const std::wstring& t, const std::vector<const Symbol*>&) {
        seen.push_back(t);
      });
      FAIL() << "no error";
    } catch (const Unsupported_file_format_exception& e) {
      EXPECT_EQ(5u, e.component());
      EXPECT_STREQ("", e.message());
    }
    EXPECT_EQ(std::vector<std::wstring>{L"ELM"}, seen);
  }
}

TEST(Symbol_values, a_symbol_used_twice_in_a_row_is_no_cycle)
{
  Street_grammar street;
  Grammar g;
  Symbol& twice = g.non_terminal("Twice");
  g.alternative(twice, {&street.type, &street.type});
  EXPECT_EQ((std::vector<std::wstring>{L"ST ST", L"ST AVE", L"AVE ST", L"AVE AVE"}),
            texts_of(values_of(twice)));
}

// The count agrees with the listing on every grammar above, and a grammar
// whose symbols each use the one below twice, 2^60 texts deep, is counted
// over its limit in a step per symbol, where listing it would not end.
TEST(Symbol_values, counts_agree_with_the_listing_and_stop_at_their_limit)
{
  Street_grammar street;
  Grammar g;
  Symbol& a = g.terminal(L"A");
  Symbol& b = g.terminal(L"B");
  Symbol& disabled = g.non_terminal("Disabled");
  g.alternative(disabled, {&a}, true);
  g.alternative(disabled, {&b}).enabled = true;
  g.alternative(disabled, {&a, &b}).enabled = false;
  Symbol& twice = g.non_terminal("Twice");
  g.alternative(twice, {&street.type, &street.type});
  Symbol& mixed = g.non_terminal("Mixed");
  g.alternative(mixed, {&twice, &a, &street.street});
  g.alternative(mixed, {&disabled});
  for (const Symbol* s : {&street.street, &street.type, &twice, &disabled, &mixed, &a}) {
    SCOPED_TRACE(s->name);
    const std::size_t listed = values_of(*s).size();
    EXPECT_EQ(listed, count_symbol_values(*s, 1000));
    EXPECT_EQ(listed, count_symbol_values(*s, listed));
    EXPECT_EQ(listed, count_symbol_values(*s, listed - 1))
        << "one over the limit counts as limit + 1";
  }

  Symbol* below = &a;
  for (int level = 0; level < 60; ++level) {
    Symbol& doubled = g.non_terminal("Doubled");
    g.alternative(doubled, {below, below});
    g.alternative(doubled, {&b});
    below = &doubled;
  }
  EXPECT_EQ(std::size_t(1) << 18 | 1, count_symbol_values(*below, std::size_t(1) << 18));
  EXPECT_EQ(~std::size_t(0), count_symbol_values(*below, ~std::size_t(0) - 1));

  // Cycles and nesting past the bound count as over the limit.
  Symbol& list = g.non_terminal("List");
  g.alternative(list, {&a});
  g.alternative(list, {&a, &list});
  EXPECT_EQ(11u, count_symbol_values(list, 10));
  Symbol* deep = &a;
  for (std::size_t level = 0; level <= max_symbol_nesting; ++level) {
    Symbol& wrap = g.non_terminal("Wrap");
    g.alternative(wrap, {deep});
    deep = &wrap;
  }
  EXPECT_EQ(11u, count_symbol_values(*deep, 10));
}

// A grammar nested 200,000 symbols deep is refused by the count and by the
// listing alike, neither of them on the call stack.
TEST(Symbol_values, a_grammar_200000_symbols_deep_is_refused)
{
  Grammar g;
  const Symbol* deep = &g.terminal(L"ELM");
  for (int level = 0; level < 200000; ++level) {
    Symbol& wrap = g.non_terminal("Wrap");
    g.alternative(wrap, {deep});
    deep = &wrap;
  }
  EXPECT_EQ(1001u, count_symbol_values(*deep, 1000));
  std::size_t seen = 0;
  EXPECT_THROW(generate_symbol_values(
                   *deep, [&](const std::wstring&, const std::vector<const Symbol*>&) { ++seen; }),
               Unsupported_file_format_exception);
  EXPECT_EQ(0u, seen);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
