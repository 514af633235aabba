// The platform layer's factories and free functions over POSIX: ticks from
// CLOCK_MONOTONIC, calendar time with timegm and gmtime_r (never the process's
// time zone, which the NMEA times do not carry), text conversion with iconv
// from the code set of the environment's locale, and debug output through
// the system log.
#include <langinfo.h>
#include <locale.h>
#include <stdio_ext.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cwchar>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <iconv.h>

#include "platform/system_log.h"
#include "posix/platformim.h"

namespace Wexogps {

bool PlatformCreateEvent(bool bAutoReset, std::unique_ptr<CConditionVarI>* pHolder)
{
  WEXOGPS_REQUIRE(pHolder != nullptr);
  std::unique_ptr<CConditionVarI> pEvent;
  if (PlatformFaultInjected(PlatformFault::CreateEvent))
    return false;
  try {
    pEvent = std::make_unique<CPosixEvent>(bAutoReset);
  } catch (const std::system_error&) {
    return false;
  }
  *pHolder = std::move(pEvent);
  return true;
}

bool PlatformCreateCriticalSection(std::unique_ptr<CCriticalSectionI>* pHolder)
{
  WEXOGPS_REQUIRE(pHolder != nullptr);
  *pHolder = std::make_unique<CPosixCriticalSection>();
  return true;
}

bool PlatformCreateThread(std::unique_ptr<CThreadI>* pHolder)
{
  WEXOGPS_REQUIRE(pHolder != nullptr);
  *pHolder = std::make_unique<CPosixThread>();
  return true;
}

namespace {

constexpr const char* log_tag = "wexogps";
// Wide characters of the debug output's buffer, terminator included.
constexpr std::size_t debug_output_capacity = 1024;
constexpr std::size_t debug_output_max_characters = debug_output_capacity - 2;

std::atomic<PlatformTickSource>& tick_source()
{
  static std::atomic<PlatformTickSource> source{nullptr};
  return source;
}

// The code set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), read once without touching the process's own locale.
const std::string& environment_code_set()
{
  static const std::string code_set = [] {
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!environment)
      environment = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    std::string name = environment ? nl_langinfo_l(CODESET, environment) : "ANSI_X3.4-1968";
    if (environment)
      freelocale(environment);
    return name;
  }();
  return code_set;
}

// One pair of converters per thread, opened on first use.
class Converters {
public:
  ~Converters()
  {
    for (iconv_t* cd : {&to_wide_, &to_multibyte_})
      if (*cd != invalid())
        iconv_close(*cd);
  }
  iconv_t to_wide() { return open(to_wide_, "WCHAR_T", environment_code_set().c_str()); }
  iconv_t to_multibyte() { return open(to_multibyte_, environment_code_set().c_str(), "WCHAR_T"); }

private:
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
  static iconv_t open(iconv_t& cd, const char* to, const char* from)
  {
    if (cd == invalid())
      cd = iconv_open(to, from);
    else
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }
  iconv_t to_wide_ = invalid();
  iconv_t to_multibyte_ = invalid();
};

Converters& converters()
{
  thread_local Converters instance;
  return instance;
}

struct Conversion {
  bool complete;       // the whole input, terminator included, converted
  bool out_of_room;    // stopped because the destination was full
  std::size_t written; // output bytes
};

Conversion convert(iconv_t cd, const void* in, std::size_t in_bytes, void* out,
                   std::size_t out_bytes)
{
  if (cd == reinterpret_cast<iconv_t>(-1))
    return {false, false, 0};
  char* in_cursor = const_cast<char*>(static_cast<const char*>(in));
  char* out_cursor = static_cast<char*>(out);
  const std::size_t room = out_bytes;
  const bool failed =
      iconv(cd, &in_cursor, &in_bytes, &out_cursor, &out_bytes) == static_cast<std::size_t>(-1);
  return {!failed, failed && errno == E2BIG, room - out_bytes};
}

void throw_on_calendar_failure(const std::tm* record)
{
  CheckOrThrow(record != nullptr);
}

std::int64_t utc_seconds(std::tm& record)
{
  const time_t seconds = timegm(&record);
  CheckOrThrow(seconds != static_cast<time_t>(-1));
  return static_cast<std::int64_t>(seconds);
}

std::tm utc_record(std::int64_t seconds)
{
  const time_t value = static_cast<time_t>(seconds);
  std::tm record{};
  throw_on_calendar_failure(gmtime_r(&value, &record));
  return record;
}

} // namespace

void PlatformDebugOutput(const char* lpszText)
{
  if (!lpszText)
    return;
  using Wexo_ostrel::Platform::log_debug;
  using Wexo_ostrel::Platform::log_write;
  // The message is at most debug_output_max_characters characters long.
  wchar_t wide[debug_output_capacity];
  if (PlatformToWide(wide, lpszText, debug_output_capacity) != 0) {
    log_write(log_debug, log_tag, lpszText);
    return;
  }
  if (wide[0] == L'\0') {
    // Not text of the locale's code set: its first bytes go out as they are.
    log_write(log_debug, log_tag,
              std::string(lpszText, strnlen(lpszText, debug_output_max_characters)));
    return;
  }
  // Too long: its beginning goes out.
  wide[debug_output_max_characters] = L'\0';
  std::vector<char> cut(debug_output_capacity * MB_LEN_MAX);
  PlatformToMultiByte(cut.data(), wide, cut.size());
  log_write(log_debug, log_tag, cut.data());
}

