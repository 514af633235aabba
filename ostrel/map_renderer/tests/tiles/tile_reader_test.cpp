// Tile_reader over generated compact caches: tiles from a folder and from a
// package, bundle selection, the table of broken bundles and a fuzz loop
// over damaged bundles and archives.
#include "map_renderer/tiles/tile_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "map_renderer/tiles/uncompressed_zip_reader.h"
#include "map_renderer/tiles/vfile.h"
#include "tile_cache_fixtures.h"

namespace {

namespace fs = std::filesystem;
using tile_cache_test::file_bytes;
using tile_cache_test::fixture;
using tile_cache_test::write_bytes;
using Wexo_ostrel::Map_renderer::Stream_provider;
using Wexo_ostrel::Map_renderer::Tile_cache_stream_provider;
using Wexo_ostrel::Map_renderer::Tile_reader;
using Wexo_ostrel::Map_renderer::Uncompressed_zip_reader;

std::unique_ptr<Tile_reader> reader_for(const std::string& cache, int packet = 128)
{
  return std::make_unique<Tile_reader>(Tile_cache_stream_provider(cache).append_path("_alllayers"),
                                       packet);
}

// Counts the files the reader asks for, to see that a missing bundle is not
// looked for again.
struct Counting_provider : Stream_provider {
  std::unique_ptr<Tile_cache_stream_provider> inner;
  int* exists_calls;
  Counting_provider(const std::string& path, int* calls)
      : inner(Tile_cache_stream_provider(path).append_path("_alllayers")), exists_calls(calls)
  {
  }
  bool file_exists(const std::string& name) const override
  {
    ++*exists_calls;
    return inner->file_exists(name);
  }
  std::unique_ptr<Wexo_ostrel::Common::Stream> open_file(const std::string& name) const override
  {
    return inner->open_file(name);
  }
  bool read_file(std::vector<std::uint8_t>& out, const std::string& name) const override
  {
    return inner->read_file(out, name);
  }
};

TEST(Tile_reader, BundlePaths)
{
  EXPECT_EQ(Tile_reader::bundle_path(3, 256, 128), "L03/R0100C0080.bundle");
  EXPECT_EQ(Tile_reader::bundle_path(0, 0, 0), "L00/R0000C0000.bundle");
  EXPECT_EQ(Tile_reader::bundle_path(12, 0x12380, 0xABC00), "L12/R12380Cabc00.bundle");
}

TEST(Tile_reader, FolderAndPackageGiveTheGeneratedTiles)
{
  struct Tile {
    int level, row, column;
  } present[] = {{0, 0, 0},   {1, 0, 0},   {1, 1, 1},     {2, 0, 0},  {2, 1, 0},    {2, 0, 1},
                 {2, 127, 0}, {2, 128, 0}, {2, 128, 129}, {2, 5, 20}, {2, 300, 130}};
  Tile absent[] = {{0, 0, 1}, // no record
                   {2, 0, 9}, // its index block is not stored, the one before is
                   {2, 2, 0}, // deleted record of length 0
                   {3, 0, 0}, // no such level
                   {2, 1000, 1000}};
  const std::string caches[] = {fixture("folder/Layers"), fixture("packages/cache.tpk")};
  for (const std::string& cache : caches) {
    auto reader = reader_for(cache);
    std::vector<std::uint8_t> bytes;
    for (const Tile& t : present) {
      const std::string name = "expected/L" + std::to_string(t.level) + "_R" +
                               std::to_string(t.row) + "_C" + std::to_string(t.column) + ".png";
      ASSERT_TRUE(reader->get_tile(bytes, t.level, t.row, t.column)) << cache << " " << name;
      EXPECT_EQ(bytes, file_bytes(fixture(name))) << cache << " " << name;
    }
    for (const Tile& t : absent)
      EXPECT_FALSE(reader->get_tile(bytes, t.level, t.row, t.column))
          << cache << " " << t.level << " " << t.row << " " << t.column;
    // Coming back to a bundle after others were selected opens it again.
    EXPECT_TRUE(reader->get_tile(bytes, 2, 0, 0));
    reader->close_vfile();
    EXPECT_TRUE(reader->get_tile(bytes, 2, 0, 1));
  }
}

// A missing bundle is not looked for again while it stays selected, and the
// bundles of a view are kept open rather than looked for at every tile.
TEST(Tile_reader, BundlesAreLookedForOnce)
{
  int calls = 0;
  Tile_reader reader(std::make_unique<Counting_provider>(fixture("folder/Layers"), &calls), 128);
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(reader.get_tile(bytes, 2, 0, 600)); // no bundle R0000C0200
  EXPECT_FALSE(reader.get_tile(bytes, 2, 1, 601));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(reader.get_tile(bytes, 2, 0, 0));
  EXPECT_EQ(calls, 2);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(reader.get_tile(bytes, 2, 128, 0));
    EXPECT_TRUE(reader.get_tile(bytes, 2, 0, 1));
    EXPECT_TRUE(reader.get_tile(bytes, 2, 128, 129));
  }
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(reader.get_tile(bytes, 2, 0, 600)); // selected again after others: looked for again
  EXPECT_EQ(calls, 5);
}

TEST(Tile_reader, PacketSizeBelowOneGivesNoTile)
{
  for (const int packet : {0, -128}) {
    auto reader = reader_for(fixture("folder/Layers"), packet);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(reader->get_tile(bytes, 0, 0, 0)) << packet;
  }
}

