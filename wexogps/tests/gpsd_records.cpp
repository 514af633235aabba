// Reads gpsdecode's JSON lines well enough for the tests: every record is
// one flat object, and a SKY record's satellites a list of flat objects.
#include "gpsd_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace wexogps_test {

namespace {

// The number after "key": in text, when the member is there.
bool member_number(const std::string& text, const char* key, double* value)
{
  // The quotes and the colon belong to the marker, so "el" cannot match inside a longer key. The
  // number must follow the colon directly.
  const std::string marker = std::string("\"") + key + "\":";
  const std::size_t at = text.find(marker);
  // A missing member leaves *value alone, so the caller's default stands.
  if (at == std::string::npos)
    return false;
  *value = std::strtod(text.c_str() + at + marker.size(), nullptr);
  return true;
}

bool member_true(const std::string& text, const char* key)
{
  // An absent member and a false one both give false.
  return text.find(std::string("\"") + key + "\":true") != std::string::npos;
}

Gpsd_tpv read_tpv(const std::string& line)
{
  Gpsd_tpv tpv;
  double value = 0;
  if (member_number(line, "mode", &value))
    tpv.mode = static_cast<int>(value);
  if (member_number(line, "status", &value))
    tpv.status = static_cast<int>(value);
  // Both halves are needed for a position; without "lat", "lon" is not even looked for.
  tpv.has_position = member_number(line, "lat", &tpv.lat) && member_number(line, "lon", &tpv.lon);
  tpv.has_altitude = member_number(line, "altMSL", &tpv.altitude_msl);
  tpv.has_speed = member_number(line, "speed", &tpv.speed);
  tpv.has_track = member_number(line, "track", &tpv.track);
  // "time":"YYYY-MM-DDTHH:MM:SS.sssZ"
  const std::size_t at = line.find("\"time\":\"");
  if (at != std::string::npos) {
    // Skips the 8 characters of the marker and the 11 of "YYYY-MM-DDT", so t points at the hours.
    // Each atoi stops at the next separator and the fraction is dropped: 12:35:19.000Z gives 43200
    // + 2100 + 19 = 45319.
    const char* t = line.c_str() + at + 8 + 11;
    tpv.seconds_of_day = std::atoi(t) * 3600 + std::atoi(t + 3) * 60 + std::atoi(t + 6);
  }
  return tpv;
}

Gpsd_sky read_sky(const std::string& line)
{
  Gpsd_sky sky;
  // Satellites are recognised by PRN being the first member of their object.
  std::size_t at = line.find("{\"PRN\":");
  while (at != std::string::npos) {
    const std::size_t end = line.find('}', at);
    const std::string object = line.substr(at, end - at);
    Gpsd_satellite satellite;
    double value = 0;
    member_number(object, "PRN", &value);
    satellite.prn = static_cast<int>(value);
    member_number(object, "el", &satellite.elevation);
    member_number(object, "az", &satellite.azimuth);
    member_number(object, "ss", &satellite.snr);
    satellite.used = member_true(object, "used");
    sky.satellites.push_back(satellite);
    // When no '}' was found, end is npos and this search ends the loop.
    at = line.find("{\"PRN\":", end);
  }
  return sky;
}

} // namespace

Gpsd_records read_gpsd_records(const std::string& path)
{
  Gpsd_records records;
  std::ifstream file(path);
  // This does not stop the function: getline then fails at once and the records stay empty.
  EXPECT_TRUE(file) << path;
  std::string line;
  while (std::getline(file, line)) {
    if (line.find("\"class\":\"TPV\"") != std::string::npos)
      records.tpv.push_back(read_tpv(line));
    else if (line.find("\"class\":\"SKY\"") != std::string::npos)
      records.sky.push_back(read_sky(line));
  }
  return records;
}

} // namespace wexogps_test
