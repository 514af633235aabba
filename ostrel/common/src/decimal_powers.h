// Powers of ten as exact 64-bit integers, shared by the number readers and
// writers (10^0 .. 10^19, every power that fits).
#pragma once

#include <array>
#include <cstdint>

namespace Wexo_ostrel {
namespace Common {

inline constexpr std::array<std::uint64_t, 20> decimal_powers = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

} // namespace Common
} // namespace Wexo_ostrel
