// Shared by the tests that need a zone's clock at an instant: the rows of
// data/stop_local_times.csv, which Python's zoneinfo wrote (see
// data/make_stop_local_times.py), so that expected local times never come
// from the conversions under test.
#pragma once

#include "test_data_dir.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace route_test {

struct Conversion {
  std::string zone;
  bool from_local = false;
  std::int64_t from = 0, to = 0;
};

inline std::vector<Conversion> read_conversions()
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/stop_local_times.csv");
  std::vector<Conversion> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    Conversion row;
    std::string kind, from, to;
    std::getline(fields, row.zone, ',');
    std::getline(fields, kind, ',');
    std::getline(fields, from, ',');
    std::getline(fields, to, ',');
    row.from_local = kind == "L";
    row.from = std::stoll(from);
    row.to = std::stoll(to);
    rows.push_back(row);
  }
  return rows;
}

} // namespace route_test
