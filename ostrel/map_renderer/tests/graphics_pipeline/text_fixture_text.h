// The text fixtures write their texts as code points in hexadecimal
// ("0628 0020"), so that the files show which characters a case holds;
// the tests lay them out as UTF-8.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace text_fixture {

// The fixtures' texts are in the basic plane.
inline std::string utf8(const std::string& hex)
{
  std::string s;
  std::stringstream ss(hex);
  for (std::string h; ss >> h;) {
    const auto c = std::uint32_t(std::stoul(h, nullptr, 16));
    if (c < 0x80) {
      s += char(c);
    } else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    } else {
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

} // namespace text_fixture
