// The score arithmetic of the result matchers, the optimistic matcher's
// context weights and the nodes a matcher skips, on hand-made result
// nodes.
#include "engine/result_matcher.h"

#include "engine/grammar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Result_matcher_scores, weighted_components_and_groups)
{
  struct Component {
    double weight, quality;
  };
  struct Case {
    const char* what;
    std::vector<Component> components;
    double score;
  } cases[] = {
      {"one perfect component", {{1, 1}}, 1.0},
      {"one mismatch takes away twice its weight", {{1, 0}}, -2.0},
      {"weights 0.75 and 0.25, the second a mismatch", {{0.75, 1}, {0.25, 0}}, 0.25},
      {"half a match", {{2, 0.5}}, -0.5},
      // Nothing weighed: 0, never a value that fails every comparison.
      {"nothing scored", {}, 0.0},
      {"only weightless components", {{0, 1}, {0, 0}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Score_stack s;
    for (const Component& k : c.components)
      s.add(k.weight, k.quality);
    EXPECT_FALSE(std::isnan(s.score()));
    EXPECT_DOUBLE_EQ(s.score(), c.score);
  }

  // A group whose children carry no weight gives its node the ratio 1.
  Score_stack empty_group;
  empty_group.open_group();
  empty_group.add(0, 0);
  empty_group.close_group(0.5);
  EXPECT_DOUBLE_EQ(empty_group.score(), 1.0);

  // A group enters its parent with its ratio times its node's weight.
  Score_stack nested;
  nested.add(1, 1);
  nested.open_group();
  nested.add(1, 1);
  nested.add(1, 0);
  nested.close_group(2); // ratio (1 - 2) / 2 = -0.5
  EXPECT_DOUBLE_EQ(nested.score(), (1 + 2 * -0.5) / 3);
}

struct Node_fixture {
  Symbol symbol;
  State state;
  std::vector<Parse_state> entries;

  Node_fixture(const std::string& search_name, std::int32_t dictionary_index, double weight)
  {
    symbol.type = Symbol::non_terminal;
    symbol.name = "Zone";
    symbol.data_field_index = 0;
    symbol.dictionary_index = dictionary_index;
    state.symbol = &symbol;
    state.weight = weight;
    state.search_name = search_name;
  }
  Result_node node()
  {
    Parse_state entry;
    entry.state = &state;
    return Result_node(entry);
  }
};

TEST(Optimistic_matcher, field_weights_and_rest)
{
  // Entries {0, 0.9, 0.5}, {none, 1, 1} and {0, 0.7, 0.5} over two context
  // elements: only the first entry of element 0 counts, element 1 adds
  // nothing.
  Optimistic_matcher m(nullptr, "S");
  m.add_context_element(7, 0.9);
  m.add_context_element(9, 0.4);
  Node_fixture first("", 7, 0.5);
  Node_fixture unknown("", 3, 1.0);
  Node_fixture second("", 7, 0.5);
  bool descend = true;
  Result_node a = first.node();
  Result_node b = unknown.node();
  Result_node c = second.node();
  m.process_result_node(a, descend);
  EXPECT_FALSE(descend);
  m.process_result_node(b, descend);
  m.process_result_node(c, descend);
  ASSERT_EQ(m.score_entries().size(), 3u);
  EXPECT_EQ(m.score_entries()[1].position, Optimistic_matcher::no_element);
  EXPECT_EQ(m.score_entries()[1].value, 1.0);
  std::vector<double> weights;
  double rest = 0;
  m.get_field_weights(weights, rest);
  EXPECT_EQ(weights, std::vector<double>{0.25});
  EXPECT_DOUBLE_EQ(rest, 0.5);
  // Each entry scores what its element can still give: (0.35 + 1 + 0.35) / 2.
  EXPECT_DOUBLE_EQ(m.get_score(), 0.85);
}

TEST(Optimistic_matcher, search_names_select_nodes)
{
  struct Case {
    std::string search_name;
    bool scored;
  } cases[] = {{"..Zone", true}, {"zone", true}, {".ZONE", true}, {"Other", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search_name);
    Optimistic_matcher m(nullptr, "ZONE");
    Node_fixture f(c.search_name, 1, 1.0);
    Result_node n = f.node();
    bool descend = true;
    m.process_result_node(n, descend);
    EXPECT_EQ(m.score_entries().size(), c.scored ? 1u : 0u);
    EXPECT_FALSE(descend);
  }
  // A node without a data field is not scored but entered.
  Optimistic_matcher m(nullptr, "ZONE");
  Node_fixture f("", 1, 1.0);
  f.symbol.data_field_index = -1;
  Result_node n = f.node();
  bool descend = false;
  m.process_result_node(n, descend);
  EXPECT_TRUE(descend);
  EXPECT_TRUE(m.score_entries().empty());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
