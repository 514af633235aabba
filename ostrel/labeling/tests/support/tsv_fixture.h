// Reads the tab-separated fixtures under tests/data: '#' lines are comments,
// every other line is split at tabs (empty fields kept).
#pragma once

#include "test_data_dir.h"

#include <fstream>
#include <string>
#include <vector>

namespace tsv_fixture {

inline std::vector<std::vector<std::string>> read_rows(const std::string& name)
{
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t')
        fields.emplace_back();
      else
        fields.back() += c;
    }
    rows.push_back(fields);
  }
  return rows;
}

} // namespace tsv_fixture
