// Uncompressed_zip_reader on archives written by the fixture generator:
// Python's zipfile for the ordinary ones, hand-written structures for ZIP64,
// data descriptors, comments and deflated entries.
#include "map_renderer/tiles/uncompressed_zip_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tile_cache_fixtures.h"

namespace {

using tile_cache_test::file_bytes;
using tile_cache_test::fixture;
using Wexo_ostrel::Map_renderer::Uncompressed_zip_reader;

std::string entry_text(Uncompressed_zip_reader& zip, const std::string& name)
{
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(zip.read(bytes, name)) << name;
  return std::string(bytes.begin(), bytes.end());
}

TEST(Uncompressed_zip_reader, OpensOnlyStoredArchivesWithoutComment)
{
  struct Case {
    const char* file;
    bool opens;
  } cases[] = {
      {"packages/cache.tpk", true},
      {"archives/zip64.zip", true},
      {"archives/descriptor.zip", true},
      {"archives/backslash.zip", true},
      {"archives/comment.zip", false},
      {"archives/empty.zip", false}, // the end record alone is too short for an archive
      {"archives/deflated.zip", false},
      {"folder/Layers/conf.xml", false},
      {"archives/missing.zip", false},
  };
  for (const Case& c : cases) {
    auto zip = Uncompressed_zip_reader::create();
    EXPECT_EQ(zip->open(fixture(c.file)), c.opens) << c.file;
  }
}

TEST(Uncompressed_zip_reader, NamesAreStandardised)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("archives/backslash.zip")));
  std::vector<std::string> names;
  zip->filenames(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"layers/_alllayers/l00/readme.txt", "layers/conf.xml"}));
  EXPECT_TRUE(zip->file_exists("Layers\\Conf.XML"));
  std::string folder;
  EXPECT_TRUE(zip->find_folder_containing("conf.xml", folder));
  EXPECT_EQ(folder, "layers");
  EXPECT_EQ(entry_text(*zip, "LAYERS/_ALLLAYERS/L00/README.TXT"), "hello");
}

// The process locale must not change names: only ASCII letters are lowered.
TEST(Uncompressed_zip_reader, StandardisingIgnoresLocale)
{
  const std::string utf8 = "Ma\xC3\x9F/\xC3\x84rger\\X.TXT";
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string result = Uncompressed_zip_reader::standardise_filename(utf8);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(result, "ma\xC3\x9F/\xC3\x84rger/x.txt");
}

TEST(Uncompressed_zip_reader, FolderContainingName)
{
  struct Case {
    const char* file;
    bool found;
    const char* folder;
  } cases[] = {
      {"archives/two_folders.zip", true, "a"},          // first in name order
      {"archives/root_and_folder.zip", true, "layers"}, // a root match names no folder
      {"archives/myconf.zip", false, ""},
      {"packages/root_conf.tpk", false, ""},
  };
  for (const Case& c : cases) {
    auto zip = Uncompressed_zip_reader::create();
    ASSERT_TRUE(zip->open(fixture(c.file))) << c.file;
    std::string folder = "stale";
    EXPECT_EQ(zip->find_folder_containing("conf.xml", folder), c.found) << c.file;
    EXPECT_EQ(folder, c.folder) << c.file;
  }
}

TEST(Uncompressed_zip_reader, Zip64LocatorAndExtraField)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("archives/zip64.zip")));
  std::vector<std::uint8_t> data;
  ASSERT_TRUE(zip->read(data, "layers/data.bin"));
  ASSERT_EQ(data.size(), 768u);
  for (std::size_t i = 0; i < data.size(); ++i)
    ASSERT_EQ(data[i], i % 256) << i;
  EXPECT_EQ(entry_text(*zip, "layers/conf.xml").substr(0, 5), "<?xml");
}

// ZIP64 fields as other writers lay them out: after another extra field,
// holding the sizes before the position, or marked in the local headers
// only (Python's zipfile forcing ZIP64). Each archive is valid and reads whole.
TEST(Uncompressed_zip_reader, Zip64FieldsWhereverWritersPutThem)
{
  for (const char* file : {"archives/zip64_after_timestamp.zip", "archives/zip64_sizes.zip",
                           "archives/zip64_forced.zip"}) {
    auto zip = Uncompressed_zip_reader::create();
    ASSERT_TRUE(zip->open(fixture(file))) << file;
    std::vector<std::string> unreadable;
    zip->unreadable_filenames(unreadable);
    EXPECT_TRUE(unreadable.empty()) << file;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(zip->read(data, "layers/data.bin")) << file;
    ASSERT_EQ(data.size(), 768u) << file;
    for (std::size_t i = 0; i < data.size(); ++i)
      ASSERT_EQ(data[i], i % 256) << file << " " << i;
    EXPECT_EQ(entry_text(*zip, "layers/conf.xml").substr(0, 5), "<?xml") << file;
  }
}

