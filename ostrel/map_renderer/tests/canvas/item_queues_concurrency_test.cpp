// Item queues: the pool's bound, its last-in first-out reuse and the
// release of a waiting loader; the drawing queue's world copies, clipping
// of parts outside its envelope, reuse of a symbol's drawing form and the
// null-symbol flag; items handed over in batches.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in item_queues_test.cpp.

#include <gtest/gtest.h>

#include "item_queues_fixture.h"

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using namespace canvas_test;

TEST(Item_queue_concurrency, the_21st_request_waits_for_a_returned_item_or_auto_grow)
{
  for (bool by_auto_grow : {false, true}) {
    Item_queue queue;
    std::vector<std::shared_ptr<Item>> out;
    for (int i = 0; i < Item_queue::pool_size; ++i)
      out.push_back(queue.get_next_available_item());
    // One posted item, held back until the loader's wait sends it on: its
    // arrival says the loader has come to the wait.
    out[0]->geometry = std::make_shared<Geometry::Point>(0.0, 0.0);
    queue.post_item(out[0]);
    std::atomic<bool> got{false};
    std::shared_ptr<Item> late;
    std::thread loader([&] {
      late = queue.get_next_available_item();
      got = true;
    });
    EXPECT_TRUE(gavlin_test::wait_until("the loader's wait to send the held item on",
                                        [&] { return bool(queue.messages.get_message(false)); }));
    EXPECT_FALSE(got.load()) << "the loader waits while every item is out";
    if (by_auto_grow)
      queue.cache.set_auto_grow(true);
    else
      queue.cache.add_item(out[5]);
    loader.join();
    EXPECT_TRUE(got.load());
    if (by_auto_grow) {
      EXPECT_EQ(std::find(out.begin(), out.end(), late), out.end());
    } else {
      EXPECT_EQ(late, out[5]);
    }
  }
}

TEST(Item_queue_concurrency, loader_and_consumer_pass_items_through_the_pool)
{
  Item_queue queue;
  constexpr int items = 500;
  std::thread loader([&] {
    for (int i = 0; i <= items; ++i) {
      auto item = queue.get_next_available_item();
      if (i < items)
        item->geometry = std::make_shared<Geometry::Point>(double(i), 0.0);
      queue.post_item(item);
    }
  });
  int seen = 0;
  double sum = 0;
  for (;;) {
    auto item = std::static_pointer_cast<Item>(queue.messages.get_message(true));
    if (!item->geometry)
      break;
    sum += static_cast<const Geometry::Point&>(*item->geometry).get_x();
    ++seen;
    queue.cache.add_item(item);
  }
  loader.join();
  EXPECT_EQ(seen, items);
  EXPECT_EQ(sum, items * (items - 1) / 2.0);
}

TEST(Item_queue_concurrency, held_back_items_go_out_before_the_loader_waits_for_the_pool)
{
  // The drawing side can only give back what reaches it: a loader about to
  // wait for the pool first sends on the few items it holds.
  Item_queue queue;
  std::vector<std::shared_ptr<Item>> out;
  for (int i = 0; i < Item_queue::pool_size; ++i)
    out.push_back(queue.get_next_available_item());
  for (int i = 0; i < 3; ++i) {
    out[std::size_t(i)]->geometry = std::make_shared<Geometry::Point>(double(i), 0.0);
    queue.post_item(out[std::size_t(i)]);
  }
  ASSERT_FALSE(queue.messages.get_message(false));
  std::shared_ptr<Item> late;
  std::thread loader([&] { late = queue.get_next_available_item(); });
  std::vector<std::shared_ptr<Item>> received;
  const bool all_arrived = gavlin_test::wait_until("the three held items", [&] {
    while (auto message = queue.messages.get_message(false))
      received.push_back(std::static_pointer_cast<Item>(message));
    return received.size() >= 3;
  });
  if (!all_arrived) {
    queue.cache.set_auto_grow(true); // lets the loader go before failing
    loader.join();
    FAIL() << "only " << received.size() << " of the held items arrived";
  }
  for (std::size_t i = 0; i < received.size(); ++i)
    EXPECT_EQ(received[i], out[i]);
  // Given back as a batch, they release the waiting loader, emptied.
  queue.cache.add_items(received);
  EXPECT_TRUE(received.empty());
  loader.join();
  ASSERT_TRUE(late);
  EXPECT_NE(std::find(out.begin(), out.begin() + 3, late), out.begin() + 3);
  EXPECT_FALSE(late->geometry) << "given back empty";
}

} // namespace
