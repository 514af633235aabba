// The searches' open list: its order against the standard library's heap
// over a long random run, the tie rules that make a search's pops
// reproducible, and the element lifetime the searches rely on.
#include "priority_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Wexo_ostrel::Trevan::Details::Priority_queue;
using Queue = Priority_queue<int, std::hash<int>, std::equal_to<int>, double>;
using Element = Queue::Element_info;

// Keys as an element list, in push order.
std::vector<Element*> push_all(Queue& queue, const std::vector<double>& keys)
{
  std::vector<Element*> elements;
  for (std::size_t i = 0; i < keys.size(); ++i)
    elements.push_back(queue.push(static_cast<int>(i), keys[i]));
  return elements;
}

// Even records have a slot of their own, odd ones go to the table: the
// two must hold one set of elements between them.
struct Even_records_dense {
  std::size_t operator()(int record) const
  {
    return record % 2 == 0 ? static_cast<std::size_t>(record / 2)
                           : Wexo_ostrel::Trevan::Details::No_dense_index::no_index;
  }
};
using Mixed_queue =
    Priority_queue<int, std::hash<int>, std::equal_to<int>, double, Even_records_dense>;

template <typename Tested>
class Priority_queue_random : public ::testing::Test {
};
using Queue_kinds = ::testing::Types<Queue, Mixed_queue>;
TYPED_TEST_SUITE(Priority_queue_random, Queue_kinds);

TYPED_TEST(Priority_queue_random, pushes_lowerings_and_pops_follow_a_lazy_reference_heap)
{
  using Queue = TypeParam;
  using Element = typename Queue::Element_info;
  std::mt19937 random(157);
  std::uniform_int_distribution<int> pick_record(0, 4999);
  std::uniform_int_distribution<int> pick_key(0, 1000); // coarse: many ties
  std::uniform_int_distribution<int> pick_op(0, 9);

  Queue queue(false);
  std::map<int, double> best;      // every record ever pushed
  std::set<int> settled;           // popped records
  std::map<int, Element*> address; // first element seen per record
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> reference;
  std::size_t live = 0;

  for (int op = 0; op < 100000; ++op) {
    if (pick_op(random) < 6) {
      const int record = pick_record(random);
      const double key = pick_key(random);
      Element* element = queue.push(record, key);
      auto known = best.find(record);
      if (known == best.end()) {
        ASSERT_NE(element, nullptr);
        best[record] = key;
        address[record] = element;
        reference.push({key, record});
        ++live;
      } else if (key < known->second) {
        ASSERT_EQ(element, address[record]);
        known->second = key;
        if (!settled.count(record))
          reference.push({key, record});
      } else {
        ASSERT_EQ(element, nullptr);
      }
      if (element != nullptr) {
        ASSERT_EQ(element->key, best[record]);
      }
    } else {
      Element* element = queue.pop();
      while (!reference.empty() && (settled.count(reference.top().second) ||
                                    reference.top().first != best[reference.top().second]))
        reference.pop();
      if (reference.empty()) {
        ASSERT_EQ(element, nullptr);
        continue;
      }
      ASSERT_NE(element, nullptr);
      // Of tied keys either record may come first; the key may not differ.
      ASSERT_EQ(element->key, reference.top().first);
      ASSERT_EQ(element->heap_index, -1);
      ASSERT_FALSE(settled.count(element->record));
      ASSERT_EQ(element->key, best[element->record]);
      ASSERT_EQ(element, address[element->record]);
      settled.insert(element->record);
      --live;
    }
    ASSERT_EQ(queue.size(), live);
  }
  // Popped elements are still where they were, with their last key.
  for (const auto& [record, element] : address) {
    ASSERT_EQ(queue.find(record), element);
    EXPECT_EQ(element->record, record);
    EXPECT_EQ(element->key, best[record]);
    EXPECT_EQ(element->heap_index < 0, settled.count(record) == 1);
  }
  // Cleared, nothing is known and the same records start afresh.
  queue.clear();
  for (const auto& entry : address)
    ASSERT_EQ(queue.find(entry.first), nullptr);
  for (int record = 0; record < 100; ++record)
    ASSERT_NE(queue.push(record, 100.0 - record), nullptr);
  for (int record = 99; record >= 0; --record) {
    const Element* element = queue.pop();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->record, record);
  }
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(Priority_queue, a_known_record_with_a_key_not_smaller_changes_nothing)
{
  struct Case {
    std::string name;
    double first;
    double second;
    bool force;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"equal key", 5.0, 5.0, false, false},
      {"greater key", 5.0, 7.0, false, false},
      {"smaller key", 5.0, 3.0, false, true},
      {"greater key forced", 5.0, 7.0, true, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Queue queue(false);
    push_all(queue, {1.0, 6.0});
    Element* element = queue.push(7, test.first);
    Element* again = queue.push(7, test.second, test.force);
    EXPECT_EQ(again, test.changed ? element : nullptr);
    EXPECT_EQ(element->key, test.changed ? test.second : test.first);
    EXPECT_EQ(queue.size(), 3u);
    // The forced greater key moved the element below the record of key 6.
    std::vector<int> order;
    while (Element* popped = queue.pop())
      order.push_back(popped->record);
    if (test.force)
      EXPECT_EQ(order, (std::vector<int>{0, 1, 7}));
    else
      EXPECT_EQ(order, (std::vector<int>{0, 7, 1}));
  }
}

