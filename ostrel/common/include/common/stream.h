// A minimal random-access byte stream. Failures are reported by results
// (0 bytes, 0, -1), never by exceptions.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Common {

class Stream {
public:
  // From the end, a positive offset moves backwards: the target is
  // length - offset. Any other origin leaves the position where it is.
  enum Seek_origin { seek_begin = 0, seek_current = 1, seek_end = 2 };

  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  virtual bool is_writable() const = 0;
  // Returns the new position, or -1 on failure.
  virtual std::int64_t seek(std::int64_t offset, Seek_origin origin) = 0;
  virtual std::int64_t position() const = 0;
  virtual std::int64_t length() const = 0;
  // Returns the number of bytes read.
  virtual int read_data(void* buffer, int count) = 0;
  // Returns 1 when every byte was written, 0 on failure.
  virtual int write_data(const void* data, int count) = 0;

  // Variable-length integers, least significant group first. Unsigned: 7
  // bits a byte, bit 7 set when another byte follows. Signed: sign and
  // magnitude, the first byte carrying 6 bits and the sign in bit 6.
  // Writing returns 1, or the 0 of the first byte that failed; reading
  // returns false when a byte is missing (the value then holds what was read).
  int write_compressed(std::uint32_t value);
  int write_compressed(std::int32_t value);
  bool read_compressed(std::uint32_t& value);
  bool read_compressed(std::int32_t& value);
  // Bytes taken by the signed form.
  static int get_compressed_size(std::int32_t value);
};

} // namespace Common
} // namespace Wexo_ostrel
