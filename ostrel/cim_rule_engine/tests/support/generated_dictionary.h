// The generated dictionaries of the tests (make_dictionary.py, written by
// the build into its folder) copied into a scratch folder under a
// standard's file name, and the cases of generated_expected.txt that
// make_expected.py decided for them.
#pragma once

#include "../dictionary_fixture.h"
#include "test_data_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef GENERATED_DICTIONARY_DIR
#error "GENERATED_DICTIONARY_DIR must name the build folder of the generated dictionaries"
#endif

namespace dictionary_test {

// A scratch folder holding copies of the generated files; removed with it.
class Scratch_dictionaries {
public:
  Scratch_dictionaries()
      : folder_(std::filesystem::temp_directory_path() /
                ("gavlin_generated_dictionary_" + std::to_string(::getpid()) + "_" +
                 std::to_string(next_++)))
  {
    std::filesystem::create_directories(folder_);
  }
  ~Scratch_dictionaries() { std::filesystem::remove_all(folder_); }
  Scratch_dictionaries(const Scratch_dictionaries&) = delete;
  Scratch_dictionaries& operator=(const Scratch_dictionaries&) = delete;

  // The generated file of the kind ("dictionary", "noversion") as the
  // named file ("mil2525c.dat") of the folder; its path.
  std::string copy(const std::string& kind, const std::string& file_name) const
  {
    const auto target = folder_ / file_name;
    std::filesystem::copy_file(std::filesystem::path(GENERATED_DICTIONARY_DIR) / (kind + ".dat"),
                               target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
  }
  std::string path(const std::string& file_name) const { return (folder_ / file_name).string(); }

private:
  static inline int next_ = 0;
  std::filesystem::path folder_;
};

inline std::string file_bytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Generated_case {
  std::string kind; // "search", "page", "top"
  std::string label;
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> filters; // in the order they are added
  std::string text;
  int start = 0;
  int count = 0;
  bool answer = false;
  std::vector<std::string> names; // or keywords, for "top"
};

struct Generated_expected {
  std::vector<Generated_case> cases;
  std::vector<std::string> all_keywords;
  std::vector<std::string> categories;
  std::vector<std::string> classes;
};

inline Generated_expected generated_expected()
{
  Generated_expected result;
  std::istringstream lines(read_data_file("generated_expected.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto f = split_list(line, '\t');
    if (f.size() == 2) {
      auto& target = f[0] == "all"        ? result.all_keywords
                     : f[0] == "CATEGORY" ? result.categories
                                          : result.classes;
      target = split_list(f[1]);
      continue;
    }
    Generated_case c;
    c.kind = f.at(0);
    c.label = f.at(1);
    c.keywords = split_list(f.at(2));
    for (const auto& filter : split_list(f.at(3))) {
      const auto equals = filter.find('=');
      c.filters.emplace_back(filter.substr(0, equals), filter.substr(equals + 1));
    }
    if (c.kind == "search" && f.size() == 6) {
      c.text = f[4];
      c.names = split_list(f[5]);
    } else if (c.kind == "page" && f.size() == 9) {
      c.text = f[4];
      c.start = std::stoi(f[5]);
      c.count = std::stoi(f[6]);
      c.answer = f[7] == "true";
      c.names = split_list(f[8]);
    } else if (c.kind == "top" && f.size() == 7) {
      c.start = std::stoi(f[4]);
      c.count = std::stoi(f[5]);
      c.names = split_list(f[6]);
    } else {
      throw std::runtime_error("generated_expected.txt: bad line " + line);
    }
    result.cases.push_back(std::move(c));
  }
  return result;
}

} // namespace dictionary_test
