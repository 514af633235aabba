// Filling a parser input from a field's text.
#include "engine/parser_input.h"

#include <cwctype>

namespace Wexo_ostrel {
namespace Geocoding {

void Parser_input::set(const wchar_t* text, bool trim)
{
  const wchar_t* begin = text;
  const wchar_t* end = text;
  while (*end != 0)
    ++end;
  if (trim) {
    while (end > begin && std::iswspace(static_cast<std::wint_t>(end[-1])))
      --end;
    while (begin < end && std::iswspace(static_cast<std::wint_t>(*begin)))
      ++begin;
  }
  // A copy first: the text may lie in this input's own block, which the
  // writing below moves and may reallocate.
  const std::wstring copy(begin, end);
  const auto length = static_cast<std::uint32_t>(copy.size());
  this->text.reserve(length + 1);
  this->text[0] = L' ';
  for (std::uint32_t i = 0; i < length; ++i)
    this->text[i + 1] = copy[i];
  this->text[length + 1] = 0;
  flags.reserve(length + 1);
  for (std::uint32_t i = 0; i <= length + 1; ++i)
    flags[i] = 0;
}

void Parser_input::reset()
{
  text[0] = 0;
  text[1] = 0;
  flags[0] = 0;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
