// Reading the committed outputs of the Python models in tools/: gzipped,
// tab-separated lines of UTF-8 text with '#' header lines, each output
// opening with the model's case mapping, so that a mapping the two sides
// disagree on is reported as such rather than as a wrong answer further on.
#pragma once

#include "common/string_utils.h"
#include "geocoding/character_tables.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace model_output {

// The lines of the named file in data/, without header lines.
inline std::vector<std::string> gz_lines(const std::string& name)
{
  std::vector<std::string> lines;
  gzFile file = gzopen(index_test::data_path(name).c_str(), "rb");
  EXPECT_NE(nullptr, file) << name;
  if (file == nullptr)
    return lines;
  std::string text;
  char buffer[65536];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  gzclose(file);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  return lines;
}

inline std::vector<std::string> fields(const std::string& line)
{
  std::vector<std::string> out;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find('\t', begin);
    out.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos)
      return out;
    begin = end + 1;
  }
}

inline std::uint32_t hex(const std::string& text)
{
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

inline std::string utf8(const std::wstring& text)
{
  std::string out;
  Wexo_ostrel::Common::String_utils::wstring_to_string(text, out);
  return out;
}

// Checks the line "C", then code:upper:lower in hexadecimal per character.
inline void check_case_mapping(const std::string& line)
{
  const std::vector<std::string> entries = fields(line);
  ASSERT_EQ("C", entries[0]);
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    const std::size_t a = e.find(':'), b = e.find(':', a + 1);
    const std::uint32_t c = hex(e.substr(0, a)), u = hex(e.substr(a + 1, b - a - 1)),
                        l = hex(e.substr(b + 1));
    EXPECT_EQ(u, Wexo_ostrel::Geocoding::upper_case(c)) << std::hex << c;
    EXPECT_EQ(l, Wexo_ostrel::Geocoding::lower_case(c)) << std::hex << c;
  }
}

} // namespace model_output
