// A byte stream over a memory buffer: a caller's buffer (read-only or
// writable, not owned, fixed size) or an owned buffer that grows in granules.
// Offsets and counts are checked against the buffer: a read never passes the
// end of the data and a seek never leaves the buffer.
#pragma once

#include "common/stream.h"

#include <memory>

namespace Wexo_ostrel {
namespace Common {

class Memory_stream : public Stream {
public:
  // Read-only over the caller's bytes. A negative size means the length is
  // unknown: reads then take what the caller asks, the caller knowing the
  // buffer's size.
  Memory_stream(const void* data, int size);
  // Writable over the caller's buffer; it cannot grow.
  Memory_stream(void* buffer, int size, bool writable);
  // An owned, growable, writable buffer. The granule is rounded up to a power
  // of two of at least 4; a granule of 0 or less means it cannot grow.
  Memory_stream(int initial_capacity, int growth_granule);

  // True when the capacity is (now) at least the given size.
  bool reserve(int capacity);
  int capacity() const { return capacity_; }

  bool is_writable() const override { return writable_; }
  std::int64_t seek(std::int64_t offset, Seek_origin origin) override;
  std::int64_t position() const override { return position_; }
  std::int64_t length() const override { return length_ < 0 ? 0 : length_; }
  int read_data(void* buffer, int count) override;
  int write_data(const void* data, int count) override;

private:
  int granule_ = 0;
  std::unique_ptr<unsigned char[]> owned_;
  unsigned char* buffer_ = nullptr;
  int position_ = 0;
  int length_ = 0;
  int capacity_ = 0;
  bool writable_ = false;
};

} // namespace Common
} // namespace Wexo_ostrel