TEST(Priority_queue, a_popped_element_returns_only_when_reopening_is_on)
{
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "reopen" : "settled stays settled");
    Queue queue(reopen);
    push_all(queue, {1.0, 4.0, 5.0});
    Element* first = queue.pop();
    ASSERT_EQ(first->record, 0);
    EXPECT_EQ(queue.push(0, 0.5), first);
    EXPECT_EQ(first->key, 0.5);
    EXPECT_EQ(queue.size(), reopen ? 3u : 2u);
    std::vector<int> order;
    while (Element* popped = queue.pop())
      order.push_back(popped->record);
    EXPECT_EQ(order, reopen ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{1, 2}));
  }
}

// A record known without being queued behaves as a popped one: found,
// lowered in place, never popped; one known and queued stays queued.
TEST(Priority_queue, a_record_known_closed_is_never_popped)
{
  Queue queue(false);
  push_all(queue, {3.0, 6.0});
  Element* closed = queue.push_closed(7, 1.0);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->heap_index, -1);
  EXPECT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.find(7), closed);
  EXPECT_EQ(queue.push_closed(7, 2.0), nullptr);
  EXPECT_EQ(queue.push(7, 0.5), closed);
  EXPECT_EQ(closed->key, 0.5);
  // Lowered through push_closed, a queued record moves up as with push.
  EXPECT_NE(queue.push_closed(1, 2.0), nullptr);
  std::vector<int> order;
  while (Element* popped = queue.pop())
    order.push_back(popped->record);
  EXPECT_EQ(order, (std::vector<int>{1, 0}));
}

