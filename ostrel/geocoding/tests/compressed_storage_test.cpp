// Compressed storages of 32-bit, 64-bit and string elements written by the
// writer: element lookup across blocks, the block cache's hits, least
// recently used eviction and limits, both header layouts, reopening, and
// the malformed headers and blocks it refuses.
#include "index_test_support.h"

#include "engine/index/compressed_storage.h"
#include "geocoding/geocode_exceptions.h"
#include "storage/plain_file.h"
#include "storage/stream_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;
using index_test::data_path;
using index_test::Memory_stream;

namespace {

using Bytes = std::vector<unsigned char>;
constexpr long long lead = 4; // the fixtures start with "LEAD"

std::shared_ptr<Bit_stream> file_bits(const std::string& name)
{
  auto file = std::make_shared<Plain_file>();
  file->initialize(data_path(name));
  return std::make_shared<Bit_stream>(file);
}

// The bytes are taken by value and moved on, so a test can go on changing its own copy without
// touching the stream.
std::shared_ptr<Bit_stream> memory_bits(Bytes bytes)
{
  return std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(std::move(bytes)));
}

// Notes each lookup the storage reports. When squeeze is set it also calls back into a storage in
// the middle of that lookup and takes its whole cache away.
class Recording_manager : public Memory_manager {
public:
  void cache_hit(std::uint32_t index, bool hit) override
  {
    calls.emplace_back(index, hit);
    if (squeeze)
      squeeze->mc_set_adjustable_mem_limit(0);
  }
  void add_memory_consumer(const std::string&, std::shared_ptr<Memory_consumer>) override {}
  void set_memory_size(std::uint32_t) override {}
  void get_memory_info(std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}

  std::vector<std::pair<std::uint32_t, bool>> calls;
  // Not owned. It has to be null, or point at a storage that is still alive, whenever a lookup is
  // reported.
  Memory_consumer* squeeze = nullptr;
};

// Writes the value lowest byte first over what is there, growing the buffer with zeros if it ends
// too soon. 65535 at offset 8 puts FF FF 00 00 in bytes 8 to 11.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t v)
{
  if (bytes.size() < at + 4)
    bytes.resize(at + 4, 0);
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
}

} // namespace

TEST(Compressed_storage, elements_of_every_kind_and_layout)
{
  // The seeds 11 and 12 are the ones the fixtures were written from; a changed seed here needs new
  // fixtures.
  auto values = index_test::pattern_values(11, 250, 32);
  auto wide_values = index_test::pattern_values(12, 250, 64);
  Compressed_storage_uint32 narrow;
  narrow.initialize(file_bits("storage_u32.bin"), lead, 1000);
  Compressed_storage_uint32 wide_header;
  wide_header.initialize(file_bits("storage_u32_wide.bin"), lead, 1000);
  Compressed_storage_uint64 wide;
  wide.initialize(file_bits("storage_u64.bin"), lead, 1000);
  ASSERT_EQ(narrow.size(), 250u);
  // 250 elements at 100 to a block make blocks of 100, 100 and 50.
  EXPECT_EQ(narrow.block_count(), 3u);
  // The half-full last block is counted at full size, so the maximum is 3 * 432 = 1296 bytes.
  EXPECT_EQ(narrow.mc_get_adjustable_mem_max(), 3u * (100 * 4 + 32));
  // 8 bytes instead of 4 per block offset.
  EXPECT_EQ(wide_header.mc_get_unajustable_mem(), narrow.mc_get_unajustable_mem() + 3 * 4);
  // Begins in the last block and then takes both sides of each block boundary, 99 and 100, 199 and
  // 200, so an element put in the wrong block would show.
  for (std::uint32_t i : {249u, 0u, 99u, 100u, 150u, 199u, 200u}) {
    EXPECT_EQ(narrow.at(i), values[i]) << i;
    EXPECT_EQ(wide_header.at(i), values[i]) << i;
    EXPECT_EQ(wide.at(i), wide_values[i]) << i;
  }
  EXPECT_TRUE(narrow.is_cached(2));

  Compressed_storage_string texts;
  texts.initialize(file_bits("storage_strings.bin"), lead, 2000);
  const wchar_t* expected[] = {
      L"", L"Main Street", L"Hauptstra\u00dfe", L"rue de la Paix", L"aaaaaaaaaaaa", L"\u00c5lesund",
      L"x"};
  // The seven texts are repeated five times, so element i holds text i % 7.
  ASSERT_EQ(texts.size(), 35u);
  for (std::uint32_t i = 0; i < 35; ++i)
    EXPECT_EQ(texts.at(i), expected[i % 7]) << i;

  EXPECT_THROW(narrow.at(250), std::out_of_range);
  try {
    texts.at(35);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Index is out of range");
  }
}

