// The interfaces between the GPS library's layers: a connection that the
// device reads (a serial port or a log file played back), the pause and
// resume of a playback, and the calls the device's threads make on the
// driver.
#pragma once

#include <cstdint>

namespace Wexogps {

// A source of receiver text. Read fills up to nBufferSize characters (no
// terminator) and returns true with *pnCharsRead 0 when nothing came within
// the connection's own wait, false when the connection failed.
class CCharStreamI {
public:
  virtual ~CCharStreamI() = default;
  virtual bool Read(char* lpszBuffer, std::uint32_t nBufferSize, std::uint32_t* pnCharsRead) = 0;
};

// A connection whose waiting Read can be cut short from another thread:
// the Read in progress (or the next one) returns true with nothing read.
class CInterruptibleStreamI {
public:
  virtual ~CInterruptibleStreamI() = default;
  virtual void InterruptRead() = 0;
};

// Pause and resume of a playback.
class CStreamControlI {
public:
  virtual ~CStreamControlI() = default;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
};

// What the device's threads tell the driver: the text of one read, a read
// that brought nothing (or none that completed for a while), a failed read.
class CGPSDeviceMsgI {
public:
  virtual ~CGPSDeviceMsgI() = default;
  virtual void OnData(const char* lpszData) = 0;
  virtual void OnIdle() = 0;
  virtual void OnError(std::int32_t nCode) = 0;
};

} // namespace Wexogps