std::uint32_t PlatformGetCurrentThreadId()
{
  return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

bool PlatformSetFileReadAhead(std::FILE* file, char* lpBuffer, std::size_t nSize)
{
  WEXOGPS_REQUIRE(file != nullptr);
  WEXOGPS_REQUIRE(lpBuffer != nullptr);
  // Changing the buffer of a file that has one moves the file back to its
  // user's position first; a pipe cannot move, and the change would drop
  // what the old buffer held.
  if (__fbufsize(file) != 0 && lseek(fileno(file), 0, SEEK_CUR) < 0)
    return false;
  return std::setvbuf(file, lpBuffer, _IOFBF, nSize) == 0;
}

void PlatformSleep(std::uint32_t nMilliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

std::uint32_t PlatformGetTickCount()
{
  if (PlatformTickSource source = tick_source().load())
    return source();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                     static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(milliseconds);
}

PlatformTickSource PlatformSetTickSource(PlatformTickSource pfnSource)
{
  return tick_source().exchange(pfnSource);
}

namespace {

std::atomic<PlatformFaultHook>& fault_hook()
{
  static std::atomic<PlatformFaultHook> hook{nullptr};
  return hook;
}

} // namespace

PlatformFaultHook PlatformSetFaultHook(PlatformFaultHook pfnHook)
{
  return fault_hook().exchange(pfnHook);
}

bool PlatformFaultInjected(PlatformFault fault)
{
  const PlatformFaultHook hook = fault_hook().load();
  return hook && hook(fault);
}

std::int64_t PlatformGetCurrentTime()
{
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t PlatformMakeTimeToday(int nHour, int nMinute, int nSecond)
{
  const time_t now = std::time(nullptr);
  std::tm record{};
  throw_on_calendar_failure(localtime_r(&now, &record));
  record.tm_hour = nHour;
  record.tm_min = nMinute;
  record.tm_sec = nSecond;
  record.tm_isdst = 0;
  return utc_seconds(record);
}

std::int64_t PlatformMakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
  WEXOGPS_REQUIRE(nYear >= 1900);
  std::tm record{};
  record.tm_year = nYear - 1900;
  record.tm_mon = nMonth - 1;
  record.tm_mday = nDay;
  record.tm_hour = nHour;
  record.tm_min = nMinute;
  record.tm_sec = nSecond;
  return utc_seconds(record);
}

std::int64_t PlatformCombineDateTime(std::int64_t tDate, std::int64_t tTime)
{
  std::tm date = utc_record(tDate);
  const std::tm time_of_day = utc_record(tTime);
  date.tm_hour = time_of_day.tm_hour;
  date.tm_min = time_of_day.tm_min;
  date.tm_sec = time_of_day.tm_sec;
  return utc_seconds(date);
}

std::size_t PlatformToWide(wchar_t* lpwszDest, const char* lpszText, std::size_t nCapacity)
{
  if (!lpwszDest || nCapacity == 0)
    return 0;
  lpwszDest[0] = L'\0';
  if (!lpszText)
    return 0;
  const std::size_t room = (nCapacity - 1) * sizeof(wchar_t);
  const Conversion result =
      convert(converters().to_wide(), lpszText, std::strlen(lpszText) + 1, lpwszDest, room);
  if (!result.complete) {
    // Keep what converted, terminated, for a caller that shows the start.
    lpwszDest[result.out_of_room ? result.written / sizeof(wchar_t) : 0] = L'\0';
    return 0;
  }
  return result.written / sizeof(wchar_t);
}

std::size_t PlatformToMultiByte(char* lpszDest, const wchar_t* lpwszText, std::size_t nCapacity)
{
  if (!lpszDest || nCapacity == 0)
    return 0;
  lpszDest[0] = '\0';
  if (!lpwszText)
    return 0;
  const Conversion result =
      convert(converters().to_multibyte(), lpwszText,
              (std::wcslen(lpwszText) + 1) * sizeof(wchar_t), lpszDest, nCapacity);
  if (!result.complete) {
    lpszDest[0] = '\0';
    return 0;
  }
  return result.written;
}

void SafeStrCopy(char* lpszDest, const char* lpszSource, std::size_t nCapacity)
{
  if (nCapacity == 0)
    return;
  std::size_t i = 0;
  for (; i + 1 < nCapacity && lpszSource && lpszSource[i] != '\0'; ++i)
    lpszDest[i] = lpszSource[i];
  for (; i < nCapacity; ++i)
    lpszDest[i] = '\0';
}

namespace {

int keep_if_within(int nValue, int nFirst, int nLast)
{
  return nValue >= nFirst && nValue <= nLast ? nValue : 0;
}

} // namespace

int ParityToSystem(int nParity)
{
  return keep_if_within(nParity, 1, 4);
}

int ParityFromSystem(int nParity)
{
  return keep_if_within(nParity, 1, 4);
}

int StopBitsToSystem(int nStopBits)
{
  return keep_if_within(nStopBits, 1, 2);
}

int StopBitsFromSystem(int nStopBits)
{
  return keep_if_within(nStopBits, 1, 2);
}

} // namespace Wexogps
