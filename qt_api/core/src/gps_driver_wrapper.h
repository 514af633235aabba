// One library driver as the bridge hands it out: it owns the driver and its
// playback control, listens to the driver and forwards its events to a
// layer's callbacks. A file playback runs only while its driver runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qt_api/internal/gps_driver_bridge.h"
#include "wexogps/gps_driver.h"
#include "wexogps/gps_interfaces.h"

namespace Gavlin {

// The playback control of a serial connection, which has nothing to pause.
class CStreamControlStub : public Wexogps::CStreamControlI {
public:
  bool Pause() override { return true; }
  bool Resume() override { return true; }
};

class CGPSDriverWrp : public Wexogps::CGPSDataUpdateI {
public:
  CGPSDriverWrp(std::unique_ptr<Wexogps::CGPSDriverI> driver, std::unique_ptr<Wexogps::CStreamControlI> control);
  CGPSDriverWrp(const CGPSDriverWrp&) = delete;
  CGPSDriverWrp& operator=(const CGPSDriverWrp&) = delete;
  // Stops a started driver and leaves its listeners before freeing it.
  ~CGPSDriverWrp() override;

  void OnDataUpdated(std::int32_t nChangedMask) override;
  void OnStatusChanged() override;
  void OnNMEASentence(const char* lpszSentence) override;
  // Set once, before the driver starts; registers with the driver.
  virtual void SetCallbacks(GpsCallbacksInterface* pCallbacks);

  bool Start();
  bool Stop();
  std::int32_t GetStatus() { return m_pDriver->GetStatus(); }
  bool GetLocation(Wexogps::GPSLocationInfo* pLocation) { return m_pDriver->GetLocation(pLocation); }
  bool GetSatellitesIDs(std::vector<std::int32_t>* plstIDs) { return m_pDriver->GetSatellitesIDs(plstIDs); }
  bool GetSatellitesState(Wexogps::GPSSatellitesState* pState) { return m_pDriver->GetSatellitesState(pState); }
  std::uint32_t GetTimeout() { return m_pDriver->GetTimeout(); }
  bool SetTimeout(std::uint32_t nMilliseconds) { return m_pDriver->SetTimeout(nMilliseconds); }

private:
  bool m_bStopOnDestruction = false;
  GpsCallbacksInterface* m_pCallbacks = nullptr;
  std::unique_ptr<Wexogps::CGPSDriverI> m_pDriver;
  std::unique_ptr<Wexogps::CStreamControlI> m_pStreamControl;
  bool m_bRegistered = false;
};

} // namespace Gavlin