// Each broken bundle of the generator, the tile asked for and whether it is
// there: damaged counts, sizes and positions give no tile, never another one.
TEST(Tile_reader, BrokenBundles)
{
  const auto tile = file_bytes(fixture("broken/tile.png"));
  struct Case {
    const char* bundle;
    int row, column;
    bool found;
  } cases[] = {
      {"valid", 0, 0, true},
      {"valid", 0, 1, true},
      {"entry_size_9", 0, 0, false},
      {"entry_size_0", 0, 0, false},
      {"too_few_presence_words", 0, 0, false},
      {"huge_presence_word_count", 0, 0, false},
      {"negative_presence_size", 0, 0, false},
      {"presence_count_claims_all", 0, 16, true},
      {"presence_count_claims_none", 0, 0, true},
      {"record_length_beyond_file", 0, 0, false},
      {"record_longer_than_largest", 0, 0, false},
      {"user_header_int_min", 0, 0, false},
      {"user_header_beyond_file", 0, 0, false},
      {"user_header_short", 0, 0, false},
      {"user_header_span_overflow", 0, 1, false},
      {"user_header_row_base_above", 0, 0, false},
      {"user_header_row_base_below", 127, 0, false},
      {"user_header_columns_reversed", 0, 127, false},
      {"ordinal_beyond_stored_blocks", 0, 16, false},
      {"ordinal_beyond_stored_blocks", 0, 0, true},
      {"index_header_short", 0, 0, false},
      {"entry_beyond_file", 0, 0, false},
      {"entry_negative", 0, 0, false},
      {"data_shorter_than_header", 0, 0, false},
  };
  for (const Case& c : cases) {
    Tile_reader reader(
        std::make_unique<Tile_cache_stream_provider>(fixture(std::string("broken/") + c.bundle)),
        128);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(reader.get_tile(bytes, 0, c.row, c.column), c.found) << c.bundle;
    if (c.found) {
      EXPECT_EQ(bytes, tile) << c.bundle;
    }
  }
}

// Truncated and mutated bundles and packages: any answer is fine, a crash or
// a sanitizer report is not.
// An index of 32 bytes: no stored block, a presence set of 2^21 blocks
// all present, and a record count of 2^31 - 1. The search for the first
// record used to walk every record the header claims (seconds); it ends
// with the blocks the file really holds.
TEST(Tile_reader, IndexRecordCountIsBoundedByTheFile)
{
  std::vector<std::uint8_t> index;
  auto put = [&](std::int32_t v) {
    for (int k = 0; k < 4; ++k)
      index.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
  };
  put(3);          // format
  put(0);          // stored blocks
  put(0x7fffffff); // record count claimed
  put(5);          // entry size
  put(0);          // presence words: none, so all on
  put(1 << 21);    // presence size in blocks
  put(1 << 21);    // blocks set
  put(0);
  const std::string path = testing::TempDir() + "claimed_records.bundlx";
  write_bytes(path, index);
  Wexo_ostrel::Map_renderer::Vfile_index reader(path, nullptr);
  ASSERT_TRUE(reader.open());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(reader.get_min_record_number(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  std::remove(path.c_str());
}

TEST(Tile_reader, FuzzedBundlesAndArchives)
{
  const fs::path work =
      fs::temp_directory_path() / ("tile_reader_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(work / "L00");
  const std::string bundle_dir = fixture("folder/Layers/_alllayers/L02/");
  const auto data = file_bytes(bundle_dir + "R0000C0000.bundle");
  const auto index = file_bytes(bundle_dir + "R0000C0000.bundlx");
  const auto package = file_bytes(fixture("archives/zip64.zip"));
  const auto cache_package = file_bytes(fixture("packages/cache.tpk"));
  std::mt19937 rng(22);
  auto damage = [&](std::vector<std::uint8_t> bytes) {
    switch (rng() % 3) {
    case 0:
      bytes.resize(rng() % (bytes.size() + 1));
      break;
    case 1:
      for (int k = 1 + rng() % 8; k-- > 0 && !bytes.empty();)
        bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
      break;
    default:
      // A 32-bit field at a header position set to an extreme.
      if (bytes.size() >= 64) {
        const std::size_t at = (rng() % 16) * 4;
        const std::uint32_t v = (rng() & 1) ? 0x7FFFFFFFu : 0x80000000u;
        for (int i = 0; i < 4; ++i)
          bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
      }
    }
    return bytes;
  };
  for (int round = 0; round < 300; ++round) {
    write_bytes((work / "L00" / "R0000C0000.bundle").string(), (rng() & 1) ? damage(data) : data);
    write_bytes((work / "L00" / "R0000C0000.bundlx").string(), (rng() & 1) ? damage(index) : index);
    Tile_reader reader(std::make_unique<Tile_cache_stream_provider>(work.string()), 128);
    std::vector<std::uint8_t> bytes;
    for (const auto& rc : {std::pair<int, int>{0, 0}, {1, 0}, {0, 1}, {5, 20}, {0, 9}, {127, 127}})
      reader.get_tile(bytes, 0, rc.first, rc.second);
  }
  for (int round = 0; round < 300; ++round) {
    const auto& source = (round & 1) ? package : cache_package;
    const std::string path = (work / "fuzz.zip").string();
    write_bytes(path, damage(source));
    auto zip = Uncompressed_zip_reader::create();
    if (!zip->open(path))
      continue;
    std::vector<std::string> names;
    zip->filenames(names);
    for (const auto& name : names) {
      std::vector<std::uint8_t> bytes;
      zip->read(bytes, name);
      if (auto stream = zip->open_file(name)) {
        char buffer[256];
        while (stream->read_data(buffer, sizeof buffer) > 0) {
        }
      }
    }
  }
  fs::remove_all(work);
}

} // namespace
