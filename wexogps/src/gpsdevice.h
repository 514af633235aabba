// The GPS device: a connection read on a stream thread of its own, with a
// monitor thread that reports silence when no read has completed for 2000 ms
// (which catches a read that hangs). Every chunk, empty read and failed read
// becomes a call on the driver's CGPSDeviceMsgI, on the stream thread.
//
// Threading: Start and Stop run on the driver's caller's thread; the
// connection is read only by the stream thread; the signal between the two
// threads is the only object they share.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "wexogps/gps_interfaces.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CGPSDeviceI {
public:
  virtual ~CGPSDeviceI() = default;
  virtual bool Start(CGPSDeviceMsgI* pTarget) = 0;
  virtual void Stop() = 0;
};

// Makes a device over the connection (taken over from the holder). False,
// with the connection deleted, when the device cannot be made.
bool CreateGPSDevice(std::unique_ptr<CCharStreamI>& connection,
                     std::unique_ptr<CGPSDeviceI>* pDevice);

class CGPSDevice : public CGPSDeviceI {
public:
  // Characters per read (the buffer has one more for the terminator).
  static constexpr std::uint32_t READ_SIZE = 1023;
  static constexpr std::uint32_t PAUSE_BEFORE_READ_MS = 30;
  static constexpr std::uint32_t PAUSE_AFTER_EMPTY_READ_MS = 150;
  static constexpr std::uint32_t MONITOR_WAIT_MS = 2000;

  CGPSDevice() = default;
  ~CGPSDevice() override;
  CGPSDevice(const CGPSDevice&) = delete;
  CGPSDevice& operator=(const CGPSDevice&) = delete;

  bool Init(std::unique_ptr<CCharStreamI>& gpsConnection);
  bool Start(CGPSDeviceMsgI* pTarget) override;
  void Stop() override;

private:
  class CGPSStreamThread : public CThreadCallbackI {
  public:
    bool Start(CCharStreamI* pGPSConnection, CConditionVarI* pSignal, CGPSDeviceMsgI* pTarget);
    void Stop();
    void Run() override;
    std::unique_ptr<CThreadI> m_thread;

  private:
    CGPSDeviceMsgI* m_pTarget = nullptr;
    CCharStreamI* m_pConnection = nullptr;
    CConditionVarI* m_pSignal = nullptr;
    std::atomic<bool> m_bStopping{false};
  };

  class CMonitorThread : public CThreadCallbackI {
  public:
    bool Start(CConditionVarI* pSignal, CGPSDeviceMsgI* pTarget);
    void Stop();
    void Run() override;
    std::unique_ptr<CThreadI> m_thread;

  private:
    CGPSDeviceMsgI* m_pTarget = nullptr;
    CConditionVarI* m_pSignal = nullptr;
    std::atomic<bool> m_bStopping{false};
  };

  bool m_bInited = false;
  bool m_bStarted = false;
  std::unique_ptr<CCharStreamI> m_apConnection;
  std::unique_ptr<CConditionVarI> m_apSignal;
  CMonitorThread m_monitorThread;
  CGPSStreamThread m_streamThread;
};

} // namespace Wexogps
