// The bit stream: bit order, values across word boundaries, positions and
// skips.
#include "index_test_support.h"

#include "storage/bit_stream.h"

#include <gtest/gtest.h>

#include <random>

using namespace Wexo_ostrel::Geocoding;
using index_test::Memory_stream;

namespace {

std::shared_ptr<Memory_stream> stream_of(std::vector<unsigned char> bytes)
{
  return std::make_shared<Memory_stream>(std::move(bytes));
}

std::vector<unsigned char> counting_bytes(std::size_t n)
{
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  return bytes;
}

} // namespace

TEST(Bit_stream, takes_words_from_their_lowest_bit)
{
  Bit_stream bits(stream_of({0x01, 0x00, 0x00, 0x80}));
  EXPECT_TRUE(bits.read_bit());
  for (int i = 0; i < 30; ++i)
    ASSERT_FALSE(bits.read_bit()) << i;
  EXPECT_TRUE(bits.read_bit());

  Bit_stream again(stream_of({0x01, 0x00, 0x00, 0x80}));
  EXPECT_EQ(again.read_uint32(), 0x80000001u);
}

TEST(Bit_stream, read_bits_leaves_the_rest_of_a_byte)
{
  Bit_stream bits(stream_of({0xFE, 0x00, 0x00, 0x00}));
  unsigned char out[2] = {0xAA, 0xAA};
  EXPECT_EQ(bits.read_bits(out, 3), 3u);
  EXPECT_EQ(out[0], 0x06);
  EXPECT_EQ(out[1], 0xAA); // ceil(3 / 8) bytes written
  EXPECT_EQ(bits.read_bits(out, 5), 5u);
  EXPECT_EQ(out[0], 0x1F);
  EXPECT_EQ(bits.read_bits(out, 0), 0u);
}

TEST(Bit_stream, values_straddle_words)
{
  auto bytes = counting_bytes(12);
  std::uint64_t first = 0, second = 0;
  std::memcpy(&first, bytes.data(), 4);
  std::memcpy(&second, bytes.data() + 4, 4);
  std::uint64_t both = first | second << 32;

  Bit_stream bits(stream_of(bytes));
  bits.skip_bits(20);
  EXPECT_EQ(bits.read_uint16(), static_cast<std::uint16_t>(both >> 20));
  EXPECT_EQ(bits.get_bit_offset(), 4u);

  Bit_stream wide(stream_of(bytes));
  wide.skip_bits(13);
  EXPECT_EQ(wide.read_uint32(), static_cast<std::uint32_t>(both >> 13));
  EXPECT_EQ(wide.get_bit_offset(), 13u);
}

TEST(Bit_stream, every_reader_agrees_with_the_bit_order)
{
  auto bytes = counting_bytes(64);
  auto bit_at = [&](std::size_t k) { return (bytes[k / 8] >> (k % 8)) & 1; };
  std::mt19937 random(5);
  for (int round = 0; round < 500; ++round) {
    std::size_t start = random() % 200;
    unsigned n = random() % 65;
    std::uint64_t expected = 0;
    for (unsigned k = 0; k < n; ++k)
      expected |= static_cast<std::uint64_t>(bit_at(start + k)) << k;
    Bit_stream a(stream_of(bytes));
    a.skip_bits(static_cast<unsigned>(start));
    ASSERT_EQ(a.read_value(n), expected) << start << " " << n;
    Bit_stream b(stream_of(bytes));
    b.skip_bits(static_cast<unsigned>(start));
    std::uint64_t out = 0;
    b.read_bits(&out, n);
    ASSERT_EQ(out, expected) << start << " " << n;
  }
  Bit_stream c(stream_of(bytes));
  c.skip_bits(3);
  std::uint64_t low = 0, high = 0;
  for (unsigned k = 0; k < 32; ++k) {
    low |= static_cast<std::uint64_t>(bit_at(3 + k)) << k;
    high |= static_cast<std::uint64_t>(bit_at(35 + k)) << k;
  }
  EXPECT_EQ(c.read_uint64(), low | high << 32);
}

