// Waiting for a list of tasks to end, as a layer does before it pauses or
// lets go of its map. The task library's join of many tasks reads its
// shared counter after the last task's continuation may already have freed
// it, so the list is waited for one task at a time instead: when this
// returns every task has ended, and the first task's exception, if any, is
// raised only after all of them have.
#pragma once

#include <pplx/pplxtasks.h>

#include <exception>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

inline void wait_for_all(const std::vector<pplx::task<void>>& tasks)
{
  std::exception_ptr first;
  for (const auto& task : tasks) {
    try {
      task.wait();
    } catch (...) {
      if (!first)
        first = std::current_exception();
    }
  }
  if (first)
    std::rethrow_exception(first);
}

} // namespace Common
} // namespace Wexo_ostrel
