// Test support: reads the TPV and SKY records that gpsdecode wrote for the
// committed logs (one JSON object per line, tests/data/README.md). Only
// the few members the tests compare are read, by name.
#pragma once

#include <string>
#include <vector>

namespace wexogps_test {

struct Gpsd_tpv {
  int seconds_of_day = -1;
  int mode = 0;
  int status = 0; // 2: differential fix; 0 when absent
  bool has_position = false;
  double lat = 0, lon = 0;
  bool has_altitude = false;
  double altitude_msl = 0;
  bool has_speed = false;
  double speed = 0; // m/s
  bool has_track = false;
  double track = 0; // degrees
};

struct Gpsd_satellite {
  int prn = 0;
  double elevation = 0, azimuth = 0, snr = 0; // degrees, degrees, dB-Hz
  bool used = false;
};

struct Gpsd_sky {
  std::vector<Gpsd_satellite> satellites;
};

struct Gpsd_records {
  std::vector<Gpsd_tpv> tpv;
  std::vector<Gpsd_sky> sky;
};

// Fails the calling test (and returns no records) when the file is missing.
Gpsd_records read_gpsd_records(const std::string& path);

} // namespace wexogps_test
