// Letter-case-blind comparison of names and keywords: by upper-casing each
// character with the global locale's classification, or, for the ASCII
// keys of messages, whatever the locale.
#pragma once

#include <cstddef>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

bool equal_ignoring_case(const std::string& a, const std::string& b);

// Only 'a'..'z' fold, onto 'A'..'Z'. Inline: message handling runs it for
// every property of every message.
inline bool equal_ascii_ignoring_case(const std::string& text, const char* name)
{
  const std::size_t length = std::char_traits<char>::length(name);
  if (text.size() != length)
    return false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (a == b)
      continue;
    const unsigned char upper_a =
        (a >= 'a' && a <= 'z') ? static_cast<unsigned char>(a - 'a' + 'A') : a;
    const unsigned char upper_b =
        (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 'a' + 'A') : b;
    if (upper_a != upper_b)
      return false;
  }
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