// A stored archive of `entries` files "t/<i>" holding their own names, laid
// out as Python's zipfile and libzip write one with more than 65,535
// entries: a ZIP64 end record and locator, and a classic end record whose
// entry counts hold the marker 0xFFFF while its size and offset are real.
std::vector<std::uint8_t> many_entry_archive(std::uint32_t entries)
{
  std::vector<std::uint8_t> out;
  auto put = [&out](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::vector<std::uint8_t> directory;
  std::vector<std::uint32_t> offsets;
  offsets.reserve(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::string name = "t/" + std::to_string(i);
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    put(0x04034b50, 4);
    put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2);
    put(0, 4), put(name.size(), 4), put(name.size(), 4);
    put(name.size(), 2), put(0, 2);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), name.begin(), name.end());
  }
  const std::uint64_t directory_pos = out.size();
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::string name = "t/" + std::to_string(i);
    put(0x02014b50, 4);
    put(20, 2), put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2);
    put(0, 4), put(name.size(), 4), put(name.size(), 4);
    put(name.size(), 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4);
    put(offsets[i], 4);
    out.insert(out.end(), name.begin(), name.end());
  }
  const std::uint64_t directory_size = out.size() - directory_pos;
  const std::uint64_t record_pos = out.size();
  put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);
  put(entries, 8), put(entries, 8), put(directory_size, 8), put(directory_pos, 8);
  put(0x07064b50, 4), put(0, 4), put(record_pos, 8), put(1, 4);
  put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2);
  put(directory_size, 4), put(directory_pos, 4), put(0, 2);
  return out;
}

TEST(Uncompressed_zip_reader, MoreThan65535EntriesAreCountedByTheZip64Record)
{
  const auto path = std::filesystem::temp_directory_path() /
                    ("zip_reader_many_" + std::to_string(::getpid()) + ".zip");
  tile_cache_test::write_bytes(path.string(), many_entry_archive(70000));
  auto zip = Uncompressed_zip_reader::create();
  const bool opened = zip->open(path.string());
  std::vector<std::string> names;
  if (opened)
    zip->filenames(names);
  EXPECT_TRUE(opened);
  EXPECT_EQ(names.size(), 70000u);
  for (const std::string name : {"t/0", "t/65535", "t/65536", "t/69999"})
    EXPECT_EQ(entry_text(*zip, name), name);
  zip->close();
  std::filesystem::remove(path);
}

// A stored entry whose sizes follow its data in a descriptor keeps its data.
TEST(Uncompressed_zip_reader, DataDescriptorEntryKeepsItsBytes)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("archives/descriptor.zip")));
  EXPECT_EQ(entry_text(*zip, "layers/late.bin"), "written before its sizes");
  auto stream = zip->open_file("layers/late.bin");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->length(), 24);
}

TEST(Uncompressed_zip_reader, StreamsAndRangesStayInsideTheEntry)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("archives/zip64.zip")));
  auto stream = zip->open_file("layers/data.bin");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->position(), 0);
  EXPECT_EQ(stream->seek(760, Wexo_ostrel::Common::Stream::seek_begin), 760);
  std::uint8_t buffer[64];
  EXPECT_EQ(stream->read_data(buffer, 64), 8);
  EXPECT_FALSE(stream->is_writable());

  std::vector<std::uint8_t> part;
  EXPECT_TRUE(zip->read(part, "layers/data.bin", 256, 4));
  EXPECT_EQ(part, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  EXPECT_TRUE(zip->read(part, "layers/data.bin", 766, -1));
  EXPECT_EQ(part, (std::vector<std::uint8_t>{254, 255}));
  EXPECT_FALSE(zip->read(part, "layers/data.bin", 766, 3));
  EXPECT_FALSE(zip->read(part, "layers/data.bin", -1, 2));
  EXPECT_FALSE(zip->read(part, "layers/data.bin", 769, -1));
  EXPECT_FALSE(zip->read(part, "layers/none.bin"));
  EXPECT_FALSE(zip->open_file("layers/none.bin"));
}

TEST(Uncompressed_zip_reader, ClosedReaderAnswersNothing)
{
  auto zip = Uncompressed_zip_reader::create();
  ASSERT_TRUE(zip->open(fixture("packages/cache.tpk")));
  auto held = zip->open_file("layers/conf.xml");
  ASSERT_TRUE(held);
  zip->close();
  EXPECT_FALSE(zip->file_exists("layers/conf.xml"));
  EXPECT_FALSE(zip->open_file("layers/conf.xml"));
  std::string folder;
  EXPECT_FALSE(zip->find_folder_containing("conf.xml", folder));
  // A stream handed out before the close still reads its own handle.
  char head[5];
  EXPECT_EQ(held->read_data(head, 5), 5);
  EXPECT_EQ(std::string(head, 5), "<?xml");
}

// A stream keeps its reader alive after the last outside reference goes.
TEST(Uncompressed_zip_reader, StreamOutlivesReaderHandle)
{
  std::unique_ptr<Wexo_ostrel::Common::Stream> stream;
  {
    auto zip = Uncompressed_zip_reader::create();
    ASSERT_TRUE(zip->open(fixture("packages/cache.tpk")));
    stream = zip->open_file("layers/conf.cdi");
  }
  ASSERT_TRUE(stream);
  std::vector<char> all(static_cast<std::size_t>(stream->length()));
  EXPECT_EQ(stream->read_data(all.data(), static_cast<int>(all.size())),
            static_cast<int>(all.size()));
  const auto expected = file_bytes(fixture("folder/Layers/conf.cdi"));
  EXPECT_EQ(std::vector<std::uint8_t>(all.begin(), all.end()), expected);
}

} // namespace
