/*
 * Exercises a message queue from the calling thread and from helper threads. Messages are posted
 * with a priority and handed out lowest number first, in posting order within one priority. The
 * tests follow each message by its tag and by how often it is signalled finished, which is what a
 * drop through clear() or through the iterator must do. Threads appear where a get has to wait and
 * where clear() must release waiters.
 */
#include "common/message_queue.h"

#include "common/exception.h"
#include "common/queued_thread.h"

#include "latch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

struct Tagged : Message_queue::Message {
  explicit Tagged(int tag_) : tag(tag_) {}
  // Counts the calls rather than setting a flag, so a message signalled twice shows up as 2.
  void signal_finished_() override { ++finished; }
  int tag;
  int finished = 0;
};

// Makes the queue's protected hooks observable. The counters are plain ints, so tests read them
// only after threads using the queue have been joined.
class Observed_queue : public Message_queue {
public:
  int posts = 0;
  int empties = 0;

protected:
  void on_queue_post_() override { ++posts; }
  void on_queue_empty_() override { ++empties; }
};

// Gives -1 for a null message. The unchecked cast requires that the queue holds nothing but Tagged
// messages.
int tag_of(const std::shared_ptr<Message_queue::Message>& m)
{
  return m ? static_cast<Tagged&>(*m).tag : -1;
}

TEST(Message_queue_concurrency, serves_lower_priorities_first_and_each_in_order)
{
  Observed_queue queue;
  // tag = priority * 10 + order of posting
  for (int tag : {30, 0, 31, 10})
    queue.post_message(std::make_shared<Tagged>(tag), tag / 10);
  EXPECT_EQ(queue.posts, 4);
  std::vector<int> order;
  while (auto m = queue.get_message(false))
    order.push_back(tag_of(m));
  EXPECT_EQ(order, (std::vector<int>{0, 10, 30, 31}));
  // The loop makes five gets: four return messages and the fifth returns null. One report is
  // expected, so taking the last message does not count as empty.
  EXPECT_EQ(queue.empties, 1);
  EXPECT_EQ(queue.get_message(false), nullptr);
  EXPECT_EQ(queue.empties, 2);
}

TEST(Message_queue_concurrency, rejects_priorities_outside_0_to_4)
{
  Observed_queue queue;
  for (int priority : {5, -1}) {
    try {
      queue.post_message(std::make_shared<Tagged>(1), priority);
      ADD_FAILURE() << "priority " << priority << " accepted";
    } catch (const Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), "Invalid priority. Must be in range 0-4 inclusive");
      EXPECT_EQ(e.component(), 4u);
    }
  }
  EXPECT_EQ(queue.posts, 0);
  EXPECT_EQ(queue.get_message(false), nullptr);
}

TEST(Message_queue_concurrency, waiting_get_receives_a_message_posted_later)
{
  Observed_queue queue;
  int received = -1;
  // The get may begin before or after the post, and both orders must yield 7. The join makes the
  // write to received visible to the checks.
  std::thread consumer([&] { received = tag_of(queue.get_message(true)); });
  queue.post_message(std::make_shared<Tagged>(7), 2);
  consumer.join();
  EXPECT_EQ(received, 7);
  EXPECT_EQ(queue.empties, 0); // the waiting path does not report empty
}

TEST(Message_queue_concurrency, clear_signals_every_dropped_message)
{
  Message_queue queue;
  std::vector<std::shared_ptr<Tagged>> messages;
  for (int i = 0; i < 5; ++i) {
    messages.push_back(std::make_shared<Tagged>(i));
    // Priorities run from 4 down to 0, so each list holds one message and a list left out by
    // clear() would show.
    queue.post_message(messages.back(), 4 - i);
  }
  queue.clear();
  for (const auto& m : messages)
    EXPECT_EQ(m->finished, 1);
  EXPECT_EQ(queue.get_message(false), nullptr);
}

TEST(Message_queue_concurrency, clear_wakes_threads_waiting_for_dropped_messages)
{
  Message_queue queue;
  constexpr int count = 3;
  std::vector<std::shared_ptr<Queued_thread::Queued_thread_message>> messages;
  std::vector<std::thread> waiters;
  Testing::Latch woken(count);
  for (int i = 0; i < count; ++i) {
    messages.push_back(std::make_shared<Queued_thread::Queued_thread_message>());
    queue.post_message(messages.back(), i);
    // Each waiter holds its own shared_ptr, so the event it waits on does not depend on the queue
    // keeping the message.
    waiters.emplace_back([&woken, m = messages.back()] {
      m->finished_event().wait();
      woken.count_down();
    });
  }
  queue.clear();
  EXPECT_TRUE(woken.wait());
  for (auto& t : waiters)
    t.join();
}

TEST(Message_queue_concurrency, iterator_walks_in_service_order_and_removes)
{
  Message_queue queue;
  std::vector<std::shared_ptr<Tagged>> messages;
  for (int tag : {40, 10, 11, 30}) {
    messages.push_back(std::make_shared<Tagged>(tag));
    queue.post_message(messages.back(), tag / 10);
  }
  {
    Message_queue::Queue_iterator it(queue);
    std::vector<int> seen;
    // The iterator starts on the first message, not before it, so current() is read before the
    // first next().
    do
      seen.push_back(tag_of(it.current()));
    while (it.next());
    EXPECT_EQ(seen, (std::vector<int>{10, 11, 30, 40}));
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_FALSE(it.remove_message());
  }
  {
    // Removing the last message of a list moves on to the next list.
    Message_queue::Queue_iterator it(queue);
    // The walk starts at 10, so one step reaches 11, the last message of priority 1. Priority 2 is
    // empty, and removal therefore lands on 30.
    ASSERT_TRUE(it.next()); // at 11
    EXPECT_TRUE(it.remove_message());
    EXPECT_EQ(tag_of(it.current()), 30);
    EXPECT_TRUE(it.remove_message());
    EXPECT_EQ(tag_of(it.current()), 40);
  }
  // Indexes follow the posting order 40, 10, 11, 30. Only removed messages are signalled.
  EXPECT_EQ(messages[2]->finished, 1); // 11
  EXPECT_EQ(messages[3]->finished, 1); // 30
  EXPECT_EQ(messages[0]->finished, 0);
  std::vector<int> left;
  while (auto m = queue.get_message(false))
    left.push_back(tag_of(m));
  EXPECT_EQ(left, (std::vector<int>{10, 40}));
}

TEST(Message_queue_concurrency, iterator_over_an_empty_queue_has_nothing)
{
  Message_queue queue;
  Message_queue::Queue_iterator it(queue);
  EXPECT_EQ(it.current(), nullptr);
  EXPECT_FALSE(it.next());
  EXPECT_FALSE(it.remove_message());
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
