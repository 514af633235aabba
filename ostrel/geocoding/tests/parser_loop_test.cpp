// The parse loop over small grammars built in code: literals, patterns,
// separator modes before and after a symbol, input fields, alternatives
// switched by properties or by the search extent, and backtracking. Each
// case lists every complete reading in the order the loop finds it.
#include "parser_test_support.h"

#include "geocoding/geocode_exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using parser_test::Locator;
using parser_test::readings;

using Readings = std::vector<std::string>;

struct Case {
  const char* what;
  // Builds the grammar under the symbol Top, whose first state is the
  // input A.
  std::function<void(Locator&, Symbol& top, Symbol& a)> build;
  std::string text;
  Readings expected;
};

Readings run(const Case& c)
{
  Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("A");
  l.config->grammar().start = &top;
  c.build(l, top, a);
  auto parser = l.parser();
  return readings(*parser, {{"A", c.text}});
}

TEST(Parse_loop, readings_of_small_grammars)
{
  const Case cases[] = {
      {"literals ignore letter case and consume their length",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.terminal(L"AB")});
       },
       "aB",
       {"[Top aB]"}},
      {"a literal must be followed by the end of the text",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.terminal(L"AB")});
       },
       "ABC",
       {}},
      {"the end-of-text literal matches only at the end",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& end = l.terminal(std::wstring(1, wchar_t(0xFFFF)));
         Symbol& x = l.terminal(L"X");
         l.alternative(top, {&a, &end, &x});
         l.alternative(top, {&a, &x, &end});
       },
       "x",
       {"[Top x]"}},
      {"alternatives are tried in order and all readings are found",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& word = l.non_terminal("Word");
         Symbol& x = l.terminal(L"X");
         l.alternative(word, {&x});
         l.alternative(word, {&x, &x});
         l.alternative(top, {&a, &word, &x});
         l.alternative(top, {&a, &word});
       },
       "X X",
       {"[Top [Word X] X]", "[Top [Word X X]]"}},
      {"backtracking leaves a frame and tries its next alternative",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& word = l.non_terminal("Word");
         Symbol& x = l.terminal(L"X");
         l.alternative(word, {&x});
         l.alternative(word, {&x, &x});
         l.alternative(top, {&a, &word, &l.terminal(L"B")});
       },
       "X X B",
       {"[Top [Word X X] B]"}},
      {"a symbol whose alternatives are all switched off fails the path",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& off = l.non_terminal("Off");
         l.alternative(off, {&l.terminal(L"X")}, "NotSet");
         l.alternative(top, {&a, &off});
         l.alternative(top, {&a, &l.terminal(L"X")});
       },
       "X",
       {"[Top X]"}},
      {"a property set to true switches its alternative on",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.set("UseOn", Variant(true));
         Symbol& on = l.non_terminal("On");
         l.alternative(on, {&l.terminal(L"X")}, "UseOn");
         l.alternative(top, {&a, &on});
       },
       "X",
       {"[Top [On X]]"}},
      {"an alternative that needs an extent is skipped without one",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& x = l.terminal(L"X");
         l.alternative(top, {&a, &x}).needs_extent = true;
         Symbol& near = l.non_terminal("Near");
         l.alternative(near, {&x});
         l.alternative(top, {&a, &near});
       },
       "X",
       {"[Top [Near X]]"}},
      {"mode 0 before a symbol refuses a separator",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L"Y")});
         alt.states[3].separator_mode = 0;
       },
       "X Y",
       {}},
      {"mode 0 before and no separator after",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L"Y")});
         alt.states[2].post_separator_mode = 0;
         alt.states[3].separator_mode = 0;
       },
       "XY",
       {"[Top X Y]"}},
      {"post mode 1 asks for a separator after the symbol",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L"Y")});
         alt.states[2].post_separator_mode = 1;
       },
       "XY",
       {}},
      {"mode 1 holds at the start of the text",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X")});
         alt.states[2].separator_mode = 1;
       },
       "X",
       {"[Top X]"}},
      {"mode 1 refuses a symbol glued to the one before",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L"Y")});
         alt.states[2].post_separator_mode = 4;
         alt.states[3].separator_mode = 1;
       },
       "XY",
       {}},
      {"mode 4 skips nothing",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt = l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L"Y")});
         alt.states[3].separator_mode = 4;
       },
       "X Y",
       {}},
      {"a terminal that consumes nothing passes any post mode",
       [](Locator& l, Symbol& top, Symbol& a) {
         Alternative& alt =
             l.alternative(top, {&a, &l.terminal(L"X"), &l.terminal(L""), &l.terminal(L"Y")});
         alt.states[2].post_separator_mode = 4;
         alt.states[3].post_separator_mode = 1;
         alt.states[4].separator_mode = 4;
       },
       "XY",
       {"[Top X Y]"}},
      {"the state's separators split words",
       [](Locator& l, Symbol& top, Symbol& a) {
         Symbol& pair = l.non_terminal("Pair");
         l.alternative(pair, {&l.terminal(L"X"), &l.terminal(L"Y")});
         Alternative& alt = l.alternative(top, {&a, &pair});
         alt.states[2].separators = std::make_unique<Charset>();
         alt.states[2].separators->initialize(L"-", true);
       },
       "X-Y",
       {"[Top [Pair X -Y]]"}},
      {"any character then a repeat takes the rest of the text",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.pattern(L".+")});
       },
       "a1-b",
       {"[Top a1-b]"}},
      {"a repeat at the end of the pattern holds at the end of the text",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.pattern(L"[0-9]+")});
       },
       "12",
       {"[Top 12]"}},
      {"an item after a repeat fails at the end of the text",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.pattern(L"[0-9]+x")});
       },
       "12",
       {}},
      {"a pattern stops where its items end",
       [](Locator& l, Symbol& top, Symbol& a) {
         l.alternative(top, {&a, &l.pattern(L"[0-9]+"), &l.terminal(L"B")});
       },
       "12 B",
       {"[Top 12 B]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c), c.expected);
  }
}

