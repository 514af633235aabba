// The GPS device's two threads. The stream thread paces itself by sleeping
// (30 ms before every read, 150 ms more after an empty or failed one), so an
// idle or broken connection costs about five reads a second and no busy
// waiting; it signals after every read, and the monitor thread, waiting for
// that auto-reset signal, reports silence only when none came for 2000 ms.
#include "gpsdevice.h"

#include <algorithm>

#include "wexogps/gps_types.h"
#include "wexogps/logger.h"

namespace Wexogps {

bool CreateGPSDevice(std::unique_ptr<CCharStreamI>& connection,
                     std::unique_ptr<CGPSDeviceI>* pDevice)
{
  WEXOGPS_REQUIRE((connection.get()) != NULL);
  WEXOGPS_REQUIRE(pDevice != NULL);
  try {
    auto device = std::make_unique<CGPSDevice>();
    if (!device->Init(connection))
      return false;
    *pDevice = std::move(device);
    return true;
  } catch (...) {
    return false;
  }
}

CGPSDevice::~CGPSDevice()
{
  WEXOGPS_REQUIRE(!m_bStarted);
  m_streamThread.m_thread.reset();
  m_monitorThread.m_thread.reset();
  m_apSignal.reset();
  m_apConnection.reset();
}

bool CGPSDevice::Init(std::unique_ptr<CCharStreamI>& gpsConnection)
{
  WEXOGPS_REQUIRE((gpsConnection.get()) != NULL);
  WEXOGPS_REQUIRE(!m_bInited);
  m_apConnection = std::move(gpsConnection);
  m_bInited = PlatformCreateEvent(true, &m_apSignal);
  return m_bInited;
}

bool CGPSDevice::Start(CGPSDeviceMsgI* pTarget)
{
  WEXOGPS_REQUIRE(!m_bStarted);
  m_apSignal->Reset();
  if (!m_streamThread.Start(m_apConnection.get(), m_apSignal.get(), pTarget))
    return false;
  if (!m_monitorThread.Start(m_apSignal.get(), pTarget)) {
    m_streamThread.Stop();
    return false;
  }
  m_bStarted = true;
  return true;
}

void CGPSDevice::Stop()
{
  WEXOGPS_REQUIRE(m_bStarted);
  m_monitorThread.Stop();
  m_streamThread.Stop();
  m_bStarted = false;
}

bool CGPSDevice::CGPSStreamThread::Start(CCharStreamI* pGPSConnection, CConditionVarI* pSignal,
                                         CGPSDeviceMsgI* pTarget)
{
  WEXOGPS_REQUIRE(pGPSConnection);
  if (!m_thread && !PlatformCreateThread(&m_thread))
    return false;
  m_pConnection = pGPSConnection;
  m_pSignal = pSignal;
  m_pTarget = pTarget;
  if (m_thread->Start(this))
    return true;
  m_pConnection = nullptr;
  m_pSignal = nullptr;
  m_pTarget = nullptr;
  return false;
}

void CGPSDevice::CGPSStreamThread::Stop()
{
  if (!m_thread)
    return;
  // A connection that can cut its wait short is asked to, so that stopping
  // takes no longer than the driver call in progress.
  m_bStopping.store(true);
  if (auto* pInterruptible = dynamic_cast<CInterruptibleStreamI*>(m_pConnection))
    pInterruptible->InterruptRead();
  if (!m_thread->Stop())
    LogFormat(GetLogger(), "GPS stream thread did not stop\n");
  m_bStopping.store(false);
}

void CGPSDevice::CGPSStreamThread::Run()
{
  CScopeTracer trace("GPS Thread started");
  char buffer[READ_SIZE + 1];
  std::uint32_t nCharsRead = 0;
  while (!m_thread->IsTerminating() && !m_bStopping.load()) {
    PlatformSleep(PAUSE_BEFORE_READ_MS);
    if (m_bStopping.load())
      break;
    nCharsRead = 0;
    const bool bRead = m_pConnection->Read(buffer, READ_SIZE, &nCharsRead);
    const bool bSignalled = m_pSignal->Singal();
    WEXOGPS_REQUIRE(bSignalled);
    // A read cut short by Stop tells the driver nothing.
    if (!m_pTarget || m_bStopping.load())
      continue;
    if (!bRead) {
      m_pTarget->OnError(GPS_STATUS_NOT_STARTED);
      PlatformSleep(PAUSE_AFTER_EMPTY_READ_MS);
    } else if (nCharsRead > 0) {
      // The driver takes the chunk as a terminated text: a zero byte in it
      // (line noise, a receiver powering up) would end the chunk there and
      // lose every sentence after it. A zero byte adds nothing to a
      // checksum, so a sentence it broke into is the one the receiver sent.
      char* pEnd = std::remove(buffer, buffer + std::min(nCharsRead, READ_SIZE), '\0');
      *pEnd = '\0';
      m_pTarget->OnData(buffer);
    } else {
      m_pTarget->OnIdle();
      PlatformSleep(PAUSE_AFTER_EMPTY_READ_MS);
    }
  }
}

bool CGPSDevice::CMonitorThread::Start(CConditionVarI* pSignal, CGPSDeviceMsgI* pTarget)
{
  if (!m_thread && !PlatformCreateThread(&m_thread))
    return false;
  m_pSignal = pSignal;
  m_pTarget = pTarget;
  if (m_thread->Start(this))
    return true;
  m_pSignal = nullptr;
  m_pTarget = nullptr;
  return false;
}

void CGPSDevice::CMonitorThread::Stop()
{
  if (!m_thread)
    return;
  // Woken at once rather than at the end of its wait, so that stopping the
  // device takes no longer than the stream thread's last read and the
  // driver hears nothing more from this thread.
  m_bStopping.store(true);
  if (m_pSignal)
    m_pSignal->Singal();
  if (!m_thread->Stop())
    LogFormat(GetLogger(), "GPS monitor thread did not stop\n");
  m_bStopping.store(false);
}

void CGPSDevice::CMonitorThread::Run()
{
  while (!m_thread->IsTerminating() && !m_bStopping.load())
    if (!m_pSignal->Wait(MONITOR_WAIT_MS) && m_pTarget && !m_bStopping.load())
      m_pTarget->OnIdle();
}

} // namespace Wexogps
