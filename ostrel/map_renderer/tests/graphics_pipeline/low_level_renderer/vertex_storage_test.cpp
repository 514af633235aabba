// Vertex storage: large arrays go back to the next array of their size
// class instead of to the system, within the size limit, and a pause lets
// them all go; small arrays go to the shared block pool, never to these
// classes.
#include "graphics_pipeline/low_level_renderer/sequence_vertex_list.h"
#include "graphics_pipeline/low_level_renderer/vertex_storage.h"

#include "common/shared_block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Map_renderer;

namespace {

constexpr std::size_t mib = std::size_t(1) << 20;

// Words of an array of `bytes` bytes.
std::size_t words(std::size_t bytes)
{
  return bytes / sizeof(std::uint32_t);
}

class Vertex_storage_test : public ::testing::Test {
protected:
  void SetUp() override { Vertex_storage::release_kept(); }
  void TearDown() override { Vertex_storage::release_kept(); }
};

} // namespace

TEST_F(Vertex_storage_test, sizes_round_up_to_an_eighth_of_their_power_of_two)
{
  struct Case {
    std::size_t bytes, expected;
  };
  const Case cases[] = {
      {1, 1},
      {mib - 4, mib - 4}, // below the threshold: as asked
      {mib, mib},
      {mib + 1, mib + mib / 8},
      {3 * mib, 3 * mib},
      {3 * mib + 1, 3 * mib + mib / 4},
      {64 * mib - 1, 64 * mib},
      {64 * mib, 64 * mib},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Vertex_storage::size_class(c.bytes)) << c.bytes;
}

TEST_F(Vertex_storage_test, a_freed_large_array_serves_the_next_of_its_class_only)
{
  const std::uint32_t* first = nullptr;
  {
    Vertex_words a;
    a.reserve(words(3 * mib));
    first = a.data();
  }
  EXPECT_EQ(3 * mib, Vertex_storage::kept_bytes());
  {
    // Another class does not take it.
    Vertex_words other;
    other.reserve(words(5 * mib));
    EXPECT_NE(first, other.data());
    EXPECT_EQ(3 * mib, Vertex_storage::kept_bytes());
  }
  Vertex_words b;
  b.reserve(words(3 * mib) - 7); // the same class
  EXPECT_EQ(first, b.data());
  EXPECT_EQ(5 * mib, Vertex_storage::kept_bytes());

  // Small arrays are not kept.
  {
    Vertex_words small(16);
  }
  EXPECT_EQ(5 * mib, Vertex_storage::kept_bytes());
}

TEST_F(Vertex_storage_test, what_is_kept_stays_within_the_limit_and_the_newest_stays)
{
  const std::size_t block = 24 * mib;
  const std::size_t count = Vertex_storage::kept_bytes_limit / block + 2;
  std::vector<Vertex_words> arrays(count);
  for (auto& a : arrays)
    a.reserve(words(block));
  const std::uint32_t* newest = arrays.back().data();
  for (auto& a : arrays) {
    Vertex_words().swap(a);
    EXPECT_LE(Vertex_storage::kept_bytes(), Vertex_storage::kept_bytes_limit);
  }
  EXPECT_EQ(Vertex_storage::kept_bytes_limit / block * block, Vertex_storage::kept_bytes());
  Vertex_words again;
  again.reserve(words(block));
  EXPECT_EQ(newest, again.data());

  // A block larger than the whole limit is never kept.
  const std::size_t before = Vertex_storage::kept_bytes();
  {
    Vertex_words huge;
    huge.reserve(words(Vertex_storage::kept_bytes_limit + mib));
  }
  EXPECT_EQ(before, Vertex_storage::kept_bytes());

  Vertex_storage::release_kept();
  EXPECT_EQ(0u, Vertex_storage::kept_bytes());
}

TEST_F(Vertex_storage_test, a_vertex_list_built_again_reuses_the_storage_of_the_one_freed)
{
  // What a fill rebuilt on every refresh does: the same growth, the same
  // classes, so the second list lands in the first one's blocks.
  auto build = [](Sequence_vertex_list& list) {
    list.set_use_index_buffer(true);
    for (int i = 0; i < 150000; ++i) {
      const std::uint32_t v = list.append(float(i), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF0000FFu, 7u);
      if (i > 0)
        list.append_again(v - 1);
    }
  };
  const std::uint32_t* words_before = nullptr;
  {
    Sequence_vertex_list list;
    build(list);
    words_before = list.words().data();
  }
  const std::size_t kept_after_first = Vertex_storage::kept_bytes();
  Sequence_vertex_list list;
  build(list);
  // Only the final word array has its class (16 MiB).
  EXPECT_EQ(words_before, list.words().data());
  // Every block the second list took came from what the first left, so
  // the pool is short of exactly the two arrays now in use.
  const std::size_t in_use = Vertex_storage::size_class(list.words().capacity() * 4) +
                             Vertex_storage::size_class(list.indices().capacity() * 4);
  EXPECT_EQ(kept_after_first - in_use, Vertex_storage::kept_bytes());
  // Reused storage holds what was written, not what was there.
  ASSERT_EQ(150000, list.vertex_count());
  ASSERT_EQ(2 * 150000 - 1, list.index_count());
  for (int i : {0, 1, 74999, 149999}) {
    EXPECT_EQ(float(i), list.get_float(i, 0)) << i;
    EXPECT_EQ(7u, list.words()[std::size_t(i) * 8 + 7]) << i;
  }
  EXPECT_EQ(149998u, list.indices().back());
}

// A label's quads are built on the labelling task and freed wherever its
// graphic goes: a small array given back on one thread is the block the
// next array of its size class takes on another, not fresh heap memory.
TEST_F(Vertex_storage_test, a_small_array_freed_on_one_thread_serves_the_next_on_another)
{
  namespace pool = Wexo_ostrel::Common::Shared_block_pool;
  if (!pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under the address checker";
  // 800 bytes: nothing else the test does between its gives and takes
  // uses that size class.
  constexpr std::size_t count = 200;
  // Room in the lists, whatever the tests before this one left there.
  pool::release_kept();
  std::vector<Vertex_words> made(3);
  for (auto& words : made)
    words.reserve(count);
  std::vector<const std::uint32_t*> given;
  const std::size_t kept_before = pool::kept_bytes();
  std::thread([&] {
    for (auto& words : made) {
      given.push_back(words.data());
      Vertex_words().swap(words);
    }
  }).join();
  EXPECT_EQ(kept_before + 3 * count * sizeof(std::uint32_t), pool::kept_bytes());
  // Taken back last given first, with any size of the class.
  std::vector<const std::uint32_t*> taken;
  std::vector<Vertex_words> again(3);
  std::thread([&] {
    for (std::size_t i = 0; i < again.size(); ++i) {
      again[i].reserve(count - i);
      taken.push_back(again[i].data());
    }
  }).join();
  EXPECT_EQ((std::vector<const std::uint32_t*>{given[2], given[1], given[0]}), taken);
  EXPECT_EQ(kept_before, pool::kept_bytes());
  // Large arrays still go by their own classes and never reach the pool.
  {
    Vertex_words large;
    large.reserve(words(2 * mib));
  }
  EXPECT_EQ(kept_before, pool::kept_bytes());
  EXPECT_EQ(2 * mib, Vertex_storage::kept_bytes());
}
