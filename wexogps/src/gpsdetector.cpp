// GPS port detection. A probe holds its port only while it reads it, and a
// port that another program holds cannot be opened (its exclusive lock), so
// a search never takes a receiver away from a program that uses it.
#include "gpsdetector.h"

#include <cstring>
#include <vector>

#include "posix/comconn.h"
#include "wexogps/logger.h"

namespace Wexogps {

// Decides whether a serial port carries GPS text and searches the ports for one that does. Detect
// tries the remembered port first, then starts a CSearchTask for each listed port and collects the
// results in list order. Each worker runs CheckPort at one baud rate after another, and CheckPort
// leaves the verdict on the bytes to HasGPSSentence. The workers share one CSearchBreaker, which
// they look at between probes.
bool CGPSDetector::HasGPSSentence(const char* lpszText)
{
  for (const char* p = std::strstr(lpszText, "$G"); p; p = std::strstr(p + 1, "$G")) {
    if (p[2] == 'P')
      return true;
    // In "$GNRMC" p[2] is 'N' and "RMC" follows, so it matches; "$GNGSA" does not, and the search
    // moves on. The test for the terminator keeps p + 3 inside the text.
    if (p[2] != '\0' && (std::strncmp(p + 3, "GGA", 3) == 0 || std::strncmp(p + 3, "RMC", 3) == 0))
      return true;
  }
  return false;
}

bool CGPSDetector::CheckPort(const GPSPortInfo& port, bool* pbIsGPSPort)
{
  WEXOGPS_REQUIRE(pbIsGPSPort);
  CLogger* pLogger = GetLogger();
  std::unique_ptr<CCharStreamI> connection;
  if (!CreateComConnection(port, &connection)) {
    LogFormat(pLogger, "Cannot open port '%s' on baudrate '%d'\n", port.name, port.baudRate);
    return false;
  }
  // The extra byte holds the terminator when the buffer is full: nCollected + nRead reaches 256 at
  // most, the last index.
  char buffer[PROBE_BUFFER_SIZE + 1] = {};
  std::uint32_t nCollected = 0;
  const std::uint32_t nStart = PlatformGetTickCount();
  std::uint32_t nLast = nStart;
  std::uint32_t nWindowStart = nStart;
  bool bLongWait = true;
  bool bFound = false;
  while (!bFound && nCollected < PROBE_BUFFER_SIZE &&
         PlatformTicksElapsed(nWindowStart, nLast) < PROBE_WINDOW_MS) {
    std::uint32_t nRead = 0;
    if (!connection->Read(buffer + nCollected, PROBE_BUFFER_SIZE - nCollected, &nRead)) {
      LogFormat(pLogger, "Error occured while reading from port '%s' on baudrate '%d'\n", port.name,
                port.baudRate);
      return false;
    }
    if (nRead > 0) {
      char* pRead = buffer + nCollected;
      pRead[nRead] = '\0';
      // Looks at the new bytes only. "$G" in one read and "PGGA" in the next is missed here and
      // found by the search of the whole buffer after the loop.
      bFound = HasGPSSentence(pRead);
      LogFormat(pLogger, "Read data from port '%s' [%d byte(s)]:%s\n", port.name,
                static_cast<int>(nRead), pRead);
      nCollected += nRead;
      nLast = PlatformGetTickCount();
    } else {
      // Only the first empty read gets the long wait, and the window then starts afresh. With
      // nothing read at 0 ms, the window runs from about 1200 to 1500 ms; without the restart the
      // wait alone would use it up.
      if (bLongWait) {
        LogFormat(pLogger, "Waiting for new data from port '%s'....\n", port.name);
        PlatformSleep(PROBE_LONG_WAIT_MS);
      }
      nLast = PlatformGetTickCount();
      if (bLongWait)
        nWindowStart = nLast;
      bLongWait = false;
    }
    PlatformSleep(5);
  }
  // A sentence start split across two reads.
  if (!bFound)
    bFound = HasGPSSentence(buffer);
  LogFormat(pLogger, "Read from port '%s' [%d byte(s)][Spent Time %d (ms)]:%s\n", port.name,
            static_cast<int>(nCollected),
            static_cast<int>(PlatformTicksElapsed(nStart, PlatformGetTickCount())), buffer);
  *pbIsGPSPort = bFound;
  return true;
}

CGPSDetector::CSearchBreaker::CSearchBreaker()
{
  m_bLockMade = PlatformCreateCriticalSection(&m_csLock);
}

// Nothing clears the flag again, so a breaker serves one search; Detect makes a new one each time.
bool CGPSDetector::CSearchBreaker::BreakAll()
{
  if (!m_bLockMade)
    return false;
  CCriticalSectionGuard guard(m_csLock.get());
  m_bBroken = true;
  return true;
}

bool CGPSDetector::CSearchBreaker::IsBroken()
{
  if (!m_bLockMade)
    return false;
  CCriticalSectionGuard guard(m_csLock.get());
  return m_bBroken;
}

// Copies the port but only points to the breaker, which must outlive the task. A thread that could
// not be made shows up as false from Start.
CGPSDetector::CSearchTask::CSearchTask(const GPSPortInfo& port, CSearchBreaker* pBreaker)
    : m_port(port), m_pBreaker(pBreaker)
{
  WEXOGPS_REQUIRE(m_pBreaker != nullptr);
  m_bThreadMade = PlatformCreateThread(&m_task);
}

CGPSDetector::CSearchTask::~CSearchTask()
{
  m_task.reset();
}

bool CGPSDetector::CSearchTask::Start()
{
  return m_bThreadMade && m_task->Start(this);
}

void CGPSDetector::CSearchTask::Run()
{
  static constexpr std::int32_t baud_rates[] = {4800, 38400};
  // At most six probes: three passes over two rates.
  for (int nPass = 0; nPass < 3 && !m_task->IsTerminating(); ++nPass) {
    for (const std::int32_t nBaudRate : baud_rates) {
      if (m_task->IsTerminating())
        break;
      // Stored in the task's own port, so after a find GetFoundPort hands out the rate that
      // answered.
      m_port.baudRate = nBaudRate;
      LogFormat(GetLogger(), "Try port %s on baudrate: %i\n", m_port.name, nBaudRate);
      bool bFound = false;
      const bool bRan = CheckPort(m_port, &bFound);
      // A probe that failed counts as nothing found, and the next rate is still tried.
      m_bFound = bRan && bFound;
      if (m_bFound)
        return;
      if (m_pBreaker->IsBroken())
        return;
    }
  }
}

// The worker writes m_bFound and m_port without a lock, so read them only after this has returned
// true.
bool CGPSDetector::CSearchTask::WaitForResult(std::uint32_t nMilliseconds)
{
  if (m_task->Wait(nMilliseconds))
    return true;
  if (!m_task->Stop())
    LogFormat(GetLogger(), "Port search on %s did not stop\n", m_port.name);
  return false;
}

void CGPSDetector::CSearchTask::GetFoundPort(GPSPortInfo* pOut) const
{
  WEXOGPS_REQUIRE(pOut);
  *pOut = m_port;
}

bool CGPSDetector::Detect(int nMaxPorts, GPSPortInfo* pPort, bool* pbFound)
{
  WEXOGPS_REQUIRE(pPort);
  WEXOGPS_REQUIRE(pbFound);
  try {
    bool bRemembered = false;
    GPSPortInfo remembered;
    FindRememberedGPSPort(&bRemembered, &remembered);
    if (bRemembered) {
      if (!CheckPort(remembered, pbFound))
        return false;
      if (*pbFound) {
        *pPort = remembered;
        return true;
      }
    }
    std::unique_ptr<CCOMPortCollectionI> ports;
    if (!EnumerateCOMPorts(&ports, nMaxPorts))
      return false;
    // Declared before the tasks so that it is destroyed after them, also when an exception leaves
    // this block: the workers hold pointers to it.
    CSearchBreaker breaker;
    std::vector<std::unique_ptr<CSearchTask>> tasks;
    for (std::uint32_t i = 0; i < ports->GetCount(); ++i) {
      GPSPortInfo port;
      bool bInUse = false;
      if (!ports->GetPortInfo(i, &port, &bInUse))
        continue;
      auto task = std::make_unique<CSearchTask>(port, &breaker);
      // A task that did not start is dropped here, and the other ports are still searched.
      if (task->Start())
        tasks.push_back(std::move(task));
    }
    for (std::unique_ptr<CSearchTask>& task : tasks) {
      if (task->WaitForResult() && task->IsFound()) {
        *pbFound = true;
        task->GetFoundPort(pPort);
        // The stop is set by this thread when the finder's turn in the list comes, not by the
        // finder itself. The remaining workers end after their current probe, and the loop still
        // waits for each.
        const bool bBroken = breaker.BreakAll();
        WEXOGPS_REQUIRE(bBroken);
      }
      task.reset();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace Wexogps
