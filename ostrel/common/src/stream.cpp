// The stream base: the variable-length integer encoding shared by every
// stream kind (seven bits a byte, high bit set on all but the last; signed
// values carry their sign in the first byte, beside six bits of magnitude).
#include "common/stream.h"

namespace Wexo_ostrel {
namespace Common {

namespace {

std::uint32_t magnitude(std::int32_t value)
{
  // As unsigned, so that the smallest int has magnitude 2^31.
  return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

} // namespace

int Stream::write_compressed(std::uint32_t value)
{
  for (;;) {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0)
      byte |= 0x80;
    const int written = write_data(&byte, 1);
    if (written == 0 || value == 0)
      return written;
  }
}

int Stream::write_compressed(std::int32_t value)
{
  std::uint32_t m = magnitude(value);
  std::uint8_t byte = m & 0x3F;
  if (value < 0)
    byte |= 0x40;
  m >>= 6;
  if (m != 0)
    byte |= 0x80;
  const int written = write_data(&byte, 1);
  if (written == 0 || m == 0)
    return written;
  return write_compressed(m);
}

bool Stream::read_compressed(std::uint32_t& value)
{
  value = 0;
  for (int shift = 0;; shift += 7) {
    std::uint8_t byte = 0;
    if (read_data(&byte, 1) != 1)
      return false;
    // Groups beyond 32 bits are dropped.
    if (shift < 32)
      value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0)
      return true;
  }
}

bool Stream::read_compressed(std::int32_t& value)
{
  value = 0;
  std::uint8_t first = 0;
  if (read_data(&first, 1) != 1)
    return false;
  std::uint32_t m = first & 0x3F;
  const bool negative = (first & 0x40) != 0;
  bool complete = true;
  if ((first & 0x80) != 0) {
    std::uint32_t rest = 0;
    complete = read_compressed(rest);
    m |= rest << 6;
  }
  value = static_cast<std::int32_t>(negative ? 0u - m : m);
  return complete;
}

int Stream::get_compressed_size(std::int32_t value)
{
  int size = 1;
  for (std::uint32_t m = magnitude(value) >> 6; m != 0; m >>= 7)
    ++size;
  return size;
}

} // namespace Common
} // namespace Wexo_ostrel