TEST(Parse_loop, input_fields)
{
  Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("A");
  Symbol& b = l.input("B");
  l.config->grammar().start = &top;
  l.alternative(top, {&a, &l.terminal(L"X"), &b, &l.terminal(L"Y")});
  auto parser = l.parser();
  EXPECT_EQ(readings(*parser, {{"A", "X"}, {"B", "y"}}), Readings{"[Top X y]"});
  // Text left before the next input makes the path fail, quietly.
  EXPECT_EQ(readings(*parser, {{"A", "X Z"}, {"B", "Y"}}), Readings{});
  // Keys match in any letter case and values lose their surrounding blanks.
  EXPECT_EQ(readings(*parser, {{"a", "  X \t"}, {"b", "Y "}}), Readings{"[Top X Y]"});
  EXPECT_EQ(parser->inputs()[0].characters(), std::wstring(L"X"));
}

TEST(Parse_loop, failures)
{
  Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("A");
  l.config->grammar().start = &top;
  Symbol& odd = l.non_terminal("Odd");
  odd.type = 7;
  l.alternative(top, {&a, &odd});
  auto parser = l.parser();
  Candidate_list out;
  try {
    parser->find_address({{"A", "X"}}, false, false, nullptr, out);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid grammar symbol type");
  }
  // A used input that the address lacks.
  try {
    parser->find_address({{"B", "X"}}, false, false, nullptr, out);
    ADD_FAILURE() << "no error";
  } catch (const Required_field_missing_exception& e) {
    EXPECT_EQ(e.code(), 4008);
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Parse_loop, left_recursion_ends)
{
  Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("A");
  l.config->grammar().start = &top;
  Symbol& list = l.non_terminal("List");
  Symbol& x = l.terminal(L"X");
  l.alternative(list, {&list, &x});
  l.alternative(list, {&x});
  l.alternative(top, {&a, &list});
  auto parser = l.parser();
  const std::vector<std::string> found = readings(*parser, {{"A", "X X"}});
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), "[Top [List [List X] X]]");
  EXPECT_FALSE(parser->out_of_steps());
}

