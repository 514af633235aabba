// The graphic buffer's two containers against plain models: the draw-order
// array (its key sort, single insertions that wait in the tail, merges and
// removals) and the pending queue (lookups, removals that shift the open
// table's runs, taking in the order entries came, and the sequences it
// holds by their marks, also beside another buffer's queue).
#include "graphics_pipeline/low_level_renderer/draw_order_list.h"
#include "graphics_pipeline/low_level_renderer/pending_queue.h"

#include "test_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <set>

using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

using Key = Draw_order_list::Key;

bool key_less(const Key& a, const Key& b)
{
  return Draw_order_list::less(a.z, a.sequence, b.z, b.sequence);
}

std::vector<std::shared_ptr<Test_sequence>> sequences_with_z(int count, std::mt19937& random,
                                                             int z_spread)
{
  std::uniform_int_distribution<int> z(-z_spread, z_spread);
  std::vector<std::shared_ptr<Test_sequence>> out;
  for (int i = 0; i < count; ++i) {
    Test_sequence::Options o;
    o.z_order = {z(random), z(random), static_cast<std::int16_t>(z(random))};
    out.push_back(Test_sequence::create(o));
  }
  return out;
}

} // namespace

TEST(Draw_order_list, sort_keys_gives_drawing_order)
{
  struct Case {
    const char* name;
    std::size_t count;
    int z_spread;          // 0: one z order for all
    int order;             // 0 random, 1 sorted, -1 reversed
    int address_bits = 63; // the addresses differ in these low bits only
    // Sorted, then cut into this many ascending runs given in falling
    // order, or dealt round robin into them in stretches of 1 to `dealt`
    // keys (runs that interleave).
    int runs = 0;
    int dealt = 0;
  };
  const Case cases[] = {
      {"few, shared z", 100, 0, 0},
      {"many, shared z", 5000, 0, 0},
      {"many, signed z", 5000, 3, 0},
      {"many, wide z", 5000, 70000, 0},
      {"many, sorted", 5000, 3, 1},
      {"many, reversed", 5000, 3, -1},
      // One heap region: a few passes over odd bit ranges.
      {"one region, shared z", 5000, 0, 0, 21},
      {"one region, signed z", 5000, 2, 0, 27},
      // Sequences made one after another: ascending runs, merged run by run.
      {"two runs", 5000, 0, 0, 63, 2},
      {"seventeen runs, signed z", 5000, 2, 0, 27, 17},
      {"sixty-four runs", 5000, 0, 0, 63, 64},
      {"sixty-five runs", 5000, 0, 0, 63, 65},
      {"three runs interleaving in stretches", 5000, 0, 0, 63, 3, 300},
      {"eight runs interleaving key by key", 5000, 0, 0, 63, 8, 1},
      {"three runs interleaving key by key, signed z", 5000, 3, 0, 27, 3, 1},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uniform_int_distribution<int> z(-c.z_spread, c.z_spread);
    // Addresses spread over every byte, as a large heap may give them.
    std::uniform_int_distribution<std::uint64_t> address(1, ~std::uint64_t(0) >>
                                                                (64 - c.address_bits));
    const std::uint64_t region = c.address_bits < 63 ? 0x7f3a00000000u : 0;
    std::vector<Key> keys;
    for (std::size_t i = 0; i < c.count; ++i) {
      const Sequence_z_order order{z(random), z(random),
                                   static_cast<std::int16_t>(z(random) % 30000)};
      keys.push_back(Key{
          order, reinterpret_cast<const Sequence*>(region | (address(random) & ~std::uint64_t(15))),
          static_cast<std::uint32_t>(i)});
    }
    if (c.order != 0)
      std::sort(keys.begin(), keys.end(), key_less);
    if (c.order < 0)
      std::reverse(keys.begin(), keys.end());
    if (c.runs > 0) {
      std::sort(keys.begin(), keys.end(), key_less);
      std::vector<std::vector<Key>> runs(static_cast<std::size_t>(c.runs));
      if (c.dealt > 0) {
        std::uniform_int_distribution<std::size_t> stretch(1, std::size_t(c.dealt));
        for (std::size_t i = 0, r = 0; i < keys.size(); r = (r + 1) % runs.size())
          for (std::size_t n = stretch(random); n > 0 && i < keys.size(); --n)
            runs[r].push_back(keys[i++]);
      } else {
        // Uneven runs, one of a single key among them.
        std::set<std::size_t> starts{0, 1};
        std::uniform_int_distribution<std::size_t> cut(2, keys.size() - 1);
        while (starts.size() < runs.size())
          starts.insert(cut(random));
        std::vector<std::size_t> cuts(starts.begin(), starts.end());
        cuts.push_back(keys.size());
        for (std::size_t r = 0; r < runs.size(); ++r)
          runs[runs.size() - 1 - r].assign(keys.begin() + std::ptrdiff_t(cuts[r]),
                                           keys.begin() + std::ptrdiff_t(cuts[r + 1]));
      }
      keys.clear();
      for (const auto& run : runs)
        keys.insert(keys.end(), run.begin(), run.end());
    }
    std::vector<Key> expected = keys;
    std::stable_sort(expected.begin(), expected.end(), key_less);
    // The keys read through their stretches where they lie, or sorted in
    // place when there are none, come in the same order.
    std::vector<Key> in_place = keys;
    std::vector<Draw_order_list::Stretch> stretches;
    std::vector<Key> read;
    if (Draw_order_list::order_stretches(in_place, stretches)) {
      for (const auto& stretch : stretches)
        read.insert(read.end(), in_place.begin() + std::ptrdiff_t(stretch.begin),
                    in_place.begin() + std::ptrdiff_t(stretch.end));
    } else {
      EXPECT_TRUE(stretches.empty());
      read = in_place;
    }
    Draw_order_list::sort_keys(keys);
    ASSERT_EQ(expected.size(), keys.size());
    ASSERT_EQ(expected.size(), read.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(expected[i].sequence, keys[i].sequence) << i;
      ASSERT_EQ(expected[i].index, keys[i].index) << i;
      ASSERT_EQ(expected[i].index, read[i].index) << i;
    }
  }
}

