// The GPS driver over a device: the parser's results copied under locks,
// the status derived from data and silence, throttled notifications.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gpsdevice.h"
#include "nmeaparser.h"
#include "wexogps/gps_driver.h"
#include "wexogps/platform.h"

namespace Wexogps {

class CGPSDriver : public CGPSDriverI, public CGPSDeviceMsgI {
public:
  // Data arriving without a recognised sentence or a change for this long
  // turns the status to GPS_STATUS_NO_DATA.
  static constexpr std::uint32_t NO_DATA_AFTER_MS = 3000;

  CGPSDriver() = default;
  ~CGPSDriver() override;
  CGPSDriver(const CGPSDriver&) = delete;
  CGPSDriver& operator=(const CGPSDriver&) = delete;

  bool Init(std::unique_ptr<CCharStreamI>& connection);

  bool Start() override;
  void Stop() override;
  std::int32_t GetStatus() override { return m_nStatus.load(); }
  bool GetLocation(GPSLocationInfo* pLocation) override;
  bool GetSatellitesIDs(std::vector<std::int32_t>* plstSatellitesIDs) override;
  bool GetSatellitesState(GPSSatellitesState* pSatellitesState) override;
  bool SetUpdateInterval(std::int32_t nMilliseconds) override;
  std::int32_t GetUpdateInterval() override { return m_nUpdateInterval.load(); }
  bool SetTimeout(std::uint32_t nMilliseconds) override;
  std::uint32_t GetTimeout() override;
  bool AddTarget(CGPSDataUpdateI* pTarget) override;
  void RemoveTarget(CGPSDataUpdateI* pTarget) override;

  void OnData(const char* lpszData) override;
  void OnIdle() override;
  void OnError(std::int32_t nCode) override;

private:
  void SetStatus(std::int32_t nStatus);
  void NotifyDataUpdated(std::int32_t nMask);
  void NotifySentence(const char* lpszSentence);
  // Whether more than the update interval has passed since the last data
  // notification.
  bool IsNotificationDue(std::uint32_t nNow);

  bool m_bInited = false;
  bool m_bStarted = false;
  std::atomic<bool> m_bDestroying{false};
  std::vector<CGPSDataUpdateI*> m_targets;
  std::unique_ptr<CGPSDeviceI> m_apDevice;
  CNMEAParser m_parser;
  GPSLocationInfo m_locationInfo{};
  std::vector<std::int32_t> m_satellitesIDs;
  GPSSatellitesState m_satellitesState;
  std::atomic<std::int32_t> m_nStatus{GPS_STATUS_NOT_STARTED};
  std::unique_ptr<CCriticalSectionI> m_csLocationInfo;
  std::unique_ptr<CCriticalSectionI> m_csInterval;
  std::unique_ptr<CCriticalSectionI> m_csSatellitesInfo;
  std::unique_ptr<CCriticalSectionI> m_csEventSource;
  std::unique_ptr<CCriticalSectionI> m_csStart;
  std::unique_ptr<CCriticalSectionI> m_csTimeout;
  std::atomic<std::int32_t> m_nUpdateInterval{100};
  std::atomic<std::uint32_t> m_nTimeout{3000};
  // Touched only by the device's threads while the driver runs, and by
  // Start and Stop while it does not.
  std::int32_t m_nPendingMask = 0;
  std::atomic<std::uint32_t> m_nLastNotificationTick{0};
  std::atomic<std::uint32_t> m_nLastMessageTick{0};
  std::uint32_t m_nLastChangeTick = 0;
};

} // namespace Wexogps
