// The library's entry points: what its callers make connections with.
#include "wexogps/gps.h"

#include "filegpsconnection.h"
#include "gpsdetector.h"

namespace Wexogps {

// Gives callers plain functions over the playback connection and the port detector, turning
// exceptions from the work inside each try block into a false result.
bool CreateFileGPSConnection(std::FILE* file, std::uint32_t nUpdateInterval, bool bLoop,
                             std::unique_ptr<CCharStreamI>* pConnection,
                             std::unique_ptr<CStreamControlI>* pControl)
{
  WEXOGPS_REQUIRE(file);
  WEXOGPS_REQUIRE(pConnection != 0);
  WEXOGPS_REQUIRE(pControl != 0);
  // Refused before the file is taken over, so the caller still owns it.
  if (nUpdateInterval == 0)
    return false;
  try {
    // The control keeps a plain pointer to this object. Moving the unique_ptr below leaves the
    // object where it is, so that pointer stays good.
    auto connection = std::make_unique<CFileGPSConnection>(file, nUpdateInterval, bLoop);
    *pControl = std::make_unique<CFileGPSConnection::CFileGPSConnectionControl>(connection.get());
    *pConnection = std::move(connection);
    return true;
  } catch (...) {
    return false;
  }
}

bool DetectGPSPort(GPSPortInfo* pPort, bool* pbFound, int nMaxPorts)
{
  WEXOGPS_REQUIRE(pPort);
  try {
    return CGPSDetector::Detect(nMaxPorts, pPort, pbFound);
  } catch (...) {
    return false;
  }
}

bool IsGPSPort(const GPSPortInfo& port, bool* pbIsGPSPort)
{
  WEXOGPS_REQUIRE(pbIsGPSPort);
  // CheckPort has no handler of its own, so what a probe throws becomes false here.
  try {
    return CGPSDetector::CheckPort(port, pbIsGPSPort);
  } catch (...) {
    return false;
  }
}

} // namespace Wexogps
