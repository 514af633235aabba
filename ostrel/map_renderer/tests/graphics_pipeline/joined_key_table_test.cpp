// The joined key table finds each key it was given, and only those, across
// its growth: keys that share a prefix, differ in a trailing zero byte or
// only in length must not be taken for one another.
#include "map_renderer/graphics_pipeline/joined_key_table.h"

#include "map_renderer/graphics_pipeline/unique_value_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using namespace std::string_literals;

TEST(Joined_key_table, finds_every_key_and_nothing_else_across_growth)
{
  // Neighbours of the same words: a prefix, a zero byte more, the empty
  // key, keys of exactly eight and sixteen bytes.
  std::vector<std::string> keys = {"",
                                   "a",
                                   "a\0"s,
                                   "a,b",
                                   "a,b,",
                                   "abcdefgh",
                                   "abcdefgh\0"s,
                                   "abcdefghabcdefgh",
                                   "S1,county 12,use-3"};
  for (int i = 0; i < 3000; ++i)
    keys.push_back("S" + std::to_string(i % 7) + ",county " + std::to_string(i) + ",use");
  std::vector<mr::Unique_value_info> infos(keys.size());

  mr::Joined_key_table table;
  EXPECT_EQ(table.find("a"), nullptr);
  for (std::size_t i = 0; i < keys.size(); ++i)
    table.add(keys[i], &infos[i]);
  ASSERT_EQ(table.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(table.find(keys[i]), &infos[i]) << i;
  for (const std::string& absent :
       {"b"s, "a\0\0"s, "abcdefg"s, "abcdefgh\1"s, "S1,county 12,use"s, "S0,county 3000,use"s})
    EXPECT_EQ(table.find(absent), nullptr) << absent;

  // A present key keeps the info it was added with.
  mr::Unique_value_info later;
  table.add("a,b", &later);
  EXPECT_EQ(table.find("a,b"), &infos[3]);
  EXPECT_EQ(table.size(), keys.size());

  table.clear();
  EXPECT_EQ(table.size(), 0U);
  EXPECT_EQ(table.find("a,b"), nullptr);
  table.add("a,b", &later);
  EXPECT_EQ(table.find("a,b"), &later);
}

} // namespace
