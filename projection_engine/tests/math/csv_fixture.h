// Reads the small CSV reference fixtures under tests/data: '#' lines are
// comments, the first other line is the header, fields are plain
// comma-separated text (no quoting).
#ifndef PE_TESTS_MATH_CSV_FIXTURE_H
#define PE_TESTS_MATH_CSV_FIXTURE_H

#include "test_data_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pe_test {

struct Csv_table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  int column(const std::string &name) const {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  }
};

inline std::vector<std::string> split_csv_line(const std::string &line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// The fixtures live in the module's tests/data folder (GAVLIN_TEST_DATA_DIR).
inline std::string fixture_path(const std::string &file_name) {
  return std::string(GAVLIN_TEST_DATA_DIR) + "/" + file_name;
}

inline Csv_table read_csv(const std::string &file_name) {
  Csv_table table;
  std::ifstream in(fixture_path(file_name));
  std::string line;
  bool have_header = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!have_header) {
      table.header = split_csv_line(line);
      have_header = true;
    } else {
      table.rows.push_back(split_csv_line(line));
    }
  }
  return table;
}

inline double to_double(const std::string &s) { return std::stod(s); }

}  // namespace pe_test

#endif
