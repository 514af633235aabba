// Test support for the NMEA parser: sentences with their checksums, a
// started parser, and record comparison that names the field that differs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "nmeaparser.h"

namespace wexogps_test {

// "$" + body + "*hh" + line end, with the body's XOR checksum.
inline std::string nmea(const std::string& body, const char* line_end = "\r\n")
{
  unsigned sum = 0;
  for (char c : body)
    sum ^= static_cast<unsigned char>(c);
  char digits[8];
  std::snprintf(digits, sizeof digits, "*%02X", sum);
  return "$" + body + digits + line_end;
}

class Started_parser : public Wexogps::CNMEAParser {
public:
  Started_parser() { Start(); }
  ~Started_parser() override { Stop(); }
};

inline ::testing::AssertionResult same_location(const Wexogps::GPSLocationInfo& a,
                                                const Wexogps::GPSLocationInfo& b,
                                                bool compare_time = true)
{
#define WEXOGPS_SAME(field)                                                                        \
  if (!(a.field == b.field) && !(a.field != a.field && b.field != b.field))                        \
    return ::testing::AssertionFailure() << #field << ": " << a.field << " vs " << b.field;
  WEXOGPS_SAME(x)
  WEXOGPS_SAME(y)
  WEXOGPS_SAME(altitude)
  WEXOGPS_SAME(speed)
  WEXOGPS_SAME(course)
  WEXOGPS_SAME(magneticCourse)
  WEXOGPS_SAME(geoidHeight)
  WEXOGPS_SAME(satellitesUsed)
  WEXOGPS_SAME(fixQuality)
  WEXOGPS_SAME(hdop)
  WEXOGPS_SAME(vdop)
  WEXOGPS_SAME(pdop)
  WEXOGPS_SAME(validFields)
  WEXOGPS_SAME(timeType)
  if (compare_time) {
    WEXOGPS_SAME(time)
  }
#undef WEXOGPS_SAME
  return ::testing::AssertionSuccess();
}

} // namespace wexogps_test
