// A 128-bit value held as four 32-bit words. Glyph atlases key their glyphs
// by the digest of what was drawn, and both hashed and ordered containers
// need that key, so the value carries a hash functor and a strict order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Wexo_ostrel {
namespace Common {

struct Fixed_128 {
  std::array<std::uint32_t, 4> words{};

  constexpr Fixed_128() = default;
  constexpr Fixed_128(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3)
      : words{{w0, w1, w2, w3}}
  {
  }

  // Packs 16 bytes little-endian per word (bytes 0..3 make word 0), so an
  // MD5 digest becomes a key without depending on the host's byte order.
  static Fixed_128 from_bytes(const std::array<std::uint8_t, 16>& bytes);

  friend bool operator==(const Fixed_128& a, const Fixed_128& b) { return a.words == b.words; }
  friend bool operator!=(const Fixed_128& a, const Fixed_128& b) { return !(a == b); }
  // Word 0 is the most significant.
  friend bool operator<(const Fixed_128& a, const Fixed_128& b) { return a.words < b.words; }

  std::size_t hash() const;

  struct Hash {
    std::size_t operator()(const Fixed_128& value) const { return value.hash(); }
  };
  struct Less {
    bool operator()(const Fixed_128& a, const Fixed_128& b) const { return a < b; }
  };
};

} // namespace Common
} // namespace Wexo_ostrel

namespace std {
template <>
struct hash<Wexo_ostrel::Common::Fixed_128> {
  size_t operator()(const Wexo_ostrel::Common::Fixed_128& value) const { return value.hash(); }
};
} // namespace std
