// The memory budget: its size, the management pass (shrink, growth and the
// hit-ratio step), when passes run, unbinding, the figures it reports and a
// scripted run compared with a model of the pass
// (tools/memory_budget_model.py).
#include "index_test_support.h"

#include "engine/index/memory_manager_impl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Wexo_ostrel::Geocoding;

namespace {

// Puts consumers with scripted figures under a real Memory_manager_impl, feeds it lookups through
// cache_hit and checks the limits, counters and totals that come back. Consumers are numbered in
// the order they are added, and cache_hit takes that number. A pass is started by
// do_memory_management or by cache_hit itself after enough lookups, so the tests set limits and
// use first and count lookups afterwards. Model_consumer keeps its state in open fields, which the
// tests both write and read.
constexpr std::uint32_t MiB = 1048576;

// Keeps whole blocks of cost block: a miss adds one up to the maximum (past
// the limit only while it holds none); a new limit drops blocks down to it.
class Model_consumer : public Memory_consumer {
public:
  Model_consumer(std::uint32_t unadjustable, std::uint32_t maximum, std::uint32_t block = 1,
                 std::uint32_t limit = 0)
      : u(unadjustable), max(maximum), block(block), limit(limit)
  {
  }
  void touch(bool miss)
  {
    // With a block of 256 KiB and a limit of 0, max(limit, block) still lets the first block in;
    // the next miss leaves used at 256 KiB. A hit changes nothing.
    if (miss)
      used = std::min({max, used + block, std::max(limit, block)});
  }
  std::uint32_t mc_get_unajustable_mem() override { return u; }
  std::uint32_t mc_get_adjustable_mem_max() override { return max; }
  std::uint32_t mc_get_adjustable_mem_used() override { return used; }
  std::uint32_t mc_get_adjustable_mem_limit() override { return limit; }
  std::uint32_t mc_set_adjustable_mem_limit(std::uint32_t new_limit) override
  {
    // Recorded before the test for a maximum of 0, so asked shows what the manager asked for, not
    // what took effect.
    asked.push_back(new_limit);
    if (max == 0)
      return 0;
    limit = new_limit;
    // Integer division rounds down to whole blocks: a limit of 100000 at a block of 65536 leaves
    // at most 65536 in use. The limit itself is kept unrounded.
    used = std::min(used, new_limit / block * block);
    return limit;
  }
  void mc_set_memory_manager(std::uint32_t i, Memory_manager* m) override
  {
    index = i;
    manager = m;
  }

  std::uint32_t u, max, block, limit, used = 0;
  // Starts at a number that no test expects, so being bound as 0 can be told from not being bound.
  std::uint32_t index = 99;
  Memory_manager* manager = nullptr;
  std::vector<std::uint32_t> asked;
};

std::shared_ptr<Model_consumer> add(Memory_manager_impl& manager, std::uint32_t u,
                                    std::uint32_t max, std::uint32_t limit = 0)
{
  auto consumer = std::make_shared<Model_consumer>(u, max, 1, limit);
  manager.add_memory_consumer("consumer", consumer);
  return consumer;
}

// Makes free memory come out at free_bytes in the next pass.
void commit_all_but(Memory_manager_impl& manager, Model_consumer& c, std::uint32_t free_bytes)
{
  // Free memory is the size less the unadjustable memory and the limits, so this holds as it
  // stands for a lone consumer. With others present, free_bytes has to cover what they take.
  c.limit = c.used = manager.memory_size() - c.u - free_bytes;
}

} // namespace

TEST(Memory_budget, memory_size_and_first_limits)
{
  Memory_manager_impl empty;
  empty.set_memory_size(0);
  EXPECT_EQ(empty.memory_size(), 20971520u);
  EXPECT_EQ(empty.free_memory(), 20971520);

  Memory_manager_impl manager;
  auto a = add(manager, 6 * MiB, 30 * MiB);
  auto b = add(manager, 4 * MiB, 10 * MiB);
  manager.set_memory_size(100 * MiB);
  // Budget 72 MiB (80 % of what the tables leave), ratio 1.8.
  EXPECT_EQ(a->asked, std::vector<std::uint32_t>{54 * MiB});
  // The shares are 30 * 1.8 = 54 and 10 * 1.8 = 18 MiB. They are not cut to the consumers' maxima,
  // which both exceed here.
  EXPECT_EQ(b->asked, std::vector<std::uint32_t>{18 * MiB});
  EXPECT_EQ(manager.free_memory(), 90 * static_cast<std::int64_t>(MiB) - 72 * MiB);
  // The same size again changes nothing.
  manager.set_memory_size(100 * MiB);
  EXPECT_EQ(a->asked.size(), 1u);
  // 0 is raised to 20 MiB above the tables; since 0 differs from what is
  // stored, asking for 0 again computes everything again.
  manager.set_memory_size(0);
  EXPECT_EQ(manager.memory_size(), 30 * MiB);
  manager.set_memory_size(0);
  EXPECT_EQ(a->asked.size(), 3u);
  // Of the 30 MiB now set, the tables take 10; the limits held by the consumers come off the other
  // 20.
  EXPECT_EQ(manager.free_memory(), 20 * static_cast<std::int64_t>(MiB) - b->limit - a->limit);

  // A limit that truncates to 0 is not asked for, and nothing is subtracted.
  Memory_manager_impl tight;
  // The budget is 80 % of 30 MiB, so 24 MiB, against maxima of almost 4 GiB. The ratio is about
  // 0.006, and tiny's share of its single byte truncates to 0.
  auto big = add(tight, 0, 0xF0000000u);
  auto tiny = add(tight, 0, 1, 77);
  tight.set_memory_size(30 * MiB);
  EXPECT_TRUE(tiny->asked.empty());
  EXPECT_EQ(tiny->limit, 77u);
  EXPECT_EQ(tight.free_memory(), 30 * static_cast<std::int64_t>(MiB) - big->limit);
}

