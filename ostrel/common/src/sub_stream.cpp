// Sub_stream: seeks stop at the window's end and are refused before its
// start, so that a reader of an embedded file never reads its neighbours'
// bytes.
#include "common/sub_stream.h"

#include <algorithm>
#include <climits>

namespace Wexo_ostrel {
namespace Common {

Sub_stream::Sub_stream(Stream* stream, std::int64_t start, std::int64_t length, bool owns)
    : stream_(stream), owns_(owns), start_(std::max<std::int64_t>(start, 0)),
      length_(std::max<std::int64_t>(length, 0))
{
  if (stream_ != nullptr)
    stream_->seek(start_, seek_begin);
}

Sub_stream::~Sub_stream()
{
  if (owns_)
    delete stream_;
}

std::int64_t Sub_stream::position() const
{
  return stream_ != nullptr ? stream_->position() - start_ : -1;
}

std::int64_t Sub_stream::seek(std::int64_t offset, Seek_origin origin)
{
  if (stream_ == nullptr)
    return -1;
  std::int64_t target = 0;
  switch (origin) {
  case seek_begin:
    // A target before the window's start is refused, not clamped.
    if (offset < 0)
      return -1;
    target = std::min(offset, length_);
    break;
  case seek_current: {
    const std::int64_t current = position();
    if (current < 0 || offset < -current)
      return -1;
    target = current + std::min(offset, length_ - current);
    break;
  }
  case seek_end:
    if (offset < 0)
      return -1;
    target = length_ - std::min(offset, length_);
    break;
  default:
    return position();
  }
  if (stream_->seek(start_ + target, seek_begin) < 0)
    return -1;
  return position();
}

int Sub_stream::read_data(void* buffer, int count)
{
  if (stream_ == nullptr || count <= 0)
    return 0;
  const std::int64_t current = position();
  if (current < 0 || current >= length_)
    return 0;
  const std::int64_t left = length_ - current;
  return stream_->read_data(buffer, static_cast<int>(std::min<std::int64_t>(count, left)));
}

} // namespace Common
} // namespace Wexo_ostrel
