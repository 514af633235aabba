// MD5, written out as the RFC 1321 rounds, so that the engine needs no
// cryptographic library for content digests.
#include "common/md5.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Per-step left rotations and sine-derived constants of the four rounds.
constexpr std::uint32_t shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t rotate_left(std::uint32_t x, std::uint32_t n)
{
  // n must lie in 1 to 31, since a shift by 32 is undefined for a 32-bit value; the table above
  // stays within 4 to 23.
  return (x << n) | (x >> (32 - n));
}

} // namespace

void MD5::init_()
{
  state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  bit_count_ = 0;
  buffer_.fill(0);
}

void MD5::process_block_(const std::uint8_t* block)
{
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Assembled byte by byte as little-endian, so the host's byte order does not matter: 01 02 03
    // 04 gives 0x04030201.
    m[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
           (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round visits all 16 words in its own order; here steps 16, 17 and 18 read words 1, 6
      // and 11.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The sums wrap modulo 2^32, as the algorithm requires. The new value is computed before the
    // four variables shift along, because it needs the old a and b.
    const std::uint32_t next = b + rotate_left(a + f + sines[i] + m[g], shifts[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Added to the previous state rather than replacing it, which chains each block to those before
  // it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void MD5::append_chunk_(const void* data, std::size_t count)
{
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The fill level of buffer_ is derived from the bit count, so it must be read before count is
  // added. After 100 bytes, 36 are waiting; a further 30 complete the block with 28 and leave 2.
  std::size_t used = static_cast<std::size_t>((bit_count_ / 8) % 64);
  bit_count_ += static_cast<std::uint64_t>(count) * 8;
  if (used > 0) {
    const std::size_t take = std::min(count, 64 - used);
    std::memcpy(buffer_.data() + used, bytes, take);
    bytes += take;
    count -= take;
    used += take;
    if (used < 64)
      return;
    process_block_(buffer_.data());
  }
  for (; count >= 64; count -= 64, bytes += 64)
    process_block_(bytes);
  // buffer_ holds nothing pending at this point, so the tail goes to its start.
  if (count > 0)
    std::memcpy(buffer_.data(), bytes, count);
}

MD5::Digest MD5::finalize()
{
  // Saved first, because appending the padding also advances bit_count_.
  const std::uint64_t bits = bit_count_;
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i)
    length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  static const std::uint8_t padding[64] = {0x80};
  const std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
  // Pads to 56 bytes modulo 64, leaving room for the 8-byte length. With 10 bytes used it adds 46;
  // with 60 used it adds 60, spilling into another block. At least one byte is added, the 0x80
  // marker.
  append_chunk_(padding, used < 56 ? 56 - used : 120 - used);
  append_chunk_(length, 8);
  Digest digest;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      digest.bytes[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));
  }
  // The object is ready for a new message after this.
  init_();
  return digest;
}

std::string MD5::Digest::to_string() const
{
  static const char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (const std::uint8_t b : bytes) {
    text.push_back(hex[b >> 4]);
    text.push_back(hex[b & 15]);
  }
  return text;
}

} // namespace Common
} // namespace Wexo_ostrel
