// The byte source every index reader works on: a plain file, a chain of
// directory blocks or one item of the compound index file. Reads are
// counted: a reader that needs n bytes compares what it got.
#pragma once

#include "geocoding/geocode_exceptions.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

class Input_stream {
public:
  virtual ~Input_stream() = default;
  // Copies up to count bytes into buffer and returns how many were copied;
  // -1 on a closed stream that has no position (see each class).
  virtual int read(void* buffer, unsigned int count) = 0;
  virtual void set_position(long long position) = 0;
  virtual long long get_position() = 0;
  virtual void close() = 0;
  virtual bool is_open() = 0;
  virtual bool is_eof() = 0;
  // The length in bytes when the stream knows it, else -1. Readers use it
  // to refuse counts that promise more than the stream holds.
  virtual long long size() { return -1; }

  // For readers that need every byte they ask for: a stream that ends
  // first means a truncated or malformed file, not a partly filled buffer.
  void read_exact(void* buffer, unsigned int count)
  {
    const int got = read(buffer, count);
    if (got < 0 || static_cast<unsigned int>(got) != count)
      throw Unsupported_file_format_exception("", Common::component_geocoding);
  }
};

using Input_stream_ptr = std::shared_ptr<Input_stream>;

} // namespace Geocoding
} // namespace Wexo_ostrel
