// Locator index storage beside the tools a user would reach for instead:
// a 32-bit compressed storage read in sequence and at random through its
// block cache, against the same values deflated in blocks of the same
// element count and inflated by zlib into a cache of the same kind; and one
// 1 GiB compound file item read in 64 KiB pieces, against fread of a plain
// file of the same bytes.
//
// The storage is encoded here, in memory (100,000,000 values take the
// Python test writer far too long); the files of the compound case are
// written to the temporary folder on first use and kept for later runs.
#include "engine/index/compressed_storage.h"
#include "storage/bit_stream.h"
#include "storage/compound_file_storage.h"
#include "storage/input_stream.h"

#include "index_encoding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#ifdef GAVLIN_BENCH_HAVE_ZLIB
#include <zlib.h>
#endif

using namespace Wexo_ostrel::Geocoding;
using namespace index_encoding;

namespace {

// The ids step by 31.5 on average, so the last one lands near 3.15 billion, under the 32-bit limit
// of about 4.29 billion. A larger count or wider gaps could wrap the running id and break the
// sorted order.
constexpr std::uint32_t value_count = 100000000;
constexpr std::uint32_t block_size = 1024;
constexpr std::uint32_t cached_blocks = 1000;
constexpr std::uint32_t random_reads = 200000;

// Sorted ids with small gaps, as the index's key lists are.
const std::vector<std::uint32_t>& values()
{
  // A function-local static, so the list, about 400 MB, is built on the first call and then kept.
  // The fixed seed makes the values the same in each run.
  static const std::vector<std::uint32_t> all = [] {
    std::vector<std::uint32_t> v(value_count);
    std::mt19937 random(131);
    std::uint32_t at = 0;
    for (auto& x : v) {
      at += random() % 64;
      x = at;
    }
    return v;
  }();
  return all;
}

const std::vector<unsigned char>& storage_bytes()
{
  // Encoded once from values(). The block size is the one the zlib side cuts its blocks by, so a
  // miss decodes up to 1024 values on either side.
  static const std::vector<unsigned char> bytes = encode_storage(values(), block_size);
  return bytes;
}

const std::vector<std::uint32_t>& random_indexes()
{
  static const std::vector<std::uint32_t> indexes = [] {
    // Both random benchmarks walk this one list, so they meet the same sequence of hits and
    // misses. Indexes may repeat.
    std::vector<std::uint32_t> v(random_reads);
    std::mt19937 random(7);
    for (auto& i : v)
      i = random() % value_count;
    return v;
  }();
  return indexes;
}

// Each call gives a new storage object over the already encoded bytes. The benchmarks call it
// inside the timed loop, so opening the storage counts towards the result.
std::unique_ptr<Compressed_storage_uint32> open_storage()
{
  auto stream = std::make_shared<Bit_stream>(std::make_shared<Memory_stream>(storage_bytes()));
  auto storage = std::make_unique<Compressed_storage_uint32>();
  storage->initialize(stream, 0, cached_blocks);
  return storage;
}

void check_value(benchmark::State& state, std::uint32_t got, std::uint32_t index)
{
  // A mismatch marks the run as failed instead of reporting a time for wrong data. The caller has
  // already read the value, so this only compares it.
  if (got != values()[index])
    state.SkipWithError("wrong value");
}

void Compressed_storage_sequential(benchmark::State& state)
{
  // Called for its side effect: it builds the values and their encoding before the clock starts.
  // Without it the first open_storage() would do that work inside the timed loop.
  storage_bytes();
  for (auto _ : state) {
    auto storage = open_storage();
    std::uint64_t sum = 0;
    // 100,000,000 values make 97,657 blocks, so a new block is entered once per 1024 reads and the
    // other 1023 stay in it.
    for (std::uint32_t i = 0; i < value_count; ++i)
      sum += storage->at(i);
    benchmark::DoNotOptimize(sum);
    check_value(state, storage->at(value_count - 1), value_count - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * value_count);
}
// One iteration is a full pass over all values, so the count is fixed at one.
BENCHMARK(Compressed_storage_sequential)->Unit(benchmark::kMillisecond)->Iterations(1);

void Compressed_storage_random(benchmark::State& state)
{
  storage_bytes();
  const auto& indexes = random_indexes();
  for (auto _ : state) {
    auto storage = open_storage();
    std::uint64_t sum = 0;
    // The cache is sized for 1000 of 97,657 blocks, so about one read in a hundred finds its block
    // there and the rest decode a whole block for one value.
    for (std::uint32_t i : indexes)
      sum += storage->at(i);
    benchmark::DoNotOptimize(sum);
    // Position 17 has no special meaning; it only has to be below random_reads.
    check_value(state, storage->at(indexes[17]), indexes[17]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * random_reads);
}
BENCHMARK(Compressed_storage_random)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef GAVLIN_BENCH_HAVE_ZLIB
// The same values deflated block by block and inflated into a cache kept
// as the compressed storage keeps its own: a hash map of blocks and a list
// by last use, bounded in bytes, one eviction per miss.
const std::vector<std::vector<unsigned char>>& deflated_blocks()
{
  static const std::vector<std::vector<unsigned char>> blocks = [] {
    std::vector<std::vector<unsigned char>> out;
    const auto& v = values();
    for (std::size_t first = 0; first < v.size(); first += block_size) {
      // The last block is short: 97,656 full blocks cover 99,999,744 values, which leaves 256
      // values, or 1024 raw bytes.
      uLong raw = static_cast<uLong>(std::min<std::size_t>(block_size, v.size() - first) * 4);
      // compressBound gives the worst-case size, so the output buffer can hold even data that does
      // not shrink. compress2 then overwrites packed_size with the bytes it really used.
      uLongf packed_size = compressBound(raw);
      std::vector<unsigned char> packed(packed_size);
      compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(v.data() + first), raw,
                Z_DEFAULT_COMPRESSION);
      // Cut to the real length, because at() passes size() to inflate as the amount of input.
      packed.resize(packed_size);
      out.push_back(std::move(packed));
    }
    return out;
  }();
  return blocks;
}

// The map finds a block by number and owns its element through a raw pointer; the ring orders the
// same elements by last use. From the sentinel, newer leads to the least recently used element and
// older to the most recently used. An element must enter and leave both together.
class Zlib_blocks {
public:
  Zlib_blocks() : blocks_(deflated_blocks())
  {
    // An empty ring is the sentinel linked to itself, so push_ and unlink_ need no null checks.
    sentinel_.newer = sentinel_.older = &sentinel_;
    // inflateInit reads the allocator and input fields, so they must be set first; null allocators
    // select zlib's own.
    std::memset(&z_, 0, sizeof z_);
    inflateInit(&z_);
    // 1000 * (4096 + 32) = 4,128,000 bytes.
    limit_ = cached_blocks * (block_size * 4 + 32);
  }
  ~Zlib_blocks()
  {
    // evict_ erases the map entry as well as the element, so this ends with both map and ring
    // empty.
    while (!map_.empty())
      evict_();
    inflateEnd(&z_);
  }
  std::uint32_t at(std::uint32_t i)
  {
    // Index 2500 falls in block 2, at offset 452 within it.
    std::uint32_t b = i / block_size;
    auto found = map_.find(b);
    Element* e;
    if (found != map_.end()) {
      e = found->second;
      // The newest element is already in place. In a sequential read this skips the relinking for
      // nearly every value.
      if (sentinel_.older != e) {
        unlink_(e);
        push_(e);
      }
    } else {
      // The test runs before the new block is added and is strict. After 1000 full blocks used_
      // equals the limit, so block 1001 still goes in; from then on each miss on a full block
      // evicts one and adds one.
      if (!map_.empty() && limit_ < used_)
        evict_();
      e = new Element;
      e->block = b;
      // The array has full length even for the short last block and is not zeroed, so indexes must
      // stay below value_count.
      e->data.reset(new std::uint32_t[block_size]);
      // Resetting reuses the inflate state allocated in the constructor, so a miss does not pay
      // for a new one.
      inflateReset(&z_);
      z_.next_in = const_cast<Bytef*>(blocks_[b].data());
      z_.avail_in = static_cast<uInt>(blocks_[b].size());
      z_.next_out = reinterpret_cast<Bytef*>(e->data.get());
      z_.avail_out = block_size * 4;
      inflate(&z_, Z_FINISH);
      // Bytes actually produced: 4096 for a full block, 4096 - 3072 = 1024 for the last.
      e->size = block_size * 4 - z_.avail_out;
      push_(e);
      // evict_ subtracts the same sum. If the two differed, used_ would drift away from what is
      // really held.
      used_ += e->size + 32;
      map_.emplace(b, e);
    }
    return e->data[i % block_size];
  }

private:
  struct Element {
    std::uint32_t block = 0, size = 0;
    std::unique_ptr<std::uint32_t[]> data;
    Element* newer = nullptr;
    Element* older = nullptr;
  };
  void unlink_(Element* e)
  {
    e->newer->older = e->older;
    e->older->newer = e->newer;
  }
  void push_(Element* e)
  {
    e->newer = &sentinel_;
    e->older = sentinel_.older;
    sentinel_.older->newer = e;
    sentinel_.older = e;
  }
  // Needs a non-empty ring, otherwise the victim would be the sentinel itself. Both callers test
  // the map first.
  void evict_()
  {
    Element* victim = sentinel_.newer;
    map_.erase(victim->block);
    unlink_(victim);
    used_ -= victim->size + 32;
    delete victim;
  }
  const std::vector<std::vector<unsigned char>>& blocks_;
  std::unordered_map<std::uint32_t, Element*> map_;
  Element sentinel_;
  std::uint64_t used_ = 0, limit_ = 0;
  z_stream z_;
};

void Zlib_inflate_sequential(benchmark::State& state)
{
  // Deflates all blocks before timing, so the loop measures inflating and cache work only.
  deflated_blocks();
  for (auto _ : state) {
    Zlib_blocks blocks; // a cold cache, as the storage starts
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < value_count; ++i)
      sum += blocks.at(i);
    benchmark::DoNotOptimize(sum);
    check_value(state, blocks.at(value_count - 1), value_count - 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * value_count);
}
BENCHMARK(Zlib_inflate_sequential)->Unit(benchmark::kMillisecond)->Iterations(1);

void Zlib_inflate_random(benchmark::State& state)
{
  deflated_blocks();
  const auto& indexes = random_indexes();
  for (auto _ : state) {
    Zlib_blocks blocks;
    std::uint64_t sum = 0;
    for (std::uint32_t i : indexes)
      sum += blocks.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * random_reads);
}
BENCHMARK(Zlib_inflate_random)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// ------------------------------------------------------- compound file

constexpr long long item_bytes = 1LL << 30;
constexpr unsigned read_piece = 65536;

// An unset or empty TMPDIR falls back to /tmp.
std::string temp_path(const std::string& name)
{
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

// Each byte depends only on its absolute offset, so the plain file and the compound item match
// however they are cut into chunks. Offset 0 gives 0, offset 1 gives 187.
void fill_pattern(std::vector<unsigned char>& chunk, long long at)
{
  for (std::size_t k = 0; k < chunk.size(); ++k)
    chunk[k] =
        static_cast<unsigned char>((static_cast<unsigned long long>(at) + k) * 2654435761u >> 13);
}

// A plain file and a compound file holding the same 1 GiB, the item's
// segments in order after the directory (which links its blocks in order).
const std::string& plain_path()
{
  static const std::string path = [] {
    std::string p = temp_path("gavlin_bench_plain_1g.bin");
    std::ifstream probe(p, std::ios::binary | std::ios::ate);
    // Only the size decides whether a kept file is reused. After a change to fill_pattern the old
    // files must be deleted by hand.
    if (probe && probe.tellg() == item_bytes)
      return p;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    std::vector<unsigned char> chunk(1 << 20);
    // 1 GiB is exactly 1024 chunks of 1 MiB, so no partial last chunk is needed.
    for (long long at = 0; at < item_bytes; at += static_cast<long long>(chunk.size())) {
      fill_pattern(chunk, at);
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size()));
    }
    return p;
  }();
  return path;
}

std::string compound_path(std::int32_t segment_size)
{
  std::string p = temp_path("gavlin_bench_compound_1g_" + std::to_string(segment_size) + ".lox");
  long long segments = item_bytes / segment_size;
  std::vector<unsigned char> directory;
  // Appends the low bytes of v, lowest first: 4096 in four bytes becomes 00 10 00 00.
  auto put = [&](std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
      directory.push_back(static_cast<unsigned char>(v >> (8 * k)));
  };
  put(0, 4);
  put(static_cast<std::uint32_t>(segment_size), 4);
  put(1, 4);
  put(static_cast<std::uint64_t>(segments), 4);
  put(static_cast<std::uint64_t>(item_bytes), 8);
  put(0, 4);
  put(0, 4);
  for (char c : std::string("big"))
    put(static_cast<unsigned char>(c), 1);
  put(0, 1);
  put(0, 4);
  put(0xFFFFFFFFu, 4);
  std::size_t fat_at = directory.size();
  // Rounded up to whole blocks of 4096 directory bytes. For 4096-byte segments, 44 + 16 * 262,144
  // = 4,194,348 bytes need 1025 blocks.
  long long blocks = (static_cast<long long>(fat_at) + 16 * segments + 4095) / 4096;
  // Each block takes 4104 bytes on disk, 4096 of directory and an 8-byte link, so here the data
  // starts at 4,206,600.
  long long data_at = blocks * 4104;
  for (long long s = 0; s < segments; ++s) {
    // Every segment names its successor, and the last holds -1, stored as 0xFFFFFFFF. With the
    // offset and size this makes the 16 bytes counted above.
    put(static_cast<std::uint32_t>(s + 1 < segments ? s + 1 : -1), 4);
    put(static_cast<std::uint64_t>(data_at + s * segment_size), 8);
    put(static_cast<std::uint32_t>(segment_size), 4);
  }
  long long expected_size = data_at + item_bytes;
  std::ifstream probe(p, std::ios::binary | std::ios::ate);
  if (probe && probe.tellg() == expected_size)
    return p;
  // Zero padding fills the last block, since the loop below writes 4096 bytes for each one.
  directory.resize(static_cast<std::size_t>(blocks * 4096), 0);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  for (long long b = 0; b < blocks; ++b) {
    out.write(reinterpret_cast<const char*>(directory.data() + b * 4096), 4096);
    // The link is the file offset of the next block, 4104 for the first, and -1 ends the chain.
    std::int64_t link = b + 1 < blocks ? (b + 1) * 4104 : -1;
    out.write(reinterpret_cast<const char*>(&link), 8);
  }
  std::vector<unsigned char> chunk(1 << 20);
  for (long long at = 0; at < item_bytes; at += static_cast<long long>(chunk.size())) {
    fill_pattern(chunk, at);
    out.write(reinterpret_cast<const char*>(chunk.data()),
              static_cast<std::streamsize>(chunk.size()));
  }
  return p;
}

void Compound_file_item_read(benchmark::State& state)
{
  std::string path = compound_path(static_cast<std::int32_t>(state.range(0)));
  std::vector<unsigned char> buffer(read_piece);
  for (auto _ : state) {
    // Opening the file and the item is timed together with the reading.
    auto storage = Stream_factory::open_stream_factory(path);
    auto stream = storage->open_file("big");
    long long total = 0;
    // Touching one byte of each piece gives the loop a result to keep.
    unsigned check = 0;
    for (int n; (n = stream->read(buffer.data(), read_piece)) > 0;) {
      total += n;
      check += buffer[0];
    }
    benchmark::DoNotOptimize(check);
    if (total != item_bytes)
      state.SkipWithError("short item");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * item_bytes);
}
BENCHMARK(Compound_file_item_read)
    ->Arg(4096)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Argument 0: the plain file. Otherwise the compound file of that segment
// size read whole by fread, which shows what the page cache costs for that
// very file (files written alike can be cached differently).
void Fread_plain_file(benchmark::State& state)
{
  const std::string path =
      state.range(0) == 0 ? plain_path() : compound_path(static_cast<std::int32_t>(state.range(0)));
  std::vector<unsigned char> buffer(read_piece);
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    long long total = 0;
    unsigned check = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, read_piece, file)) > 0;) {
      total += static_cast<long long>(n);
      check += buffer[0];
    }
    std::fclose(file);
    benchmark::DoNotOptimize(check);
    // A lower bound, because a compound file is longer than the item by its directory. The
    // reported rate counts item_bytes alone.
    if (total < item_bytes)
      state.SkipWithError("short file");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * item_bytes);
}
BENCHMARK(Fread_plain_file)
    ->Arg(0)
    ->Arg(4096)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
