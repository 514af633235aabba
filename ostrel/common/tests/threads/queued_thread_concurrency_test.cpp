/*
 * Runs messages on a queued thread and lends such threads out through a pool. A latch tells the
 * test that the worker has entered a message and a gate keeps it there, so posts, destruction and
 * borrowing happen while the thread is known to be busy. Results are read after the message's
 * finished event or after a join. A lent thread returns to its pool when its queue runs empty,
 * which is why the pool tests post work before they remove threads.
 */
#include "common/queued_thread.h"

#include "common/exception.h"

#include "latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

using Testing::Gate;
using Testing::Latch;

// Records its tag when processed; optionally announces that it started and
// waits at a gate first.
class Work : public Queued_thread::Queued_thread_message {
public:
  // The log and its mutex are borrowed and must outlive the processing of the message.
  Work(int tag, std::vector<int>* log, std::mutex* log_mutex)
      : tag_(tag), log_(log), log_mutex_(log_mutex)
  {
  }
  // With two null pointers the message neither announces itself nor blocks; it just records its
  // thread and sets processed.
  Work(Latch* started, Gate* gate) : started_(started), gate_(gate) {}

  // Atomic because the test may look at it for messages that were dropped and never reached the
  // worker.
  std::atomic<bool> processed{false};
  // A plain value written by the worker, so read it only after waiting for the message to finish.
  std::thread::id thread;

protected:
  void on_process_() override
  {
    thread = std::this_thread::get_id();
    // Announced before the gate: once the latch opens, the message has left the queue and occupies
    // the worker.
    if (started_ != nullptr)
      started_->count_down();
    if (gate_ != nullptr)
      gate_->pass();
    if (log_ != nullptr) {
      std::lock_guard<std::mutex> lock(*log_mutex_);
      log_->push_back(tag_);
    }
    // Set last, so true means that the gate was passed and the log entry written.
    processed = true;
  }

private:
  int tag_ = 0;
  std::vector<int>* log_ = nullptr;
  std::mutex* log_mutex_ = nullptr;
  Latch* started_ = nullptr;
  Gate* gate_ = nullptr;
};

bool wait_finished(Queued_thread::Queued_thread_message& m)
{
  // Finished events are manual-reset: waiting on a finished one returns.
  m.finished_event().wait();
  return m.is_finished();
}

class Counting_queued_thread : public Queued_thread {
public:
  Counting_queued_thread() : Queued_thread("Queued") {}
  // The thread must stop while this class is still whole. In the base destructor drains is already
  // gone and execute_() no longer resolves to the override below.
  ~Counting_queued_thread() override { stop_(); }
  std::atomic<int> drains{0};

protected:
  void execute_() override
  {
    // Counts runs of execute_(), not messages, as one run can drain several.
    ++drains;
    Queued_thread::execute_();
  }
};

TEST(Queued_thread_concurrency, drains_messages_posted_while_busy_in_priority_order_in_one_wake)
{
  Counting_queued_thread thread;
  Latch started(1);
  Gate gate;
  // Holds the worker until all four messages are queued. Without it 30 could run first, simply
  // because it was posted first.
  auto blocker = std::make_shared<Work>(&started, &gate);
  thread.post_message(blocker, 2);
  ASSERT_TRUE(started.wait());

  std::vector<int> log;
  std::mutex log_mutex;
  std::vector<std::shared_ptr<Work>> work;
  // The tag divided by 10 is the priority: 30 and 31 share priority 3 and must keep their posting
  // order.
  for (int tag : {30, 0, 31, 10}) {
    work.push_back(std::make_shared<Work>(tag, &log, &log_mutex));
    thread.post_message(work.back(), tag / 10);
  }
  gate.open();
  for (const auto& w : work)
    ASSERT_TRUE(wait_finished(*w));
  EXPECT_EQ(log, (std::vector<int>{0, 10, 30, 31}));
  // Five messages, the blocker included, were handled in a single run of execute_().
  EXPECT_EQ(thread.drains.load(), 1);
  EXPECT_NE(work[0]->thread, std::this_thread::get_id());
}

