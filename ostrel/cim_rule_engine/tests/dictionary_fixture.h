// The small dictionary of the tests: tests/data/dictionary.sql loaded into
// a new SQLite file, and the search cases of dictionary_expected.txt (made
// from the same script by make_expected.py) with the names each must find.
// The public API's dictionary tests use it too.
#pragma once

#include "test_data_dir.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef DICTIONARY_TEST_DATA_DIR
#error "DICTIONARY_TEST_DATA_DIR must name ostrel/cim_rule_engine/tests/data"
#endif

namespace dictionary_test {

inline std::string read_data_file(const std::string& name)
{
  std::ifstream file(std::string(DICTIONARY_TEST_DATA_DIR) + "/" + name);
  if (!file)
    throw std::runtime_error("missing test data " + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes the dictionary to the file, replacing what was there.
inline void write_dictionary(const std::string& path)
{
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot create " + path);
  }
  char* error = nullptr;
  const int result =
      sqlite3_exec(db, read_data_file("dictionary.sql").c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (result != SQLITE_OK)
    throw std::runtime_error("dictionary.sql: " + message);
}

// The parts of a list joined by the separator; an empty text has none.
inline std::vector<std::string> split_list(const std::string& text, char separator = '|')
{
  std::vector<std::string> parts;
  if (text.empty())
    return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return parts;
    start = end + 1;
  }
}

struct Search_case {
  std::string label;
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> filters; // in the order they are added
  std::string text;
  std::vector<std::string> names;
};

struct Expected {
  std::vector<Search_case> searches;
  std::vector<std::string> keywords;
  std::vector<std::string> categories;
  std::vector<std::string> classes;
};

inline Expected expected()
{
  Expected result;
  std::istringstream lines(read_data_file("dictionary_expected.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::vector<std::string> fields = split_list(line, '\t');
    if (fields.size() == 2) {
      auto& target = fields[0] == "keywords"   ? result.keywords
                     : fields[0] == "CATEGORY" ? result.categories
                                               : result.classes;
      target = split_list(fields[1]);
      continue;
    }
    if (fields.size() != 5)
      throw std::runtime_error("dictionary_expected.txt: bad line " + line);
    Search_case c{fields[0], split_list(fields[1]), {}, fields[3], split_list(fields[4])};
    for (const auto& filter : split_list(fields[2])) {
      const auto equals = filter.find('=');
      c.filters.emplace_back(filter.substr(0, equals), filter.substr(equals + 1));
    }
    result.searches.push_back(std::move(c));
  }
  return result;
}

} // namespace dictionary_test
