// The byte packing and the hash of the 128-bit value. The hash mixes every
// word (a digest's words are all equally random, but hand-made keys such as
// (1, 0, 0, 0) and (0, 1, 0, 0) must not collide).
#include "common/fixed_128.h"

namespace Wexo_ostrel {
namespace Common {

Fixed_128 Fixed_128::from_bytes(const std::array<std::uint8_t, 16>& bytes)
{
  Fixed_128 value;
  for (std::size_t w = 0; w < 4; ++w) {
    value.words[w] = static_cast<std::uint32_t>(bytes[4 * w]) |
                     static_cast<std::uint32_t>(bytes[4 * w + 1]) << 8 |
                     static_cast<std::uint32_t>(bytes[4 * w + 2]) << 16 |
                     static_cast<std::uint32_t>(bytes[4 * w + 3]) << 24;
  }
  return value;
}

std::size_t Fixed_128::hash() const
{
  // 64-bit FNV-1a over the words, then a final avalanche (splitmix64).
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint32_t word : words) {
    h ^= word;
    h *= 1099511628211ull;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return static_cast<std::size_t>(h);
}

} // namespace Common
} // namespace Wexo_ostrel
