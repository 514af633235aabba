// VLInt64: magnitudes in unsigned arithmetic, so that every int64 (the
// lowest included) has an encoding and decoding never overflows.
#include "encodings/vl_int64.h"

#include "geometry/byte_buffer.h"

namespace Wexo_ostrel {
namespace Geometry {

void VLInt64::Compress(std::int64_t value, std::vector<unsigned char>& out)
{
  if (value == 0) {
    out.push_back(0x00);
    return;
  }
  const unsigned char sign = value < 0 ? 0x40 : 0x00;
  std::uint64_t m =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // For -100 the magnitude 100 needs more than six bits: the first byte is 0x80 | 0x40 | 36 =
  // 0xE4, and the remaining 100 >> 6 = 1 follows as 0x01.
  out.push_back(static_cast<unsigned char>((m >= 64 ? 0x80 : 0x00) | sign | (m & 0x3f)));
  m >>= 6;
  while (m != 0) {
    out.push_back(static_cast<unsigned char>(m < 128 ? m : ((m & 0x7f) | 0x80)));
    m >>= 7;
  }
}

std::int64_t VLInt64::Expand(const Byte_buffer& buffer, int& position)
{
  int p = position;
  const unsigned char first = buffer.read_byte(p);
  std::uint64_t value = first & 0x3f;
  unsigned shift = 6;
  unsigned char byte = first;
  while (byte & 0x80) {
    byte = buffer.read_byte(++p);
    // Shifting a 64-bit value by 64 or more is undefined, so later groups are read but not stored.
    if (shift < 64) {
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      shift += 7;
    }
  }
  // Set only after the last byte was read, so a read that throws leaves the caller's position
  // unchanged.
  position = p + 1;
  if (first & 0x40)
    value = 0 - value;
  return static_cast<std::int64_t>(value);
}

} // namespace Geometry
} // namespace Wexo_ostrel
