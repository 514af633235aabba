// The id table a mosaic keeps its glyphs in, against a standard map doing
// the same operations: a removal in the middle of a run of neighbours must
// leave every later entry findable, a repeated id keeps its first value,
// and the table keeps working as it grows past its first sizes.
#include "graphics_pipeline/low_level_renderer/id_table.h"

#include "common/fixed_128.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

using Wexo_ostrel::Common::Fixed_128;
using Wexo_ostrel::Map_renderer::Id_table;

namespace {

// Everything the oracle holds is found with its own value, and nothing else
// is kept.
void expect_same(const Id_table<int>& table,
                 const std::map<Fixed_128, std::shared_ptr<int>>& oracle, std::uint32_t id_space)
{
  ASSERT_EQ(table.size(), oracle.size());
  for (std::uint32_t n = 0; n < id_space; ++n) {
    const Fixed_128 id(n * 7919u, 1, 2, n);
    const auto* found = table.find(id);
    const auto it = oracle.find(id);
    if (it == oracle.end()) {
      ASSERT_EQ(found, nullptr) << "id " << n << " was removed or never added";
    } else {
      ASSERT_NE(found, nullptr) << "id " << n << " was lost";
      ASSERT_EQ(*found, it->second) << "id " << n;
    }
  }
  std::set<const int*> visited;
  table.for_each([&](const std::shared_ptr<int>& value) { visited.insert(value.get()); });
  ASSERT_EQ(visited.size(), oracle.size());
}

} // namespace

TEST(Id_table, keeps_what_a_map_keeps_through_adds_repeats_and_removals)
{
  struct Case {
    const char* what;
    std::uint32_t id_space; // few ids: many repeats and removals of kept ids
    int operations;
    int remove_percent;
  };
  const Case cases[] = {
      {"a handful of ids, mostly repeats", 12, 2000, 40},
      {"growing through several sizes", 3000, 6000, 10},
      {"removal-heavy, the table near full", 400, 20000, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(86);
    std::uniform_int_distribution<std::uint32_t> pick(0, c.id_space - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    Id_table<int> table;
    std::map<Fixed_128, std::shared_ptr<int>> oracle;
    for (int step = 0; step < c.operations; ++step) {
      const std::uint32_t n = pick(rng);
      const Fixed_128 id(n * 7919u, 1, 2, n);
      if (percent(rng) < c.remove_percent) {
        EXPECT_EQ(table.erase(id), oracle.erase(id) == 1) << "step " << step;
      } else {
        auto value = std::make_shared<int>(step);
        const bool added = oracle.emplace(id, value).second;
        EXPECT_EQ(table.insert(id, value), added) << "step " << step;
      }
      if (step % 97 == 0 || step == c.operations - 1)
        expect_same(table, oracle, c.id_space);
    }
    // Emptied entirely, it finds nothing and takes ids again.
    for (std::uint32_t n = 0; n < c.id_space; ++n)
      table.erase(Fixed_128(n * 7919u, 1, 2, n));
    oracle.clear();
    expect_same(table, oracle, c.id_space);
    EXPECT_TRUE(table.insert(Fixed_128(0, 1, 2, 0), std::make_shared<int>(1)));
  }
}

TEST(Id_table, refuses_a_null_value_and_answers_nothing_when_empty)
{
  Id_table<int> table;
  const Fixed_128 id(1, 2, 3, 4);
  EXPECT_EQ(table.find(id), nullptr);
  EXPECT_FALSE(table.erase(id));
  EXPECT_FALSE(table.insert(id, nullptr));
  EXPECT_TRUE(table.empty());
  int visits = 0;
  table.for_each([&](const std::shared_ptr<int>&) { ++visits; });
  EXPECT_EQ(visits, 0);
}
