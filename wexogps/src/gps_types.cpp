// The satellites-in-view record's few operations.
#include "wexogps/gps_types.h"

#include "wexogps/platform.h"

namespace Wexogps {

namespace {
// Keeps satellites in two lists, GLONASS and all others, under one shared time; every operation
// picks its list by talker class, and TalkerClassOf maps a sentence's talker number to that class.
constexpr std::size_t reserved_satellites = 12;
constexpr std::int32_t glonass_talker = 1;
} // namespace

GPSSatellitesState::GPSSatellitesState() : time(PlatformGetCurrentTime()), timeType(GPS_TIME_CLOCK)
{
  m_glonass.reserve(reserved_satellites);
  m_other.reserve(reserved_satellites);
}

const std::vector<SGPSSatellite>& GPSSatellitesState::Satellites(GPSTalkerClass eClass) const
{
  return eClass == GPSTalkerClass::Glonass ? m_glonass : m_other;
}

void GPSSatellitesState::Clear(GPSTalkerClass eClass)
{
  (eClass == GPSTalkerClass::Glonass ? m_glonass : m_other).clear();
}

void GPSSatellitesState::Append(GPSTalkerClass eClass, const SGPSSatellite& satellite)
{
  (eClass == GPSTalkerClass::Glonass ? m_glonass : m_other).push_back(satellite);
}

// Replaces one list and leaves the other alone, but the time is taken over in either case, so it
// may be newer than the list that was not copied.
void GPSSatellitesState::CopyClass(const GPSSatellitesState& other, GPSTalkerClass eClass)
{
  time = other.time;
  timeType = other.timeType;
  (eClass == GPSTalkerClass::Glonass ? m_glonass : m_other) = other.Satellites(eClass);
}

GPSTalkerClass TalkerClassOf(std::int32_t nTalker)
{
  // Talker 1 gives Glonass; 0, 2 or a negative number gives Other.
  return nTalker == glonass_talker ? GPSTalkerClass::Glonass : GPSTalkerClass::Other;
}

} // namespace Wexogps