TEST(Compressed_storage, empty_storage_has_no_blocks)
{
  Bytes bytes(16, 0);
  // The header is the offset of the block index, the element count and the elements per block,
  // four bytes each. Here the index would start at 12, right behind the header, and the count at
  // offset 4 stays 0.
  put_u32(bytes, 0, 12);
  put_u32(bytes, 8, 10);
  Compressed_storage_uint32 storage;
  storage.initialize(memory_bits(bytes), 0, 1000);
  EXPECT_EQ(storage.size(), 0u);
  EXPECT_EQ(storage.block_count(), 0u);
  EXPECT_EQ(storage.mc_get_adjustable_mem_used(), storage.mc_get_unajustable_mem());
  // Room for 1000 blocks was asked for, but the limit goes no higher than the blocks there are,
  // which is none.
  EXPECT_EQ(storage.mc_get_adjustable_mem_limit(), storage.mc_get_unajustable_mem());
}

TEST(Compressed_storage, cache_reports_hits_and_evicts_least_recently_used)
{
  auto values = index_test::pattern_values(11, 250, 32);
  Compressed_storage_uint32 storage;
  storage.initialize(file_bits("storage_u32.bin"), lead, 1000);
  Recording_manager manager;
  // The 7 is handed back with each report, which lets one manager tell several storages apart.
  storage.mc_set_memory_manager(7, &manager);

  const std::uint32_t unadjustable = storage.mc_get_unajustable_mem();
  const std::uint32_t block_cost = 100 * 4 + 32;
  // Room for one and a half blocks, 432 + 216 = 648 bytes. Two blocks are still kept below, 864
  // bytes, so the cache may go over its limit by part of a block.
  storage.mc_set_adjustable_mem_limit(unadjustable + block_cost + block_cost / 2);
  for (std::uint32_t i : {5u, 6u})
    EXPECT_EQ(storage.at(i), values[i]);
  // Element 5 has to load block 0 and is a miss; element 6 lies in the same block and is a hit.
  EXPECT_EQ(manager.calls, (std::vector<std::pair<std::uint32_t, bool>>{{7, false}, {7, true}}));

  // Blocks 0, 1, 0, 2: block 1 goes, not block 0.
  storage.at(150);
  storage.at(10);
  EXPECT_EQ(storage.cached_blocks(), 2u);
  EXPECT_EQ(storage.at(210), values[210]);
  EXPECT_TRUE(storage.is_cached(0));
  EXPECT_FALSE(storage.is_cached(1));
  EXPECT_TRUE(storage.is_cached(2));

  // The same limit again evicts nothing; a limit below the unadjustable
  // part empties the cache, and the next read still answers.
  storage.mc_set_adjustable_mem_limit(storage.mc_get_adjustable_mem_limit());
  EXPECT_EQ(storage.cached_blocks(), 2u);
  // The limit is taken and returned as given, even though it is less than the part that cannot be
  // freed.
  EXPECT_EQ(storage.mc_set_adjustable_mem_limit(unadjustable / 2), unadjustable / 2);
  EXPECT_EQ(storage.cached_blocks(), 0u);
  EXPECT_EQ(storage.mc_get_adjustable_mem_used(), unadjustable);
  EXPECT_EQ(storage.at(120), values[120]);

  // A manager that squeezes the storage while it hears of the lookup: the
  // value was taken before, so it is still right.
  manager.squeeze = &storage;
  EXPECT_EQ(storage.at(240), values[240]);
  EXPECT_EQ(storage.cached_blocks(), 0u);
  manager.squeeze = nullptr;

  // Reopening drops every block and unbinds the manager.
  storage.at(1);
  std::size_t reported = manager.calls.size();
  storage.initialize(file_bits("storage_u32.bin"), lead, 2);
  EXPECT_EQ(storage.cached_blocks(), 0u);
  EXPECT_EQ(storage.at(249), values[249]);
  EXPECT_EQ(manager.calls.size(), reported);
  // The limit set earlier does not outlive reopening. It is worked out again from the block count
  // passed to initialize, here 2.
  EXPECT_EQ(storage.mc_get_adjustable_mem_limit(),
            storage.mc_get_unajustable_mem() + 2 * block_cost);
}

