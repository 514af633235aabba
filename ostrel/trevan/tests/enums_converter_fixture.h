// Fixtures shared by enums_converter_test.cpp and enums_converter_concurrency_test.cpp.
#pragma once

#include "directions_configuration.h"
#include "enums_converter.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;

// One line of the name table split at its commas. The value stays text because not every row's
// value is parsed as a number.
struct Row {
  std::string enumeration;
  std::string kind;
  std::string text;
  std::string value;
  bool ok;
};

// The rows of enum_names.csv; its texts hold no comma or quote.
inline std::vector<Row> read_rows()
{
  // A file that does not open yields no rows and no failure here; the row count asserted by the
  // name table test catches it.
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/enum_names.csv");
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line); // header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ','))
      fields.push_back(field);
    // getline gives no last empty field after a trailing comma: "a,b,c,d," splits into four, and
    // this adds the fifth.
    if (!line.empty() && line.back() == ',')
      fields.emplace_back();
    if (fields.size() != 5) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4] == "1"});
  }
  return rows;
}

} // namespace
