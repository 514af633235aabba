// Compound_file_input_stream: positions map to (segment, offset) pairs.
#include "storage/compound_file_input_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

Compound_file_input_stream::Compound_file_input_stream(int fid, int segment_size,
                                                       std::shared_ptr<Storage_ex> storage,
                                                       int buffer_bytes)
    : fid_(fid), storage_(std::move(storage)), segment_size_(segment_size)
{
  if (!storage_ || segment_size_ <= 0 ||
      !storage_->describe_file_by_id(fid_, nullptr, &size_, nullptr)) {
    close();
    return;
  }
  int bytes = buffer_bytes < 0 ? segment_size_ : std::min(buffer_bytes, segment_size_);
  segment_.assign(static_cast<std::size_t>(std::max(bytes, 1)), 0);
  set_position(0);
}

void Compound_file_input_stream::set_position(long long position)
{
  if (fid_ < 0 || position < 0 || position > size_)
    return;
  position_ = position;
  offset_ = static_cast<int>(position % segment_size_);
}

void Compound_file_input_stream::hold_segment_()
{
  // Segments are loaded when bytes are taken from them, not when the
  // position moves, so that a long read that goes around the buffer does
  // not load a segment it never uses.
  long long segment = position_ / segment_size_;
  if (segment != segment_held_) {
    if (segment <= INT_MAX)
      storage_->read_segment(fid_, static_cast<int>(segment), segment_.data());
    segment_held_ = segment;
  }
}

int Compound_file_input_stream::read(void* buffer, unsigned int count)
{
  if (fid_ < 0)
    return -1;
  // The common read of a bit stream: a few bytes inside the segment that
  // is already held, without reaching its end.
  if (position_ - offset_ == segment_held_ * segment_size_ && count <= size_ - position_ &&
      offset_ + static_cast<long long>(count) < segment_size_ &&
      offset_ + static_cast<std::size_t>(count) <= segment_.size()) {
    // A word of the bit stream is copied without a library call.
    if (count == 4)
      std::memcpy(buffer, segment_.data() + offset_, 4);
    else
      std::memcpy(buffer, segment_.data() + offset_, count);
    position_ += count;
    offset_ += static_cast<int>(count);
    return static_cast<int>(count);
  }
  long long left = size_ - position_;
  long long total = std::min<long long>(count, left);
  if (total <= 0)
    return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  long long done = 0;
  while (done < total) {
    if (offset_ == 0 && total - done >= segment_size_) {
      long long direct = storage_->read_span(fid_, position_, total - done, out + done);
      if (direct > 0) {
        done += direct;
        set_position(position_ + direct);
        continue;
      }
    }
    hold_segment_();
    long long chunk = std::min<long long>(segment_size_ - offset_, total - done);
    // Bytes of the item always lie inside the stored part of their segment
    // (the storage checked that when it opened), so the buffer holds them;
    // a storage that did not check gets zeros rather than a read outside.
    long long held = static_cast<long long>(segment_.size()) - offset_;
    if (chunk > held) {
      std::memset(out + done, 0, static_cast<std::size_t>(total - done));
      set_position(position_ + (total - done));
      break;
    }
    std::memcpy(out + done, segment_.data() + offset_, static_cast<std::size_t>(chunk));
    done += chunk;
    set_position(position_ + chunk);
  }
  return static_cast<int>(total);
}

void Compound_file_input_stream::close()
{
  segment_.clear();
  segment_.shrink_to_fit();
  storage_.reset();
  fid_ = -1;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
