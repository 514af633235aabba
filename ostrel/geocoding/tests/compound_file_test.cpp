// The compound index file: listing, lookups by name and id, item streams
// over segment chains, storages, closing, and files the writer made at
// random (1000 of them, chains shuffled, segment sizes 1 to 9000).
#include "index_test_support.h"

#include "common/exception.h"
#include "storage/blocked_input_stream.h"
#include "storage/compound_file_storage.h"
#include "storage/plain_file.h"
#include "storage/stream_factory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

using namespace Wexo_ostrel::Geocoding;
using index_test::data_path;
using index_test::pattern_bytes;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads from the stream's current position, not from its start, so a caller that has moved the
// stream gets only the rest. A read giving 0 or less ends the loop, which means that an error
// return of -1 looks the same here as the end of the data. For a 10-byte item and the default
// chunk there are two reads, one of 10 bytes and one of 0.
Bytes read_all(Input_stream& stream, unsigned chunk = 777)
{
  Bytes out;
  Bytes buffer(chunk);
  for (;;) {
    int n = stream.read(buffer.data(), chunk);
    if (n <= 0)
      break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

// Takes the characters without the closing zero. Since strlen stops at the first zero, data with
// zeros inside has to be spelled out byte by byte, as the expected listing of nested_store is
// below.
Bytes text(const char* s)
{
  return Bytes(s, s + std::strlen(s));
}

// The cursor lives in the storage, not here: get_first starts again from the first entry and
// get_next moves on from wherever the last call left it. Duplicate names are kept, in the order
// they come.
std::vector<std::string> listing(Stream_factory& storage)
{
  std::vector<std::string> names;
  std::string name;
  for (bool more = storage.get_first(nullptr, nullptr, &name); more;
       more = storage.get_next(nullptr, nullptr, &name))
    names.push_back(name);
  return names;
}

// The factory returns a general storage. The cast gives access to calls such as read_segment, and
// yields null if the file was opened as some other kind, so the caller checks the result before
// use.
std::shared_ptr<Compound_file_storage> open_mixed()
{
  auto factory = Stream_factory::open_stream_factory(data_path("compound_mixed.lox"));
  return std::dynamic_pointer_cast<Compound_file_storage>(factory);
}

// One check with the sentence that names it in a failure report. The check gets a storage opened
// for it alone, so it may move the cursor or close the storage.
struct Case {
  const char* what;
  std::function<void(Compound_file_storage&)> check;
};

} // namespace

TEST(Compound_file, behaves_as_its_listing_and_lookups_promise)
{
  const Case cases[] = {
      {"a later duplicate name wins the lookup, both are listed",
       [](Compound_file_storage& s) {
         EXPECT_EQ(read_all(*s.open_file("dup")), text("second one"));
         auto names = listing(s);
         EXPECT_EQ(std::count(names.begin(), names.end(), "dup"), 2);
       }},
      {"hidden items are not listed at the root but open by name and describe",
       [](Compound_file_storage& s) {
         auto names = listing(s);
         // Nine of the ten items. The missing one is .hidden, which still takes up an id, so a
         // position in this listing is not the item's id.
         EXPECT_EQ(names,
                   (std::vector<std::string>{"alpha", "dup", "empty", "dup", "store", "empty_store",
                                             "negative_store", "nested_store", "exact"}));
         EXPECT_EQ(read_all(*s.open_file(".hidden")), pattern_bytes(2, 300));
         std::string name;
         long long size = 0;
         EXPECT_TRUE(s.describe_file_by_id(1, nullptr, &size, &name));
         EXPECT_EQ(name, ".hidden");
         EXPECT_EQ(size, 300);
       }},
      {"a sub-storage lists hidden names and maps its entries to root ids",
       [](Compound_file_storage& s) {
         auto store = s.open_storage("store");
         ASSERT_TRUE(store);
         // "gone" is listed although it cannot be opened: the listing comes from the entries
         // alone, without checking that their ids exist at the root.
         EXPECT_EQ(listing(*store),
                   (std::vector<std::string>{"inner_alpha", ".inner_hidden", "gone", "nested"}));
         EXPECT_EQ(read_all(*store->open_file("inner_alpha")), pattern_bytes(1, 10000));
         EXPECT_EQ(read_all(*store->open_file(".inner_hidden")), pattern_bytes(2, 300));
         auto nested = store->open_storage("nested");
         ASSERT_TRUE(nested);
         EXPECT_EQ(read_all(*nested->open_file("deep")), text("first"));
         // An entry naming an id outside the root table is absent everywhere.
         EXPECT_FALSE(store->open_file("gone"));
         // The ids used here count the sub-storage's own entries from 0, not the root's: 2 is
         // "gone", 3 is "nested", and 4 is the first one past the end. The reference cast throws
         // if the storage lacks the interface, which fails the test.
         auto& ex = dynamic_cast<Storage_ex&>(*store);
         EXPECT_FALSE(ex.describe_file_by_id(2, nullptr, nullptr, nullptr));
         EXPECT_FALSE(ex.open_file_by_id(4));
         EXPECT_FALSE(ex.open_file_by_id(-1));
         bool is_storage = false;
         // Starts at a value that no item can have, so the check for 10000 proves that the call
         // wrote it.
         long long size = -5;
         std::string name = "kept";
         EXPECT_TRUE(store->get_first(&is_storage, &size, &name));
         EXPECT_EQ(size, 10000);
         EXPECT_FALSE(is_storage);
       }},
      {"storage counts of 0 or below list nothing",
       [](Compound_file_storage& s) {
         for (const char* name : {"empty_store", "negative_store"}) {
           // Such a storage still opens as an object. Null is kept for names that are absent or
           // are not storages.
           auto store = s.open_storage(name);
           ASSERT_TRUE(store) << name;
           EXPECT_TRUE(listing(*store).empty()) << name;
         }
       }},
      {"open_storage of a plain item is null; open_file of a storage gives its listing",
       [](Compound_file_storage& s) {
         EXPECT_FALSE(s.open_storage("alpha"));
         EXPECT_FALSE(s.open_storage("no such item"));
         EXPECT_FALSE(s.open_file("no such item"));
         Bytes listing_bytes = read_all(*s.open_file("nested_store"));
         // The count 1 in four bytes, lowest first, then the name with its closing zero, then the
         // id 2 in four bytes: 4 + 5 + 4 = 13 bytes.
         Bytes expected = {1, 0, 0, 0, 'd', 'e', 'e', 'p', 0, 2, 0, 0, 0};
         EXPECT_EQ(listing_bytes, expected);
       }},
      {"ids outside 0 <= fid < count are absent",
       [](Compound_file_storage& s) {
         // The file holds ten items, ids 0 to 9, so 10 is the first id past the end.
         for (int fid : {-1, 10, 1000}) {
           EXPECT_FALSE(s.open_file_by_id(fid)) << fid;
           EXPECT_FALSE(s.open_storage_by_id(fid)) << fid;
           // A describe that fails must leave the caller's variable alone, so the old text has to
           // survive.
           std::string name = "kept";
           EXPECT_FALSE(s.describe_file_by_id(fid, nullptr, nullptr, &name)) << fid;
           EXPECT_EQ(name, "kept");
           unsigned char buffer[1000];
           EXPECT_EQ(s.read_segment(fid, 0, buffer), 0) << fid;
         }
       }},
      {"read past the end returns the remainder, then 0, and is_eof",
       [](Compound_file_storage& s) {
         auto stream = s.open_file("dup");
         unsigned char buffer[64];
         // "second one" has 10 bytes. The short read alone brings the stream to its end; no
         // further read is needed before is_eof turns true.
         EXPECT_EQ(stream->read(buffer, 64), 10);
         EXPECT_TRUE(stream->is_eof());
         EXPECT_EQ(stream->read(buffer, 64), 0);
         auto empty = s.open_file("empty");
         // An item of no bytes opens as a stream that is at its end from the start, unlike a
         // missing item, which opens as null.
         EXPECT_TRUE(empty->is_eof());
         EXPECT_EQ(empty->read(buffer, 1), 0);
       }},
      {"set_position accepts the size and ignores size + 1 and -1",
       [](Compound_file_storage& s) {
         auto stream = s.open_file("exact"); // 4000 bytes, 4 full segments
         // A position in the middle tells an ignored move from one that is clamped to 4000 or
         // reset to 0.
         stream->set_position(1234);
         stream->set_position(4001);
         EXPECT_EQ(stream->get_position(), 1234);
         stream->set_position(-1);
         EXPECT_EQ(stream->get_position(), 1234);
         stream->set_position(4000);
         EXPECT_EQ(stream->get_position(), 4000);
         EXPECT_TRUE(stream->is_eof());
         unsigned char b = 0;
         EXPECT_EQ(stream->read(&b, 1), 0);
         // Moving back from the end makes the stream readable again. Byte 3999 is the last one of
         // the fourth segment: 3999 / 1000 = 3, at offset 999.
         stream->set_position(3999);
         ASSERT_EQ(stream->read(&b, 1), 1);
         EXPECT_EQ(b, pattern_bytes(3, 4000)[3999]);
       }},
      {"reads cross segment boundaries in item order",
       [](Compound_file_storage& s) {
         Bytes expected = pattern_bytes(1, 10000);
         auto stream = s.open_file("alpha");
         // Starts 10 bytes before the end of the first segment, so the one read takes 10 + 1000 +
         // 1000 + 515 = 2525 bytes from four segments and stops at 990 + 2525 = 3515.
         stream->set_position(990);
         Bytes buffer(2525);
         ASSERT_EQ(stream->read(buffer.data(), 2525), 2525);
         EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin() + 990));
         EXPECT_EQ(stream->get_position(), 3515);
         // Chunks of exactly one segment cover the other case, where each read starts and ends on
         // a boundary.
         stream->set_position(0);
         EXPECT_EQ(read_all(*stream, 1000), expected);
       }},
      {"after close every open is null and every describe false",
       [](Compound_file_storage& s) {
         auto kept = s.open_file("alpha");
         s.close();
         EXPECT_FALSE(s.is_open());
         EXPECT_FALSE(s.open_file("alpha"));
         EXPECT_FALSE(s.open_storage("store"));
         EXPECT_FALSE(s.open_file_by_id(0));
         EXPECT_FALSE(s.describe_file_by_id(0, nullptr, nullptr, nullptr));
         EXPECT_FALSE(s.get_first(nullptr, nullptr, nullptr));
         EXPECT_FALSE(s.get_next(nullptr, nullptr, nullptr));
         kept->close();
         unsigned char b;
         // A closed item stream answers -1, while one at its end answers 0.
         EXPECT_EQ(kept->read(&b, 1), -1);
         EXPECT_EQ(kept->get_position(), -1);
         EXPECT_TRUE(kept->is_eof());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each case, because one of them closes the storage and others move its
    // cursor.
    auto storage = open_mixed();
    ASSERT_TRUE(storage);
    c.check(*storage);
  }
}

TEST(Compound_file, missing_file_raises_file_not_found)
{
  try {
    // A missing file must raise the exception here, not come back as a null storage that the
    // caller would have to check for.
    Stream_factory::open_stream_factory("/nonexistent/folder/locator.lox");
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::File_not_found_exception& e) {
    EXPECT_STREQ(e.message(), "");
    EXPECT_EQ(e.component(), 5u);
    EXPECT_EQ(e.code(), 15);
  }
}

TEST(Compound_file, directory_longer_than_one_block_reads_through_its_links)
{
  auto storage = Stream_factory::open_stream_factory(data_path("compound_long_directory.lox"));
  auto names = listing(*storage);
  ASSERT_EQ(names.size(), 150u);
  // Every seventh item, 22 of the 150, from the first to number 147.
  for (int i = 0; i < 150; i += 7) {
    char name[64];
    // The name is 10 + 40 = 50 characters, which fits the buffer with its closing zero. The
    // temporary string of x's lives until the call is over, so its pointer stays valid.
    std::snprintf(name, sizeof name, "item_%04d_%s", i, std::string(40, 'x').c_str());
    auto stream = storage->open_file(name);
    ASSERT_TRUE(stream) << name;
    // Item i was written from seed 100 + i with i % 50 bytes, so item 0 is empty and item 49 has
    // the full 49. Both numbers must match what the fixture was made with.
    EXPECT_EQ(read_all(*stream, 5),
              pattern_bytes(100 + static_cast<std::uint32_t>(i), static_cast<std::size_t>(i % 50)));
  }
}

TEST(Compound_file, random_files_give_back_the_bytes_written)
{
  // The bundle is a count of files, then for each file its length and its bytes, all in one
  // compressed stream, so the reads must follow that order exactly.
  gzFile bundle = gzopen(data_path("compound_random.bundle.gz").c_str(), "rb");
  ASSERT_TRUE(bundle);
  // Puts four bytes together, lowest first: E8 03 00 00 gives 1000. The top byte is made unsigned
  // before the shift, because a value of 128 or more would not fit a signed int there.
  auto read_u32 = [&]() {
    unsigned char raw[4] = {};
    gzread(bundle, raw, 4);
    return static_cast<std::uint32_t>(raw[0] | raw[1] << 8 | raw[2] << 16 |
                                      static_cast<std::uint32_t>(raw[3]) << 24);
  };
  std::uint32_t files = read_u32();
  ASSERT_EQ(files, 1000u);
  // A fixed seed gives the same chunk sizes and positions on each run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  for (std::uint32_t f = 0; f < files; ++f) {
    Bytes data(read_u32());
    ASSERT_EQ(gzread(bundle, data.data(), static_cast<unsigned>(data.size())),
              static_cast<int>(data.size()));
    // The storage is opened by path, so the bytes go to disk first. Being declared before the
    // storage, this object is destroyed after it.
    index_test::Scratch_file file(data);
    auto storage = Stream_factory::open_stream_factory(file.path());
    std::string name;
    long long size = 0;
    int k = 0;
    for (bool more = storage->get_first(nullptr, &size, &name); more;
         more = storage->get_next(nullptr, &size, &name), ++k) {
      ASSERT_EQ(name, "f" + std::to_string(f) + "_" + std::to_string(k));
      // The seed is worked out from the file and item numbers as the writer did: file 2, item 3
      // gives 2 * 16 + 3 + 1 = 36. Seeds stay distinct as long as a file has no more than 16
      // items.
      Bytes expected =
          pattern_bytes(f * 16 + static_cast<std::uint32_t>(k) + 1, static_cast<std::size_t>(size));
      auto stream = storage->open_file(name);
      ASSERT_EQ(read_all(*stream, 1 + random() % 3000), expected) << name;
      // Empty items are left out because the remainder by a size of 0 is undefined. For the others
      // the stream is at its end by now, so this also tests moving back.
      if (size > 0) {
        long long at = static_cast<long long>(random() % static_cast<std::uint32_t>(size));
        stream->set_position(at);
        unsigned char b = 0;
        ASSERT_EQ(stream->read(&b, 1), 1);
        ASSERT_EQ(b, expected[static_cast<std::size_t>(at)]) << name << " at " << at;
      }
    }
    // Without this a storage that lists nothing would pass, since the loop body would never run.
    ASSERT_GT(k, 0);
  }
  gzclose(bundle);
}

