/*
 * Checks a lock that many readers share and one writer holds alone, with a single unlock() for
 * both kinds. Read locks are counted per thread, so a thread may take several and must release
 * each. A waiting writer blocks new readers but lets a current reader re-enter, since that reader
 * would otherwise wait for a writer that waits for it. Unlocking without holding a lock raises an
 * error and leaves other holders untouched.
 */
#include "common/read_write_lock.h"

#include "common/exception.h"

#include "latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

using Testing::Latch;

// Runs unlock() on the calling thread, and which message is expected depends on that thread.
void expect_unlock_error(Read_write_lock& lock, const char* message)
{
  try {
    lock.unlock();
    ADD_FAILURE() << "unlock did not raise";
  } catch (const Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), message);
    EXPECT_EQ(e.code(), 19);
  }
}

TEST(Read_write_lock_concurrency, read_locks_are_reentrant_and_a_writer_follows_the_last_unlock)
{
  Read_write_lock lock;
  for (int i = 0; i < 3; ++i)
    lock.lock_read();
  for (int i = 0; i < 3; ++i)
    lock.unlock();
  // The writer gets in only if three unlocks undid three read locks; one left over would hang the
  // join.
  std::thread writer([&] {
    lock.lock_write();
    lock.unlock();
  });
  writer.join();
  expect_unlock_error(lock, "Unlock called with no current locks!");
}

TEST(Read_write_lock_concurrency, unlock_without_a_lock_raises)
{
  Read_write_lock lock;
  expect_unlock_error(lock, "Unlock called with no current locks!");
}

TEST(Read_write_lock_concurrency, unlock_by_a_thread_without_a_read_lock_leaves_the_reader_alone)
{
  Read_write_lock lock;
  lock.lock_read();
  std::thread other(
      [&] { expect_unlock_error(lock, "Unlock called by thread that does not own lock!"); });
  other.join();
  EXPECT_NO_THROW(lock.unlock()); // the reader's lock was still there
  expect_unlock_error(lock, "Unlock called with no current locks!");
}

TEST(Read_write_lock_concurrency, a_waiting_writer_holds_off_new_readers_but_not_current_ones)
{
  Read_write_lock lock;
  std::mutex log_mutex;
  std::vector<std::string> log;
  auto note = [&](const char* event) {
    std::lock_guard<std::mutex> guard(log_mutex);
    log.push_back(event);
  };

  lock.lock_read();
  std::thread writer([&] {
    lock.lock_write();
    // Two entries under one write lock, so a reader admitted too early could show up between them.
    note("write");
    note("write end");
    lock.unlock();
  });
  // Wait (without sleeping on a timer) until the writer has announced itself.
  while (!lock.is_write_pending())
    std::this_thread::yield();

  // The current reader may re-enter at once, even with the writer waiting.
  lock.lock_read();

  // Shows only that the late reader is about to ask. The expected order holds even if it asks
  // later, as the writer is already pending.
  Latch asking(1);
  std::thread late_reader([&] {
    asking.count_down();
    lock.lock_read();
    note("late read");
    lock.unlock();
  });
  ASSERT_TRUE(asking.wait());
  // Noted while the read locks are still held, which puts it ahead of the writer's entries. The
  // writer can enter only after both unlocks.
  note("reader done");
  lock.unlock();
  lock.unlock();
  writer.join();
  late_reader.join();
  EXPECT_EQ(log, (std::vector<std::string>{"reader done", "write", "write end", "late read"}));
}

TEST(Read_write_lock_concurrency, writers_exclude_each_other_and_readers)
{
  Read_write_lock lock;
  // Deliberately not atomic: the lock alone protects it, so a failure to exclude can lose
  // increments or expose an odd value.
  long shared = 0;
  std::atomic<long> seen_odd{0};
  constexpr int threads = 4;
  constexpr int rounds = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < rounds; ++i) {
        lock.lock_write();
        ++shared; // odd only inside a writer
        ++shared;
        lock.unlock();
        lock.lock_read();
        if (shared % 2 != 0)
          ++seen_odd;
        lock.unlock();
      }
    });
  }
  for (auto& w : workers)
    w.join();
  // Two increments in each of 4 * 500 rounds give 4000.
  EXPECT_EQ(shared, 2L * threads * rounds);
  EXPECT_EQ(seen_odd.load(), 0);
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
