// Playback of a log file at a set pace.
#include "filegpsconnection.h"

#include <exception>

namespace Wexogps {

CFileGPSConnection::CFileGPSConnection(std::FILE* file, std::uint32_t nInterval, bool bLoop)
    : nUpdateInterval(nInterval), m_reader(file), m_nLastReadTick(PlatformGetTickCount()),
      m_bLoop(bLoop)
{
  WEXOGPS_REQUIRE(nUpdateInterval > 0);
  CheckOrThrow(PlatformCreateCriticalSection(&m_csFile));
  m_bValid = true;
}

// Gives the lines due, at least 1 because an early call sleeps out the interval first. At 1000 ms,
// 300 ms elapsed sleeps 700 and gives 1; 3500 ms gives 3 at once.
std::uint32_t CFileGPSConnection::GetStringCountForRead(std::uint32_t nLastReadTick) const
{
  const std::uint32_t nElapsed = PlatformTicksElapsed(nLastReadTick, PlatformGetTickCount());
  if (nElapsed < nUpdateInterval) {
    PlatformSleep(nUpdateInterval - nElapsed);
    return 1;
  }
  return nElapsed / nUpdateInterval;
}

bool CFileGPSConnection::Read(char* lpszBuffer, std::uint32_t nBufferSize,
                              std::uint32_t* pnCharsRead)
{
  WEXOGPS_REQUIRE(nBufferSize > 0);
  WEXOGPS_REQUIRE((lpszBuffer) != NULL);
  WEXOGPS_REQUIRE((pnCharsRead) != NULL);
  // Held through the pacing sleep too, so Pause and Resume wait for a Read in progress.
  CCriticalSectionGuard guard(m_csFile.get());
  *pnCharsRead = 0;
  // A pause counts as silence, not as a failed connection, and returns without sleeping.
  if (m_bPaused)
    return true;
  try {
    CheckOrThrow(m_bValid);
    std::uint32_t nStringCountForRead = GetStringCountForRead(m_nLastReadTick);
    WEXOGPS_REQUIRE(nStringCountForRead > 0);
    // Rewinding waits for the Read after the end, so the last lines are delivered first. Without
    // looping, m_bEnd stays set and later Reads succeed with 0 characters.
    if (m_bEnd && m_bLoop) {
      m_reader.Rewind();
      m_bEnd = false;
    }
    if (nStringCountForRead < MIN_LINES_PER_STEP)
      nStringCountForRead = MIN_LINES_PER_STEP;
    std::uint32_t nCount = 0;
    for (std::uint32_t i = 0; i < nStringCountForRead; ++i) {
      std::size_t nLength = 0;
      if (m_bEnd || !m_reader.ReadLine(lpszBuffer + nCount, nBufferSize - nCount, &nLength)) {
        m_bEnd = true;
        break;
      }
      nCount += static_cast<std::uint32_t>(nLength);
      if (nCount >= nBufferSize - 1)
        break;
    }
    m_nLastReadTick = PlatformGetTickCount();
    *pnCharsRead = nCount;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CFileGPSConnection::Pause()
{
  CCriticalSectionGuard guard(m_csFile.get());
  m_bPaused = true;
  return true;
}

bool CFileGPSConnection::Resume()
{
  CCriticalSectionGuard guard(m_csFile.get());
  // Restarts the interval; otherwise a 10 s pause at 1000 ms would count as 10 lines due.
  m_nLastReadTick = PlatformGetTickCount();
  m_bPaused = false;
  return true;
}

} // namespace Wexogps
