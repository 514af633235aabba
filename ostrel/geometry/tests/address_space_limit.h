// Runs a call that once grew without bound inside a death-test child whose
// address space is limited to what it already maps plus a margin: the
// runaway ends as std::bad_alloc within moments, instead of taking the
// machine's memory before any deadline passes.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>

// Exits with what `body` returns (0 for success), or 100 when it ran out of
// memory under the limit.
[[noreturn]] inline void exit_under_address_space_limit(const std::function<int()>& body,
                                                        long margin_mb = 512)
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (static_cast<rlim_t>(margin_mb) << 20);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  int code = 100;
  try {
    code = body();
  } catch (const std::bad_alloc&) {
  }
  std::_Exit(code);
}