// Grouped records: the heap holds only a group's least (the first of equal
// keys), the others stay known, and nothing of a group is popped after its
// element; against a reference over random groups and keys, interleaved
// with records of no group, then the rules one step at a time.
TYPED_TEST(Priority_queue_random, a_group_is_popped_once_at_its_least_key)
{
  TypeParam queue(false);
  std::mt19937 random(1570);
  std::uniform_int_distribution<int> key_of(0, 30);
  for (int round = 0; round < 20; ++round) {
    queue.clear();
    std::map<int, std::pair<double, int>> least; // group: key, record
    std::map<int, double> keys;
    std::vector<std::pair<double, int>> singles;
    for (int record = 0; record < 300; ++record) {
      const double key = key_of(random);
      // Every third push is of a record pushed before; the records of no
      // group are 1000 up.
      const int pushed = record % 3 == 2 ? record - 2 : record;
      if (record % 7 == 0) {
        queue.push(1000 + record, key);
        singles.emplace_back(key, 1000 + record);
        continue;
      }
      // A record keeps its group.
      const int group = pushed % 13;
      const bool known = keys.count(pushed) != 0;
      const bool lower = !known || key < keys[pushed];
      EXPECT_EQ(queue.push_grouped(pushed, key, static_cast<std::size_t>(group)) != nullptr, lower);
      if (!lower)
        continue;
      keys[pushed] = key;
      auto found = least.find(group);
      if (found == least.end() || key < found->second.first)
        least[group] = {key, pushed};
    }
    std::vector<std::pair<double, int>> expected = singles;
    for (const auto& [group, entry] : least)
      expected.push_back(entry);
    std::vector<double> popped_keys;
    std::set<int> popped;
    while (const auto* element = queue.pop()) {
      popped_keys.push_back(element->key);
      EXPECT_TRUE(popped.insert(element->record).second);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<double> expected_keys;
    std::set<int> expected_records;
    for (const auto& [key, record] : expected) {
      expected_keys.push_back(key);
      expected_records.insert(record);
    }
    EXPECT_EQ(popped_keys, expected_keys);
    EXPECT_EQ(popped, expected_records);
    for (const auto& [record, key] : keys) {
      ASSERT_NE(queue.find(record), nullptr);
      EXPECT_EQ(queue.find(record)->key, key);
    }
  }
}

TEST(Priority_queue, grouped_records_replace_the_least_and_end_with_its_pop)
{
  Queue queue(false);
  push_all(queue, {4.0});
  Element* first = queue.push_grouped(10, 5.0, 1);
  EXPECT_EQ(queue.size(), 2u);
  EXPECT_TRUE(queue.group_reached_by(1, 5.0));
  EXPECT_FALSE(queue.group_reached_by(1, 4.5));
  EXPECT_FALSE(queue.group_reached_by(2, 9.0));
  // A lower key takes the group's place, an equal one does not.
  Element* second = queue.push_grouped(11, 3.0, 1);
  Element* tied = queue.push_grouped(12, 3.0, 1);
  ASSERT_NE(tied, nullptr);
  EXPECT_EQ(queue.size(), 2u);
  EXPECT_EQ(first->heap_index, -1);
  EXPECT_EQ(tied->heap_index, -1);
  EXPECT_EQ(queue.top(), second);
  // The group's own element lowered in place.
  EXPECT_EQ(queue.push_grouped(11, 2.0, 1), second);
  EXPECT_TRUE(queue.group_reached_by(1, 2.0));
  // A known record lowered below it replaces it.
  EXPECT_EQ(queue.push_grouped(10, 1.0, 1), first);
  EXPECT_EQ(second->heap_index, -1);
  EXPECT_EQ(queue.pop(), first);
  // Nothing of the group is queued after its pop, whatever its key.
  EXPECT_NE(queue.push_grouped(13, 0.5, 1), nullptr);
  EXPECT_NE(queue.push_grouped(12, 0.25, 1), nullptr);
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.pop()->record, 0);
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_EQ(queue.find(12)->key, 0.25);
  // Clearing forgets the groups.
  queue.clear();
  EXPECT_FALSE(queue.group_reached_by(1, 9.0));
  EXPECT_NE(queue.push_grouped(10, 5.0, 1), nullptr);
  EXPECT_EQ(queue.pop()->record, 10);
}

TEST(Priority_queue, ties_keep_elements_in_place_and_the_lower_position_wins)
{
  {
    SCOPED_TRACE("two least children: the lower position moves up");
    Queue queue(false);
    // Root 0, children at positions 1 to 4 in push order.
    auto elements = push_all(queue, {0.0, 5.0, 3.0, 3.0, 4.0});
    queue.pop(); // the key-4 element sifts down from the root
    EXPECT_EQ(elements[2]->heap_index, 0);
    EXPECT_EQ(elements[3]->heap_index, 3);
    EXPECT_EQ(elements[4]->heap_index, 2);
    EXPECT_EQ(queue.pop(), elements[2]);
  }
  {
    SCOPED_TRACE("equal to its least child: no sift-down");
    Queue queue(false);
    auto elements = push_all(queue, {0.0, 2.0, 5.0, 2.0});
    queue.pop(); // the last key-2 element lands on the root and stays
    EXPECT_EQ(elements[3]->heap_index, 0);
    EXPECT_EQ(elements[1]->heap_index, 1);
    EXPECT_EQ(queue.pop(), elements[3]);
  }
  {
    SCOPED_TRACE("equal to its parent: no sift-up, on push or on lowering");
    Queue queue(false);
    auto elements = push_all(queue, {1.0, 1.0, 6.0});
    EXPECT_EQ(elements[1]->heap_index, 1);
    EXPECT_EQ(queue.push(2, 1.0), elements[2]);
    EXPECT_EQ(elements[2]->heap_index, 2);
    EXPECT_EQ(queue.pop(), elements[0]);
  }
}

