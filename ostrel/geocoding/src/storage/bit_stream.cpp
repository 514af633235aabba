// Bit_stream: word fetches and the multi-bit reads over them.
#include "storage/bit_stream.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace Geocoding {

Bit_stream::Bit_stream(std::shared_ptr<Input_stream> stream) : stream_(std::move(stream))
{
  size_ = stream_ ? stream_->size() : -1;
  reset();
}

void Bit_stream::read_buffer_slow_()
{
  // A fetch at the end keeps the previous bytes where none arrive; the
  // formats never use bits from beyond their own end.
  unsigned char bytes[4] = {
      static_cast<unsigned char>(word_), static_cast<unsigned char>(word_ >> 8),
      static_cast<unsigned char>(word_ >> 16), static_cast<unsigned char>(word_ >> 24)};
  if (!reading_on_) {
    stream_->read(bytes, 4);
    reading_on_ = true;
  } else {
    fill_ahead_();
    const std::uint32_t n = std::min<std::uint32_t>(4, ahead_end_ - ahead_at_);
    std::memcpy(bytes, ahead_ + ahead_at_, n);
    ahead_at_ += n;
  }
  word_ = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
          static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  bit_position_ = 0;
}

void Bit_stream::fill_ahead_()
{
  if (ahead_end_ - ahead_at_ >= 4)
    return;
  // The few bytes left move to the front, and one read fills the rest (a
  // short read before the end is read on from).
  const std::uint32_t left = ahead_end_ - ahead_at_;
  std::memmove(ahead_, ahead_ + ahead_at_, left);
  ahead_at_ = 0;
  ahead_end_ = left;
  while (ahead_end_ < 4) {
    const int got = stream_->read(ahead_ + ahead_end_, ahead_bytes - ahead_end_);
    if (got <= 0)
      break;
    ahead_end_ += static_cast<std::uint32_t>(got);
  }
}

bool Bit_stream::read_ahead()
{
  if (!reading_on_)
    return false;
  fill_ahead_();
  return word_ahead();
}

unsigned int Bit_stream::read_bits(void* destination, unsigned int n)
{
  auto* out = static_cast<unsigned char*>(destination);
  unsigned int left = n;
  for (unsigned int j = 0; left > 0; ++j) {
    if (bit_position_ == 32)
      read_buffer();
    unsigned int b = left < 8 ? left : 8;
    unsigned int old = bit_position_;
    std::uint32_t value = word_ >> old;
    if (32 - old < b) {
      read_buffer();
      value |= word_ << (32 - old);
      bit_position_ = old + b - 32;
    } else {
      bit_position_ = old + b;
    }
    out[j] = static_cast<unsigned char>(value & (0xFFu >> (8 - b)));
    left -= b;
  }
  return n;
}

std::uint64_t Bit_stream::read_value_slow_(unsigned int n)
{
  if (n == 0)
    return 0;
  if (n > 64)
    n = 64;
  if (bit_position_ == 32)
    read_buffer();
  unsigned int available = 32u - bit_position_;
  if (n <= available) {
    std::uint64_t value = word_ >> bit_position_;
    bit_position_ += n;
    return n == 64 ? value : value & ((std::uint64_t{1} << n) - 1);
  }
  std::uint64_t value = available == 0 ? 0 : (word_ >> bit_position_);
  unsigned int got = available;
  while (got < n) {
    read_buffer();
    unsigned int take = n - got < 32 ? n - got : 32;
    std::uint64_t part = take == 32 ? word_ : (word_ & ((std::uint32_t{1} << take) - 1));
    value |= part << got;
    got += take;
    bit_position_ = take;
  }
  return value;
}

void Bit_stream::read_fields(unsigned int width, std::uint32_t* out, std::size_t count)
{
  if (width == 0 || width > 32) {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = static_cast<std::uint32_t>(read_value(width));
    return;
  }
  // The unread bits, lowest first, in a register: every one of them lies
  // in the current word, since a fetch comes only when fewer than width
  // are left and the value then takes them all.
  std::uint64_t bits = bit_position_ < 32 ? word_ >> bit_position_ : 0;
  unsigned int have = 32u - bit_position_;
  const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (have < width) {
      read_buffer();
      bits |= static_cast<std::uint64_t>(word_) << have;
      have += 32;
    }
    out[i] = static_cast<std::uint32_t>(bits & mask);
    bits >>= width;
    have -= width;
  }
  bit_position_ = 32u - have;
}

std::uint16_t Bit_stream::read_uint16()
{
  if (bit_position_ <= 16) {
    std::uint16_t value = static_cast<std::uint16_t>(word_ >> bit_position_);
    bit_position_ += 16;
    return value;
  }
  if (bit_position_ == 32) {
    read_buffer();
    bit_position_ = 16;
    return static_cast<std::uint16_t>(word_);
  }
  unsigned int r = 32u - bit_position_;
  std::uint32_t low = word_ >> bit_position_;
  read_buffer();
  std::uint32_t high = word_ & ((1u << (16 - r)) - 1);
  bit_position_ = 16 - r;
  return static_cast<std::uint16_t>(low | (high << r));
}

std::uint32_t Bit_stream::read_uint32()
{
  if (bit_position_ == 32) {
    read_buffer();
    bit_position_ = 32;
    return word_;
  }
  unsigned int old = bit_position_;
  unsigned int r = 32u - old;
  std::uint32_t low = word_ >> old;
  read_buffer();
  std::uint32_t high = r == 32 ? 0 : (word_ & ((1u << (32 - r)) - 1));
  bit_position_ = old;
  return r == 32 ? low : (low | (high << r));
}

std::uint64_t Bit_stream::read_uint64()
{
  std::uint64_t low = read_uint32();
  std::uint64_t high = read_uint32();
  return low | (high << 32);
}

double Bit_stream::read_float64()
{
  std::uint64_t bits = read_uint64();
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Bit_stream::skip_bits(unsigned int n)
{
  unsigned int take = 32u - bit_position_;
  if (take > n)
    take = n;
  bit_position_ += take;
  unsigned int rest = n - take;
  unsigned int words = rest / 32;
  unsigned int bits = rest % 32;
  if (words >= 1) {
    const long long from = stream_position_();
    forget_ahead_();
    stream_->set_position(from + 4LL * words);
    reset();
    read_buffer();
    bit_position_ = bits;
  } else if (bits >= 1) {
    reset();
    read_buffer();
    bit_position_ = bits;
  }
}

long long Bit_stream::stream_position_() const
{
  return stream_->get_position() - static_cast<long long>(ahead_end_ - ahead_at_);
}

long long Bit_stream::get_position()
{
  return stream_position_() - (32 - bit_position_) / 8;
}

void Bit_stream::set_position(long long position)
{
  reset();
  forget_ahead_();
  long long r = position % 4;
  stream_->set_position(position - r);
  read_buffer();
  bit_position_ = static_cast<std::uint32_t>(8 * r);
}

long long Bit_stream::remaining_bits()
{
  if (size_ < 0)
    return -1;
  long long left = (size_ - stream_position_()) * 8 + (32 - bit_position_);
  return left < 0 ? 0 : left;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