TEST(Memory_budget, growth_step)
{
  struct Row {
    const char* what;
    std::uint32_t free_bytes;
    bool missed;
    std::uint32_t grows_by;
  };
  // Half of 8 MiB is 4 MiB; half of 1 MiB would be 512 KiB and is raised to 1 MiB. The consumer's
  // maximum of 2000 MiB is far too high to stop the growth.
  const Row rows[] = {{"half the free memory of one consumer", 8 * MiB, true, 4 * MiB},
                      {"at least 1 MiB", 1 * MiB, true, 1 * MiB},
                      {"no misses, no growth", 8 * MiB, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Memory_manager_impl manager;
    auto c = add(manager, MiB, 2000 * MiB);
    commit_all_but(manager, *c, row.free_bytes);
    if (row.missed)
      manager.cache_hit(0, false);
    // Has to be read after commit_all_but, which sets the limit anew.
    std::uint32_t before = c->limit;
    manager.do_memory_management();
    EXPECT_EQ(c->limit, before + row.grows_by);
  }
}

TEST(Memory_budget, hit_ratio_step)
{
  struct Row {
    std::uint32_t hits, misses;
    double ratio;
  };
  // 90 hits to 10 misses would make 9, but with only 100 lookups the figure is 1e100; 500 and 600
  // lookups give the plain quotient. 4 and 5 are exact in a double, so they can be compared with
  // ==.
  const Row rows[] = {{90, 10, 1e100}, {400, 100, 4.0}, {500, 100, 5.0}};
  for (const Row& row : rows) {
    Memory_manager_impl manager;
    auto c = add(manager, MiB, 2000 * MiB);
    commit_all_but(manager, *c, 0);
    for (std::uint32_t i = 0; i < row.hits; ++i)
      manager.cache_hit(0, true);
    for (std::uint32_t i = 0; i < row.misses; ++i)
      manager.cache_hit(0, false);
    manager.do_memory_management();
    ASSERT_EQ(manager.hit_ratios().size(), 1u);
    EXPECT_EQ(manager.hit_ratios()[0], row.ratio) << row.hits << "/" << row.misses;
  }

  // The well served give up 1 MiB, unless they use 1 MiB or less; the
  // needy share what came free.
  for (std::uint32_t served_use : {MiB, 3 * MiB}) {
    Memory_manager_impl manager;
    auto served = add(manager, 0, 100 * MiB);
    auto needy = add(manager, 0, 2000 * MiB);
    served->limit = served->used = served_use;
    // needy takes everything except served_use, which served holds, so no memory is free and a
    // gain for needy can only come out of served's limit.
    commit_all_but(manager, *needy, served_use);
    // Even values of i are hits: 75 hits and 75 misses, a ratio of 1. served is never looked up at
    // all.
    for (int i = 0; i < 150; ++i)
      manager.cache_hit(1, i % 2 == 0);
    std::uint32_t needy_before = needy->limit;
    manager.do_memory_management();
    if (served_use == MiB) {
      EXPECT_EQ(served->limit, MiB);
      EXPECT_EQ(needy->limit, needy_before);
    } else {
      EXPECT_EQ(served->limit, 2 * MiB);
      EXPECT_EQ(needy->limit, needy_before + MiB);
    }
    // Every pass ends with the counters snapshotted.
    EXPECT_EQ(manager.consumer_info(1).hits_at_last_management, 75u);
    EXPECT_EQ(manager.consumer_info(1).misses_at_last_management, 75u);
  }
}

TEST(Memory_budget, a_pass_runs_on_every_10000th_valid_lookup)
{
  Memory_manager_impl manager;
  auto c = add(manager, 0, 10 * MiB, 5 * MiB);
  // If the calls for index 1 counted, the 10000th lookup would fall at i = 4999 and the snapshot
  // would no longer be 0 after the loop.
  for (int i = 0; i < 9999; ++i) {
    manager.cache_hit(0, true);
    manager.cache_hit(1, true); // no such consumer: counts nothing
  }
  EXPECT_EQ(manager.consumer_info(0).hits, 9999u);
  EXPECT_EQ(manager.consumer_info(0).hits_at_last_management, 0u);
  manager.cache_hit(0, true);
  EXPECT_EQ(manager.consumer_info(0).hits_at_last_management, 10000u);
  // The 10001st lookup must leave the snapshot alone.
  manager.cache_hit(0, true);
  EXPECT_EQ(manager.consumer_info(0).hits_at_last_management, 10000u);
}

TEST(Memory_budget, clear_unbinds_every_consumer)
{
  Memory_manager_impl manager;
  auto a = add(manager, 0, 1);
  auto b = add(manager, 0, 1);
  EXPECT_EQ(a->index, 0u);
  EXPECT_EQ(b->index, 1u);
  EXPECT_EQ(b->manager, &manager);
  manager.clear();
  EXPECT_EQ(manager.consumer_count(), 0u);
  for (auto* c : {a.get(), b.get()}) {
    EXPECT_EQ(c->manager, nullptr);
    // a had index 0 from the start, so it is b, going from 1 back to 0, that shows the reset.
    EXPECT_EQ(c->index, 0u);
  }
}

TEST(Memory_budget, memory_info_sums_without_wrapping)
{
  // 3u << 30 is 3 GiB. Two of them make 6 GiB, which would wrap to 2 GiB in 32 bits; the total
  // stops at the largest value instead.
  Memory_manager_impl manager;
  auto a = add(manager, 3u << 30, 10, 4);
  auto b = add(manager, 3u << 30, 10, 4);
  a->used = 2;
  std::uint32_t allowed = 0, allocated = 0, size = 0, unadjustable = 0;
  manager.get_memory_info(&allowed, &allocated, &size, &unadjustable);
  EXPECT_EQ(unadjustable, 0xFFFFFFFFu);
  EXPECT_EQ(allowed, 0xFFFFFFFFu);

  Memory_manager_impl small;
  auto c = add(small, 100, 30, 20);
  c->used = 5;
  // The first three totals include the 100 unadjustable bytes: 100 + 20 for the limit, 100 + 5 in
  // use, 100 + 30 for the maximum.
  small.get_memory_info(&allowed, &allocated, &size, &unadjustable);
  EXPECT_EQ(allowed, 120u);
  EXPECT_EQ(allocated, 105u);
  EXPECT_EQ(size, 130u);
  EXPECT_EQ(unadjustable, 100u);
}

TEST(Memory_budget, report_lays_out_its_fields)
{
  Memory_manager_impl manager;
  auto c = std::make_shared<Model_consumer>(2 * MiB, 3 * MiB + MiB / 2, 1, 3 * MiB);
  c->used = MiB;
  manager.add_memory_consumer("CITY.REL", c);
  // This goes past 10000 lookups, so a pass runs inside the loop. There are no misses up to then,
  // and the limit stays at the 3.00 printed below.
  for (int i = 0; i < 12345; ++i)
    manager.cache_hit(0, true);
  for (int i = 0; i < 7; ++i)
    manager.cache_hit(0, false);
  std::uint32_t hits = manager.consumer_info(0).hits;
  std::ostringstream out;
  manager.log_memory_consumption(out);
  std::ostringstream hit_field;
  hit_field << hits;
  std::string hit_text = hit_field.str();
  hit_text.resize(10, ' ');
  // Compared character for character, spelling and padding included. The consumer's allowed,
  // allocated and size fields leave out its unadjustable part; the totals add it and drop the
  // fraction, so a size of 2 + 3.5 = 5.5 is printed as 5.
  std::string expected = "\n----------------- Memeory usage -----------------------\n"
                         "Cache Hits =   " +
                         hit_text +
                         ", Cache Miss = 7         "
                         ", Unadj =      2.00      "
                         ", Allowed =    " +
                         std::string("3.00      ") +
                         ", Allocated =  1.00      "
                         ", Size =       3.50      , CITY.REL\n"
                         "Total allowed = 5, Total allocated = 3, Total size = 5, "
                         "Total unadjustable = 2\n\n";
  EXPECT_EQ(out.str(), expected);
}

TEST(Memory_budget, scripted_run_matches_the_model_of_the_pass)
{
  std::ifstream fixture(index_test::data_path("memory_budget_passes.txt"));
  std::vector<std::vector<std::uint32_t>> expected;
  for (std::string line; std::getline(fixture, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::vector<std::uint32_t> row;
    for (std::uint32_t v; fields >> v;)
      row.push_back(v);
    expected.push_back(row);
  }
  // A file that cannot be opened gives no rows, and the test stops here instead of comparing
  // against nothing.
  ASSERT_FALSE(expected.empty());

  Memory_manager_impl manager;
  std::shared_ptr<Model_consumer> consumers[] = {
      std::make_shared<Model_consumer>(2 * MiB, 40 * MiB, 256 * 1024, 4 * MiB),
      std::make_shared<Model_consumer>(1 * MiB, 12 * MiB, 64 * 1024, 2 * MiB),
      std::make_shared<Model_consumer>(3 * MiB, 0, 1, 0)};
  for (auto& c : consumers)
    manager.add_memory_consumer("model", c);
  // Replaces the starting limits: 30 MiB less 6 of tables leaves 24, and 80 % of that, 19.2 MiB,
  // is spread over maxima of 52 MiB, giving about 14.8 and 4.4 MiB.
  manager.set_memory_size(30 * MiB);
  // Hit percentages of the three consumers, one row per phase. From the first row to the second
  // the need for memory moves from consumer 0 (60 to 98) to consumer 1 (97 to 40).
  const int phases[][3] = {{60, 97, 50}, {98, 40, 50}, {99, 99, 50}, {30, 30, 50}};
  std::uint32_t x = 131;
  // The product wraps modulo 2^32 and the mask keeps 31 bits, so the sequence is the same on every
  // platform.
  auto lcg = [](std::uint32_t v) { return (v * 1103515245u + 12345u) & 0x7FFFFFFFu; };
  std::vector<std::vector<std::uint32_t>> passes;
  std::uint32_t valid = 0;
  for (const auto& phase : phases) {
    for (int step = 0; step < 60000; ++step) {
      x = lcg(x);
      std::uint32_t index = (x >> 16) % 4;
      // Drawn even when index is 3, which no consumer has. Each step uses up two numbers; leaving
      // one out would shift all later draws away from the expected rows.
      x = lcg(x);
      bool hit = true;
      if (index < 3) {
        hit = static_cast<int>((x >> 16) % 100) < phase[index];
        // Comes before cache_hit because a pass can run inside that call and should find the use
        // this lookup led to.
        consumers[index]->touch(!hit);
      }
      manager.cache_hit(index, hit);
      // The index test comes first so that valid counts just the lookups the manager counts, and
      // the limits are noted right after a pass.
      if (index < 3 && ++valid % 10000 == 0)
        passes.push_back({consumers[0]->limit, consumers[1]->limit, consumers[2]->limit});
    }
  }
  EXPECT_EQ(passes, expected);
}

TEST(Memory_budget, proxies_add_their_own_memory_and_pass_the_rest_on)
{
  struct Proxy : Memory_consumer_proxy {
    Memory_consumer* child = nullptr;
    Memory_consumer* _mc_get_child_consumer() override { return child; }
    std::uint32_t _mc_get_own_consumption() override { return 1000; }
  };
  // With no child, its own 1000 bytes are all there is, and the adjustable figures are 0.
  Proxy alone;
  EXPECT_EQ(alone.mc_get_unajustable_mem(), 1000u);
  EXPECT_EQ(alone.mc_set_adjustable_mem_limit(5000), 0u);
  EXPECT_EQ(alone.mc_get_adjustable_mem_max(), 0u);

  auto proxy = std::make_shared<Proxy>();
  Model_consumer child(200, 9000, 1, 300);
  child.used = 250;
  proxy->child = &child;
  EXPECT_EQ(proxy->mc_get_unajustable_mem(), 1200u);
  EXPECT_EQ(proxy->mc_get_adjustable_mem_max(), 9000u);
  EXPECT_EQ(proxy->mc_get_adjustable_mem_used(), 250u);
  EXPECT_EQ(proxy->mc_get_adjustable_mem_limit(), 300u);
  // The new limit goes through to the child, whose use drops from 250 to 100.
  EXPECT_EQ(proxy->mc_set_adjustable_mem_limit(100), 100u);
  EXPECT_EQ(child.used, 100u);
  // The child reports its lookups under the proxy's index.
  Memory_manager_impl manager;
  // Takes index 0, so the child has to be given 1. The proxy points to the child without owning
  // it; the manager is declared after the child and is therefore destroyed before it.
  add(manager, 0, 1);
  manager.add_memory_consumer("proxy", proxy);
  EXPECT_EQ(child.index, 1u);
  EXPECT_EQ(child.manager, &manager);
}