// Fields read in a row are the values read one at a time, from any bit,
// of every width, and leave the stream where those reads leave it.
TEST(Bit_stream, fields_in_a_row_are_values_one_at_a_time)
{
  const auto bytes = counting_bytes(600);
  std::mt19937 random(17);
  for (int round = 0; round < 400; ++round) {
    const auto start = static_cast<unsigned>(random() % 100);
    const auto width = static_cast<unsigned>(random() % 34);
    const std::size_t count = random() % 100;
    Bit_stream one(stream_of(bytes)), row(stream_of(bytes));
    one.skip_bits(start);
    row.skip_bits(start);
    std::vector<std::uint32_t> expected(count), got(count);
    for (auto& v : expected)
      v = static_cast<std::uint32_t>(one.read_value(width));
    row.read_fields(width, got.data(), count);
    ASSERT_EQ(got, expected) << start << " " << width << " " << count;
    ASSERT_EQ(row.get_position(), one.get_position()) << start << " " << width << " " << count;
    ASSERT_EQ(row.get_bit_offset(), one.get_bit_offset()) << start << " " << width;
    ASSERT_EQ(row.read_value(7), one.read_value(7)) << start << " " << width << " " << count;
  }
}

TEST(Bit_stream, positions_and_skips)
{
  auto bytes = counting_bytes(40);
  auto source = stream_of(bytes);
  Bit_stream bits(source);
  EXPECT_EQ(bits.get_position(), 0);
  bits.read_bit();
  EXPECT_EQ(bits.get_position(), 1);

  bits.set_position(6);
  unsigned char byte = 0;
  bits.read_bits(&byte, 8);
  EXPECT_EQ(byte, bytes[6]);
  EXPECT_EQ(bits.get_position(), 7);

  // A skip of 0 changes nothing; one that ends on a word boundary fetches
  // nothing more.
  bits.set_position(8);
  bits.skip_bits(0);
  EXPECT_EQ(bits.get_position(), 8);
  long long stream_at = source->get_position();
  bits.skip_bits(32);
  EXPECT_EQ(source->get_position(), stream_at);
  EXPECT_EQ(bits.get_position(), 12);
  // Skipping whole words moves the stream instead of reading them.
  bits.skip_bits(64 + 8);
  bits.read_bits(&byte, 8);
  EXPECT_EQ(byte, bytes[21]);

  Bit_stream fresh(stream_of(bytes));
  fresh.set_position(0);
  source->set_position(12);
  Bit_stream later(source);
  EXPECT_EQ(later.get_position(), 12);
}

namespace {

// Hands out at most five bytes a read: a whole word, but not every byte a
// reader asks for ahead of it, as a stream may at its block ends.
class Trickle_stream : public Memory_stream {
public:
  using Memory_stream::Memory_stream;
  int read(void* buffer, unsigned int count) override
  {
    return Memory_stream::read(buffer, count < 5 ? count : 5);
  }
};

} // namespace

// Reading on word after word, with moves and skips between, gives the
// stream's bits and positions (the first byte none of whose bits is used)
// whether the stream hands out whole reads or a few bytes at a time.
TEST(Bit_stream, reads_on_after_moves_give_the_bits_and_positions)
{
  const auto bytes = counting_bytes(400);
  auto bit_at = [&](std::size_t k) { return (bytes[k / 8] >> (k % 8)) & 1u; };
  std::mt19937 random(23);
  Bit_stream whole(stream_of(bytes));
  Bit_stream trickle(std::make_shared<Trickle_stream>(bytes));
  std::size_t at = 0; // bits used so far
  for (int step = 0; step < 3000; ++step) {
    const unsigned what = random() % 10;
    if (what == 0) {
      at = 8 * (random() % 300);
      whole.set_position(static_cast<long long>(at / 8));
      trickle.set_position(static_cast<long long>(at / 8));
    } else if (what == 1) {
      const unsigned n = random() % 150;
      whole.skip_bits(n);
      trickle.skip_bits(n);
      at += n;
    } else {
      const unsigned n = random() % 65;
      std::uint64_t expected = 0;
      for (unsigned k = 0; k < n; ++k)
        expected |= static_cast<std::uint64_t>(bit_at(at + k)) << k;
      ASSERT_EQ(whole.read_value(n), expected) << step;
      ASSERT_EQ(trickle.read_value(n), expected) << step;
      at += n;
    }
    ASSERT_EQ(whole.get_position(), static_cast<long long>((at + 7) / 8)) << step;
    ASSERT_EQ(trickle.get_position(), whole.get_position()) << step;
    ASSERT_EQ(trickle.remaining_bits(), whole.remaining_bits()) << step;
    if (at > 8 * 300) {
      at = 0;
      whole.set_position(0);
      trickle.set_position(0);
    }
  }
  // Past the end a fetch keeps the bytes it had: both read the same.
  whole.set_position(392);
  trickle.set_position(392);
  for (int k = 0; k < 6; ++k)
    ASSERT_EQ(trickle.read_uint32(), whole.read_uint32()) << k;
}

