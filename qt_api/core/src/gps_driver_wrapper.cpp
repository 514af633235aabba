// The bridge's driver handle: start and stop with the playback control,
// event forwarding, and the order of teardown (stop, unregister, free the
// control before the driver that closes the connection).
#include "gps_driver_wrapper.h"

namespace Gavlin {

CGPSDriverWrp::CGPSDriverWrp(std::unique_ptr<Wexogps::CGPSDriverI> driver,
                             std::unique_ptr<Wexogps::CStreamControlI> control)
    : m_pDriver(std::move(driver)), m_pStreamControl(std::move(control))
{
}

CGPSDriverWrp::~CGPSDriverWrp()
{
  if (m_bStopOnDestruction)
    m_pDriver->Stop();
  if (m_bRegistered)
    m_pDriver->RemoveTarget(this);
  m_pStreamControl.reset();
  m_pDriver.reset();
}

void CGPSDriverWrp::SetCallbacks(GpsCallbacksInterface* pCallbacks)
{
  m_pCallbacks = pCallbacks;
  if (!m_bRegistered)
    m_bRegistered = m_pDriver->AddTarget(this);
}

bool CGPSDriverWrp::Start()
{
  if (!m_pStreamControl->Resume())
    return false;
  if (!m_pDriver->Start()) {
    m_pStreamControl->Pause();
    return false;
  }
  m_bStopOnDestruction = true;
  return true;
}

bool CGPSDriverWrp::Stop()
{
  m_pDriver->Stop();
  m_pStreamControl->Pause();
  m_bStopOnDestruction = false;
  return true;
}

void CGPSDriverWrp::OnDataUpdated(std::int32_t nChangedMask)
{
  if (m_pCallbacks)
    m_pCallbacks->onDataUpdated(nChangedMask);
}

void CGPSDriverWrp::OnStatusChanged()
{
  if (m_pCallbacks)
    m_pCallbacks->onStatusChanged();
}

void CGPSDriverWrp::OnNMEASentence(const char* lpszSentence)
{
  if (m_pCallbacks)
    m_pCallbacks->onNMEASentence(lpszSentence);
}

} // namespace Gavlin
