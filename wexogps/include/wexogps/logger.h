// The GPS library's trace log: one process-wide logger, always on, made by
// its first use and writing to the system log. Each entry carries the
// calling thread's identifier and an indentation that CScopeTracer raises
// for the length of a traced scope. Writing never throws: a failed write is
// a false result.
//
// Threading: any thread may log. Log, Flush, SetOutputStream and the
// indentation calls run under the logger's lock, so the pieces of one entry
// never interleave with another entry; the indentation is one level for the
// whole process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "wexogps/platform.h"

namespace Wexogps {

// Where the logger's text goes.
class CLoggerOutStreamI {
public:
  virtual ~CLoggerOutStreamI() = default;
  // Writes the text unchanged.
  virtual bool Write(const char* szText) = 0;
  virtual bool Flush() = 0;
};

// Each Write becomes one message of the system log.
class CDebugOutputStream : public CLoggerOutStreamI {
public:
  bool Write(const char* szText) override;
  bool Flush() override;
};

// A file, created or truncated; each Flush commits the data to the disk.
// Construction throws std::exception when the file cannot be opened.
class CFileOutputStream : public CLoggerOutStreamI {
public:
  explicit CFileOutputStream(const char* szFilename);
  ~CFileOutputStream() override;
  bool Write(const char* szText) override;
  bool Flush() override;
  CFileOutputStream(const CFileOutputStream&) = delete;
  CFileOutputStream& operator=(const CFileOutputStream&) = delete;

private:
  std::FILE* m_pFile = nullptr;
};

// The out pointer receives a new stream the caller owns; false stores
// nothing.
bool CreateDebugOutputStream(CLoggerOutStreamI** ppOut);
bool CreateFileOutputStream(const char* szFilename, CLoggerOutStreamI** ppOut);

class CLogger {
public:
  CLogger();
  ~CLogger();
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

  // Writes "(thread <id>) ", the indentation and the text as three pieces.
  // The result is the text's write; false without a stream or text.
  bool Log(const char* szString);
  void IncreaseTabs();
  void DecreaseTabs();
  bool Flush();
  // Takes the stream over, deleting the one installed before unless it is
  // the same object.
  void SetOutputStream(CLoggerOutStreamI* pStream);

private:
  std::unique_ptr<CLoggerOutStreamI> m_apOutputStream;
  std::unique_ptr<CCriticalSectionI> m_csLock;
  std::int32_t m_nTabs = 0;
};

// The process-wide logger, made on first use; never null.
CLogger* GetLogger();

// printf-style: formats into 1024 bytes and logs. A message longer than
// 1023 characters is not logged at all (false), nor is a null format.
bool LogFormat(CLogger* pLogger, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

// Writes the indentation of level nTabs (clamped to 0..127 blanks); true
// when nothing had to be written or the write succeeded.
bool _OutputTabs(CLoggerOutStreamI* pStream, std::int32_t nTabs);

// Traces one scope: "Started: <text>" on entry with the indentation raised,
// "Finished (<n> msec)" on exit with it lowered again.
class CScopeTracer {
public:
  explicit CScopeTracer(const char* lpszText);
  ~CScopeTracer();
  CScopeTracer(const CScopeTracer&) = delete;
  CScopeTracer& operator=(const CScopeTracer&) = delete;

private:
  std::uint32_t m_nStartTick;
};

} // namespace Wexogps
