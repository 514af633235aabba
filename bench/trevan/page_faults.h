// Minor page faults of the process per timed turn, shown beside the time.
// A turn that makes and frees a few megabytes can leave the top of the heap
// free, which the allocator then hands back to the system and faults in
// again on the next turn; whether it does turns on where the last small
// blocks happen to lie, so a change elsewhere can move the time by more
// than the code's own cost does. The count says when that is happening.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace trevan_bench {

inline long minor_page_faults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Counts the faults from its making to its end, paused work included, and
// reports them as "faults" per turn of the state.
class Page_faults_per_turn {
public:
  explicit Page_faults_per_turn(benchmark::State& state)
      : m_state(state), m_start(minor_page_faults())
  {
  }
  Page_faults_per_turn(const Page_faults_per_turn&) = delete;
  Page_faults_per_turn& operator=(const Page_faults_per_turn&) = delete;
  ~Page_faults_per_turn()
  {
    m_state.counters["faults"] = benchmark::Counter(
        static_cast<double>(minor_page_faults() - m_start), benchmark::Counter::kAvgIterations);
  }

private:
  benchmark::State& m_state;
  long m_start;
};

} // namespace trevan_bench
