// Damaged, truncated and mutated index files. Every reader must refuse
// them (Unsupported_file_format_exception, or the decoders'
// invalid-argument error) or give an empty or wrong-but-bounded result;
// under the address sanitizer nothing may be read outside a buffer.
#include "index_test_support.h"

#include "engine/index/compressed_storage.h"
#include "geocoding/geocode_exceptions.h"
#include "storage/array_deserializer.h"
#include "storage/compound_file_storage.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace Wexo_ostrel::Geocoding;
using index_test::data_path;
using index_test::Memory_stream;
using index_test::Scratch_file;

namespace {

using Bytes = std::vector<unsigned char>;

// Overwrites four bytes in place, lowest first whatever the machine's own order, and the caller
// must make sure they exist. The value is made unsigned before the shift, so negative numbers are
// stored in two's complement: -2 becomes FE FF FF FF.
void put_i32(Bytes& bytes, std::size_t at, std::int32_t v)
{
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] =
        static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k));
}

// The same for eight bytes. 1LL << 40, for instance, puts a 1 into the sixth byte and zeros into
// the others.
void put_i64(Bytes& bytes, std::size_t at, std::int64_t v)
{
  for (int k = 0; k < 8; ++k)
    bytes[at + static_cast<std::size_t>(k)] =
        static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * k));
}

// Where the allocation table of a one-block directory starts.
std::size_t fat_start(const Bytes& bytes)
{
  // The number of items is stored at byte 8, lowest byte first. Nothing here is checked against
  // the end of the buffer, so the function is meant for an undamaged file.
  std::int32_t files =
      static_cast<std::int32_t>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24);
  // The first item follows the 16 header bytes. An item is 16 fixed bytes, a name ending in a zero
  // byte and a four-byte flag: with a name of five letters the first item's name starts at 32 and
  // the second item at 42.
  std::size_t at = 16;
  for (std::int32_t i = 0; i < files; ++i) {
    at += 16;
    while (bytes[at] != 0)
      ++at;
    at += 1 + 4;
  }
  return at;
}

// Lists, opens and reads everything the storage offers. Returns the bytes
// read, so that the work cannot be optimised away.
std::size_t read_everything(Stream_factory& storage, int depth = 0)
{
  std::size_t total = 0;
  std::string name;
  bool is_storage = false;
  std::vector<std::pair<std::string, bool>> names;
  // The names are gathered before any item is opened. The cap of 10000 bounds the work when a
  // damaged directory yields a huge or endless listing.
  for (bool more = storage.get_first(&is_storage, nullptr, &name); more && names.size() < 10000;
       more = storage.get_next(&is_storage, nullptr, &name))
    names.emplace_back(name, is_storage);
  unsigned char buffer[4096];
  for (const auto& [item, storage_flag] : names) {
    if (auto stream = storage.open_file(item)) {
      // Zero and negative results both end the loop, so a stream that reports an error is left
      // like one that is finished.
      for (int n; (n = stream->read(buffer, sizeof buffer)) > 0;)
        total += static_cast<std::size_t>(n);
      // Goes back after reading to the end, to exercise seeking as well. The stream may be shorter
      // than that; a negative result is raised to 0, as it would otherwise wrap to a huge unsigned
      // total.
      stream->set_position(3);
      total += static_cast<std::size_t>(std::max(stream->read(buffer, 10), 0));
    }
    // The depth limit ends the descent even if a damaged storage seems to contain itself.
    if (storage_flag && depth < 3)
      if (auto inner = storage.open_storage(item))
        total += read_everything(*inner, depth + 1);
  }
  return total;
}

