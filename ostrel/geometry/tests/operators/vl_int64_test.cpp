// Variable-length integers: the encodings of the blob format byte for byte,
// decoding them back with the position left after them, and the bytes a
// decoder must survive (needless continuations, runs off the end).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "geometry/byte_buffer.h"
#include "common/exception.h"
#include "encodings/vl_int64.h"

namespace {

using Wexo_ostrel::Geometry::Byte_buffer;
using Wexo_ostrel::Geometry::VLInt64;
using Bytes = std::vector<unsigned char>;

// Takes its own copy of the bytes because the buffer is built on a mutable pointer. The position
// is in and out: decoding starts there and leaves it just past the last byte read.
std::int64_t expand(Bytes bytes, int& position)
{
  Byte_buffer buffer(int(bytes.size()), reinterpret_cast<char*>(bytes.data()));
  return VLInt64::Expand(buffer, position);
}

TEST(VLInt64, EncodingsAndTheirDecoding)
{
  // The first byte holds 0x80 for "more follows", 0x40 for the sign and the low 6 bits of the
  // magnitude; later bytes hold 7 bits each, lowest first. So -100000 gives 32 with both flags
  // (e0), then 1562 left: 26 with 0x80 (9a), then 12 (0c).
  struct Case {
    std::int64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {-1, {0x41}},
      {-2, {0x42}},
      {63, {0x3f}},
      {-64, {0xc0, 0x01}},
      {64, {0x80, 0x01}},
      {100, {0xa4, 0x01}},
      {-100, {0xe4, 0x01}},
      {8191, {0xbf, 0x7f}},
      {8192, {0x80, 0x80, 0x01}},
      {-100000, {0xe0, 0x9a, 0x0c}},
      {134217727, {0xbf, 0xff, 0xff, 0x7f}},
      {134217728, {0x80, 0x80, 0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    Bytes out = {0xee}; // appended after what is there
    VLInt64::Compress(c.value, out);
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.bytes) << c.value;
    // Starts past the 0xee already there.
    int position = 1;
    EXPECT_EQ(expand(out, position), c.value) << c.value;
    EXPECT_EQ(position, int(out.size())) << c.value;
  }
}

TEST(VLInt64, DecoderAcceptsOddButValidBytes)
{
  int position = 0;
  EXPECT_EQ(expand({0x80, 0x00}, position), 0); // a needless continuation
  EXPECT_EQ(position, 2);
  position = 0;
  EXPECT_EQ(expand({0x40}, position), 0); // negative zero
  EXPECT_EQ(position, 1);
  // A continuation far beyond 64 bits drops the high groups and ends.
  Bytes long_run(200, 0xff);
  // Without 0x80 this byte ends the run, so the position stops at 200 + 1.
  long_run.push_back(0x00);
  position = 0;
  expand(long_run, position);
  EXPECT_EQ(position, 201);
}

TEST(VLInt64, RunningOffTheEndIsAnError)
{
  // A first byte promising more, a later byte doing so, and no byte at all.
  const Bytes truncated[] = {{0x80}, {0xc0, 0x80}, {}};
  for (const Bytes& b : truncated) {
    int position = 0;
    EXPECT_THROW(expand(b, position), Wexo_ostrel::Common::Out_of_range_exception) << b.size();
  }
  // A negative start is refused even though the byte itself is valid.
  int position = -1;
  EXPECT_THROW(expand({0x01}, position), Wexo_ostrel::Common::Out_of_range_exception);
}

TEST(VLInt64, RoundTripsEveryMagnitude)
{
  std::mt19937_64 random(7);
  std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::min() + 1};
  for (int bits = 1; bits < 64; ++bits)
    for (int i = 0; i < 20; ++i) {
      // At most 63 bits are kept, so the value is never negative and its negation cannot overflow.
      const std::int64_t v = std::int64_t(random() >> (64 - bits));
      values.push_back(v);
      values.push_back(-v);
    }
  Bytes out;
  for (std::int64_t v : values)
    VLInt64::Compress(v, out);
  int position = 0;
  // The position carries over, so one wrong length upsets the values after it.
  for (std::int64_t v : values)
    ASSERT_EQ(expand(out, position), v);
  EXPECT_EQ(position, int(out.size()));
}

} // namespace
