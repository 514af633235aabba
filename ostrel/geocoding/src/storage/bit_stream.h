// Bit-level reading of the index streams. The bytes are taken as 32-bit
// little-endian words, each consumed from its lowest bit up, so a value of
// n bits arrives least significant bit first. The first word after a
// move is read alone; words read on from there come from bytes fetched
// ahead in one stream read per few words, which positions account for.
// set_position and skip_bits are the only random moves.
//
// Threading: one thread at a time per bit stream (and per storage below it).
#pragma once

#include "storage/input_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

class Bit_stream {
public:
  explicit Bit_stream(std::shared_ptr<Input_stream> stream);

  void reset()
  {
    bit_position_ = 32;
    word_ = 0;
  }
  // Fetches the next word: from the bytes read ahead when they hold one.
  void read_buffer()
  {
    if (ahead_end_ - ahead_at_ >= 4) {
      const unsigned char* b = ahead_ + ahead_at_;
      word_ = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
      ahead_at_ += 4;
      bit_position_ = 0;
      return;
    }
    read_buffer_slow_();
  }

  bool read_bit()
  {
    if (bit_position_ == 32)
      read_buffer();
    return ((word_ >> bit_position_++) & 1u) != 0;
  }
  // The unread bits of the current word, lowest first, and how many there
  // are: decoders look ahead inside the word without a fetch.
  unsigned int bits_left_in_word() const { return 32u - bit_position_; }
  std::uint32_t unread_word_bits() const { return bit_position_ < 32 ? word_ >> bit_position_ : 0; }
  void consume_word_bits(unsigned int n) { bit_position_ += n; }
  // Fetches the next word when the current one is used up.
  void fill_word()
  {
    if (bit_position_ == 32)
      read_buffer();
  }
  // Whether the next fetch takes its word from the bytes read ahead.
  bool word_ahead() const { return ahead_end_ - ahead_at_ >= 4; }
  // For a decoder that takes whole words itself: the whole words of the
  // bytes read ahead (their count in words), and handing back where it
  // stopped: how many of those words it took, the word it stands in (the
  // last taken, or the one before when that still has bits unread) and how
  // many of its bits are used.
  const unsigned char* ahead_words(std::uint32_t& words) const
  {
    words = (ahead_end_ - ahead_at_) / 4;
    return ahead_ + ahead_at_;
  }
  void take_ahead_words(std::uint32_t words, std::uint32_t word, unsigned int used)
  {
    ahead_at_ += 4 * words;
    word_ = word;
    bit_position_ = used;
  }
  // Reads ahead, when fewer than a word's bytes are, without moving: the
  // word and its used bits stay. Whether a whole word is ahead then (not
  // at the end, nor before the first word after a move was fetched).
  bool read_ahead();
  // For a decoder that reads a run of values with the current word and
  // its used bits in registers: the word, how many of its bits are used
  // (32: none left, the next read fetches), and handing the count back.
  std::uint32_t word() const { return word_; }
  unsigned int word_bits_used() const { return bit_position_; }
  void set_word_bits_used(unsigned int n) { bit_position_ = n; }

  // Writes ceil(n / 8) bytes, least significant bits first; returns n.
  unsigned int read_bits(void* destination, unsigned int n);
  // The next n (at most 64) bits as a number.
  std::uint64_t read_value(unsigned int n)
  {
    if (n != 0 && n < 32 && bit_position_ + n <= 32) {
      std::uint32_t value = (word_ >> bit_position_) & ((1u << n) - 1);
      bit_position_ += n;
      return value;
    }
    return read_value_slow_(n);
  }
  // The next count values of width bits each (at most 32), as count
  // calls of read_value(width) would give them, into out.
  void read_fields(unsigned int width, std::uint32_t* out, std::size_t count);
  std::uint16_t read_uint16();
  std::uint32_t read_uint32();
  std::uint64_t read_uint64();
  double read_float64();
  void skip_bits(unsigned int n);

  // The first byte none of whose bits has been used.
  long long get_position();
  unsigned int get_bit_offset() const { return bit_position_ % 32u; }
  // The next bit read is bit 0 of byte position.
  void set_position(long long position);

  // Bits the stream still holds from here on (the item's end, as far as
  // the stream knows its size); used to refuse counts that cannot be true.
  long long remaining_bits();

  const std::shared_ptr<Input_stream>& stream() const { return stream_; }

private:
  std::uint64_t read_value_slow_(unsigned int n);
  void read_buffer_slow_();
  void fill_ahead_();

  std::shared_ptr<Input_stream> stream_;
  // A word-sized count rather than a byte: a store to a byte may alias any
  // object, which would make every decoder reload its tables after each
  // value it reads.
  std::uint32_t bit_position_ = 32;
  std::uint32_t word_ = 0;
  long long size_ = -1; // the stream's size when it can tell, else -1
  // Bytes read from the stream past the current word and not yet taken:
  // [ahead_at_, ahead_end_) of ahead_. Filled only once reading goes on
  // from the first word after a move, so that a read after a move costs
  // one word's read; then the records a decoder reads after a move (a few
  // geometry records, some 100 bytes) mostly come in one stream read.
  static constexpr std::uint32_t ahead_bytes = 128;
  unsigned char ahead_[ahead_bytes] = {};
  std::uint32_t ahead_at_ = 0, ahead_end_ = 0;
  bool reading_on_ = false;
  void forget_ahead_()
  {
    ahead_at_ = ahead_end_ = 0;
    reading_on_ = false;
  }
  // Where the stream would stand without the bytes read ahead.
  long long stream_position_() const;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
