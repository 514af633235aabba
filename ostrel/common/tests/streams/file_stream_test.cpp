/*
 * Exercises file streams and memory-mapped files against real files on disk, along with the
 * joining of path parts. The file-based tests share a fixture that gives each test its own path
 * and removes the file at the end; the tests create the file themselves, through a stream or the
 * fixture's writer. Streams report failure through return values, whereas a mapping raises for a
 * missing file or a second open and returns null for a range outside the file. A mapped object has
 * to be closed before it can be opened again.
 */
#include "common/file_stream.h"
#include "common/memory_mapped_file.h"

#include "common/exception.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
namespace {

// A scratch file unique to this process, removed afterwards.
class Scratch_file : public ::testing::Test {
protected:
  // Only builds the path and creates nothing, so a test can rely on the file being absent at its
  // start. The test's name keeps tests within one process apart.
  void SetUp() override
  {
    path_ = ::testing::TempDir() + "common_stream_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // The result of remove is ignored because some tests delete the file themselves or never create
  // one.
  void TearDown() override { std::remove(path_.c_str()); }

  // Replaces any earlier content, as "wb" truncates. A failed ASSERT in here returns from this
  // helper only, and the calling test goes on.
  void write_file(const std::vector<std::uint8_t>& content)
  {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
    std::fclose(f);
  }

  // i * 7 alone repeats every 256 bytes, and so on every page; i / 251 shifts it. Byte 0 is 0
  // while byte 256 is 1792 + 1, which is 1 as a byte, so data read from a wrong page doesn't
  // match.
  static std::vector<std::uint8_t> pattern(std::size_t n)
  {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return v;
  }

  std::string path_;
};

using File_stream_test = Scratch_file;
using Memory_mapped_file_test = Scratch_file;

TEST_F(File_stream_test, writes_reads_and_seeks)
{
  {
    // The inner scope closes this stream before the file is opened again for reading.
    File_stream stream(path_, File_stream::mode_create);
    ASSERT_TRUE(stream.is_open());
    EXPECT_TRUE(stream.is_writable());
    EXPECT_EQ(stream.length(), 0);
    const char text[] = "hello, file";
    // write_data returns 1 for success, not a byte count, whereas read_data returns the bytes
    // read. The 11 leaves out the literal's terminating null.
    EXPECT_EQ(stream.write_data(text, 11), 1);
    EXPECT_EQ(stream.position(), 11);
    EXPECT_EQ(stream.length(), 11);
    EXPECT_EQ(stream.write_data(text, 0), 0);
    EXPECT_EQ(stream.seek(0, Stream::seek_begin), 0);
    EXPECT_EQ(stream.write_data("J", 1), 1); // overwrite keeps the length
    EXPECT_EQ(stream.length(), 11);
    stream.flush();
  }
  EXPECT_TRUE(File_stream::file_exists(path_));

  File_stream stream(path_, File_stream::mode_read);
  ASSERT_TRUE(stream.is_open());
  EXPECT_FALSE(stream.is_writable());
  EXPECT_EQ(stream.length(), 11);
  EXPECT_EQ(stream.write_data("x", 1), 0);

  std::array<char, 32> out{};
  EXPECT_EQ(stream.read_data(out.data(), 32), 11);
  EXPECT_EQ(std::string(out.data(), 11), "Jello, file");
  EXPECT_EQ(stream.read_data(out.data(), 1), 0); // at the end

  EXPECT_EQ(stream.seek(0, Stream::seek_end), 11);
  // Offsets from the end count backwards: 11 - 1 = 10, which leaves a single byte, so the request
  // for five returns 1.
  EXPECT_EQ(stream.seek(1, Stream::seek_end), 10);
  EXPECT_EQ(stream.read_data(out.data(), 5), 1);
  EXPECT_EQ(out[0], 'e');
  EXPECT_EQ(stream.seek(-4, Stream::seek_current), 7);
  EXPECT_EQ(stream.seek(-1, Stream::seek_begin), -1); // -1 never moves
  EXPECT_EQ(stream.position(), 7);
  // Before the start: the seek fails and reads fail until the next good seek.
  EXPECT_EQ(stream.seek(-20, Stream::seek_current), -1);
  EXPECT_EQ(stream.read_data(out.data(), 1), 0);
  EXPECT_EQ(stream.seek(2, Stream::seek_begin), 2);
  EXPECT_EQ(stream.read_data(out.data(), 3), 3);
  EXPECT_EQ(std::string(out.data(), 3), "llo");
}

TEST_F(File_stream_test, a_file_that_does_not_open_is_a_closed_stream)
{
  File_stream missing(path_ + "_missing", File_stream::mode_read);
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.position(), -1);
  EXPECT_EQ(missing.length(), -1);
  EXPECT_EQ(missing.seek(0, Stream::seek_begin), -1);
  char c = 0;
  EXPECT_EQ(missing.read_data(&c, 1), 0);
  EXPECT_EQ(missing.write_data(&c, 1), 0);

