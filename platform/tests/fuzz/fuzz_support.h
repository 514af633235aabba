// What the image reader harnesses share: a check that stops the run where
// the fuzzer sees it, and bitmap comparison.
#pragma once

#include "platform/sk_bitmap.h"

#include <cstdlib>
#include <cstring>

namespace fuzz_support {

inline void check(bool condition)
{
  if (!condition)
    std::abort();
}

inline bool same_pixels(const SkBitmap& a, const SkBitmap& b)
{
  if (a.width() != b.width() || a.height() != b.height())
    return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.getAddr32(0, y), b.getAddr32(0, y), std::size_t(a.width()) * 4) != 0)
      return false;
  return true;
}

} // namespace fuzz_support