TEST(Priority_queue, elements_come_from_chunks_that_clear_gives_back)
{
  Queue queue(false);
  EXPECT_EQ(queue.pop(), nullptr);
  EXPECT_EQ(queue.pool().chunks_allocated(), 0u);

  const std::size_t per_chunk = queue.pool().slots_per_chunk();
  ASSERT_GT(per_chunk, 1u);
  EXPECT_EQ(per_chunk, 8176u / queue.pool().slot_size());
  for (std::size_t i = 0; i < per_chunk; ++i)
    queue.push(static_cast<int>(i), static_cast<double>(i));
  EXPECT_EQ(queue.pool().chunks_allocated(), 1u);
  Element* next_chunk = queue.push(static_cast<int>(per_chunk), 0.0);
  EXPECT_EQ(queue.pool().chunks_allocated(), 2u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next_chunk) % 8, 0u);

  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.find(0), nullptr);
  EXPECT_EQ(queue.pop(), nullptr);
  queue.push(0, 1.0);
  EXPECT_EQ(queue.pool().chunks_allocated(), 3u);
  EXPECT_EQ(queue.size(), 1u);
}

TEST(Priority_queue,
     a_queue_cleared_and_filled_again_past_its_kept_blocks_keeps_every_element_apart)
{
  // Enough elements to run through several of the pool's blocks, then
  // more after a clear than before, so that the kept blocks are cut again
  // from their start and new ones follow them.
  Queue queue(false);
  const std::size_t per_chunk = queue.pool().slots_per_chunk();
  for (const std::size_t count : {40 * per_chunk, std::size_t{7}, 100 * per_chunk + 3}) {
    queue.clear();
    std::set<const Element*> elements;
    // Keys a permutation of 0 .. count - 1 (7919 is a prime none of the
    // counts is a multiple of).
    for (std::size_t i = 0; i < count; ++i) {
      Element* element = queue.push(static_cast<int>(i), static_cast<double>((i * 7919) % count));
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(element) % 8, 0u);
      // A slot the pool handed out before the clear is free again, but
      // none is handed out twice in one fill.
      ASSERT_TRUE(elements.insert(element).second) << "element " << i << " of " << count;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Element* element = queue.pop();
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(element->key, static_cast<double>(i));
      // Slots that overlapped would mix one element's record with
      // another's key.
      EXPECT_EQ(element->key,
                static_cast<double>((static_cast<std::size_t>(element->record) * 7919) % count));
    }
    EXPECT_TRUE(queue.empty());
  }
}

TEST(Priority_queue, records_with_slots_of_their_own_find_their_elements_across_chunks_and_clears)
{
  // The by-slot array holds numbers the pool turns back into elements:
  // every record must find its own element in any chunk of any block,
  // after a clear has the kept blocks cut again and new ones follow.
  Mixed_queue queue(false);
  const std::size_t per_chunk = queue.pool().slots_per_chunk();
  for (const std::size_t count :
       {2 * (40 * per_chunk + 5), std::size_t{6}, 2 * (100 * per_chunk)}) {
    queue.clear();
    std::vector<Mixed_queue::Element_info*> pushed;
    for (std::size_t i = 0; i < count; ++i)
      pushed.push_back(queue.push(static_cast<int>(i), static_cast<double>(count - i)));
    for (std::size_t i = 0; i < count; ++i) {
      const int record = static_cast<int>(i);
      ASSERT_EQ(queue.find(record), pushed[i]) << "record " << i << " of " << count;
      ASSERT_EQ(pushed[i]->record, record);
      // A lowering through the number reaches the same element.
      ASSERT_EQ(queue.push(record, -static_cast<double>(i)), pushed[i]);
    }
    for (std::size_t i = count; i-- > 0;)
      ASSERT_EQ(queue.pop(), pushed[i]);
    EXPECT_EQ(queue.find(0), pushed[0]);
  }
}

} // namespace
