// The compound file's own tables are one byte sequence spread over a chain
// of 4096-byte blocks, each followed by a 64-bit link to the next. This
// stream reads that sequence as if the blocks were back to back.
//
// A damaged file cannot make it loop or read far: a link that comes back to
// a block already read ends the chain, and so does a total beyond the
// limit given (the owner passes the file size, which a valid directory
// never exceeds). A read then comes back short, which the owner refuses.
#pragma once

#include "storage/input_stream.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Blocked_input_stream : public Input_stream {
public:
  // Reads the first block at the source's current position.
  Blocked_input_stream(Input_stream_ptr source, int block_size, long long total_limit = -1);

  // Returns the bytes copied: count, or fewer when the chain ended first;
  // -1 when closed.
  int read(void* buffer, unsigned int count) override;
  void set_position(long long) override {}
  long long get_position() override { return -1; }
  void close() override;
  bool is_open() override { return !buffer_.empty(); }
  bool is_eof() override { return false; }

private:
  bool load_block_(long long offset);
  bool load_next_block_();

  Input_stream_ptr source_;
  int block_size_;
  long long total_limit_;
  long long total_loaded_ = 0;
  std::vector<unsigned char> buffer_;
  int offset_ = 0;
  int valid_ = 0; // bytes of the current block the file really holds
  bool ended_ = false;
  std::unordered_set<long long> visited_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
