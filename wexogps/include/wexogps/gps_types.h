// The GPS library's records: the position record, the satellites in view,
// the masks that say which values a chunk of sentences changed and which
// values sentences have supplied, and the driver's status codes. They are
// plain values: the parser fills them, the driver copies them out to its
// callers.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexogps {

// Validity bits of GPSLocationInfo::validFields (set until the next Start).
enum : std::int32_t {
  GPS_VALID_X = 0x001,
  GPS_VALID_Y = 0x002,
  GPS_VALID_SPEED = 0x004,
  GPS_VALID_COURSE = 0x008,
  GPS_VALID_MAGNETIC_COURSE = 0x010,
  GPS_VALID_ALTITUDE = 0x020,
  GPS_VALID_GEOID_HEIGHT = 0x040,
  GPS_VALID_PDOP = 0x080,
  GPS_VALID_HDOP = 0x100,
  GPS_VALID_VDOP = 0x200,
  GPS_VALID_SATELLITES_USED = 0x400,
};

// Change bits, collected over one chunk of text.
enum : std::int32_t {
  GPS_CHANGED_POSITION = 0x01,
  GPS_CHANGED_ALTITUDE = 0x02,
  GPS_CHANGED_VELOCITY = 0x04,
  // A complete satellites-in-view sequence of any talker but GLONASS.
  GPS_CHANGED_SATELLITES = 0x08,
  GPS_CHANGED_PRECISION = 0x10,
  GPS_CHANGED_FIX = 0x20,
  GPS_CHANGED_GLONASS_SATELLITES = 0x40,
};

// Driver and parser status codes.
enum : std::int32_t {
  GPS_STATUS_OK = 0,
  GPS_STATUS_TIMEOUT = -1,
  GPS_STATUS_NOT_STARTED = -2,
  GPS_STATUS_NO_DATA = -3,
  GPS_STATUS_PARSE_ERROR = -4,
};

// Where a record's time came from.
enum : std::int32_t {
  GPS_TIME_DATE_AND_TIME = 0, // date and time from a sentence
  GPS_TIME_TIME_OF_DAY = 1,   // time of day from a sentence, today's local date
  GPS_TIME_CLOCK = 2,         // no sentence time: the clock
};

struct GPSLocationInfo {
  double x;              // longitude, degrees, east positive
  double y;              // latitude, degrees, north positive
  double altitude;       // in the sentence's unit (normally metres)
  double speed;          // statute miles per hour
  double course;         // true course over ground, radians
  double magneticCourse; // radians
  double geoidHeight;    // geoid separation
  std::int32_t satellitesUsed;
  // NMEA fix indicator: 0 invalid, 1 GPS, 2 differential, 3 PPS, 4 RTK,
  // 5 float RTK, 6 estimated, 7 manual, 8 simulation.
  std::int32_t fixQuality;
  double hdop;
  double vdop;
  double pdop;
  std::int64_t time;        // seconds since 1970-01-01 00:00 UTC
  std::int32_t timeType;    // GPS_TIME_*
  std::int32_t validFields; // GPS_VALID_* bits
};

struct SGPSSatellite {
  std::int32_t id;
  std::int32_t snr; // dB-Hz, 0 when not reported
  double elevation; // radians
  double azimuth;   // radians
};

// Talker class of a satellite array: GLONASS (talker "GL") or every other.
enum class GPSTalkerClass { Glonass, Other };

// The satellites in view, by talker class.
class GPSSatellitesState {
public:
  // Reserves room for 12 satellites per class; the time is the clock's.
  GPSSatellitesState();

  std::int64_t time;
  std::int32_t timeType;

  const std::vector<SGPSSatellite>& Satellites(GPSTalkerClass eClass) const;
  void Clear(GPSTalkerClass eClass);
  void Append(GPSTalkerClass eClass, const SGPSSatellite& satellite);
  // Takes time, timeType and one class's array from another record.
  void CopyClass(const GPSSatellitesState& other, GPSTalkerClass eClass);

private:
  std::vector<SGPSSatellite> m_glonass;
  std::vector<SGPSSatellite> m_other;
};

// The class a talker value belongs to (GLONASS for the value 1).
GPSTalkerClass TalkerClassOf(std::int32_t nTalker);

} // namespace Wexogps
