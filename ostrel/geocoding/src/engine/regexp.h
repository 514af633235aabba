// The compiled form of a back-quoted terminal of a locator grammar: the
// engine's own small pattern language (literal characters, "." for any
// character, "+" for one or more of the previous element, "[...]" classes
// and a closing "$"), kept as a list of elements and matched against the
// start of the text the parser stands at.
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

  // Matches the pattern against the start of text (length characters):
  // the number of characters the match covers, or -1 when none. A match
  // may end before the text does; an end element matches only where the
  // text ends. Repetitions take as many characters as they can and give
  // them back one by one until the rest of the pattern matches.
  long match(const wchar_t* text, std::size_t length) const;

private:
  // One step of matching: an element that stands for one character (or
  // the end), and whether a repetition follows it.
  struct Atom {
    std::size_t element;
    bool repeated;
  };

  bool accepts_(const Element& element, wchar_t c) const;

  std::vector<Element> elements_;
  std::vector<Charset> charsets_;
  std::vector<Atom> atoms_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
