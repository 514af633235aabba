

#include <gtest/gtest.h>

#include "geog_tran_quick_id_cache_fixture.h"

using namespace Wexo_ostrel::Geometry;

namespace {

std::shared_ptr<Composite_geographic_transformation> chain(std::vector<Step> steps)
{
  auto c = Composite_geographic_transformation::create();
  for (auto s : steps)
    c->add(Geographic_transformation::create(s.id, s.inverted));
  return c;
}

struct Int_key {
  int v;
  std::uint32_t get_hash_code() const
  {
    return static_cast<std::uint32_t>(v) % 3;
  } // collide on purpose
  bool equals(const Int_key& o) const { return v == o.v; }
};
} // namespace

TEST(Object_cache_table, OldestInsertionLeavesFirst)
{
  Object_cache_table<Int_key, int> table(3);
  auto key = [](int v) { return std::make_shared<Int_key>(Int_key{v}); };
  for (int v = 1; v <= 3; v++)
    table.add(key(v), std::make_shared<int>(v * 10));
  table.add(key(4), std::make_shared<int>(40));
  EXPECT_FALSE(table.find(key(1)));
  EXPECT_EQ(*table.find(key(4)), 40);
  // A present key is replaced in place; the ring slot due next is emptied
  // and not advanced past.
  table.add(key(3), std::make_shared<int>(33));
  EXPECT_EQ(*table.find(key(3)), 33);
  EXPECT_FALSE(table.find(key(2)));
  EXPECT_EQ(table.size(), 2u);
}

TEST(Geog_tran_quick_ID_cache, SpecialTransformationsWithoutADefaultsFile)
{
  Geog_tran_quick_ID_cache cache(true);
  struct Row {
    int a, b;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {4326, 4267, {{1172, true}}},
      {4267, 4326, {{1172, false}}},
      {4230, 4258, {{1133, false}, {1149, true}}},
      {4258, 4230, {{1149, false}, {1133, true}}},
      {4314, 4284, {{1778, false}, {1310, true}}},
      {4326, 4490, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.a) + " to " + std::to_string(r.b));
    expect_steps(cache.lookup(r.a, r.b), r.steps);
  }
  EXPECT_FALSE(cache.lookup(4326, 3857));
}

TEST(Geog_tran_quick_ID_cache, RowsWithTransformationOutsideTheDatabase)
{
  // 108190 is not in the built-in database: the rows are kept as stored
  // but cannot be made into a chain, so the lookup yields nothing.
  Geog_tran_quick_ID_cache cache(true);
  EXPECT_FALSE(cache.lookup(4326, 4269));
  EXPECT_FALSE(cache.lookup(4269, 4284));
  // 4326 -> 4269 forwards is kept as the path 4269 -> 4326, inverted.
  auto direct = cache.find_descriptor(4326, 4269);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->first_ID, 108190);
  EXPECT_TRUE(direct->first_inverse);
  EXPECT_EQ(direct->second_ID, 0);
  auto chained = cache.find_descriptor(4269, 4284);
  ASSERT_TRUE(chained);
  EXPECT_EQ(chained->first_ID, 108190);
  EXPECT_TRUE(chained->first_inverse);
  EXPECT_EQ(chained->second_ID, 15865);
  EXPECT_TRUE(chained->second_inverse);
  // Given from the larger ID to the smaller: turned round at insertion.
  auto turned = cache.find_descriptor(4314, 4284);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->first_ID, 1310);
  EXPECT_FALSE(turned->first_inverse);
  EXPECT_EQ(turned->second_ID, 1778);
  EXPECT_TRUE(turned->second_inverse);
  // The stored descriptor is intact: a registration does not replace it.
  cache.register_(4269, 4326, chain({{1188, false}}));
  EXPECT_FALSE(cache.lookup(4326, 4269));
}

TEST(Geog_tran_quick_ID_cache, WithADefaultsFileTheSpecialEntriesAreAbsent)
{
  Geog_tran_quick_ID_cache cache(false);
  EXPECT_FALSE(cache.lookup(4326, 4267));
  cache.register_(4267, 4326, chain({{1172, false}}));
  expect_steps(cache.lookup(4326, 4267), {{1172, true}});
  expect_steps(cache.lookup(4267, 4326), {{1172, false}});
}

TEST(Geog_tran_quick_ID_cache, RegisterRules)
{
  Geog_tran_quick_ID_cache cache(false);
  cache.register_(1, 2, chain({{1172, false}, {1188, true}, {1133, false}}));
  EXPECT_FALSE(cache.lookup(1, 2)) << "three steps are not recorded";
  cache.register_(3, 4, Composite_geographic_transformation::create());
  expect_steps(cache.lookup(3, 4), {});
  expect_steps(cache.lookup(4, 3), {});
  cache.register_(6, 5, chain({{1188, false}, {1172, true}}));
  expect_steps(cache.lookup(6, 5), {{1188, false}, {1172, true}});
  expect_steps(cache.lookup(5, 6), {{1172, false}, {1188, true}});
  cache.register_(5, 6, chain({{1133, false}}));
  expect_steps(cache.lookup(6, 5), {{1188, false}, {1172, true}}); // the first decision is kept
}

TEST(Geog_tran_quick_ID_cache, StepWithoutWellKnownIDIsNotRegistered)
{
  auto text = Geographic_transformation::create(1172, false)->get_text();
  auto c = Composite_geographic_transformation::create();
  auto step = Geographic_transformation::create(1188, false);
  c->add(step);
  // A parsed definition carries its code; an ID of 0 needs an uncoded text.
  std::string uncoded = text;
  const auto at = uncoded.find(",AUTHORITY[");
  if (at != std::string::npos)
    uncoded.erase(at, uncoded.find(']', at) - at + 1);
  auto parsed = Geographic_transformation::create(uncoded, false);
  if (parsed->get_ID() != 0)
    GTEST_SKIP() << "the engine gives parsed transformations their code";
  c->add(parsed);
  Geog_tran_quick_ID_cache cache(false);
  cache.register_(7, 8, c);
  EXPECT_FALSE(cache.lookup(7, 8)) << "replaying the pair would drop the uncoded step";
}

TEST(Geog_tran_quick_ID_cache, SixtyFifthInsertionEvictsTheFirst)
{
  Geog_tran_quick_ID_cache cache(true); // 31 special entries
  for (int i = 0; i < 33; i++)
    cache.register_(10000 + i, 20000 + i, Composite_geographic_transformation::create());
  expect_steps(cache.lookup(4326, 4267), {{1172, true}});
  EXPECT_FALSE(cache.lookup(4326, 4269));
  cache.register_(30000, 30001, Composite_geographic_transformation::create());
  // The first insertion (4326, 4269) left; the second is still there.
  expect_steps(cache.lookup(4267, 4326), {{1172, false}});
  cache.register_(30002, 30003, Composite_geographic_transformation::create());
  EXPECT_FALSE(cache.lookup(4326, 4267));
  expect_steps(cache.lookup(10000, 20000), {});
}
