// Byte_buffer: both byte orders, ownership on move, and the checks that keep
// a foreign record from sending an access outside the buffer.
#include "geometry/byte_buffer.h"

#include "common/exception.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Out_of_range_exception;

TEST(Byte_buffer, construction_and_its_failures)
{
  Byte_buffer empty(0, nullptr);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_FALSE(empty.owns_memory());
  EXPECT_EQ(thrown_message([] { Byte_buffer b(-1); }), "size out of range");
  // Both arguments are bad here, so the expected message fixes the order of the checks: size
  // first, then the pointer.
  EXPECT_EQ(thrown_message([] { Byte_buffer b(-1, nullptr); }), "size out of range");
  EXPECT_EQ(thrown_message([] { Byte_buffer b(4, nullptr); }), "NULL argument");

  Byte_buffer zeros(16);
  EXPECT_TRUE(zeros.owns_memory());
  EXPECT_EQ(zeros.read_int64(8), 0);
}

TEST(Byte_buffer, values_in_both_orders)
{
  char bytes[16] = {};
  // The buffer works directly on the array without copying it, so the memcmp calls below see each
  // write.
  Byte_buffer b(16, bytes);
  b.set_byte_order(false);
  b.write_int32(0, 1);
  EXPECT_EQ(std::memcmp(bytes, "\x00\x00\x00\x01", 4), 0);
  EXPECT_EQ(b.read_int32(0), 1);
  b.set_native_byte_order();
  b.write_int32(0, 1);
  // The low byte comes first, so this expectation needs a little-endian host.
  EXPECT_EQ(std::memcmp(bytes, "\x01\x00\x00\x00", 4), 0);

  // Unaligned round trips of every width, in either order.
  for (bool native : {true, false}) {
    b.set_byte_order(native);
    b.write_double(3, -1.25e-300);
    EXPECT_EQ(b.read_double(3), -1.25e-300);
    b.write_int64(1, -1234567890123456789LL);
    EXPECT_EQ(b.read_int64(1), -1234567890123456789LL);
    b.write_float(5, 3.5f);
    EXPECT_EQ(b.read_float(5), 3.5f);
    b.write_int_16(7, -2);
    EXPECT_EQ(b.read_int_16(7), -2);
  }
  // A big-endian double as WKB carries it.
  b.set_byte_order(false);
  b.write_double(0, 1.0);
  EXPECT_EQ(std::memcmp(bytes, "\x3f\xf0\x00\x00\x00\x00\x00\x00", 8), 0);
  EXPECT_EQ(b.swap_bytes(1), 0x01000000);

  // Two equal bytes read the same in either order, so -1 shows sign extension alone, while
  // read_byte must give the unsigned 255.
  bytes[0] = bytes[1] = static_cast<char>(0xff);
  EXPECT_EQ(b.read_int_16(0), -1);
  EXPECT_EQ(b.read_byte(0), 255);
}

TEST(Byte_buffer, accesses_outside_the_buffer_raise)
{
  Byte_buffer b(8);
  struct Case {
    int offset;
    // Offsets 5 and 1 start inside the 8 bytes but end at 9. Near INT_MAX, offset plus width does
    // not fit an int, so a bounds check that adds them could wrap negative and let the access
    // through.
    int width;
  } cases[] = {{-1, 1}, {8, 1}, {5, 4}, {1, 8}, {INT_MAX, 4}, {INT_MAX - 2, 8}, {INT_MIN, 8}};
  for (const Case& c : cases) {
    auto access = [&] {
      switch (c.width) {
      case 1:
        b.read_byte(c.offset);
        break;
      case 4:
        b.write_int32(c.offset, 7);
        break;
      default:
        b.read_double(c.offset);
        break;
      }
    };
    EXPECT_THROW(access(), Out_of_range_exception) << c.offset << " width " << c.width;
  }
  // The last fitting positions are fine.
  b.write_int32(4, 9);
  EXPECT_EQ(b.read_int32(4), 9);
  // What matters is that eight bytes at offset 0 fit. The comparison holds because the stored 9
  // and zeros do not form a NaN.
  EXPECT_EQ(b.read_double(0) == b.read_double(0), true);
  Byte_buffer none(0);
  EXPECT_THROW(none.read_byte(0), Out_of_range_exception);
}

TEST(Byte_buffer, move_hands_over_the_bytes)
{
  Byte_buffer a(8);
  a.write_int32(0, 42);
  // The order changes after the write, so the bytes stay native while the flag travels with the
  // move. Read before the switch back, 42 would come out as 0x2A000000.
  a.set_byte_order(false);
  Byte_buffer b(std::move(a));
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_FALSE(a.owns_memory());
  EXPECT_TRUE(b.owns_memory());
  EXPECT_FALSE(b.is_native_byte_order());
  b.set_native_byte_order();
  EXPECT_EQ(b.read_int32(0), 42);

  // The target already owns 4 bytes, so the assignment has to replace storage and size, not just
  // fill an empty buffer.
  Byte_buffer c(4);
  c = std::move(b);
  EXPECT_EQ(c.size(), 8);
  EXPECT_EQ(c.read_int32(0), 42);
  EXPECT_EQ(b.size(), 0);
  c.clear();
  EXPECT_EQ(c.size(), 0);
  EXPECT_THROW(c.read_byte(0), Out_of_range_exception);
}
