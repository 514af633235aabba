// The library's two ways of failing: a failed step throws (and the operation
// around it answers false), a broken precondition stops the process with the
// condition's text in the system log.
#include "wexogps/check.h"

#include <cstdlib>
#include <exception>

#include "platform/system_log.h"

namespace Wexogps {

void CheckOrThrow(bool bOk)
{
  if (!bOk)
    throw std::exception();
}

void ContractViolation(const char* lpszCondition, const char* lpszFile, int nLine)
{
  Wexo_ostrel::Platform::log_print(Wexo_ostrel::Platform::log_fatal, "wexogps",
                                   "Contract violation: %s (%s:%d)\n", lpszCondition, lpszFile,
                                   nLine);
  std::abort();
}

} // namespace Wexogps
