// Compiling a grammar pattern, one character at a time.
#include "engine/regexp.h"

#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

Regexp::Regexp(const std::wstring& pattern, unsigned /*flags*/) {
  const std::wstring text(pattern.c_str());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    switch (c) {
    case '$':
      if (i + 1 < n)
        throw std::invalid_argument("Invalid regular expression: $ symbol can not be followed by any chracter");
      elements_.push_back({end, 0});
      break;
    case '\'':
      if (i + 1 == n)
        throw std::invalid_argument("Invalid regular expression: escape character at the end of the string");
      ++i;
      elements_.push_back({character, text[i] == L't' ? 9u : static_cast<std::uint32_t>(text[i])});
      break;
    case '+':
      if (i == 0) throw std::invalid_argument("Invalid regular expression: + symbol cannot start regular expression");
      elements_.push_back({repeat, 0});
      break;
    case '.':
      elements_.push_back({any, 0});
      break;
    case '[': {
      std::wstring members;
      std::size_t j = i + 1;
      for (; j < n && text[j] != L']'; ++j) {
        if (text[j] == L'\\') {
          if (j + 1 == n) throw std::invalid_argument("Invalid regular expression");
          ++j;
          members.push_back(text[j] == L't' ? L'\t' : text[j]);
        } else {
          members.push_back(text[j]);
        }
      }
      if (j == n) throw std::invalid_argument("Regular expression range is not closed");
      Charset set;
      set.initialize(members, false);
      charsets_.push_back(std::move(set));
      elements_.push_back({character_class, static_cast<std::uint32_t>(charsets_.size() - 1)});
      i = j;
      break;
    }
    default:
      elements_.push_back({character, c});
      break;
    }
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