// A decoder that reads ahead and takes words from the bytes read ahead
// itself, handing back the word it stands in, leaves the stream reading
// on from there, through moves, at a stream's end and from a stream that
// hands out a few bytes at a time.
TEST(Bit_stream, words_taken_ahead_by_a_decoder_read_on_from_where_it_stopped)
{
  const auto bytes = counting_bytes(200);
  auto bit_at = [&](std::size_t k) { return (bytes[k / 8] >> (k % 8)) & 1u; };
  auto word_at = [&](std::size_t byte) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4; ++k)
      w |= static_cast<std::uint32_t>(bytes[byte + k]) << (8 * k);
    return w;
  };
  for (const bool trickles : {false, true}) {
    SCOPED_TRACE(trickles ? "a few bytes a read" : "whole reads");
    Bit_stream bits(trickles ? std::make_shared<Trickle_stream>(bytes) : stream_of(bytes));
    std::mt19937 random(31);
    std::size_t at = 0; // bits used so far
    std::uint64_t taken = 0;
    for (int step = 0; step < 3000; ++step) {
      const unsigned what = random() % 8;
      if (what == 0 || at > 8 * 180) {
        at = 8 * (random() % 190);
        bits.set_position(static_cast<long long>(at / 8));
      } else if (what == 1) {
        bits.read_ahead();
      } else if (what == 2) {
        std::uint32_t words = 0;
        const unsigned char* ahead = bits.ahead_words(words);
        if (words == 0)
          continue;
        // The rest of the word, whole words ahead and some bits of the
        // last one taken.
        const std::uint32_t n = 1 + static_cast<std::uint32_t>(random() % words);
        const unsigned int used = static_cast<unsigned int>(random() % 33);
        const std::size_t word_start = (at + 32 - bits.word_bits_used()) / 8 + 4 * (n - 1);
        std::uint32_t last = 0;
        for (std::size_t k = 0; k < 4; ++k)
          last |= static_cast<std::uint32_t>(ahead[4 * (n - 1) + k]) << (8 * k);
        ASSERT_EQ(last, word_at(word_start)) << step;
        bits.take_ahead_words(n, last, used);
        at = 8 * word_start + used;
        ++taken;
      } else {
        const unsigned n = random() % 40;
        std::uint64_t expected = 0;
        for (unsigned k = 0; k < n; ++k)
          expected |= static_cast<std::uint64_t>(bit_at(at + k)) << k;
        ASSERT_EQ(bits.read_value(n), expected) << step;
        at += n;
      }
      ASSERT_EQ(bits.get_position(), static_cast<long long>((at + 7) / 8)) << step;
    }
    EXPECT_GT(taken, 40u);
  }
  // At the end there is nothing to read ahead.
  Bit_stream end(stream_of(counting_bytes(8)));
  end.set_position(4);
  end.read_value(3);
  EXPECT_FALSE(end.read_ahead());
}

TEST(Bit_stream, float64_is_the_same_bits_as_uint64)
{
  double value = -1234.5625;
  std::vector<unsigned char> bytes(12, 0);
  std::memcpy(bytes.data(), &value, 8);
  Bit_stream bits(stream_of(bytes));
  EXPECT_EQ(bits.read_float64(), value);
}