// A rule that nests itself twice before any text has exponentially many
// paths under the depth limit: the parse stops at its step budget, keeping
// the readings it found by then, and the search reports it cut short when
// it found none.
TEST(Parse_loop, a_parse_stops_at_its_step_budget)
{
  // Top = <A> List "Q", List = List List | X, over "X X": every path
  // fails, at the end of the text or at the depth limit, and there are far
  // more of them than any budget (over 300 million steps were counted).
  {
    Locator l;
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("A");
    l.config->grammar().start = &top;
    Symbol& list = l.non_terminal("List");
    Symbol& x = l.terminal(L"X");
    l.alternative(list, {&list, &list});
    l.alternative(list, {&x});
    l.alternative(top, {&a, &list, &l.terminal(L"Q")});
    auto parser = l.parser();
    Candidate_list out;
    try {
      parser->find_address({{"A", "X X"}}, false, false, nullptr, out);
      ADD_FAILURE() << "no error";
    } catch (const Cannot_read_address_exception& e) {
      EXPECT_NE(std::string(e.message()).find("limit of 16777216 steps"), std::string::npos)
          << e.message();
    }
    EXPECT_TRUE(parser->out_of_steps());
    EXPECT_EQ(parser->steps(), Parser::max_parse_steps + 1);
  }
  // The same rule behind an alternative that reads the address first: its
  // reading is answered, without an error.
  {
    Locator l;
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("A");
    l.config->grammar().start = &top;
    Symbol& list = l.non_terminal("List");
    Symbol& x = l.terminal(L"X");
    l.alternative(list, {&list, &list});
    l.alternative(list, {&x});
    Symbol& word = l.non_terminal("Word");
    l.alternative(word, {&x});
    l.alternative(top, {&a, &word});
    l.alternative(top, {&a, &list, &l.terminal(L"Q")});
    auto parser = l.parser();
    parser->set_step_budget(100000);
    EXPECT_EQ(readings(*parser, {{"A", "X"}}), Readings{"[Top [Word X]]"});
    EXPECT_TRUE(parser->out_of_steps());
    EXPECT_EQ(parser->steps(), 100001u);
  }
}

// A reading deeper than the parse stack may grow is never tried: when no
// other reading reaches the end of the address, the search says it was cut
// short instead of answering as if no such address existed; a reading
// found beside a cut path is answered as usual.
TEST(Parse_loop, a_parse_cut_at_the_depth_limit_is_reported)
{
  const auto cut_short = [](Parser& parser, const std::string& text) {
    Candidate_list out;
    try {
      parser.find_address({{"A", text}}, false, false, nullptr, out);
    } catch (const Cannot_read_address_exception& e) {
      EXPECT_NE(std::string(e.message()).find("limit of 4096 entries"), std::string::npos)
          << e.message();
      EXPECT_TRUE(parser.capped());
      return true;
    }
    return false;
  };
  // A chain of 20,000 symbols over one word.
  {
    Locator l;
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("A");
    l.config->grammar().start = &top;
    std::vector<Symbol*> chain;
    for (int i = 0; i < 20000; ++i)
      chain.push_back(&l.non_terminal("C" + std::to_string(i)));
    for (int i = 0; i + 1 < 20000; ++i)
      l.alternative(*chain[i], {chain[i + 1]});
    l.alternative(*chain.back(), {&l.terminal(L"X")});
    l.alternative(top, {&a, chain.front()});
    auto parser = l.parser();
    EXPECT_TRUE(cut_short(*parser, "X"));
  }
  // A right-recursive list of words, one level a word: 5,000 words are cut
  // short, 3 are read.
  {
    Locator l;
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("A");
    l.config->grammar().start = &top;
    Symbol& list = l.non_terminal("List");
    Symbol& x = l.terminal(L"X");
    l.alternative(list, {&x, &list});
    l.alternative(list, {&x});
    l.alternative(top, {&a, &list});
    auto parser = l.parser();
    std::string words;
    for (int i = 0; i < 5000; ++i)
      words += "X ";
    EXPECT_TRUE(cut_short(*parser, words));
    EXPECT_FALSE(cut_short(*parser, "X X X"));
    EXPECT_FALSE(parser->capped());
  }
}

TEST(Parse_loop, single_line_and_multi_line_addresses)
{
  Locator l;
  Symbol& multi = l.non_terminal("Multi");
  Symbol& a = l.input("Street");
  l.config->grammar().start = &multi;
  l.alternative(multi, {&a, &l.terminal(L"M")});
  Symbol& single = l.non_terminal("Single");
  l.alternative(single, {&l.terminal(L"S"), &l.terminal(L"T")});
  Field_impl field;
  field.name = "SingleLine";
  field.alias = "Full";
  l.config->set_single_line_input(field, &single);
  auto parser = l.parser();
  struct Case {
    const char* what;
    Address address;
    std::vector<std::string> expected;
  } cases[] = {
      {"the single-line key in another letter case", {{"singleLINE", " s t "}}, {"[Single s t]"}},
      {"the alias", {{"FULL", "S T"}}, {"[Single S T]"}},
      {"a single-line key wins over the multi-line ones",
       {{"Street", "M"}, {"SingleLine", "S T"}},
       {"[Single S T]"}},
      {"multi-line keys alone", {{"street", "m"}}, {"[Multi m]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readings(*parser, c.address), c.expected);
  }
  EXPECT_EQ(parser->single_line_input().characters(), std::wstring(L""));
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
