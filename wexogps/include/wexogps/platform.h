// The GPS library reaches the operating system only through this header:
// threads, waitable signals, locks, ticks, calendar time, text conversion and
// the serial line values. Keeping every system call behind these few
// interfaces lets the parser, the driver and the connections be tested with
// fakes and moved to another system by rewriting one folder (src/posix/).
//
// Objects are handed out through exclusively owned holders: a factory fills
// the holder the caller gives it, and the holder deletes the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "wexogps/check.h"

namespace Wexogps {

// Wait without limit.
constexpr std::uint32_t PLATFORM_INFINITE = 0xFFFFFFFFu;

// The body a thread runs. Owners delete the concrete class, so there is no
// virtual destructor here.
class CThreadCallbackI {
public:
  virtual void Run() = 0;

protected:
  ~CThreadCallbackI() = default;
};

// One worker thread that runs one callback. Threads end cooperatively: the
// body polls IsTerminating and returns once it is true.
class CThreadI {
public:
  virtual bool Start(CThreadCallbackI* pCallback) = 0;
  // Asks the body to return and waits for it (at most 5000 ms). True when
  // the thread ended by itself, false when it had to be abandoned.
  virtual bool Stop() = 0;
  // True when the thread ended within the time-out (milliseconds).
  virtual bool Wait(std::uint32_t nMilliseconds) = 0;
  virtual bool IsTerminating() = 0;
  virtual ~CThreadI() = default;
};

// A waitable signal, auto- or manual-reset.
class CConditionVarI {
public:
  // Sets the signal (the name keeps the library's historical spelling).
  virtual bool Singal() = 0;
  virtual bool Reset() = 0;
  // Never blocks.
  virtual bool IsSignaled() = 0;
  // True when the signal was set within the time-out (milliseconds).
  virtual bool Wait(std::uint32_t nMilliseconds) = 0;
  virtual ~CConditionVarI() = default;
};

// A lock that the owning thread may take again.
class CCriticalSectionI {
public:
  virtual bool Unlock() = 0;
  virtual bool Lock() = 0;
  virtual ~CCriticalSectionI() = default;
};

// Holds an optional lock for one scope; a null lock is no lock.
class CCriticalSectionGuard {
public:
  explicit CCriticalSectionGuard(CCriticalSectionI* pLock) : m_pLock(pLock)
  {
    if (m_pLock)
      m_pLock->Lock();
  }
  ~CCriticalSectionGuard()
  {
    if (m_pLock)
      m_pLock->Unlock();
  }
  CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
  CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

private:
  CCriticalSectionI* m_pLock;
};

// A lock with a time-out, owned by the thread that took it (and taken again
// by it without blocking). The name and the security attributes have no
// meaning on this system and are ignored. Construction throws
// std::exception when the system lock cannot be made.
class CMutex {
public:
  explicit CMutex(bool bInitiallyOwned = false, const wchar_t* lpszName = nullptr,
                  void* lpSecurityAttributes = nullptr);
  virtual bool Lock(std::uint32_t nTimeout = PLATFORM_INFINITE);
  // Kept for the lock interface's shape; ignores its arguments.
  virtual bool Unlock(long nCount, long* pnPrevCount);
  // False when the calling thread does not hold the lock.
  virtual bool Unlock();
  virtual ~CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

// Factories: each replaces (and deletes) what the holder held and returns
// true; PlatformCreateEvent returns false and leaves the holder alone when
// the signal cannot be made. Running out of memory leaves as std::bad_alloc.
bool PlatformCreateEvent(bool bAutoReset, std::unique_ptr<CConditionVarI>* pHolder);
bool PlatformCreateCriticalSection(std::unique_ptr<CCriticalSectionI>* pHolder);
bool PlatformCreateThread(std::unique_ptr<CThreadI>* pHolder);

// Tests make the system refuse a resource at the few places where it can:
// the hook is asked there, and true makes that step fail as the system
// would (a signal not made, a thread not started, a copy out of memory).
// No hook (null, the start) fails nothing. Returns the hook installed
// before.
enum class PlatformFault { CreateEvent, StartThread, Allocation };
using PlatformFaultHook = bool (*)(PlatformFault);
PlatformFaultHook PlatformSetFaultHook(PlatformFaultHook pfnHook);
bool PlatformFaultInjected(PlatformFault fault);

// Makes the buffer (which must outlive the file) the file's read-ahead.
// False, with the file unchanged, where that would drop input the file has
// buffered but its user has not read yet (a pipe already read from).
bool PlatformSetFileReadAhead(std::FILE* file, char* lpBuffer, std::size_t nSize);

// Sends one text to the system log (at most 1022 characters of it).
void PlatformDebugOutput(const char* lpszText);
std::uint32_t PlatformGetCurrentThreadId();
void PlatformSleep(std::uint32_t nMilliseconds);

// Milliseconds of a monotonic clock, as 32 bits: the count wraps after about
// 49.7 days, so ticks are only ever compared through PlatformTicksElapsed.
std::uint32_t PlatformGetTickCount();
// The milliseconds from nFrom to nTo, correct across one wrap of the count.
inline std::uint32_t PlatformTicksElapsed(std::uint32_t nFrom, std::uint32_t nTo)
{
  return nTo - nFrom;
}
// Tests replace the clock behind PlatformGetTickCount (null restores it).
// Returns the source that was installed before.
using PlatformTickSource = std::uint32_t (*)();
PlatformTickSource PlatformSetTickSource(PlatformTickSource pfnSource);

// Calendar time: seconds since 1970-01-01 00:00 UTC. Conversions that
// cannot be represented throw std::exception.
std::int64_t PlatformGetCurrentTime();
// Today's local date with the given time of day, read as a UTC time.
std::int64_t PlatformMakeTimeToday(int nHour, int nMinute, int nSecond);
// Requires nYear >= 1900.
std::int64_t PlatformMakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);
// The UTC date of tDate with the UTC time of day of tTime.
std::int64_t PlatformCombineDateTime(std::int64_t tDate, std::int64_t tTime);

// Text in the locale's code set to wide text and back, terminator included.
// The result is the number of characters (bytes) written with the
// terminator, or 0 when the text does not fit or does not convert; the
// destination is terminated within its capacity either way. A wide result
// takes at most nCapacity - 1 characters, a byte result at most nCapacity.
std::size_t PlatformToWide(wchar_t* lpwszDest, const char* lpszText, std::size_t nCapacity);
std::size_t PlatformToMultiByte(char* lpszDest, const wchar_t* lpwszText, std::size_t nCapacity);

// Copies at most nCapacity - 1 bytes, zero-fills the rest and always
// terminates at the last position; a capacity of 0 writes nothing.
void SafeStrCopy(char* lpszDest, const char* lpszSource, std::size_t nCapacity);

// Serial line values: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop
// bits 0 one, 1 one and a half, 2 two. Anything else maps to 0.
int ParityToSystem(int nParity);
int ParityFromSystem(int nParity);
int StopBitsToSystem(int nStopBits);
int StopBitsFromSystem(int nStopBits);

} // namespace Wexogps
