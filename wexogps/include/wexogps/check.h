// How the GPS library fails. An operation returns a success flag; a step
// inside it that fails throws through CheckOrThrow and the operation turns
// that into false. A broken precondition is a caller's fault, not a run-time
// condition: WEXOGPS_REQUIRE logs the condition's text and stops the
// process, in every build, so that the fault is found where it happens.
#pragma once

namespace Wexogps {

// Throws std::exception (no message) when bOk is false.
void CheckOrThrow(bool bOk);

// Logs "Contract violation: <condition> (<file>:<line>)" and aborts.
[[noreturn]] void ContractViolation(const char* lpszCondition, const char* lpszFile, int nLine);

} // namespace Wexogps

#define WEXOGPS_REQUIRE(condition)                                                                 \
  do {                                                                                             \
    if (!(condition))                                                                              \
      ::Wexogps::ContractViolation(#condition, __FILE__, __LINE__);                                \
  } while (false)
