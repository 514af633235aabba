// Reads the small CSV and tab-separated fixtures under tests/data: '#' lines
// (the command that made the file) and the CSV header row are skipped.
#pragma once

#include "test_data_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace csv_fixture {

// Rows of cells split at separator; with header, the first row is skipped.
inline std::vector<std::vector<std::string>> read_rows(const std::string& name, char separator,
                                                       bool header)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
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
    while (std::getline(ss, cell, separator))
      cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

inline std::vector<std::vector<std::string>> read(const std::string& name)
{
  return read_rows(name, ',', true);
}

// The points of a cell written as "x y" pairs joined by ';'.
template <class Point>
std::vector<Point> points(const std::string& text)
{
  std::vector<Point> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ';')) {
    std::stringstream xy(item);
    double x = 0, y = 0;
    xy >> x >> y;
    out.emplace_back(x, y);
  }
  return out;
}

} // namespace csv_fixture
