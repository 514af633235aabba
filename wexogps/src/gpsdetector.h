// Finds GPS receivers on serial ports: a port is probed by opening it,
// reading what arrives for a short while (writing nothing) and looking for
// the start of a GPS sentence; the search probes every port at once, one
// worker per port, at 4800 and then 38400 baud, in up to three passes.
#pragma once

#include <memory>

#include "wexogps/comports.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CGPSDetector {
public:
  // Bytes a probe collects at most.
  static constexpr std::uint32_t PROBE_BUFFER_SIZE = 256;
  static constexpr std::uint32_t PROBE_WINDOW_MS = 300;
  static constexpr std::uint32_t PROBE_LONG_WAIT_MS = 1200;
  static constexpr std::uint32_t RESULT_WAIT_MS = 60000;

  // False when the port cannot be opened or a read failed; else true, with
  // *pbIsGPSPort telling whether a GPS sentence was seen.
  static bool CheckPort(const GPSPortInfo& port, bool* pbIsGPSPort);
  // Searches every port; *pbFound (and *pPort) only change when a port
  // answered. False when the port list cannot be made.
  static bool Detect(int nMaxPorts, GPSPortInfo* pPort, bool* pbFound);
  // Whether text holds the start of a GPS sentence: "$GP", or "$G" and any
  // talker letter followed by GGA or RMC (receivers of other satellite
  // systems, or of several, talk GN, GL, GA, GB).
  static bool HasGPSSentence(const char* lpszText);

  // The search's shared stop: set when one worker found a receiver.
  class CSearchBreaker {
  public:
    CSearchBreaker();
    bool BreakAll();
    bool IsBroken();

  private:
    bool m_bBroken = false;
    bool m_bLockMade = false;
    std::unique_ptr<CCriticalSectionI> m_csLock;
  };

  class CSearchTask : public CThreadCallbackI {
  public:
    CSearchTask(const GPSPortInfo& port, CSearchBreaker* pBreaker);
    ~CSearchTask();
    bool Start();
    void Run() override;
    // Waits up to nMilliseconds for the worker; stops it and answers false
    // when it has not ended.
    bool WaitForResult(std::uint32_t nMilliseconds = RESULT_WAIT_MS);
    bool IsFound() const { return m_bFound; }
    void GetFoundPort(GPSPortInfo* pOut) const;

  private:
    GPSPortInfo m_port;
    CSearchBreaker* m_pBreaker;
    bool m_bThreadMade = false;
    bool m_bFound = false;
    std::unique_ptr<CThreadI> m_task;
  };
};

} // namespace Wexogps
