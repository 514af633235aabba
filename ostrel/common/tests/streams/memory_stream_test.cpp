/*
 * Checks streams over memory: the compressed integer format, reads, writes and seeks on borrowed
 * and owned buffers, and a window onto part of another stream. Most tests fill their data so that
 * each byte's value equals its offset, which lets a byte read back tell where it came from.
 * Reading and writing share one position, so a test seeks back to the start before it reads what
 * it wrote. Out-of-range seeks differ by type: the memory stream refuses to go past its end, while
 * the window stops there.
 */
#include "common/memory_stream.h"
#include "common/sub_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

// Byte i holds the value i, which is unambiguous up to 256 bytes; the tests here ask for at most
// 100.
std::vector<std::uint8_t> bytes(int n)
{
  std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), std::uint8_t{0});
  return v;
}

TEST(Stream, compressed_integers_have_their_byte_forms_and_read_back)
{
  // Unsigned values go out seven bits at a time, lowest first, with 0x80 set while more follow:
  // 300 is 0x2C + (2 << 7), hence AC 02. Signed ones store the magnitude, with the sign as 0x40 in
  // the first byte, leaving six bits there: -1 is 0x41, and -64 needs a second byte. The 64-bit
  // value holds both ranges.
  const struct {
    bool is_signed;
    std::int64_t value;
    std::vector<std::uint8_t> encoded;
  } cases[] = {
      {false, 300, {0xAC, 0x02}},
      {false, 0, {0x00}},
      {false, 127, {0x7F}},
      {false, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {true, -1, {0x41}},
      {true, -64, {0xC0, 0x01}},
      {true, 64, {0x80, 0x01}},
      {true, 63, {0x3F}},
      {true, INT32_MIN, {0xC0, 0x80, 0x80, 0x80, 0x10}},
  };
  for (const auto& c : cases) {
    Memory_stream stream(0, 16);
    // The casts choose the overload, and with it the signed or the unsigned format.
    if (c.is_signed)
      ASSERT_EQ(stream.write_compressed(static_cast<std::int32_t>(c.value)), 1);
    else
      ASSERT_EQ(stream.write_compressed(static_cast<std::uint32_t>(c.value)), 1);
    ASSERT_EQ(stream.length(), static_cast<std::int64_t>(c.encoded.size())) << c.value;
    std::vector<std::uint8_t> written(c.encoded.size());
    stream.seek(0, Stream::seek_begin);
    stream.read_data(written.data(), static_cast<int>(written.size()));
    EXPECT_EQ(written, c.encoded) << c.value;

    stream.seek(0, Stream::seek_begin);
    if (c.is_signed) {
      std::int32_t back = 0;
      EXPECT_TRUE(stream.read_compressed(back));
      EXPECT_EQ(back, c.value);
      EXPECT_EQ(Stream::get_compressed_size(static_cast<std::int32_t>(c.value)),
                static_cast<int>(c.encoded.size()));
    } else {
      std::uint32_t back = 0;
      EXPECT_TRUE(stream.read_compressed(back));
      EXPECT_EQ(back, c.value);
    }
  }
  // Two signed bytes carry 6 + 7 = 13 bits of magnitude, up to 8191, so 8192 takes a third.
  EXPECT_EQ(Stream::get_compressed_size(-8192), 3);
  EXPECT_EQ(Stream::get_compressed_size(8191), 2);
}

TEST(Stream, compressed_integers_report_missing_and_unwritable_bytes)
{
  const std::uint8_t cut[] = {0xAC}; // a continuation bit with nothing after
  Memory_stream reader(cut, 1);
  std::uint32_t value = 0;
  EXPECT_FALSE(reader.read_compressed(value));
  EXPECT_EQ(value, 0x2Cu); // what was assembled

  std::uint8_t room[1];
  // 300 needs two bytes and only one fits, so the write reports 0.
  Memory_stream full(room, 1, true);
  EXPECT_EQ(full.write_compressed(std::uint32_t{300}), 0);
  Memory_stream read_only(room, 1);
  EXPECT_EQ(read_only.write_compressed(std::int32_t{1}), 0);
}

TEST(Memory_stream, reads_stop_at_the_end_of_the_data)
{
  const auto data = bytes(10);
  Memory_stream stream(data.data(), 10);
  EXPECT_FALSE(stream.is_writable());
  std::array<std::uint8_t, 16> out{};
  EXPECT_EQ(stream.seek(6, Stream::seek_begin), 6);
  // From position 6 only bytes 6 to 9 are left. A short read returns their count, and at the end,
  // or for a negative count, it returns 0.
  EXPECT_EQ(stream.read_data(out.data(), 16), 4);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(stream.read_data(out.data(), 16), 0);
  EXPECT_EQ(stream.read_data(out.data(), -5), 0);
  EXPECT_EQ(stream.position(), 10);
  EXPECT_EQ(stream.write_data(out.data(), 1), 0);

  Memory_stream empty(data.data(), 0);
  EXPECT_EQ(empty.read_data(out.data(), 4), 0);
}

TEST(Memory_stream, seeks_outside_the_data_fail_and_leave_the_position)
{
  const auto data = bytes(10);
  Memory_stream stream(data.data(), 10);
  stream.seek(3, Stream::seek_begin);
  // All cases start at position 3 of 10 bytes: 8 from there is 11 and refused, 2 gives 5. Offsets
  // from the end count backwards, so -3 would mean 13, past the end, and is refused, while 25
  // stops at 0.
  const struct {
    std::int64_t offset;
    Stream::Seek_origin origin;
    std::int64_t result;
  } cases[] = {
      {-1, Stream::seek_begin, -1}, // -1 never moves
      {-2, Stream::seek_begin, -1}, // before the start
      {-4, Stream::seek_current, -1},
      {11, Stream::seek_begin, -1}, // past the end
      {8, Stream::seek_current, -1},
      {-3, Stream::seek_end, -1},
      {INT64_MIN, Stream::seek_current, -1},
      {INT64_MAX, Stream::seek_begin, -1},
      {0, Stream::seek_end, 10},
      {4, Stream::seek_end, 6},
      {25, Stream::seek_end, 0}, // from the end: not below 0
      {2, Stream::seek_current, 5},
      {10, Stream::seek_begin, 10},
  };
  for (const auto& c : cases) {
    // Back to 3 before each case, since the successful ones move the position.
    stream.seek(3, Stream::seek_begin);
    EXPECT_EQ(stream.seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(stream.position(), c.result < 0 ? 3 : c.result) << c.offset << " from " << c.origin;
  }
}

TEST(Memory_stream, unknown_length_reads_what_is_asked_but_cannot_seek_from_the_end)
{
  const auto data = bytes(8);
  // A length of -1 means unknown, unlike 0, which is an empty stream. length() then reports 0 and
  // reads aren't cut short, so the caller must not ask for more than the buffer holds.
  Memory_stream stream(data.data(), -1);
  EXPECT_EQ(stream.length(), 0);
  std::array<std::uint8_t, 8> out{};
  EXPECT_EQ(stream.read_data(out.data(), 8), 8);
  EXPECT_EQ(out[7], 7);
  EXPECT_EQ(stream.seek(0, Stream::seek_end), -1);
  // An offset of -2 from position 8 gives 6; the next seek, 6 - 7, would land before the start and
  // is refused.
  EXPECT_EQ(stream.seek(-1 - 1, Stream::seek_current), 6);
  EXPECT_EQ(stream.seek(-7, Stream::seek_current), -1);
}

TEST(Memory_stream, a_callers_buffer_takes_writes_up_to_its_size)
{
  std::array<std::uint8_t, 6> buffer{};
  Memory_stream stream(buffer.data(), 6, true);
  EXPECT_TRUE(stream.is_writable());
  const std::uint8_t text[] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(stream.write_data(text, 4), 1);
  // A write is all or nothing: 4 + 4 passes the 6 bytes, so none are written and the position
  // stays at 4. Two more bytes then fit exactly.
  EXPECT_EQ(stream.write_data(text, 4), 0); // would pass the end
  EXPECT_EQ(stream.position(), 4);
  EXPECT_EQ(stream.write_data(text, 2), 1);
  EXPECT_EQ(buffer[4], 'a');
  // A caller's buffer can't be replaced by a larger one, so reserve succeeds only up to its
  // existing size.
  EXPECT_FALSE(stream.reserve(7));
  EXPECT_TRUE(stream.reserve(6));
}

TEST(Memory_stream, an_owned_buffer_grows_in_granules_and_keeps_its_data)
{
  // The granule of 5 is rounded up to 8, and the capacity of 10 to the next multiple of that, 16.
  Memory_stream stream(10, 5); // granule becomes 8, capacity 16
  EXPECT_EQ(stream.capacity(), 16);
  EXPECT_EQ(stream.length(), 0);
  const auto data = bytes(100);
  // Steps of 7 don't line up with granules of 8, so writes straddle the point where the buffer has
  // to grow: the third covers bytes 14 to 20, past the first 16. The last one writes only 2 bytes.
  for (int i = 0; i < 100; i += 7)
    ASSERT_EQ(stream.write_data(data.data() + i, std::min(7, 100 - i)), 1);
  EXPECT_EQ(stream.length(), 100);
  EXPECT_EQ(stream.capacity() % 8, 0);
  EXPECT_GE(stream.capacity(), 100);

  std::vector<std::uint8_t> back(100);
  stream.seek(0, Stream::seek_begin);
  // Asks for 200 although back holds 100: the read has to stop at the stream's length, not at its
  // capacity, which may be larger.
  EXPECT_EQ(stream.read_data(back.data(), 200), 100);
  EXPECT_EQ(back, data);

  // Overwriting in the middle keeps the length.
  stream.seek(50, Stream::seek_begin);
  EXPECT_EQ(stream.write_data(data.data(), 10), 1);
  EXPECT_EQ(stream.length(), 100);

  // A granule of 0 fixes the capacity, so the ninth byte is refused.
  Memory_stream fixed(8, 0); // cannot grow
  EXPECT_EQ(fixed.capacity(), 8);
  EXPECT_EQ(fixed.write_data(data.data(), 8), 1);
  EXPECT_EQ(fixed.write_data(data.data(), 1), 0);
  EXPECT_FALSE(fixed.reserve(9));

  Memory_stream nothing(0, 0);
  EXPECT_EQ(nothing.write_data(data.data(), 1), 0);
  std::uint8_t b = 0;
  EXPECT_EQ(nothing.read_data(&b, 1), 0);
}

TEST(Sub_stream, keeps_reads_and_seeks_inside_its_window)
{
  const auto data = bytes(100);
  Memory_stream base(data.data(), 100);
  // The window covers bytes 10 to 19 of the base, and its positions count from its own start. The
  // last argument is false because base is a local that the window must not delete.
  Sub_stream window(&base, 10, 10, false);
  EXPECT_EQ(window.position(), 0);
  EXPECT_EQ(window.length(), 10);
  EXPECT_FALSE(window.is_writable());

  std::array<std::uint8_t, 20> out{};
  EXPECT_EQ(window.read_data(out.data(), 20), 10);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[9], 19);
  EXPECT_EQ(window.read_data(out.data(), 1), 0);

  // Five back from the end of 10 is window position 5, which is byte 15 of the base.
  EXPECT_EQ(window.seek(5, Stream::seek_end), 5);
  EXPECT_EQ(window.read_data(out.data(), 1), 1);
  EXPECT_EQ(out[0], 15);
  // Going past the window's end stops at 10 and succeeds, and going back too far from the end
  // stops at 0.
  EXPECT_EQ(window.seek(50, Stream::seek_begin), 10);
  EXPECT_EQ(window.seek(50, Stream::seek_end), 0);
  EXPECT_EQ(window.seek(3, Stream::seek_current), 3);
  EXPECT_EQ(window.seek(30, Stream::seek_current), 10);
  // Before the window's start: refused.
  EXPECT_EQ(window.seek(-1, Stream::seek_begin), -1);
  // 10 - 11 lies before the start; the refusal leaves the position at 10, as checked below.
  EXPECT_EQ(window.seek(-11, Stream::seek_current), -1);
  EXPECT_EQ(window.seek(-1, Stream::seek_end), -1);
  EXPECT_EQ(window.position(), 10);
  EXPECT_EQ(window.write_data(out.data(), 1), 0);
}

TEST(Sub_stream, deletes_the_stream_it_owns)
{
  const auto data = bytes(4);
  // Leak-checked: the owned stream goes with the window.
  Sub_stream window(new Memory_stream(data.data(), 4), 1, 2, true);
  // Larger than the window, so the read returns just its two bytes, 1 and 2 of the base.
  std::array<std::uint8_t, 4> out{};
  EXPECT_EQ(window.read_data(out.data(), 4), 2);
  EXPECT_EQ(out[0], 1);
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
