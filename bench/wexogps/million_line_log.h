// The benchmarks' log: the tests' drive repeated to a million lines, made
// once per process.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace wexogps_bench {

constexpr std::size_t log_lines = 1000000;

inline const std::string& million_line_log()
{
  static const std::string log = [] {
    std::ifstream file(WEXOGPS_BENCH_LOG, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string drive = content.str();
    std::size_t lines_per_copy = 0;
    for (char c : drive)
      lines_per_copy += c == '\n';
    std::string text;
    if (lines_per_copy == 0)
      return text;
    text.reserve(drive.size() * (log_lines / lines_per_copy + 1));
    for (std::size_t lines = 0; lines < log_lines; lines += lines_per_copy)
      text += drive;
    return text;
  }();
  return log;
}

} // namespace wexogps_bench
