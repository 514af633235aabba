// The engine's case-insensitive comparison of zero-terminated texts, narrow
// or wide in any pairing. Only characters that differ are upper-cased, so
// equal runs cost one compare each; ASCII goes through the engine's own
// table and only larger codes reach the fixed wide-character mapping.
#pragma once

#include "geocoding/character_tables.h"

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

namespace Gc_stricmp_detail {

template <typename C>
inline const C* chars(const std::basic_string<C>& s)
{
  return s.c_str();
}
template <typename C>
inline const C* chars(const C* s)
{
  return s;
}

// A narrow byte of 128 or more stands for that code, not for a negative char.
inline std::uint32_t code(char c)
{
  return static_cast<unsigned char>(c);
}
inline std::uint32_t code(wchar_t c)
{
  return static_cast<std::uint32_t>(c);
}

} // namespace Gc_stricmp_detail

// Negative, zero or positive as the first text sorts before, with or after
// the second, ignoring case. A text that ends first compares as its zero.
template <typename A, typename B>
int gc_stricmp(const A& a, const B& b)
{
  using namespace Gc_stricmp_detail;
  const auto* pa = chars(a);
  const auto* pb = chars(b);
  for (;; ++pa, ++pb) {
    const std::uint32_t ca = code(*pa);
    const std::uint32_t cb = code(*pb);
    if (ca != cb) {
      const std::uint32_t ua = upper_case(ca);
      const std::uint32_t ub = upper_case(cb);
      if (ua != ub)
        return static_cast<int>(ua) - static_cast<int>(ub);
    }
    if (ca == 0)
      return 0;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
