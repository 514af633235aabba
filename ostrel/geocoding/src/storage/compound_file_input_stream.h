// One item of the compound file read as a stream. It holds one segment at a
// time and loads another only when bytes are taken from it, so memory per
// open item is one segment. Reads of whole segments go straight to the
// caller's buffer, in one file read for segments that lie back to back.
#pragma once

#include "storage/input_stream.h"
#include "storage/stream_factory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Compound_file_input_stream : public Input_stream,
                                   public std::enable_shared_from_this<Compound_file_input_stream> {
public:
  // buffer_bytes: the most bytes any segment of the item holds (at most
  // segment_size; the storage knows it from its checked tables).
  Compound_file_input_stream(int fid, int segment_size, std::shared_ptr<Storage_ex> storage,
                             int buffer_bytes = -1);

  // min(count, size - position) bytes; 0 at the end, -1 when closed.
  int read(void* buffer, unsigned int count) override;
  // Ignored when closed or outside 0 ... size (size itself is accepted).
  void set_position(long long position) override;
  long long get_position() override { return fid_ >= 0 ? position_ : -1; }
  void close() override;
  bool is_open() override { return fid_ >= 0; }
  bool is_eof() override { return fid_ < 0 || position_ >= size_; }

  long long size() override { return fid_ >= 0 ? size_ : -1; }

private:
  void hold_segment_();

  int fid_;
  std::shared_ptr<Storage_ex> storage_;
  std::vector<unsigned char> segment_;
  int segment_size_;
  int offset_ = 0;
  long long segment_held_ = -1;
  long long size_ = 0;
  long long position_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
