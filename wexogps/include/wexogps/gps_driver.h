// The GPS driver: the object through which the rest of the system uses a
// receiver. It keeps the latest position, satellites used and satellites in
// view, derives a status from what arrives and from silence, and tells its
// listeners about changed values (at most once per update interval), status
// changes and every recognised NMEA sentence.
//
// Threading: Start, Stop, the queries, the settings and the target list are
// for the application's thread; listeners are called on the device's
// threads, with the target list locked: a listener may call the queries,
// but must not add or remove targets, nor stop or destroy the driver.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "wexogps/gps_interfaces.h"
#include "wexogps/gps_types.h"

namespace Wexogps {

// A driver's listener. Listeners must not throw.
class CGPSDataUpdateI {
public:
  virtual ~CGPSDataUpdateI() = default;
  virtual void OnDataUpdated(std::int32_t nChangedMask) = 0;
  // The new status is the driver's GetStatus.
  virtual void OnStatusChanged() = 0;
  virtual void OnNMEASentence(const char* lpszSentence) = 0;
};

class CGPSDriverI {
public:
  virtual ~CGPSDriverI() = default;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // A GPS_STATUS_* code.
  virtual std::int32_t GetStatus() = 0;
  virtual bool GetLocation(GPSLocationInfo* pLocation) = 0;
  // False when the list could not be filled (out of memory).
  virtual bool GetSatellitesIDs(std::vector<std::int32_t>* plstSatellitesIDs) = 0;
  virtual bool GetSatellitesState(GPSSatellitesState* pSatellitesState) = 0;
  // The least time between two data notifications; a negative one is
  // refused.
  virtual bool SetUpdateInterval(std::int32_t nMilliseconds) = 0;
  virtual std::int32_t GetUpdateInterval() = 0;
  // Silence longer than this turns the status to GPS_STATUS_TIMEOUT.
  virtual bool SetTimeout(std::uint32_t nMilliseconds) = 0;
  virtual std::uint32_t GetTimeout() = 0;
  // A target added twice is notified twice.
  virtual bool AddTarget(CGPSDataUpdateI* pTarget) = 0;
  // Removes the first entry of the target.
  virtual void RemoveTarget(CGPSDataUpdateI* pTarget) = 0;
};

// A driver over the connection (taken over from the holder).
bool CreateGPSDriver(std::unique_ptr<CCharStreamI>& connection,
                     std::unique_ptr<CGPSDriverI>* pDriver);

} // namespace Wexogps