TEST(Draw_order_list, insertions_merges_and_removals_keep_drawing_order)
{
  std::mt19937 random(5);
  auto pool = sequences_with_z(3000, random, 4);
  std::set<std::shared_ptr<Sequence>,
           bool (*)(const std::shared_ptr<Sequence>&, const std::shared_ptr<Sequence>&)>
      model([](const std::shared_ptr<Sequence>& a, const std::shared_ptr<Sequence>& b) {
        return Draw_order_list::less(a->z_order(), a.get(), b->z_order(), b.get());
      });
  Draw_order_list list;
  std::map<const Sequence*, std::int32_t> blocks;
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<int> action(0, 9);
  for (int step = 0; step < 20000; ++step) {
    const auto& s = pool[pick(random)];
    const int a = action(random);
    if (a < 5) {
      // One at a time, out of order: through the tail.
      const bool inserted = list.insert(s, Buffer_block{step, 1});
      EXPECT_EQ(model.insert(s).second, inserted);
      if (inserted)
        blocks[s.get()] = step;
    } else if (a < 8) {
      EXPECT_EQ(model.erase(s) == 1, list.erase(s.get(), s->z_order()));
    } else if (a == 8) {
      // A batch of unlisted sequences in one merge.
      std::vector<Draw_order_list::Entry> fresh;
      for (int i = 0; i < 40; ++i) {
        const auto& t = pool[pick(random)];
        if (!model.count(t) && !list.contains(*t) &&
            std::none_of(fresh.begin(), fresh.end(),
                         [&](const Draw_order_list::Entry& e) { return e.sequence == t; })) {
          fresh.push_back(Draw_order_list::Entry{t->z_order(), t, Buffer_block{-step, 1}});
          blocks[t.get()] = -step;
          model.insert(t);
        }
      }
      list.merge(fresh);
    } else {
      list.settle();
      std::vector<std::shared_ptr<Sequence>> walked;
      for (const auto& entry : list) {
        walked.push_back(entry.sequence);
        EXPECT_EQ(blocks[entry.sequence.get()], entry.block.start);
      }
      ASSERT_EQ(std::vector<std::shared_ptr<Sequence>>(model.begin(), model.end()), walked) << step;
    }
    ASSERT_EQ(model.size(), list.size()) << step;
    EXPECT_EQ(model.count(s) == 1, list.contains(*s)) << step;
  }
  EXPECT_EQ(std::vector<std::shared_ptr<Sequence>>(model.begin(), model.end()), list.sequences());
}

