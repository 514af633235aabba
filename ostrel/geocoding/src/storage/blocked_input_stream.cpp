// Blocked_input_stream: the directory chain of the compound file.
#include "storage/blocked_input_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

Blocked_input_stream::Blocked_input_stream(Input_stream_ptr source, int block_size,
                                           long long total_limit)
    : source_(std::move(source)), block_size_(block_size), total_limit_(total_limit)
{
  if (block_size_ <= 0 || !source_)
    return;
  buffer_.assign(static_cast<std::size_t>(block_size_), 0);
  long long start = source_->get_position();
  visited_.insert(start);
  int got = source_->read(buffer_.data(), static_cast<unsigned int>(block_size_));
  valid_ = std::max(got, 0);
  total_loaded_ = valid_;
}

bool Blocked_input_stream::load_next_block_()
{
  // The link lies right behind the block just read, where the source is
  // positioned now (a short block leaves nothing behind it to link with).
  if (valid_ < block_size_)
    return false;
  unsigned char raw[8] = {};
  if (source_->read(raw, 8) != 8)
    return false;
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | raw[i];
  long long link = static_cast<long long>(bits);
  if (link < 0)
    return false;
  return load_block_(link);
}

bool Blocked_input_stream::load_block_(long long offset)
{
  if (!visited_.insert(offset).second)
    return false; // a cycle: the chain would never end
  if (total_limit_ >= 0 && total_loaded_ >= total_limit_)
    return false;
  // Blocks usually follow each other: the source is moved only when not.
  if (source_->get_position() != offset)
    source_->set_position(offset);
  int got = source_->read(buffer_.data(), static_cast<unsigned int>(block_size_));
  valid_ = std::max(got, 0);
  total_loaded_ += valid_;
  offset_ = 0;
  return valid_ > 0;
}

int Blocked_input_stream::read(void* buffer, unsigned int count)
{
  if (buffer_.empty())
    return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  unsigned int copied = 0;
  while (copied < count) {
    if (offset_ >= valid_) {
      if (ended_ || !load_next_block_()) {
        ended_ = true; // nothing more will come
        break;
      }
    }
    unsigned int chunk =
        std::min<unsigned int>(static_cast<unsigned int>(valid_ - offset_), count - copied);
    std::memcpy(out + copied, buffer_.data() + offset_, chunk);
    offset_ += static_cast<int>(chunk);
    copied += chunk;
  }
  return static_cast<int>(copied);
}

void Blocked_input_stream::close()
{
  buffer_.clear();
  buffer_.shrink_to_fit();
  source_.reset();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