TEST(Plain_file, short_reads_report_what_they_read_and_keep_a_position)
{
  index_test::Scratch_file file(text("0123456789"));
  auto plain = std::make_shared<Plain_file>();
  plain->initialize(file.path());
  EXPECT_EQ(plain->size(), 10);
  unsigned char buffer[16] = {};
  plain->set_position(6);
  EXPECT_EQ(plain->read(buffer, 16), 4);
  EXPECT_EQ(Bytes(buffer, buffer + 4), text("6789"));
  EXPECT_TRUE(plain->is_eof());
  EXPECT_EQ(plain->get_position(), 10);
  EXPECT_EQ(plain->read(buffer, 1), 0);
  plain->set_position(2);
  EXPECT_FALSE(plain->is_eof());
  EXPECT_EQ(plain->read(buffer, 3), 3);
  EXPECT_EQ(Bytes(buffer, buffer + 3), text("234"));
  plain->close();
  // A closed plain file answers 0, unlike the closed item and block streams, which answer -1.
  EXPECT_EQ(plain->read(buffer, 1), 0);
  EXPECT_EQ(plain->get_position(), -1);
  EXPECT_TRUE(plain->is_eof());
}

TEST(Blocked_input_stream, reads_the_chain_and_stops_at_its_end_or_a_cycle)
{
  // Blocks of 4 bytes: "abcd" at 0 linking to 20, "efgh" at 20 ending the
  // chain (or, in the second case, linking back to 0).
  auto chain = [](std::int64_t last_link) {
    // A block is 4 bytes of data followed at once by an 8-byte link, the offset of the next block.
    // The two blocks take bytes 0 to 11 and 20 to 31, with a gap between them, so reading straight
    // on would give wrong data.
    Bytes bytes(40, 0);
    std::memcpy(bytes.data(), "abcd", 4);
    std::int64_t link = 20;
    std::memcpy(bytes.data() + 4, &link, 8);
    std::memcpy(bytes.data() + 20, "efgh", 4);
    std::memcpy(bytes.data() + 24, &last_link, 8);
    return bytes;
  };
  for (std::int64_t last_link : {-1LL, 0LL}) {
    SCOPED_TRACE(last_link);
    Blocked_input_stream blocks(std::make_shared<index_test::Memory_stream>(chain(last_link)), 4);
    unsigned char buffer[16] = {};
    blocks.set_position(2); // no effect
    EXPECT_EQ(blocks.get_position(), -1);
    EXPECT_EQ(blocks.read(buffer, 3), 3);
    // The first read stopped inside "abcd", so this one takes the left-over "d" and then follows
    // the link for "efgh": 1 + 4 = 5 bytes of the 16 asked for.
    EXPECT_EQ(blocks.read(buffer + 3, 16), 5);
    EXPECT_EQ(Bytes(buffer, buffer + 8), text("abcdefgh"));
    EXPECT_EQ(blocks.read(buffer, 1), 0);
    // The end shows only in the count that read returns. A loop that waits for is_eof on this
    // stream would not finish.
    EXPECT_FALSE(blocks.is_eof());
    blocks.close();
    EXPECT_FALSE(blocks.is_open());
    EXPECT_EQ(blocks.read(buffer, 1), -1);
  }
}
