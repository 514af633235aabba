// Threads, signals and locks of the platform layer over the standard
// library. Stopping a thread is cooperative; see CPosixThread in
// platformim.h for why a body that does not return is detached, not killed.
#include "posix/platformim.h"

#include <chrono>
#include <system_error>

#include "wexogps/logger.h"

namespace Wexogps {

namespace {

// Waits on a condition for at most nMilliseconds (without limit for
// PLATFORM_INFINITE); true when the predicate held.
template <typename Lock, typename Predicate>
bool wait_with_timeout(std::condition_variable& condition, Lock& lock, std::uint32_t nMilliseconds,
                       Predicate predicate)
{
  if (nMilliseconds == PLATFORM_INFINITE) {
    condition.wait(lock, predicate);
    return true;
  }
  return condition.wait_for(lock, std::chrono::milliseconds(nMilliseconds), predicate);
}

} // namespace

CPosixThread::~CPosixThread()
{
  if (m_hThread && !Stop())
    LogFormat(GetLogger(), "Thread abandoned at destruction\n");
}

bool CPosixThread::Start(CThreadCallbackI* pCallback)
{
  WEXOGPS_REQUIRE(!m_hThread);
  WEXOGPS_REQUIRE(!IsTerminating());
  if (!m_csState && !PlatformCreateCriticalSection(&m_csState))
    return false;
  m_pCallback = pCallback;
  auto pCompletion = std::make_shared<SCompletion>();
  try {
    if (PlatformFaultInjected(PlatformFault::StartThread))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    m_hThread = std::make_unique<std::thread>(&CPosixThread::Entry, pCallback, pCompletion);
  } catch (const std::system_error&) {
    m_pCallback = nullptr;
    return false;
  }
  m_pCompletion = std::move(pCompletion);
  return true;
}

void CPosixThread::Entry(CThreadCallbackI* pCallback, std::shared_ptr<SCompletion> pCompletion)
{
  WEXOGPS_REQUIRE(pCompletion != nullptr);
  if (pCallback) {
    // An exception must not end the process from a library thread.
    try {
      pCallback->Run();
    } catch (...) {
      LogFormat(GetLogger(), "Thread body ended by an exception\n");
    }
  }
  std::lock_guard<std::mutex> lock(pCompletion->mutex);
  pCompletion->bFinished = true;
  pCompletion->finished_changed.notify_all();
}

bool CPosixThread::WaitFinished(std::uint32_t nMilliseconds)
{
  std::unique_lock<std::mutex> lock(m_pCompletion->mutex);
  return wait_with_timeout(m_pCompletion->finished_changed, lock, nMilliseconds,
                           [this] { return m_pCompletion->bFinished; });
}

void CPosixThread::SetTerminating(bool bTerminating)
{
  CCriticalSectionGuard guard(m_csState.get());
  m_bTerminating = bTerminating;
}

bool CPosixThread::Stop()
{
  if (!m_hThread)
    return true;
  WEXOGPS_REQUIRE(m_hThread->get_id() != std::this_thread::get_id());
  bool bEnded = true;
  if (!WaitFinished(0)) {
    SetTerminating(true);
    bEnded = WaitFinished(STOP_GRACE_MS);
    SetTerminating(false);
  }
  if (bEnded) {
    m_hThread->join();
  } else {
    m_hThread->detach();
    LogFormat(GetLogger(), "Thread did not stop within %u msec and was left running\n",
              static_cast<unsigned>(STOP_GRACE_MS));
  }
  m_hThread.reset();
  m_pCompletion.reset();
  return bEnded;
}

bool CPosixThread::Wait(std::uint32_t nMilliseconds)
{
  WEXOGPS_REQUIRE(m_hThread != nullptr);
  WEXOGPS_REQUIRE(!IsTerminating());
  return WaitFinished(nMilliseconds);
}

bool CPosixThread::IsTerminating()
{
  CCriticalSectionGuard guard(m_csState.get());
  return m_bTerminating;
}

bool CPosixEvent::Singal()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSignaled = true;
  if (m_bAutoReset)
    m_signalled.notify_one();
  else
    m_signalled.notify_all();
  return true;
}

bool CPosixEvent::Reset()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSignaled = false;
  return true;
}

bool CPosixEvent::IsSignaled()
{
  return Wait(0);
}

bool CPosixEvent::Wait(std::uint32_t nMilliseconds)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!wait_with_timeout(m_signalled, lock, nMilliseconds, [this] { return m_bSignaled; }))
    return false;
  if (m_bAutoReset)
    m_bSignaled = false;
  return true;
}

bool CPosixCriticalSection::Unlock()
{
  m_mutex.unlock();
  return true;
}

bool CPosixCriticalSection::Lock()
{
  m_mutex.lock();
  return true;
}

// A recursive lock with a time-out, built on a plain mutex and a condition
// variable: the standard timed mutexes wait in a call the thread sanitizer
// does not see, and its reports of them would be false.
struct CMutex::Impl {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  int nDepth = 0;
};

CMutex::CMutex(bool bInitiallyOwned, const wchar_t* /*lpszName*/, void* /*lpSecurityAttributes*/)
    : m_pImpl(new Impl)
{
  if (bInitiallyOwned)
    Lock();
}

CMutex::~CMutex() = default;

bool CMutex::Lock(std::uint32_t nTimeout)
{
  std::unique_lock<std::mutex> lock(m_pImpl->mutex);
  const std::thread::id self = std::this_thread::get_id();
  if (m_pImpl->owner != self && !wait_with_timeout(m_pImpl->released, lock, nTimeout, [this] {
        return m_pImpl->owner == std::thread::id();
      }))
    return false;
  m_pImpl->owner = self;
  ++m_pImpl->nDepth;
  return true;
}

bool CMutex::Unlock(long /*nCount*/, long* /*pnPrevCount*/)
{
  return true;
}

bool CMutex::Unlock()
{
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (m_pImpl->owner != std::this_thread::get_id())
    return false;
  if (--m_pImpl->nDepth == 0) {
    m_pImpl->owner = std::thread::id();
    m_pImpl->released.notify_one();
  }
  return true;
}

} // namespace Wexogps
