// A 20 x 20 grid city written by tests/tools/network_index_writer.py, read
// back through every query the writer knows the answer to: adjacencies
// forward and backward with the one-way restriction in use, both edge
// costs and every edge's source object, with the sections fully mapped,
// mapped for the upper hierarchy level only, and read through streams.
#include "network_index_fixture.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

namespace {

const std::string grid_base = std::string(GAVLIN_TEST_DATA_DIR) + "/network_index/Grid_ND";

// The adjacency texts are keyed by junction, the costs and sources by edge.
struct Answers {
  std::map<int, std::string> forward, backward;
  std::map<int, std::pair<double, double>> costs;
  std::map<int, std::pair<int, int>> sources;
};

// Each line is a kind letter, an id and the answer. A file that cannot be opened yields empty maps
// and no error, which the size assertions in the test turn into a failure.
Answers read_answers()
{
  Answers answers;
  std::ifstream in(grid_base + "_answers.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    int id = 0;
    words >> kind >> id;
    std::string rest;
    // Extraction stops before the blank behind the id, so the rest of the line starts with it.
    // That one blank is removed because the text is later compared whole with what adjacencies
    // builds. A junction without adjacencies keeps an empty text.
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ')
      rest.erase(0, 1);
    std::istringstream values(rest);
    if (kind == "A")
      answers.forward[id] = rest;
    else if (kind == "B")
      answers.backward[id] = rest;
    else if (kind == "W")
      values >> answers.costs[id].first >> answers.costs[id].second;
    else if (kind == "S")
      values >> answers.sources[id].first >> answers.sources[id].second;
  }
  return answers;
}

std::string adjacencies(Network_index& index, int junction, bool forward)
{
  std::int32_t count = 0;
  const Network_index::Fast_adjacency* first = nullptr;
  bool restricted = false;
  // The last three arguments are results: the number of adjacencies, a pointer to the first and
  // the restricted flag, which is not looked at here.
  index.query_adjacencies(junction, 0, true, 0, true, forward, 100, count, first, restricted);
  std::string text;
  // The text has to match the writer's format to the character, with edge, junction and direction
  // joined by colons and a blank between entries, as in 7:3:1 9:4:0. The order of the adjacencies
  // is therefore checked too.
  for (std::int32_t i = 0; i < count; ++i)
    text += (i ? " " : "") + std::to_string(first[i].adjacent_edge_eid) + ":" +
            std::to_string(first[i].adjacent_junction_eid) + ":" + (first[i].is_along ? "1" : "0");
  return text;
}

} // namespace

TEST(Network_index_grid, queries_agree_with_the_writers_answers_in_every_mapping)
{
  const Answers answers = read_answers();
  // A 20 x 20 grid has 400 junctions and 2 x 20 x 19 = 760 edges.
  ASSERT_EQ(400u, answers.forward.size());
  ASSERT_EQ(760u, answers.costs.size());
  for (std::int64_t cap : {std::int64_t{-1}, std::int64_t{20000}, std::int64_t{0}}) {
    Schema schema;
    File_sections sections;
    {
      // The cap matters only while the index is opened. The sections keep their mappings after the
      // guard is gone, and the queries below run on them.
      Cap_guard guard(cap);
      Network_index::open(grid_base, schema, sections);
    }
    if (cap == 20000) {
      // The avenues (level 1) are mapped, the streets read through streams.
      EXPECT_EQ(380u * 16, sections.get_mapped_byte_length(3));
      EXPECT_EQ(380u * 4, sections.get_mapped_byte_length(9));
    }
    Network_index index(schema, sections);
    std::vector<std::int32_t> unmatched_j, unmatched_e, unmatched_t;
    // The expected adjacencies were written with the one-way restriction in use, so it has to be
    // set before the first query.
    index.set_in_use_restrictions({}, {1}, {}, unmatched_j, unmatched_e, unmatched_t);
    for (const auto& [junction, expected] : answers.forward)
      EXPECT_EQ(expected, adjacencies(index, junction, true)) << cap << " " << junction;
    for (const auto& [junction, expected] : answers.backward)
      EXPECT_EQ(expected, adjacencies(index, junction, false)) << cap << " " << junction;
    for (const auto& [edge, costs] : answers.costs) {
      // The costs are compared exactly, without a tolerance, so the stored doubles must equal the
      // numbers parsed from the text.
      EXPECT_EQ(costs.first, index.get_edge_double_weight_value(edge, 0)) << edge;
      EXPECT_EQ(costs.second, index.get_edge_double_weight_value(edge, 1)) << edge;
    }
    for (const auto& [edge, source] : answers.sources) {
      std::int32_t source_index = -1, oid = -1;
      index.get_edge_source_oid(edge, source_index, oid);
      EXPECT_EQ(source.first, source_index) << edge;
      EXPECT_EQ(source.second, oid) << edge;
      std::vector<Network_index::Edge_info> infos;
      // The way back from the source object must lead to the same edge. In this grid each object
      // has exactly one, and the assertion on the size guards the access to infos[0].
      index.get_edge_infos_for_source_oid(source_index, oid, true, infos);
      ASSERT_EQ(1u, infos.size());
      EXPECT_EQ(edge, infos[0].edge_eid);
    }
    // Edges 380 and 381 lie on either side of the boundary between the levels, where an off-by-one
    // in the range lookup would show.
    EXPECT_EQ(1, index.get_edge_hierarchy_value(380));
    EXPECT_EQ(2, index.get_edge_hierarchy_value(381));
  }
}