TEST(Compressed_storage, malformed_storages_are_refused)
{
  const Bytes narrow = index_test::read_file(data_path("storage_u32.bin"));
  const Bytes wide = index_test::read_file(data_path("storage_u32_wide.bin"));
  struct Row {
    const char* what;
    Bytes bytes;
    std::uint32_t read; // an element to read when opening succeeds
  };
  // Takes the bytes by value, so each row changes a copy of its own and the good file stays as it
  // was.
  auto with = [](Bytes bytes, std::size_t at, std::uint32_t v) {
    put_u32(bytes, at, v);
    return bytes;
  };
  // A count of 350 needs four blocks where the index has three, so opening fails. A count of 260
  // still needs three and opens; only the last block is wrong, having 50 elements where 60 are
  // expected, which shows when element 255 is read.
  Row rows[] = {
      {"block size 0", with(narrow, lead + 8, 0), 0},
      {"65535 elements per block", with(narrow, lead + 8, 65535), 0},
      {"block index shorter than the block count", with(narrow, lead + 4, 350), 0},
      {"element count above 32 bits", with(wide, lead + 16, 1), 0},
      {"block index outside the stream", with(narrow, lead, 1u << 30), 0},
      {"a block shorter than its place needs", with(narrow, lead + 4, 260), 255},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    Compressed_storage_uint32 storage;
    // Opening and reading stand in one statement because some of these files are refused only once
    // a block is read.
    EXPECT_THROW(
        {
          storage.initialize(memory_bits(row.bytes), lead, 1000);
          storage.at(row.read);
        },
        Unsupported_file_format_exception);
  }
}

TEST(Compressed_storage, reads_through_a_compound_file_item)
{
  auto values = index_test::pattern_values(11, 250, 32);
  auto wide_values = index_test::pattern_values(12, 250, 64);
  auto file = Stream_factory::open_stream_factory(data_path("compound_storages.lox"));
  Compressed_storage_uint32 narrow;
  // With room for a single block, a jump to another block has to read it again from the item's
  // stream.
  narrow.initialize(std::make_shared<Bit_stream>(file->open_file("CITY.REL")), lead, 1);
  Compressed_storage_uint64 wide;
  wide.initialize(std::make_shared<Bit_stream>(file->open_file("CITY.REV")), lead, 1);
  // Back and forth over the blocks (segments of 97 bytes), one block cached.
  for (std::uint32_t i : {0u, 249u, 101u, 5u, 199u, 200u, 150u, 99u}) {
    EXPECT_EQ(narrow.at(i), values[i]) << i;
    EXPECT_EQ(wide.at(i), wide_values[i]) << i;
  }
}