  write_file({1, 2, 3});
  // The file exists by now, so it is the unknown mode that keeps this stream closed.
  File_stream bad_mode(path_, 7);
  EXPECT_FALSE(bad_mode.is_open());

  // Opening for update keeps the three bytes already there, and the write at the end makes them
  // four.
  File_stream update(path_, File_stream::mode_read_write);
  ASSERT_TRUE(update.is_open());
  EXPECT_EQ(update.length(), 3);
  EXPECT_EQ(update.seek(0, Stream::seek_end), 3);
  EXPECT_EQ(update.write_data("\x04", 1), 1);
  EXPECT_EQ(update.length(), 4);
}

TEST_F(File_stream_test, exists_and_delete)
{
  EXPECT_FALSE(File_stream::file_exists(""));
  EXPECT_FALSE(File_stream::file_delete(""));
  EXPECT_FALSE(File_stream::file_exists(path_));
  write_file({1});
  EXPECT_TRUE(File_stream::file_exists(path_));
  EXPECT_TRUE(File_stream::file_delete(path_));
  EXPECT_FALSE(File_stream::file_exists(path_));
  EXPECT_FALSE(File_stream::file_delete(path_));
}

TEST(File_stream, combine_path_puts_exactly_one_separator_between)
{
  // Both slash kinds count as separators. When both parts bring one, the directory's is kept: "a\"
  // and "/b" give "a\b". With none a "/" is put in, and an empty part adds no separator.
  const struct {
    const char* directory;
    const char* name;
    const char* joined;
  } cases[] = {
      {"a/", "/b", "a/b"},   {"a", "b", "a/b"},
      {"", "b", "b"},        {"a", "", "a"},
      {"a\\", "b", "a\\b"},  {"a", "\\b", "a\\b"},
      {"a\\", "/b", "a\\b"}, {"/i/", "resources", "/i/resources"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(File_stream::combine_path(c.directory, c.name), c.joined)
        << c.directory << " + " << c.name;
}

TEST_F(Memory_mapped_file_test, maps_from_the_page_that_holds_the_offset)
{
  const auto content = pattern(3 * 4096 + 100);
  write_file(content);
  // Asked of the system because pages aren't 4096 bytes everywhere. With 4096, offset 5000 lies
  // 5000 % 4096 = 904 bytes into its page, so at - 904 must be a page boundary.
  const long page = ::sysconf(_SC_PAGESIZE);

  Memory_mapped_file file;
  const unsigned char* at = file.open(path_, 5000, 300);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(file.size(), 300u);
  // The mapping starts at the page boundary below the offset.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at - 5000 % page) % static_cast<std::uintptr_t>(page),
            0u);
  EXPECT_TRUE(std::equal(at, at + 300, content.begin() + 5000));

  try {
    file.open(path_, 0);
    ADD_FAILURE() << "second open accepted";
  } catch (const Exists_exception& e) {
    EXPECT_STREQ(e.message(), "Memory_mapped_file::open(): is already mapped to another file");
  }
  // Without this the next open would raise as the one above did.
  file.close();

  // Length 0 maps to the end of the file.
  const unsigned char* rest = file.open(path_, 12000);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(file.size(), content.size() - 12000);
  EXPECT_TRUE(std::equal(rest, rest + file.size(), content.begin() + 12000));
}

TEST_F(Memory_mapped_file_test, ranges_outside_the_file_map_nothing)
{
  write_file(pattern(1000));
  Memory_mapped_file file;
  const struct {
    std::int64_t offset;
    std::int64_t length;
  } outside[] = {{-1, 10}, {0, -1}, {1001, 0}, {1000, 0}, {990, 11}, {0, 1001}, {1, INT64_MAX}};
  for (const auto& r : outside) {
    EXPECT_EQ(file.open(path_, r.offset, r.length), nullptr) << r.offset << "+" << r.length;
    EXPECT_EQ(file.size(), 0u);
  }
  // Nothing stays open after a refused range.
  const unsigned char* last = file.open(path_, 990, 10);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(file.size(), 10u);
}

TEST_F(Memory_mapped_file_test, a_missing_file_raises)
{
  Memory_mapped_file file;
  try {
    file.open(path_ + "_missing", 0);
    ADD_FAILURE() << "missing file opened";
  } catch (const File_exception& e) {
    EXPECT_STREQ(e.message(), "Memory_mapped_file::open(): cannot open file");
    EXPECT_EQ(e.component(), 4u);
  }
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