// Opens the bytes as a compound file; true when it opened.
bool open_and_read(const Bytes& bytes)
{
  Scratch_file file(bytes);
  // Reading is inside the try as well, so damage noticed only while the items are read also counts
  // as a refusal. Any other exception type is not caught and fails the test.
  try {
    auto storage = Stream_factory::open_stream_factory(file.path());
    read_everything(*storage);
    return true;
  } catch (const Unsupported_file_format_exception& e) {
    EXPECT_STREQ(e.message(), "");
    EXPECT_EQ(e.component(), 5u);
    EXPECT_EQ(e.code(), 4001);
    return false;
  }
}

} // namespace

TEST(Hostile_index_files, damaged_compound_tables_are_refused)
{
  const Bytes mixed = index_test::read_file(data_path("compound_mixed.lox"));
  const Bytes long_directory = index_test::read_file(data_path("compound_long_directory.lox"));
  // The intact file must open first; otherwise the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(open_and_read(mixed));
  // Found once in the intact file and copied into the lambdas, since some of the damage would make
  // the walk itself unreliable.
  const std::size_t fat = fat_start(mixed);
  struct Row {
    const char* what;
    std::function<void(Bytes&)> damage;
    const Bytes* base;
  };
  // Each row breaks one rule of the layout. The header has the segment size at 4, the item count
  // at 8 and the segment count at 12. Item 0 has its size at 16, its first segment at 24 and its
  // name from 32. Allocation entries are 16 bytes each, from four bytes after the table's start,
  // with the file offset at 4 and the length at 12. In the long directory, the eight bytes at 4096
  // link to the next directory block.
  const Row rows[] = {
      {"segment size 0", [](Bytes& b) { put_i32(b, 4, 0); }, &mixed},
      {"negative segment size", [](Bytes& b) { put_i32(b, 4, -4096); }, &mixed},
      {"negative item count", [](Bytes& b) { put_i32(b, 8, -1); }, &mixed},
      {"item table larger than the file", [](Bytes& b) { put_i32(b, 8, 0x7FFFFFFF); }, &mixed},
      {"negative segment count", [](Bytes& b) { put_i32(b, 12, -2); }, &mixed},
      {"allocation table larger than the file", [](Bytes& b) { put_i32(b, 12, 100000000); },
       &mixed},
      {"a name running to the end of the directory",
       [](Bytes& b) { std::fill(b.begin() + 32, b.begin() + 4096, 'A'); }, &mixed},
      {"negative item size", [](Bytes& b) { put_i64(b, 16, -10); }, &mixed},
      {"a chain that leaves the allocation table", [](Bytes& b) { put_i32(b, 24, 100000); },
       &mixed},
      {"a segment larger than the segment size",
       [fat](Bytes& b) { put_i32(b, fat + 4 + 12, 1001); }, &mixed},
      {"a segment outside the file", [fat](Bytes& b) { put_i64(b, fat + 4 + 4, 1LL << 40); },
       &mixed},
      {"a short segment inside a chain",
       [fat](Bytes& b) {
         // Shortens the first 21 entries, since only a segment with a successor breaks the rule;
         // the last one of a chain may be short.
         for (std::size_t e = fat + 4; e + 16 <= fat + 4 + 16 * 21; e += 16)
           put_i32(b, e + 12, 3);
       },
       &mixed},
      {"two items starting at the same segment",
       [](Bytes& b) {
         // Item 1 follows item 0's name, its terminator and its storage flag.
         std::size_t at = 32;
         while (b[at] != 0)
           ++at;
         at += 1 + 4;
         // Copies item 0's first segment into item 1. The field lies 8 bytes into an item: 24 is
         // 16 + 8 for item 0.
         std::copy(b.begin() + 24, b.begin() + 28, b.begin() + static_cast<std::ptrdiff_t>(at + 8));
       },
       &mixed},
      {"a directory chain that comes back to its start", [](Bytes& b) { put_i64(b, 4096, 0); },
       &long_directory},
      {"a directory chain that ends too early", [](Bytes& b) { put_i64(b, 4096, -1); },
       &long_directory},
      {"a directory link past the end", [](Bytes& b) { put_i64(b, 4096, 1LL << 50); },
       &long_directory},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh copy for every row, so that the damage of one does not carry over into the next.
    Bytes bytes = *row.base;
    row.damage(bytes);
    EXPECT_FALSE(open_and_read(bytes));
  }
}

