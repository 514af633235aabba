// Memory_stream: every offset and count is checked against the buffer in
// 64-bit arithmetic before it is used, so that a corrupt length read from a
// file cannot move a read or write outside the buffer.
#include "common/memory_stream.h"

#include "common/bits.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Common {

namespace {

// The growth granule as a power of two of at least 4; 0 when the buffer
// cannot grow.
int normalised_granule(int granule)
{
  if (granule < 1 || granule > INT_MAX - 3)
    return 0;
  const std::int64_t multiple_of_4 = (static_cast<std::int64_t>(granule) + 3) & ~std::int64_t{3};
  std::int64_t power = std::int64_t{1} << highest_bit(static_cast<std::int32_t>(multiple_of_4));
  if (power < multiple_of_4)
    power <<= 1;
  return power > INT_MAX ? 0 : static_cast<int>(power);
}

// size rounded up to a multiple of granule; -1 when that does not fit an int.
int round_up(std::int64_t size, int granule)
{
  const std::int64_t rounded = (size + granule - 1) / granule * granule;
  return rounded > INT_MAX ? -1 : static_cast<int>(rounded);
}

unsigned char* allocate(int size)
{
  // Zeroed, so that no byte of the buffer is ever undefined.
  return new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]();
}

} // namespace

Memory_stream::Memory_stream(const void* data, int size)
    : buffer_(static_cast<unsigned char*>(const_cast<void*>(data))), length_(size < 0 ? -1 : size),
      capacity_(size < 0 ? -1 : size)
{
}

Memory_stream::Memory_stream(void* buffer, int size, bool writable)
    : buffer_(static_cast<unsigned char*>(buffer)), length_(size < 0 ? -1 : size),
      capacity_(size < 0 ? -1 : size), writable_(writable)
{
}

Memory_stream::Memory_stream(int initial_capacity, int growth_granule)
    : granule_(normalised_granule(growth_granule)), writable_(true)
{
  int capacity = std::max(initial_capacity, 0);
  if (granule_ > 0 && capacity > 0)
    capacity = round_up(capacity, granule_);
  if (capacity > 0) {
    owned_.reset(allocate(capacity));
    buffer_ = owned_.get();
    capacity_ = buffer_ != nullptr ? capacity : 0;
  }
}

bool Memory_stream::reserve(int capacity)
{
  if (capacity_ >= capacity)
    return true;
  if (granule_ <= 0)
    return false;
  const int new_capacity = round_up(capacity, granule_);
  if (new_capacity < 0)
    return false;
  unsigned char* grown = allocate(new_capacity);
  if (grown == nullptr)
    return false;
  if (buffer_ != nullptr) {
    // The data so far, in whole 4-byte words as far as the old buffer goes.
    const int words = round_up(std::max(length_, 0), 4);
    std::memcpy(grown, buffer_, static_cast<std::size_t>(std::min(std::max(words, 0), capacity_)));
  }
  owned_.reset(grown);
  buffer_ = grown;
  capacity_ = new_capacity;
  return true;
}

std::int64_t Memory_stream::seek(std::int64_t offset, Seek_origin origin)
{
  if (offset == -1)
    return -1;
  // Offsets this large can only lead outside the buffer.
  if (offset > INT_MAX || offset < -static_cast<std::int64_t>(INT_MAX))
    return -1;
  std::int64_t target = position_;
  switch (origin) {
  case seek_begin:
    target = offset;
    break;
  case seek_current:
    target = position_ + offset;
    break;
  case seek_end:
    if (length_ < 0)
      return -1;
    target = std::max<std::int64_t>(length_ - offset, 0);
    break;
  default:
    return position_;
  }
  // Before the start or past the end of the data: refused, nothing moves.
  if (target < 0 || target > INT_MAX || (length_ >= 0 && target > length_))
    return -1;
  position_ = static_cast<int>(target);
  return position_;
}

int Memory_stream::read_data(void* buffer, int count)
{
  if (buffer_ == nullptr || count <= 0)
    return 0;
  int n = count;
  if (length_ >= 0)
    n = std::min(n, length_ - position_);
  else
    n = std::min(n, INT_MAX - position_);
  if (n <= 0)
    return 0;
  std::memcpy(buffer, buffer_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

int Memory_stream::write_data(const void* data, int count)
{
  if (!writable_ || count <= 0)
    return 0;
  const std::int64_t end = static_cast<std::int64_t>(position_) + count;
  if (end > INT_MAX || !reserve(static_cast<int>(end)) || buffer_ == nullptr)
    return 0;
  std::memcpy(buffer_ + position_, data, static_cast<std::size_t>(count));
  position_ = static_cast<int>(end);
  if (position_ > length_)
    length_ = position_;
  return 1;
}

} // namespace Common
} // namespace Wexo_ostrel
