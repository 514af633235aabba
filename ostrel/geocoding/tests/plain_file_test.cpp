// The plain file under the index readers, on real files in the temporary
// folder: missing, empty, unreadable, and one past 2 GiB, where positions
// and sizes need 64 bits.
#include "storage/plain_file.h"

#include "common/exception.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Plain_file_on_disk, a_missing_file_raises_file_not_found)
{
  // Beside a scratch file, so the name is one nobody else made.
  const index_test::Scratch_file neighbour(std::vector<unsigned char>{});
  Plain_file file;
  try {
    file.initialize(neighbour.path() + ".missing.lox");
    FAIL() << "a missing file opened";
  } catch (const Common::File_not_found_exception& e) {
    EXPECT_EQ(5u, e.component());
  }
}

TEST(Plain_file_on_disk, an_unreadable_file_raises_file_not_found)
{
  Plain_file file;
  index_test::Scratch_file locked(std::vector<unsigned char>{1, 2, 3});
  ASSERT_EQ(0, ::chmod(locked.path().c_str(), 0));
  if (::access(locked.path().c_str(), R_OK) == 0)
    GTEST_SKIP() << "running with rights to read mode 000";
  EXPECT_THROW(file.initialize(locked.path()), Common::File_not_found_exception);
}

TEST(Plain_file_on_disk, an_empty_file_opens_and_reads_nothing)
{
  index_test::Scratch_file empty(std::vector<unsigned char>{});
  Plain_file file;
  file.initialize(empty.path());
  EXPECT_EQ(0, file.size());
  unsigned char byte = 0;
  EXPECT_EQ(0, file.read(&byte, 1));
  EXPECT_TRUE(file.is_eof());
  EXPECT_THROW(file.read_exact(&byte, 1), Unsupported_file_format_exception);
}

TEST(Plain_file_on_disk, positions_beyond_4_gib_need_no_disk_space_and_read_back)
{
  // A sparse file: only the marker's block takes space.
  char name[] = "/tmp/locator_index_sparse_XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  const long long offset = 3LL << 30; // 3 GiB: past every 32-bit signed position
  const long long far = 5LL << 30;    // and 5 GiB: past unsigned 32-bit too
  const unsigned char marker[4] = {'L', 'O', 'X', '!'};
  const bool written = ::pwrite(fd, marker, 4, offset) == 4 && ::pwrite(fd, marker, 4, far) == 4;
  ::close(fd);
  struct Remove {
    const char* path;
    ~Remove() { std::remove(path); }
  } remove{name};
  if (!written)
    GTEST_SKIP() << "the temporary folder takes no file this large";

  Plain_file file;
  file.initialize(name);
  EXPECT_EQ(far + 4, file.size());
  for (const long long position : {offset, far}) {
    file.set_position(position);
    EXPECT_EQ(position, file.get_position());
    unsigned char got[4] = {};
    file.read_exact(got, 4);
    EXPECT_EQ(0, std::memcmp(marker, got, 4));
    EXPECT_EQ(position + 4, file.get_position());
  }
  unsigned char byte = 0;
  EXPECT_EQ(0, file.read(&byte, 1));
  EXPECT_TRUE(file.is_eof());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
