// A read-only window onto a byte range of another stream. Positions are
// relative to the window's start and stay inside the window.
#pragma once

#include "common/stream.h"

namespace Wexo_ostrel {
namespace Common {

class Sub_stream : public Stream {
public:
  // Positions the underlying stream at the window's start. With owns set,
  // the underlying stream is deleted with the window.
  Sub_stream(Stream* stream, std::int64_t start, std::int64_t length, bool owns);
  ~Sub_stream() override;

  bool is_writable() const override { return false; }
  std::int64_t seek(std::int64_t offset, Seek_origin origin) override;
  std::int64_t position() const override;
  std::int64_t length() const override { return length_; }
  int read_data(void* buffer, int count) override;
  int write_data(const void*, int) override { return 0; }

private:
  Stream* stream_;
  bool owns_;
  std::int64_t start_;
  std::int64_t length_;
};

} // namespace Common
} // namespace Wexo_ostrel
