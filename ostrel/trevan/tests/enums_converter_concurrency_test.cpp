// The directions enumeration names against the table that
// tests/data/make_enum_names.py writes from the name lists: every name,
// near misses of every name, the empty text, and every value written back;
// and the first conversions of a table on several threads at once.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in enums_converter_test.cpp.

#include <gtest/gtest.h>

#include "enums_converter_fixture.h"

namespace {

using namespace Wexo_ostrel::Trevan;

// The first callers of a conversion wait for its table, so every thread
// sees it whole. Each thread converts every name of the largest table
// first and checks each against a single-threaded pass made afterwards.
TEST(Enums_converter_concurrency, first_conversions_on_many_threads_see_the_whole_table)
{
  using Maneuver = Route_result::Direction_maneuver_type;
  std::vector<std::string> names;
  for (const Row& row : read_rows())
    if (row.enumeration == "Direction_maneuver_type" && row.kind == "to_value")
      names.push_back(row.text);
  constexpr int thread_count = 8;
  std::vector<std::vector<int>> seen(thread_count, std::vector<int>(names.size(), -1));
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < names.size(); ++i) {
        Maneuver value = static_cast<Maneuver>(-1);
        Enums_converter::convert(names[i], value);
        seen[t][i] = static_cast<int>(value);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    Maneuver value = static_cast<Maneuver>(-1);
    Enums_converter::convert(names[i], value);
    for (int t = 0; t < thread_count; ++t)
      EXPECT_EQ(static_cast<int>(value), seen[t][i]) << names[i];
  }
}

} // namespace