TEST(Queued_thread_concurrency, skips_messages_that_are_already_finished)
{
  Queued_thread thread("Queued");
  std::vector<int> log;
  std::mutex log_mutex;
  auto done = std::make_shared<Work>(1, &log, &log_mutex);
  // Marked finished before it is posted, so the worker cannot meet it unfinished.
  done->signal_finished_();
  // Same priority and posted later, so once this one has finished, the worker has already passed
  // over the first. A log of 2 alone proves the skip.
  auto next = std::make_shared<Work>(2, &log, &log_mutex);
  thread.post_message(done, 0);
  thread.post_message(next, 0);
  ASSERT_TRUE(wait_finished(*next));
  EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(Queued_thread_concurrency, destroying_a_busy_thread_drops_queued_work_and_finishes_the_current)
{
  // A raw pointer, because another thread deletes the object while this one watches the messages
  // through its own shared_ptrs.
  auto* thread = new Queued_thread("Queued");
  Latch started(1);
  Gate gate;
  auto current = std::make_shared<Work>(&started, &gate);
  auto queued_a = std::make_shared<Work>(nullptr, nullptr);
  auto queued_b = std::make_shared<Work>(nullptr, nullptr);
  thread->post_message(current, 2);
  ASSERT_TRUE(started.wait());
  thread->post_message(queued_a, 2);
  thread->post_message(queued_b, 0);

  // Deleting on this thread would deadlock: the destructor waits for the current message, whose
  // gate is opened further down.
  std::thread destroyer([thread] { delete thread; });
  // The destructor signals the queued messages finished before it waits.
  ASSERT_TRUE(wait_finished(*queued_a));
  ASSERT_TRUE(wait_finished(*queued_b));
  gate.open();
  destroyer.join();
  EXPECT_TRUE(current->processed.load());
  EXPECT_TRUE(current->is_finished());
  EXPECT_FALSE(queued_a->processed.load());
  EXPECT_FALSE(queued_b->processed.load());
}

TEST(Queued_thread_pool_concurrency, lends_threads_and_takes_them_back_when_their_queue_empties)
{
  auto pool = std::make_shared<Queued_thread::Pool>();
  EXPECT_EQ(pool->get_thread(true), nullptr); // no threads: no waiting

  auto* first = new Queued_thread("Worker 0");
  auto* second = new Queued_thread("Worker 1");
  pool->add_thread(first);
  pool->add_thread(second);
  EXPECT_EQ(pool->registered_count(), 2);

  // First in, first out.
  EXPECT_EQ(pool->get_thread(false), first);
  EXPECT_EQ(pool->get_thread(false), second);
  EXPECT_EQ(pool->get_thread(false), nullptr);
  EXPECT_EQ(pool->available_count(), 0);

  first->post_message(std::make_shared<Work>(nullptr, nullptr), 2);
  second->post_message(std::make_shared<Work>(nullptr, nullptr), 2);
  // Each comes back once its queue is empty; get_thread waits for that.
  Queued_thread* a = pool->get_thread(true);
  Queued_thread* b = pool->get_thread(true);
  EXPECT_NE(a, b);
  // Either worker may empty its queue first, so both pairings are accepted.
  EXPECT_TRUE((a == first || a == second) && (b == first || b == second));
  // Both threads are lent out again here. Work brings them back, and remove_threads() waits for
  // that.
  a->post_message(std::make_shared<Work>(nullptr, nullptr), 2);
  b->post_message(std::make_shared<Work>(nullptr, nullptr), 2);

  pool->remove_threads(); // waits for both, then destroys them
  EXPECT_EQ(pool->registered_count(), 0);
  EXPECT_EQ(pool->available_count(), 0);
  EXPECT_EQ(pool->get_thread(true), nullptr);
}

TEST(Queued_thread_pool_concurrency, waiting_get_thread_returns_the_thread_that_comes_back)
{
  auto pool = std::make_shared<Queued_thread::Pool>();
  auto* worker = new Queued_thread("Worker 0");
  pool->add_thread(worker);
  Queued_thread* lent = pool->get_thread(false);
  ASSERT_EQ(lent, worker);

  Latch started(1);
  Gate gate;
  lent->post_message(std::make_shared<Work>(&started, &gate), 2);
  ASSERT_TRUE(started.wait());

  Queued_thread* obtained = nullptr;
  // The borrower may ask before or after the worker returns. Both orders end with the same thread,
  // and obtained is read after the join.
  std::thread borrower([&] { obtained = pool->get_thread(true); });
  gate.open();
  borrower.join();
  EXPECT_EQ(obtained, worker);
  // Lent again; give it work so that it comes back before removal.
  obtained->post_message(std::make_shared<Work>(nullptr, nullptr), 2);
  pool->remove_threads();
}

TEST(Queued_thread_pool_concurrency, remove_threads_waits_for_lent_threads)
{
  auto pool = std::make_shared<Queued_thread::Pool>();
  pool->add_thread(new Queued_thread("Worker 0"));
  Queued_thread* lent = pool->get_thread(false);
  Latch started(1);
  Gate gate;
  auto work = std::make_shared<Work>(&started, &gate);
  lent->post_message(work, 2);
  ASSERT_TRUE(started.wait());

  // Removal starts while the message is still held at the gate, so processed being true after the
  // join shows that it waited.
  std::thread remover([&] { pool->remove_threads(); });
  gate.open();
  remover.join();
  EXPECT_TRUE(work->processed.load());
  EXPECT_EQ(pool->registered_count(), 0);
}

TEST(Queued_thread_pool_concurrency, a_thread_belongs_to_one_pool_only)
{
  auto pool = std::make_shared<Queued_thread::Pool>();
  auto other = std::make_shared<Queued_thread::Pool>();
  pool->add_thread(new Queued_thread("Worker 0"));
  Queued_thread* thread = pool->get_thread(false);
  ASSERT_NE(thread, nullptr);
  // Give it back unused, as its queue running dry would.
  pool->add_thread(thread);
  try {
    other->add_thread(thread);
    ADD_FAILURE() << "second pool accepted the thread";
  } catch (const Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Thread already belongs to another pool");
  }
  // The refused thread is not counted by the second pool, and giving it back to the first did not
  // register it twice.
  EXPECT_EQ(other->registered_count(), 0);
  EXPECT_EQ(pool->registered_count(), 1);
  pool->remove_threads();
}

TEST(Queued_thread_pool_concurrency, a_thread_of_a_destroyed_pool_may_join_another)
{
  // The test keeps the pointer because destroying the pool does not destroy the thread. The second
  // pool's remove_threads() does that in the end.
  auto* thread = new Queued_thread("Worker 0");
  {
    auto pool = std::make_shared<Queued_thread::Pool>();
    pool->add_thread(thread);
  } // the pool frees its lists, not its threads
  auto other = std::make_shared<Queued_thread::Pool>();
  EXPECT_NO_THROW(other->add_thread(thread));
  other->remove_threads();
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
