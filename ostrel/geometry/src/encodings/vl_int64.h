// The signed variable-length integers of the compressed shape blob: small
// magnitudes, such as the deltas between neighbouring grid vertices, take
// one byte. The first byte holds the sign and six bits, every further byte
// seven more, lowest group first.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Byte_buffer;

class VLInt64 {
public:
  VLInt64() = delete;

  // Appends the encoding of value to out.
  static void Compress(std::int64_t value, std::vector<unsigned char>& out);
  // Decodes the integer starting at position and leaves position on the
  // byte after it. Any continuation length is accepted; bits beyond the
  // 64th are dropped. An encoding that runs past the buffer's end raises
  // Out_of_range_exception.
  static std::int64_t Expand(const Byte_buffer& buffer, int& position);
};

} // namespace Geometry
} // namespace Wexo_ostrel
