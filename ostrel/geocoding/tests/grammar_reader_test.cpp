// The address grammar as the configuration reads it: start symbols,
// weights, limits, patterns, links, inputs and alias dictionaries, on the
// fixtures of tests/data/make_locb.py (the refused grammars are in the
// configuration's table of refusals).
#include "configuration_test_support.h"

#include <gtest/gtest.h>

namespace configuration_test {
namespace {

const State& state(const Symbol& s, std::size_t alternative, std::size_t n)
{
  const Alternative* a = s.alternatives.get();
  for (std::size_t k = 0; k < alternative; ++k)
    a = a->next.get();
  return a->states.at(n);
}

TEST(Grammar_reader, start_index_zero_gives_no_start_and_the_last_index_is_valid)
{
  Plugin_recorder plugins;
  const auto none = load_fixture("locb_grammar_start_0.locb", plugins);
  EXPECT_EQ(nullptr, none->grammar().start);
  const auto last = load_fixture("locb_grammar_start_last.locb", plugins);
  ASSERT_NE(nullptr, last->grammar().start);
  EXPECT_EQ("B", last->grammar().start->name);
  // Two file symbols, then the two literals made for their states.
  ASSERT_EQ(4u, last->grammar().symbols.size());
  EXPECT_EQ(Symbol::terminal, last->grammar().symbols[2]->type);
  EXPECT_EQ(L"W", last->grammar().symbols[3]->literal);
}

TEST(Grammar_reader, weights_limits_patterns_links_and_inputs)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_every_section.locb", plugins, every_section_description());
  const auto& symbols = c->grammar().symbols;
  const Symbol& address = *symbols[0];

  // Grammar-symbol states of weights 2, 1, 1 share 1; the literal state
  // without a link drops to 0; the input state holds its input's position.
  EXPECT_DOUBLE_EQ(0.5, state(address, 0, 1).weight);
  EXPECT_DOUBLE_EQ(0.25, state(address, 0, 2).weight);
  EXPECT_DOUBLE_EQ(0.25, state(address, 0, 3).weight);
  EXPECT_EQ(0.0, state(address, 0, 4).weight);
  EXPECT_EQ(L"AND", state(address, 0, 4).symbol->literal);
  EXPECT_EQ(Symbol::input, state(address, 0, 5).symbol->type);
  EXPECT_EQ("Zone", state(address, 0, 5).symbol->name);
  EXPECT_EQ(1u, state(address, 0, 5).input_index);

  // A limit of 85 is 0.85; none but bit 9 is -1.
  const Alternative& first = *address.alternatives;
  const Alternative& second = *first.next;
  EXPECT_TRUE(first.conditional);
  EXPECT_DOUBLE_EQ(0.85, first.threshold);
  EXPECT_TRUE(second.conditional);
  EXPECT_EQ(-1.0, second.threshold);
  EXPECT_FALSE(first.needs_extent);
  EXPECT_TRUE(second.needs_extent);
  EXPECT_EQ("UseZone", first.name);

  // A state linked to a symbol reads it through a symbol of its own.
  const Symbol& linked = *state(address, 1, 1).symbol;
  EXPECT_EQ("Type", linked.name);
  EXPECT_EQ(symbols[1].get(), linked.linked_symbol);
  EXPECT_EQ(symbols[2].get(), linked.alternatives->states[1].symbol);

  // Backquotes around a character make a pattern; two alone stay a literal.
  const Symbol& zip = *symbols[3];
  const Symbol& pattern = *state(zip, 0, 1).symbol;
  ASSERT_NE(nullptr, pattern.pattern);
  ASSERT_EQ(3u, pattern.pattern->elements().size());
  EXPECT_EQ(Regexp::character_class, pattern.pattern->elements()[0].kind);
  EXPECT_EQ(Regexp::end, pattern.pattern->elements()[2].kind);
  EXPECT_EQ(3, pattern.pattern->match(L"123", 3));
  const Symbol& direction = *symbols[4];
  EXPECT_EQ(nullptr, state(direction, 0, 1).symbol->pattern);
  EXPECT_EQ(L"``", state(direction, 0, 1).symbol->literal);
  EXPECT_EQ(0.0, state(direction, 0, 1).weight);
  // A linked literal keeps its weight.
  EXPECT_EQ(symbols[4].get(), state(direction, 0, 2).symbol->linked_symbol);
  EXPECT_EQ(1.0, state(direction, 0, 2).weight);

  // A state's characters are a literal set: "a-c" holds a, "-" and c only.
  const Charset& separators = *state(address, 0, 2).separators;
  EXPECT_TRUE(separators.contains('a'));
  EXPECT_TRUE(separators.contains('-'));
  EXPECT_FALSE(separators.contains('b'));

  // Alias dictionaries by index, and the indexed marks of the schema.
  EXPECT_EQ(c->alias_dictionaries()[0].get(), symbols[2]->synonyms);
  EXPECT_EQ(nullptr, symbols[0]->synonyms);
  EXPECT_TRUE(symbols[1]->indexed);
  EXPECT_FALSE(symbols[2]->indexed);
}

} // namespace
} // namespace configuration_test