TEST(Hostile_index_files, truncated_and_mutated_compound_files)
{
  const Bytes mixed = index_test::read_file(data_path("compound_mixed.lox"));
  // All these lengths end within the first directory block or its eight-byte link, which runs from
  // 4096 to 4104, so no item can be read.
  for (std::size_t length : {0, 3, 15, 16, 200, 4095, 4096, 4100, 4104})
    EXPECT_FALSE(open_and_read(Bytes(mixed.begin(), mixed.begin() + static_cast<long>(length))))
        << length;
  // Cutting off the last byte loses a segment some item needs.
  EXPECT_FALSE(open_and_read(Bytes(mixed.begin(), mixed.end() - 1)));
  // Longer cuts may open or be refused, depending on what is lost, so the result is not checked.
  // What counts is that no other exception comes out and no read leaves its buffer.
  for (std::size_t length = 4104; length < mixed.size(); length += 211)
    open_and_read(Bytes(mixed.begin(), mixed.begin() + static_cast<long>(length)));

  // The standard fixes this generator's output for a given seed, so the same mutations are tried
  // on every run.
  std::mt19937 random(131);
  for (int round = 0; round < 1500; ++round) {
    Bytes bytes = mixed;
    int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) {
      // Mostly the directory, sometimes anywhere.
      std::size_t at = random() % 4 ? random() % 700 : random() % bytes.size();
      // The new byte can equal the old one, so a round may leave the file intact; this is another
      // reason why the result is not checked.
      bytes[at] = static_cast<unsigned char>(random());
    }
    open_and_read(bytes);
  }
}

TEST(Hostile_index_files, truncated_and_mutated_arrays_and_storages)
{
  struct Source {
    const char* file;
    int kind; // 0: 32-bit array, 1: 64-bit array, 2: 32-bit storage, 3: string storage
  };
  const Source sources[] = {{"array_v0_1000.bits", 0},
                            {"array_v1_1000.bits", 1},
                            {"storage_u32.bin", 2},
                            {"storage_strings.bin", 3}};
  std::mt19937 random(17);
  for (const Source& source : sources) {
    const Bytes original = index_test::read_file(data_path(source.file));
    for (int round = 0; round < 600; ++round) {
      Bytes bytes = original;
      // Every third round cuts the file to a random length below the original, possibly to
      // nothing. The others overwrite bytes: two when the remainder is 1, three when it is 2.
      if (round % 3 == 0) {
        bytes.resize(random() % bytes.size());
      } else {
        for (int k = 0; k < 1 + round % 3; ++k)
          bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
      }
      auto bits = std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(bytes));
      // Wrong values are accepted without a check. The only exceptions allowed are the two caught
      // below; any other fails the test.
      try {
        if (source.kind == 0) {
          std::unique_ptr<std::uint32_t[]> values;
          deserialize_array<std::uint32_t>(*bits, values);
        } else if (source.kind == 1) {
          std::unique_ptr<std::uint64_t[]> values;
          deserialize_array<std::uint64_t>(*bits, values);
        } else if (source.kind == 2) {
          Compressed_storage_uint32 storage;
          storage.initialize(bits, 4, 2);
          // Visits every seventh element, which still spreads the reads over the whole storage
          // with less work per round.
          for (std::uint32_t i = 0; i < storage.size(); i += 7)
            storage.at(i);
        } else {
          Compressed_storage_string storage;
          storage.initialize(bits, 4, 2);
          for (std::uint32_t i = 0; i < storage.size(); ++i)
            storage.at(i);
        }
      } catch (const std::invalid_argument& e) {
        ASSERT_STREQ(e.what(), "Invalid array format");
      } catch (const Unsupported_file_format_exception&) {
      }
    }
  }
}
