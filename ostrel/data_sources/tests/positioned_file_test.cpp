// Positioned reads: bytes from anywhere in the file whether or not the
// window holds them, nothing past the end, and a file cut short under the
// reader failing instead of giving bytes it no longer has.
#include "data_sources/positioned_file.h"

#include "shape_set_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Positioned_file;

TEST(Positioned_file, reads_any_range_inside_the_file_and_nothing_beyond)
{
  Temp_dir dir;
  Bytes content(300000);
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<unsigned char>(i * 31 + i / 256);
  write_file(dir.file("f"), content);
  Positioned_file file;
  ASSERT_TRUE(file.open(dir.file("f")));
  EXPECT_EQ(file.size(), 300000);
  const struct {
    std::int64_t at;
    std::size_t count;
    bool ok;
  } reads[] = {
      {0, 10, true},
      {5, 1000, true},
      {1005, 3000, true},
      {4000, 70000, true},
      {200000, 1, true},
      {100, 8, true},
      {299990, 10, true},
      {299990, 11, false},
      {300000, 0, true},
      {300000, 1, false},
      {-1, 1, false},
      {0, 300001, false},
      {0x7ffffffffffffff0, 32, false},
  };
  for (const auto& r : reads) {
    Bytes out(r.count + 1, 0xee);
    EXPECT_EQ(file.read(r.at, out.data(), r.count), r.ok) << r.at << " " << r.count;
    if (r.ok) {
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.count),
                             content.begin() + r.at))
          << r.at;
    }
    EXPECT_EQ(out[r.count], 0xee) << r.at;
  }
  // A scan in small steps sees every byte.
  Bytes out(7);
  for (std::int64_t at = 0; at + 7 <= 300000; at += 7) {
    ASSERT_TRUE(file.read(at, out.data(), 7));
    ASSERT_EQ(out[6], content[static_cast<std::size_t>(at + 6)]);
  }
}

// Records read in order, each beginning where the last ended, are served
// by windows that grow to their largest size: a few dozen reads of the
// file for a megabyte, whether or not a record ends where a window does.
// A jump starts again small; reading on from it grows again.
TEST(Positioned_file, a_scan_reads_the_file_in_growing_windows)
{
  Temp_dir dir;
  const std::size_t size = 1 << 20;
  Bytes content(size);
  for (std::size_t i = 0; i < size; ++i)
    content[i] = static_cast<unsigned char>(i * 7 + i / 251);
  write_file(dir.file("f"), content);
  for (const std::size_t record : {std::size_t(99), std::size_t(136), std::size_t(1024)}) {
    Positioned_file file;
    ASSERT_TRUE(file.open(dir.file("f")));
    Bytes out(record);
    std::size_t at = 0;
    for (; at + record <= size; at += record) {
      ASSERT_TRUE(file.read(static_cast<std::int64_t>(at), out.data(), record)) << record;
      ASSERT_TRUE(
          std::equal(out.begin(), out.end(), content.begin() + static_cast<std::ptrdiff_t>(at)))
          << record << " at " << at;
    }
    // 16 windows of 64 KiB for the megabyte, a few smaller ones before
    // them, and a read again for each record that crosses a window's end.
    EXPECT_LE(file.file_reads(), 2 * (size / (64 * 1024)) + 8) << record;
    // A jump back reads little, and so does reading on from it.
    const std::size_t before = file.file_reads();
    ASSERT_TRUE(file.read(1000, out.data(), record));
    ASSERT_TRUE(file.read(static_cast<std::int64_t>(1000 + record), out.data(), record));
    EXPECT_TRUE(std::equal(out.begin(), out.end(),
                           content.begin() + static_cast<std::ptrdiff_t>(1000 + record)));
    EXPECT_LE(file.file_reads() - before, 2u) << record;
  }
}

// A view gives, where it lies, the bytes a read copies: inside the window,
// across its end, in a range too large for a window (held in the caller's
// room), and nothing outside the file. A scan by views reads the file as a
// scan by reads does.
TEST(Positioned_file, a_view_gives_the_bytes_a_read_copies)
{
  Temp_dir dir;
  const std::size_t size = 300000;
  Bytes content(size);
  for (std::size_t i = 0; i < size; ++i)
    content[i] = static_cast<unsigned char>(i * 13 + i / 509);
  write_file(dir.file("f"), content);
  Positioned_file file;
  ASSERT_TRUE(file.open(dir.file("f")));
  std::vector<char> spill;
  const struct {
    std::int64_t at;
    std::size_t count;
    bool ok;
  } views[] = {
      {0, 10, true},         {5, 1000, true},
      {1005, 3000, true},    {4000, 70000, true},
      {200000, 33000, true}, {100, 8, true},
      {98, 8, true},         {299990, 10, true},
      {299990, 11, false},   {300000, 0, true},
      {300000, 1, false},    {-1, 1, false},
      {0, 300001, false},    {0x7ffffffffffffff0, 32, false},
  };
  for (const auto& v : views) {
    const char* bytes = file.view(v.at, v.count, spill);
    EXPECT_EQ(bytes != nullptr, v.ok) << v.at << " " << v.count;
    if (bytes && v.count > 0) {
      EXPECT_TRUE(
          std::equal(bytes, bytes + v.count, reinterpret_cast<const char*>(content.data()) + v.at))
          << v.at << " " << v.count;
    }
  }
  for (const std::size_t record :
       {std::size_t(8), std::size_t(99), std::size_t(136), std::size_t(5000), std::size_t(40000)}) {
    Positioned_file viewed;
    Positioned_file read;
    ASSERT_TRUE(viewed.open(dir.file("f")));
    ASSERT_TRUE(read.open(dir.file("f")));
    Bytes out(record);
    for (std::size_t at = 0; at + record <= size; at += record) {
      const char* bytes = viewed.view(static_cast<std::int64_t>(at), record, spill);
      ASSERT_TRUE(bytes) << record << " at " << at;
      ASSERT_TRUE(
          std::equal(bytes, bytes + record, reinterpret_cast<const char*>(content.data()) + at))
          << record << " at " << at;
      ASSERT_TRUE(read.read(static_cast<std::int64_t>(at), out.data(), record));
    }
    EXPECT_EQ(viewed.file_reads(), read.file_reads()) << record;
  }
}

TEST(Positioned_file, a_file_cut_short_under_the_reader_fails_reads_past_its_new_end)
{
  Temp_dir dir;
  write_file(dir.file("f"), Bytes(10000, 1));
  Positioned_file file;
  ASSERT_TRUE(file.open(dir.file("f")));
  write_file(dir.file("f"), Bytes(100, 2));
  Bytes out(50);
  EXPECT_TRUE(file.read(0, out.data(), 50));
  EXPECT_EQ(out[0], 2);
  EXPECT_FALSE(file.read(5000, out.data(), 50));
  EXPECT_FALSE(file.open(dir.path()));
}

} // namespace
