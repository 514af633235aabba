// The logger's first use from two threads at once: one logger, one stream,
// and every entry whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_log.h"
#include "wexogps/logger.h"

namespace {

using namespace Wexogps;

// Runs in a fresh process (the thread-safe death test style starts the test
// program again), so the logger does not exist yet when both threads call.
void first_use_from_two_threads()
{
  std::mutex lines_mutex;
  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string&, const std::string& message) {
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.push_back(message);
  });
  std::atomic<int> ready{0};
  CLogger* seen[2] = {nullptr, nullptr};
  bool logged[2] = {false, false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      logged[i] = LogFormat(GetLogger(), "first use %d\n", i);
      seen[i] = GetLogger();
    });
  for (std::thread& thread : threads)
    thread.join();
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  int messages[2] = {0, 0};
  for (const std::string& line : lines)
    for (int i = 0; i < 2; ++i)
      messages[i] += line == "first use " + std::to_string(i) + "\n";
  // Two streams would show as a lost message or a doubled one; two loggers
  // as two pointers.
  const bool one_logger = seen[0] != nullptr && seen[0] == seen[1];
  const bool whole =
      logged[0] && logged[1] && messages[0] == 1 && messages[1] == 1 && lines.size() == 4;
  std::exit(one_logger && whole ? 0 : 1);
}

TEST(Logger_concurrency, first_use_from_two_threads_makes_one_logger)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(first_use_from_two_threads(), ::testing::ExitedWithCode(0), "");
}

} // namespace
