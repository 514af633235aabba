// Reads the small CSV fixtures under tests/data: '#' lines (the command that
// made the file) and the header row are skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace csv_fixture {

inline std::vector<std::vector<std::string>> read(const std::string& name) {
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ','))
      cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace csv_fixture
