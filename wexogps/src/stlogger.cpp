// The library's trace logger. It is made by the first call from any thread
// (a once-only creation lock keeps two first calls from making two), lives
// to the end of the process, and never lets a write failure escape as an
// exception: tracing must not change what the library does.
#include "wexogps/logger.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <exception>
#include <mutex>

namespace Wexogps {

namespace {

// Messages pass from LogFormat, which formats them into a fixed buffer, to CLogger::Log, which
// writes a thread prefix, the indentation and the text to the output stream the logger owns. The
// logger's lock guards both the stream and the indentation depth, so the pieces of one message
// stay together. CScopeTracer changes that depth around a scope, and GetLogger supplies the shared
// logger with a debug output stream already attached.
constexpr std::int32_t max_tabs = 127;
constexpr std::size_t format_buffer_size = 1024;

} // namespace

bool CDebugOutputStream::Write(const char* szText)
{
  if (!szText)
    return false;
  PlatformDebugOutput(szText);
  return true;
}

bool CDebugOutputStream::Flush()
{
  return true;
}

CFileOutputStream::CFileOutputStream(const char* szFilename)
{
  WEXOGPS_REQUIRE(szFilename != 0);
  WEXOGPS_REQUIRE(szFilename[0] != 0);
  m_pFile = std::fopen(szFilename, "w");
  CheckOrThrow(m_pFile != nullptr);
}

CFileOutputStream::~CFileOutputStream()
{
  if (m_pFile)
    std::fclose(m_pFile);
}

bool CFileOutputStream::Write(const char* szText)
{
  if (!szText || !m_pFile)
    return false;
  // The text goes through "%s" so that percent signs in a message are not taken as conversions.
  return std::fprintf(m_pFile, "%s", szText) >= 0;
}

bool CFileOutputStream::Flush()
{
  // fflush must come first: fsync only sees what has already left the stdio buffer.
  return m_pFile && std::fflush(m_pFile) == 0 && fsync(fileno(m_pFile)) == 0;
}

bool CreateDebugOutputStream(CLoggerOutStreamI** ppOut)
{
  WEXOGPS_REQUIRE(ppOut != NULL);
  try {
    *ppOut = new CDebugOutputStream();
    return true;
  } catch (...) {
    return false;
  }
}

// On success the caller owns the new stream, usually until SetOutputStream takes it over; a file
// that cannot be opened ends as false here, not as an exception.
bool CreateFileOutputStream(const char* szFilename, CLoggerOutStreamI** ppOut)
{
  WEXOGPS_REQUIRE(ppOut != 0);
  if (!ppOut || !szFilename || !szFilename[0])
    return false;
  try {
    *ppOut = new CFileOutputStream(szFilename);
    return true;
  } catch (...) {
    return false;
  }
}

CLogger::CLogger()
{
  PlatformCreateCriticalSection(&m_csLock);
}

CLogger::~CLogger()
{
  // The lock goes first, then the stream.
  m_csLock.reset();
  m_apOutputStream.reset();
}

bool _OutputTabs(CLoggerOutStreamI* pStream, std::int32_t nTabs)
{
  // Clamped to the buffer: a depth of 200 gives 127 spaces, and -3 gives none.
  const std::int32_t count = nTabs < 0 ? 0 : (nTabs > max_tabs ? max_tabs : nTabs);
  if (count == 0)
    return true;
  char indentation[max_tabs + 1];
  std::memset(indentation, ' ', static_cast<std::size_t>(count));
  indentation[count] = '\0';
  return pStream && pStream->Write(indentation);
}

bool CLogger::Log(const char* szString)
{
  if (!szString)
    return false;
  CCriticalSectionGuard guard(m_csLock.get());
  if (!m_apOutputStream)
    return false;
  try {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "(thread %i) ",
                  static_cast<int>(PlatformGetCurrentThreadId()));
    m_apOutputStream->Write(prefix);
    CheckOrThrow(_OutputTabs(m_apOutputStream.get(), m_nTabs));
    // Only this write decides the result; failures of the prefix write or the flush are not
    // reported.
    const bool bWritten = m_apOutputStream->Write(szString);
    m_apOutputStream->Flush();
    return bWritten;
  } catch (...) {
    return false;
  }
}

// The depth belongs to the logger, not to a thread, so a scope traced on one thread also indents
// the lines of others.
void CLogger::IncreaseTabs()
{
  CCriticalSectionGuard guard(m_csLock.get());
  ++m_nTabs;
}

void CLogger::DecreaseTabs()
{
  CCriticalSectionGuard guard(m_csLock.get());
  --m_nTabs;
}

bool CLogger::Flush()
{
  CCriticalSectionGuard guard(m_csLock.get());
  return m_apOutputStream && m_apOutputStream->Flush();
}

// Takes ownership of pStream and deletes the previous stream. Passing the current stream again
// must return early, since reset would delete the object it goes on holding.
void CLogger::SetOutputStream(CLoggerOutStreamI* pStream)
{
  CCriticalSectionGuard guard(m_csLock.get());
  if (m_apOutputStream.get() == pStream)
    return;
  m_apOutputStream.reset(pStream);
}

CLogger* GetLogger()
{
  static std::atomic<CLogger*> instance{nullptr};
  static std::once_flag creation_lock_made;
  static std::unique_ptr<CCriticalSectionI> creation_lock;
  std::call_once(creation_lock_made, [] { PlatformCreateCriticalSection(&creation_lock); });
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the finished logger and its stream.
  if (CLogger* pLogger = instance.load(std::memory_order_acquire))
    return pLogger;
  CCriticalSectionGuard guard(creation_lock.get());
  // Checked again because another thread may have created the logger while this one waited; the
  // lock already gives the ordering, so relaxed is enough.
  if (!instance.load(std::memory_order_relaxed)) {
    static CLogger logger;
    CLoggerOutStreamI* pStream = nullptr;
    if (CreateDebugOutputStream(&pStream))
      logger.SetOutputStream(pStream);
    instance.store(&logger, std::memory_order_release);
  }
  return instance.load(std::memory_order_relaxed);
}

// The buffer includes the terminator: 1023 characters still go out, 1024 make the call return
// false with nothing logged.
bool LogFormat(CLogger* pLogger, const char* szFormat, ...)
{
  if (!pLogger || !szFormat)
    return false;
  char buffer[format_buffer_size];
  va_list arguments;
  va_start(arguments, szFormat);
  const int nLen = std::vsnprintf(buffer, format_buffer_size, szFormat, arguments);
  va_end(arguments);
  // vsnprintf tells the full length, so a cut message is known and dropped.
  if (nLen < 0 || nLen >= static_cast<int>(format_buffer_size))
    return false;
  return pLogger->Log(buffer);
}

CScopeTracer::CScopeTracer(const char* lpszText) : m_nStartTick(PlatformGetTickCount())
{
  CLogger* pLogger = GetLogger();
  LogFormat(pLogger, "Started: %s\n", lpszText ? lpszText : "");
  // Indents only after the "Started" line, and the destructor steps back before "Finished", so
  // both lines stand at the same depth around the nested ones.
  pLogger->IncreaseTabs();
}

CScopeTracer::~CScopeTracer()
{
  CLogger* pLogger = GetLogger();
  pLogger->DecreaseTabs();
  LogFormat(pLogger, "Finished (%i msec)\n",
            static_cast<int>(PlatformTicksElapsed(m_nStartTick, PlatformGetTickCount())));
}

} // namespace Wexogps