// A graphics layer queues each graphic's few sequences as one batch: room
// asked batch by batch must not copy the whole queue every time.
TEST(Pending_queue, room_asked_batch_by_batch_grows_geometrically)
{
  enum Type : int { add = 1 };
  using Queue = Pending_queue<Type>;
  std::vector<std::shared_ptr<Test_sequence>> pool;
  for (int i = 0; i < 100000; ++i)
    pool.push_back(Test_sequence::create());
  Queue queue;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& s : pool) {
    queue.reserve_more(1);
    queue.push_new(Queue::Entry{s, add, {}});
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(queue.size(), pool.size());
  // Copying the queue on every batch takes minutes here; growing by half
  // again takes milliseconds, also under the sanitizers.
  EXPECT_LT(seconds, 2.0);
}

TEST(Pending_queue, matches_a_model_and_keeps_the_order_entries_came_in)
{
  enum Type : int { none = 0, add = 1, remove = 2, move = 4 };
  using Queue = Pending_queue<Type>;
  std::mt19937 random(3);
  std::vector<std::shared_ptr<Test_sequence>> pool;
  for (int i = 0; i < 600; ++i)
    pool.push_back(Test_sequence::create());
  Queue queue;
  // Another buffer's queue, which some of the same sequences join too: a
  // sequence queued there last must not pass for one held here.
  Queue other;
  std::list<std::pair<const Sequence*, Type>> model; // in the order they came
  auto in_model = [&](const Sequence* s) {
    return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == s; });
  };
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<int> action(0, 99);
  for (int step = 0; step < 30000; ++step) {
    const auto& s = pool[pick(random)];
    const int a = action(random);
    if (a % 8 == 0)
      other.try_emplace(Queue::Entry{s, add, {}});
    if (a == 99) {
      Queue::Entries left;
      other.take_all(left);
    }
    if (a < 55) {
      const Type type = static_cast<Type>(1 << (step % 3));
      const auto found = in_model(s.get());
      if (found == model.end() && a < 20) {
        // Known to be new: appended without a lookup, found by the next.
        queue.push_new(Queue::Entry{s, type, {}});
        model.emplace_back(s.get(), type);
      } else {
        const auto result = queue.try_emplace(Queue::Entry{s, type, {}});
        EXPECT_EQ(found == model.end(), result.second);
        if (found == model.end())
          model.emplace_back(s.get(), type);
        EXPECT_EQ(in_model(s.get())->second, result.first->type);
      }
    } else if (a < 90) {
      const auto found = in_model(s.get());
      EXPECT_EQ(found != model.end(), queue.erase(s.get()));
      if (found != model.end())
        model.erase(found);
    } else if (a < 97) {
      // Taking the moves only leaves the others in their order.
      Queue::Entries taken;
      queue.take_if([](const Queue::Entry& e) { return e.type == move; }, taken);
      std::vector<const Sequence*> expected;
      for (auto it = model.begin(); it != model.end();)
        if (it->second == move) {
          expected.push_back(it->first);
          it = model.erase(it);
        } else {
          ++it;
        }
      std::vector<const Sequence*> got;
      for (const auto& e : taken)
        got.push_back(e.sequence.get());
      EXPECT_EQ(expected, got) << step;
    } else {
      Queue::Entries taken;
      queue.take_all(taken);
      ASSERT_EQ(model.size(), taken.size()) << step;
      auto it = model.begin();
      for (const auto& e : taken) {
        EXPECT_EQ(it->first, e.sequence.get());
        EXPECT_EQ(it->second, e.type);
        ++it;
      }
      model.clear();
    }
    ASSERT_EQ(model.size(), queue.size()) << step;
    // Not after every step, so that operations also meet entries the
    // table does not hold yet.
    if (step % 4 != 0)
      continue;
    const auto found = in_model(s.get());
    // Asked first: a lookup would fill the table that holds falls back on.
    ASSERT_EQ(found != model.end(), queue.holds(s.get())) << step;
    const Queue::Entry* entry = queue.find(s.get());
    ASSERT_EQ(found != model.end(), entry != nullptr) << step;
    if (entry) {
      EXPECT_EQ(found->second, entry->type);
    }
  }
}

