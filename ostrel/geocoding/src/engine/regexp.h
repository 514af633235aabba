// The compiled form of a back-quoted terminal of a locator grammar: the
// engine's own small pattern language (literal characters, "." for any
// character, "+" for one or more of the previous element, "[...]" classes
// and a closing "$"), kept as a list of elements for the parser to walk.
#pragma once

#include "engine/charset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Regexp {
public:
  enum Kind : std::uint8_t { end = 0, any = 1, repeat = 2, character = 3, character_class = 4 };

  struct Element {
    Kind kind;
    // The character of a character element, the position in charsets() of
    // a class element, 0 otherwise.
    std::uint32_t value;
  };

  // Compiles the pattern up to its first zero character. Throws
  // std::invalid_argument for a malformed pattern. The number is kept by
  // the file format and changes nothing.
  Regexp(const std::wstring& pattern, unsigned flags);

  const std::vector<Element>& elements() const { return elements_; }
  const std::vector<Charset>& charsets() const { return charsets_; }

private:
  std::vector<Element> elements_;
  std::vector<Charset> charsets_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
