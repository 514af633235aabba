// Exact reads of a byte source: a reader that needs n bytes gets all of
// them or a format error, never a buffer filled in part.
#include "storage/input_stream.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Input_stream_read_exact, reads_everything_or_raises_a_format_error)
{
  index_test::Memory_stream stream({1, 2, 3, 4, 5});
  unsigned char buffer[4] = {0, 0, 0, 0};
  stream.read_exact(buffer, 3);
  EXPECT_EQ(3, buffer[2]);
  stream.read_exact(buffer, 0);
  try {
    stream.read_exact(buffer, 4);
    FAIL() << "a short read passed";
  } catch (const Unsupported_file_format_exception& e) {
    EXPECT_EQ(4001, e.code());
    EXPECT_EQ(5u, e.component());
  }
  // At the end: nothing left, so even one byte is refused.
  EXPECT_THROW(stream.read_exact(buffer, 1), Unsupported_file_format_exception);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