// The ascending runs the queue notes as entries come are handed to the
// apply only while they are exactly where the taken entries turn back in
// drawing order: not once an entry was erased, taken or found for change,
// nor past the runs a merge takes.
TEST(Pending_queue, runs_are_handed_over_only_while_they_hold)
{
  enum Type : int { add = 1, move = 4 };
  using Queue = Pending_queue<Type>;
  std::vector<std::shared_ptr<Test_sequence>> pool;
  for (int i = 0; i < 260; ++i)
    pool.push_back(Test_sequence::create());
  std::sort(pool.begin(), pool.end()); // drawing order: equal keys, rising addresses
  const auto stranger = Test_sequence::create();
  // The pool in `runs` ascending stretches, the last stretch first.
  auto in_runs = [&](std::size_t runs) {
    std::vector<std::shared_ptr<Test_sequence>> out;
    const std::size_t length = pool.size() / runs;
    for (std::size_t r = runs; r-- > 0;)
      out.insert(out.end(), pool.begin() + std::ptrdiff_t(r * length),
                 r + 1 == runs ? pool.end() : pool.begin() + std::ptrdiff_t((r + 1) * length));
    return out;
  };
  const struct Row {
    const char* name;
    std::size_t runs;
    std::function<void(Queue&)> then;
    bool known;
  } rows[] = {
      {"one run", 1, [](Queue&) {}, true},
      {"three runs", 3, [](Queue&) {}, true},
      {"as many runs as a merge takes", Draw_order_list::most_merged_runs, [](Queue&) {}, true},
      {"one run more", Draw_order_list::most_merged_runs + 1, [](Queue&) {}, false},
      {"a read-only lookup", 3,
       [&](Queue& q) { EXPECT_NE(nullptr, static_cast<const Queue&>(q).find(pool[5].get())); },
       true},
      {"a lookup for change", 3,
       [&](Queue& q) {
         q.find(pool[5].get())->z = {-1, 0, 0};
       },
       false},
      {"a lookup that finds nothing", 3,
       [&](Queue& q) { EXPECT_EQ(nullptr, q.find(stranger.get())); }, true},
      {"an entry erased", 3, [&](Queue& q) { q.erase(pool[5].get()); }, false},
      {"an entry added again", 3,
       [&](Queue& q) {
         EXPECT_FALSE(q.try_emplace(Queue::Entry{pool[5], move, {}}).second);
       },
       false},
      {"some taken", 3,
       [&](Queue& q) {
         Queue::Entries out;
         q.take_if([&](const Queue::Entry& e) { return e.sequence == pool[5]; }, out);
       },
       false},
      {"all taken, then new ones", 3,
       [&](Queue& q) {
         Queue::Entries out;
         q.take_if([](const Queue::Entry&) { return true; }, out);
         for (std::size_t i = 0; i < 10; ++i)
           q.push_new(Queue::Entry{pool[(i * 7) % pool.size()], add, {}});
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Queue queue;
    for (const auto& s : in_runs(row.runs))
      queue.push_new(Queue::Entry{s, add, {}});
    row.then(queue);
    Queue::Entries taken;
    std::vector<std::size_t> starts;
    ASSERT_EQ(row.known, queue.take_all(taken, &starts));
    if (!row.known)
      continue;
    std::vector<std::size_t> expected{0};
    for (std::size_t i = 1; i < taken.size(); ++i)
      if (Draw_order_list::less(taken[i].z, taken[i].sequence.get(), taken[i - 1].z,
                                taken[i - 1].sequence.get()))
        expected.push_back(i);
    EXPECT_EQ(expected, starts);
    // The emptied queue notes the runs of what comes next afresh.
    queue.push_new(Queue::Entry{pool[1], add, {}});
    queue.push_new(Queue::Entry{pool[0], add, {}});
    taken.clear();
    ASSERT_TRUE(queue.take_all(taken, &starts));
    EXPECT_EQ((std::vector<std::size_t>{0, 1}), starts);
  }
}

// Taking everything into an empty array with no entry erased hands the
// arrays over instead of moving entries: the lookup table must be dropped
// with them, and the queue must go on from the array it was handed.
TEST(Pending_queue, taking_everything_at_once_leaves_a_queue_that_works_on)
{
  enum Type : int { add = 1, move = 4 };
  using Queue = Pending_queue<Type>;
  std::vector<std::shared_ptr<Test_sequence>> pool;
  for (int i = 0; i < 200; ++i)
    pool.push_back(Test_sequence::create());
  Queue queue;
  Queue::Entries taken;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Lookups fill the table before the take.
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(queue.try_emplace(Queue::Entry{pool[std::size_t(i + round)], add, {}}).second);
    ASSERT_FALSE(queue.try_emplace(Queue::Entry{pool[std::size_t(round)], move, {}}).second);
    taken.clear();
    queue.take_all(taken);
    ASSERT_EQ(100u, taken.size());
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(pool[std::size_t(i + round)].get(), taken[std::size_t(i)].sequence.get());
    EXPECT_EQ(0u, queue.size());
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(nullptr, queue.find(pool[std::size_t(round)].get()));

    // The same sequences queue again, are found, erased and taken after
    // what `taken` already holds.
    queue.push_new(Queue::Entry{pool[150], move, {}});
    ASSERT_TRUE(queue.try_emplace(Queue::Entry{pool[std::size_t(round)], move, {}}).second);
    ASSERT_NE(nullptr, queue.find(pool[150].get()));
    EXPECT_EQ(move, queue.find(pool[std::size_t(round)].get())->type);
    EXPECT_TRUE(queue.erase(pool[150].get()));
    queue.take_all(taken);
    ASSERT_EQ(101u, taken.size());
    EXPECT_EQ(pool[std::size_t(round)].get(), taken.back().sequence.get());
    EXPECT_TRUE(queue.empty());
  }
}

// A sequence queued in one queue carries that queue's mark, which the
// queue gives up whenever an entry leaves it: each way out, and a queue of
// another buffer the sequence joined, against what a lookup says.
TEST(Pending_queue, a_sequence_is_held_only_where_its_entry_is)
{
  enum Type : int { add = 1, move = 4 };
  using Queue = Pending_queue<Type>;
  struct Case {
    const char* what;
    std::function<void(Queue& here, Queue& there, const std::shared_ptr<Test_sequence>& s,
                       const std::shared_ptr<Test_sequence>& next)>
        then;
    bool held;
  };
  const auto take_moves = [](Queue& q) {
    Queue::Entries out;
    q.take_if([](const Queue::Entry& e) { return e.type == move; }, out);
  };
  const Case cases[] = {
      {"just queued", [](Queue&, Queue&, auto&, auto&) {}, true},
      {"queued in another buffer's queue as well",
       [](Queue&, Queue& there, auto& s, auto&) {
         there.push_new(Queue::Entry{s, add, {}});
       },
       true},
      {"erased", [](Queue& here, Queue&, auto& s, auto&) { here.erase(s.get()); }, false},
      {"another entry erased",
       [](Queue& here, Queue&, auto&, auto& next) { here.erase(next.get()); }, true},
      {"taken with the others",
       [](Queue& here, Queue&, auto&, auto&) {
         Queue::Entries out;
         here.take_all(out);
       },
       false},
      {"taken by kind", [&](Queue& here, Queue&, auto&, auto&) { take_moves(here); }, false},
      {"left when others were taken by kind",
       [&](Queue& here, Queue&, auto& s, auto&) {
         here.find(s.get())->type = add;
         take_moves(here);
       },
       true},
      {"cleared", [](Queue& here, Queue&, auto&, auto&) { here.clear(); }, false},
      {"erased and queued again",
       [](Queue& here, Queue&, auto& s, auto&) {
         here.erase(s.get());
         here.push_new(Queue::Entry{s, move, {}});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh queues, so that no mark of an earlier case is at hand.
    Queue here, there;
    const auto s = Test_sequence::create(), next = Test_sequence::create(),
               elsewhere = Test_sequence::create();
    there.push_new(Queue::Entry{elsewhere, add, {}});
    here.push_new(Queue::Entry{s, move, {}});
    here.push_new(Queue::Entry{next, move, {}});
    c.then(here, there, s, next);
    EXPECT_EQ(c.held, here.holds(s.get()));
    EXPECT_EQ(c.held, here.find(s.get()) != nullptr);
    EXPECT_FALSE(here.holds(elsewhere.get())) << "queued only in the other buffer's queue";
    EXPECT_TRUE(there.holds(elsewhere.get()));
  }
}
