// The GPS driver. Every chunk the device reads goes through the parser; the
// results are copied under the driver's locks so that queries from the
// application's thread never see a half-written record. Data notifications
// are throttled to one per update interval, with the bits of throttled
// changes kept until the next change, and never end a run of GSA lines
// (one per satellite system), whose list is complete only after the run.
// Ticks are compared only through their unsigned difference, so the wrap of
// the 32-bit count changes nothing.
#include "gpsdriver.h"

#include <algorithm>
#include <new>
#include <string>

#include "wexogps/logger.h"

namespace Wexogps {

bool CreateGPSDriver(std::unique_ptr<CCharStreamI>& connection,
                     std::unique_ptr<CGPSDriverI>* pDriver)
{
  WEXOGPS_REQUIRE(pDriver != 0);
  WEXOGPS_REQUIRE((connection.get()) != NULL);
  try {
    auto driver = std::make_unique<CGPSDriver>();
    if (!driver->Init(connection))
      return false;
    *pDriver = std::move(driver);
    return true;
  } catch (...) {
    return false;
  }
}

CGPSDriver::~CGPSDriver()
{
  m_bDestroying.store(true);
  if (m_bInited) {
    CCriticalSectionGuard guard(m_csStart.get());
    if (m_bStarted)
      Stop();
  }
  // The device and its threads go before the parser and the copies.
  m_apDevice.reset();
}

bool CGPSDriver::Init(std::unique_ptr<CCharStreamI>& connection)
{
  WEXOGPS_REQUIRE((connection.get()) != NULL);
  WEXOGPS_REQUIRE(!m_bInited);
  for (std::unique_ptr<CCriticalSectionI>* pLock :
       {&m_csLocationInfo, &m_csInterval, &m_csSatellitesInfo, &m_csEventSource, &m_csStart,
        &m_csTimeout})
    if (!PlatformCreateCriticalSection(pLock))
      return false;
  if (!CreateGPSDevice(connection, &m_apDevice))
    return false;
  m_bInited = true;
  m_nStatus.store(GPS_STATUS_NOT_STARTED);
  return true;
}

bool CGPSDriver::Start()
{
  WEXOGPS_REQUIRE(m_bInited);
  CCriticalSectionGuard guard(m_csStart.get());
  bool bParserStarted = false;
  try {
    // A started driver keeps running; only this call fails.
    CheckOrThrow(!m_bStarted);
    m_parser.Start();
    bParserStarted = true;
    const std::uint32_t nNow = PlatformGetTickCount();
    // The first data notification comes one interval after the start.
    m_nLastNotificationTick.store(nNow);
    m_nLastMessageTick.store(nNow);
    m_nLastChangeTick = nNow;
    m_nPendingMask = 0;
    {
      CCriticalSectionGuard location(m_csLocationInfo.get());
      m_locationInfo = m_parser.GetLocationInfo();
      m_satellitesIDs = m_parser.GetSatellitesIDs();
    }
    {
      CCriticalSectionGuard satellites(m_csSatellitesInfo.get());
      m_satellitesState = m_parser.GetSatellitesState();
    }
    CheckOrThrow(m_apDevice->Start(this));
    m_bStarted = true;
    return true;
  } catch (...) {
    m_nStatus.store(GPS_STATUS_NOT_STARTED);
    if (bParserStarted)
      m_parser.Stop();
    return false;
  }
}

void CGPSDriver::Stop()
{
  WEXOGPS_REQUIRE(m_bInited);
  CCriticalSectionGuard guard(m_csStart.get());
  if (!m_bStarted)
    return;
  m_apDevice->Stop();
  m_parser.Stop();
  m_nStatus.store(GPS_STATUS_NOT_STARTED);
  m_nPendingMask = 0;
  m_bStarted = false;
}

bool CGPSDriver::GetLocation(GPSLocationInfo* pLocation)
{
  WEXOGPS_REQUIRE(m_bInited);
  WEXOGPS_REQUIRE((pLocation) != NULL);
  CCriticalSectionGuard guard(m_csLocationInfo.get());
  *pLocation = m_locationInfo;
  return true;
}

bool CGPSDriver::GetSatellitesIDs(std::vector<std::int32_t>* plstSatellitesIDs)
{
  WEXOGPS_REQUIRE(m_bInited);
  WEXOGPS_REQUIRE((plstSatellitesIDs) != NULL);
  CCriticalSectionGuard guard(m_csLocationInfo.get());
  plstSatellitesIDs->clear();
  try {
    if (PlatformFaultInjected(PlatformFault::Allocation))
      throw std::bad_alloc();
    plstSatellitesIDs->insert(plstSatellitesIDs->end(), m_satellitesIDs.begin(),
                              m_satellitesIDs.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CGPSDriver::GetSatellitesState(GPSSatellitesState* pSatellitesState)
{
  WEXOGPS_REQUIRE(m_bInited);
  WEXOGPS_REQUIRE((pSatellitesState) != NULL);
  CCriticalSectionGuard guard(m_csSatellitesInfo.get());
  *pSatellitesState = m_satellitesState;
  return true;
}

bool CGPSDriver::SetUpdateInterval(std::int32_t nMilliseconds)
{
  WEXOGPS_REQUIRE(m_bInited);
  // A negative interval would read as some 49 days between notifications.
  if (nMilliseconds < 0)
    return false;
  CCriticalSectionGuard guard(m_csInterval.get());
  m_nUpdateInterval.store(nMilliseconds);
  return true;
}

bool CGPSDriver::SetTimeout(std::uint32_t nMilliseconds)
{
  WEXOGPS_REQUIRE(m_bInited);
  CCriticalSectionGuard guard(m_csTimeout.get());
  m_nTimeout.store(nMilliseconds);
  return true;
}

std::uint32_t CGPSDriver::GetTimeout()
{
  WEXOGPS_REQUIRE(m_bInited);
  return m_nTimeout.load();
}

bool CGPSDriver::AddTarget(CGPSDataUpdateI* pTarget)
{
  WEXOGPS_REQUIRE(pTarget);
  CCriticalSectionGuard guard(m_csEventSource.get());
  m_targets.push_back(pTarget);
  return true;
}

void CGPSDriver::RemoveTarget(CGPSDataUpdateI* pTarget)
{
  WEXOGPS_REQUIRE(pTarget);
  CCriticalSectionGuard guard(m_csEventSource.get());
  const auto found = std::find(m_targets.begin(), m_targets.end(), pTarget);
  if (found != m_targets.end())
    m_targets.erase(found);
}

void CGPSDriver::SetStatus(std::int32_t nStatus)
{
  // Under the target lock, so that two threads changing the status give
  // their notifications in the order of the changes.
  CCriticalSectionGuard guard(m_csEventSource.get());
  if (m_nStatus.load() == nStatus)
    return;
  m_nStatus.store(nStatus);
  for (CGPSDataUpdateI* pTarget : m_targets)
    pTarget->OnStatusChanged();
}

void CGPSDriver::NotifyDataUpdated(std::int32_t nMask)
{
  CCriticalSectionGuard guard(m_csEventSource.get());
  for (CGPSDataUpdateI* pTarget : m_targets)
    pTarget->OnDataUpdated(nMask);
}

void CGPSDriver::NotifySentence(const char* lpszSentence)
{
  CCriticalSectionGuard guard(m_csEventSource.get());
  for (CGPSDataUpdateI* pTarget : m_targets)
    pTarget->OnNMEASentence(lpszSentence);
}

bool CGPSDriver::IsNotificationDue(std::uint32_t nNow)
{
  std::int32_t nInterval = 0;
  {
    CCriticalSectionGuard guard(m_csInterval.get());
    nInterval = m_nUpdateInterval.load();
  }
  return PlatformTicksElapsed(m_nLastNotificationTick.load(), nNow) >
         static_cast<std::uint32_t>(nInterval);
}

void CGPSDriver::OnData(const char* lpszData)
{
  if (m_bDestroying.load())
    return;
  if (!m_parser.ProcessData(lpszData))
    m_nStatus.store(GPS_STATUS_PARSE_ERROR);
  for (const std::string& sentence : m_parser.GetSentences())
    NotifySentence(sentence.c_str());
  const std::int32_t nMask = m_parser.GetChangedMask();
  const bool bLocationChanged =
      nMask > 0 && nMask != GPS_CHANGED_SATELLITES && nMask != GPS_CHANGED_GLONASS_SATELLITES;
  const bool bSatellitesChanged =
      (nMask & (GPS_CHANGED_SATELLITES | GPS_CHANGED_GLONASS_SATELLITES)) != 0;
  // Out of memory while copying: the previous copies stay, the reader
  // thread goes on.
  try {
    if (bLocationChanged) {
      CCriticalSectionGuard guard(m_csLocationInfo.get());
      m_locationInfo = m_parser.GetLocationInfo();
      m_satellitesIDs = m_parser.GetSatellitesIDs();
    }
    if (bSatellitesChanged) {
      CCriticalSectionGuard guard(m_csSatellitesInfo.get());
      m_satellitesState = m_parser.GetSatellitesState();
    }
  } catch (const std::bad_alloc&) {
    GetLogger()->Log("Out of memory while copying GPS data\n");
  }
  const bool bStatusChanged = m_parser.HasNewSentences() || m_nStatus.load() == GPS_STATUS_TIMEOUT;
  if (bStatusChanged)
    SetStatus(m_parser.GetStatus());

  std::uint32_t nNow = PlatformGetTickCount();
  if (bLocationChanged || bSatellitesChanged) {
    if (IsNotificationDue(nNow) && !m_parser.IsLastSentenceGSA()) {
      NotifyDataUpdated(m_nPendingMask | nMask);
      m_nPendingMask = 0;
      m_nLastNotificationTick.store(nNow);
    } else {
      m_nPendingMask |= nMask;
    }
  }
  nNow = PlatformGetTickCount();
  if (bStatusChanged || bLocationChanged || bSatellitesChanged)
    m_nLastChangeTick = nNow;
  else if (PlatformTicksElapsed(m_nLastChangeTick, nNow) > NO_DATA_AFTER_MS)
    SetStatus(GPS_STATUS_NO_DATA);
  m_nLastMessageTick.store(PlatformGetTickCount());
}

void CGPSDriver::OnIdle()
{
  const std::uint32_t nNow = PlatformGetTickCount();
  std::uint32_t nTimeout = 0;
  {
    CCriticalSectionGuard guard(m_csTimeout.get());
    nTimeout = m_nTimeout.load();
  }
  if (PlatformTicksElapsed(m_nLastMessageTick.load(), nNow) > nTimeout &&
      m_nStatus.load() != GPS_STATUS_TIMEOUT)
    SetStatus(GPS_STATUS_TIMEOUT);
}

void CGPSDriver::OnError(std::int32_t nCode)
{
  if (IsNotificationDue(PlatformGetTickCount()))
    SetStatus(nCode);
}

} // namespace Wexogps
