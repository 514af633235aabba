// The POSIX forms of the platform layer's thread, signal and lock
// interfaces, over the standard library's threads, condition variables and
// mutexes. Only the factories of platform.cpp make them; the rest of the
// library sees the interfaces of wexogps/platform.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "wexogps/platform.h"

namespace Wexogps {

// One std::thread at a time. A body that ignores IsTerminating is not killed
// (this system has no safe way to end one thread): after the grace time the
// thread is detached and keeps only its own shared completion record, and
// Stop reports false.
class CPosixThread : public CThreadI {
public:
  // The grace time Stop gives a body to return.
  static constexpr std::uint32_t STOP_GRACE_MS = 5000;

  CPosixThread() = default;
  ~CPosixThread() override;
  bool Start(CThreadCallbackI* pCallback) override;
  bool Stop() override;
  bool Wait(std::uint32_t nMilliseconds) override;
  bool IsTerminating() override;

private:
  // What the running thread and its owner share; the thread keeps it alive
  // even when it outlives the owner.
  struct SCompletion {
    std::mutex mutex;
    std::condition_variable finished_changed;
    bool bFinished = false;
  };
  static void Entry(CThreadCallbackI* pCallback, std::shared_ptr<SCompletion> pCompletion);
  bool WaitFinished(std::uint32_t nMilliseconds);
  void SetTerminating(bool bTerminating);

  CThreadCallbackI* m_pCallback = nullptr;
  std::unique_ptr<std::thread> m_hThread;
  std::shared_ptr<SCompletion> m_pCompletion;
  bool m_bTerminating = false;
  std::unique_ptr<CCriticalSectionI> m_csState;
};

// A signal over a mutex, a condition variable and a flag; an auto-reset
// signal is cleared by the wait that sees it.
class CPosixEvent : public CConditionVarI {
public:
  explicit CPosixEvent(bool bAutoReset) : m_bAutoReset(bAutoReset) {}
  bool Singal() override;
  bool Reset() override;
  // Wait(0): like any successful wait it clears an auto-reset signal.
  bool IsSignaled() override;
  bool Wait(std::uint32_t nMilliseconds) override;

private:
  const bool m_bAutoReset;
  std::mutex m_mutex;
  std::condition_variable m_signalled;
  bool m_bSignaled = false;
};

class CPosixCriticalSection : public CCriticalSectionI {
public:
  bool Unlock() override;
  bool Lock() override;

private:
  std::recursive_mutex m_mutex;
};

} // namespace Wexogps
