// The 48-bit linear congruential generator of the C library's lrand48
// (X' = 0x5DEECE66D·X + 0xB mod 2^48, each draw X' >> 17), held by the
// object that uses it: the process-wide lrand48 is unseeded here, shared
// by every thread and not safe to call from several at once, so drawings
// that use it change on every redraw and race each other.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Rand48 {
public:
  // As srand48(seed): the seed's low 32 bits above 0x330E.
  explicit Rand48(std::uint32_t seed = 0) { seed_with(seed); }
  void seed_with(std::uint32_t seed) { x_ = (static_cast<std::uint64_t>(seed) << 16) | 0x330E; }

  // A non-negative 31-bit integer, as lrand48.
  std::int32_t next()
  {
    x_ = (0x5DEECE66DULL * x_ + 0xB) & ((1ULL << 48) - 1);
    return static_cast<std::int32_t>(x_ >> 17);
  }

private:
  std::uint64_t x_ = 0;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
