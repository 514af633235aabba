// A receiver on a serial port: the port opened without becoming the
// process's controlling terminal and without blocking, held exclusively
// (an advisory lock another program's probe respects, and TIOCEXCL), set to
// raw mode at the record's line settings; reads wait with poll for the
// first byte for at most 700 ms and return what has arrived.
//
// Threading: the device's stream thread reads; any thread may interrupt a
// read; the thread that deletes the connection closes it, waiting at most
// 2000 ms for a read in progress.
#pragma once

#include <cstdint>

#include "wexogps/comports.h"
#include "wexogps/gps.h"
#include "wexogps/gps_interfaces.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CComConnection : public CCharStreamI, public CInterruptibleStreamI {
public:
  static constexpr std::uint32_t CLOSE_TIMEOUT = 2000;
  static constexpr int READ_WAIT_MS = 700;

  CComConnection() = default;
  ~CComConnection() override;
  CComConnection(const CComConnection&) = delete;
  CComConnection& operator=(const CComConnection&) = delete;

  bool Open(const GPSPortInfo& port);
  bool Read(char* lpszBuffer, std::uint32_t nBufferSize, std::uint32_t* pnCharsRead) override;
  // Wakes the wait of a Read through a pipe polled beside the port.
  void InterruptRead() override;
  // The lock a read holds. Tests hold it themselves to show a close that
  // cannot wait for a read.
  CMutex& GetFileLock() { return m_csFile; }

private:
  bool m_bOpen = false;
  int m_hFile = -1;
  int m_wakeRead = -1;
  int m_wakeWrite = -1;
  CMutex m_csFile{false, nullptr, nullptr};
};

} // namespace Wexogps
