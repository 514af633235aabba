// A recorded NMEA log played back as if a receiver sent it: each Read waits
// until the next playback interval is due, then returns at least four lines
// of the file (one per elapsed interval after a stall, as far as the
// caller's buffer holds them). At the end of the file it stops, or starts
// again when looping. It can be paused and resumed.
//
// Threading: Read runs on the device's stream thread; Pause and Resume on
// any thread, through the control. All three take the connection's lock;
// the pacing sleep happens inside Read with the lock held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "filereader.h"
#include "wexogps/gps_interfaces.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CFileGPSConnection : public CCharStreamI, public CStreamControlI {
public:
  static constexpr std::uint32_t MIN_LINES_PER_STEP = 4;

  // Forwards to the connection it was made for, which must outlive it.
  class CFileGPSConnectionControl : public CStreamControlI {
  public:
    explicit CFileGPSConnectionControl(CFileGPSConnection* pConnection) : m_pConnection(pConnection)
    {
    }
    bool Pause() override { return m_pConnection->Pause(); }
    bool Resume() override { return m_pConnection->Resume(); }

  private:
    CFileGPSConnection* m_pConnection;
  };

  // Takes the open file over. Throws std::exception when its lock cannot
  // be made. Requires nUpdateInterval above 0.
  CFileGPSConnection(std::FILE* file, std::uint32_t nUpdateInterval, bool bLoop);

  bool Read(char* lpszBuffer, std::uint32_t nBufferSize, std::uint32_t* pnCharsRead) override;
  bool Pause() override;
  bool Resume() override;

private:
  // Sleeps out the rest of the interval when it is not over; then the
  // number of intervals elapsed since the last read (at least 1).
  std::uint32_t GetStringCountForRead(std::uint32_t nLastReadTick) const;

  bool m_bValid = false;
  const std::uint32_t nUpdateInterval;
  CFileReader m_reader;
  std::uint32_t m_nLastReadTick;
  const bool m_bLoop;
  bool m_bEnd = false;
  bool m_bPaused = false;
  std::unique_ptr<CCriticalSectionI> m_csFile;
};

} // namespace Wexogps
