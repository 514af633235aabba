// A room shared by the objects of one text: its block goes back to the pool
// only with the last object made in it, whatever their order and however
// long a weak reference keeps the counts, and vertex words of the room
// that a sequence hands to one outside it are copied, so that they outlive
// the room. A block given back too soon is caught by taking the blocks of
// its class again (and writing over them) while its objects still live.
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/shared_room.h"

#include "common/shared_block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
namespace pool = Common::Shared_block_pool;

namespace {

constexpr std::size_t quads = 5;

// Room for a group and one sequence with its quads, as a label takes, and
// `more` bytes.
Shared_room* open_label_room(std::size_t more = 0)
{
  return Shared_room::open(Multi_sequence::room_bytes() + Text_sequence::room_bytes() +
                           Shared_room::rounded(quads * 4 * 32) +
                           Shared_room::rounded(quads * 6 * 4) + more);
}

std::shared_ptr<Text_sequence> text_in(Shared_room* room)
{
  const Cim_rasterizer::Color_RGBA color{1, 2, 3, 255};
  auto sequence = room ? Text_sequence::create(*room, nullptr, {5, 6}, 0.0, {}, color, 9)
                       : Text_sequence::create(nullptr, {5, 6}, 0.0, {}, color, 9, 0);
  sequence->set_use_index_buffer(true);
  return sequence;
}

// Words and indices of `quads` quads, each word telling its place.
std::vector<std::uint32_t> words_of(std::uint32_t seed)
{
  std::vector<std::uint32_t> words(quads * 4 * 8);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = seed * 1000003u + std::uint32_t(i);
  return words;
}
std::vector<std::uint32_t> indices_of()
{
  std::vector<std::uint32_t> indices;
  for (std::uint32_t q = 0; q < quads; ++q)
    for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u})
      indices.push_back(4 * q + k);
  return indices;
}
void fill(Text_sequence& sequence, std::uint32_t seed)
{
  const auto words = words_of(seed);
  const auto indices = indices_of();
  sequence.reserve_quads(quads);
  sequence.append_vertex_block(words.data(), words.size() / 8, indices.data(), indices.size());
}
bool holds_words_of(const Sequence& sequence, std::uint32_t seed)
{
  const auto& v = sequence.vertices();
  const auto words = words_of(seed);
  const auto indices = indices_of();
  return v.words().size() == words.size() &&
         std::equal(words.begin(), words.end(), v.words().begin()) &&
         v.indices().size() == indices.size() &&
         std::equal(indices.begin(), indices.end(), v.indices().begin());
}

// Takes many blocks of a class, writes over them and gives them back:
// whether `block` was among them, handed out again. A block given back
// before its time is the first of them, unless another thread took it.
bool handed_out_again(const void* block, std::size_t bytes)
{
  std::vector<void*> taken;
  for (int i = 0; i < 64; ++i) {
    taken.push_back(pool::take(bytes));
    std::memset(taken.back(), 0xA5, bytes);
  }
  const bool found = std::find(taken.begin(), taken.end(), block) != taken.end();
  for (void* b : taken)
    pool::give(b, bytes);
  return found;
}

} // namespace

TEST(Shared_room, its_block_goes_back_with_the_last_object_made_in_it)
{
  // Room in the pool's lists for the block to go back to, whatever earlier
  // tests left there.
  pool::release_kept();
  // The group, the sequence and a weak reference to the sequence let go
  // in each order, the maker's close before or after them.
  const struct Case {
    const char* what;
    std::vector<char> order; // g group, s sequence, w weak reference, c close
  } cases[] = {
      {"group, then sequence", {'c', 'g', 'w', 's'}},
      {"sequence, then group", {'c', 's', 'g', 'w'}},
      {"a weak reference last", {'c', 'g', 's', 'w'}},
      {"the weak reference first", {'c', 'w', 's', 'g'}},
      {"closed after the group went", {'g', 'c', 's', 'w'}},
      {"closed last", {'s', 'w', 'g', 'c'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shared_room* room = open_label_room();
    const std::size_t block_bytes = room->block_bytes();
    void* const block = room;
    auto group = Multi_sequence::create(1, *room);
    auto sequence = text_in(room);
    fill(*sequence, 7);
    group->add(sequence);
    std::weak_ptr<Text_sequence> weak = sequence;
    Sequence* const seen = sequence.get();
    // Under AddressSanitizer each object has a heap block of its own.
    if (pool::pooled()) {
      EXPECT_TRUE(room->holds(group.get()));
      EXPECT_TRUE(room->holds(seen));
      EXPECT_TRUE(room->holds(seen->vertices().words().data()));
      EXPECT_TRUE(room->holds(seen->vertices().indices().data()));
    }
    // Until the last object goes, nothing of the block is handed out again.
    std::size_t left = c.order.size();
    for (const char step : c.order) {
      --left;
      switch (step) {
      case 'g':
        group.reset();
        break;
      case 's':
        sequence.reset();
        break;
      case 'w':
        weak.reset();
        break;
      case 'c':
        room->close();
        break;
      }
      if (left == 0)
        break;
      EXPECT_FALSE(handed_out_again(block, block_bytes)) << "after step " << step;
      if (auto still = weak.lock()) {
        EXPECT_TRUE(holds_words_of(*still, 7)) << "after step " << step;
      }
      if (group) {
        EXPECT_EQ(1u, group->size()) << "after step " << step;
      }
    }
    if (!pool::pooled())
      continue;
    // Then the block is the pool's again: the next of its class.
    void* again = pool::take(block_bytes);
    EXPECT_EQ(block, again);
    pool::give(again, block_bytes);
  }
}

TEST(Shared_room, pieces_that_do_not_fit_come_from_the_pool_and_keep_the_room)
{
  // Room in the pool's lists for the block to go back to, whatever earlier
  // tests left there.
  pool::release_kept();
  // A room too small for the sequence: the group is in it, the sequence
  // and its arrays outside, and the room stays for the sequence (whose
  // counts refer to it) after the group and the maker are done.
  Shared_room* room = Shared_room::open(Multi_sequence::room_bytes());
  const std::size_t block_bytes = room->block_bytes();
  void* const block = room;
  auto group = Multi_sequence::create(1, *room);
  auto sequence = text_in(room);
  fill(*sequence, 3);
  EXPECT_EQ(pool::pooled(), room->holds(group.get()));
  EXPECT_FALSE(room->holds(sequence.get()));
  EXPECT_FALSE(room->holds(sequence->vertices().words().data()));
  room->close();
  group.reset();
  // The sequence's counts, which go back to the pool, still release the
  // room when they go.
  EXPECT_FALSE(handed_out_again(block, block_bytes));
  EXPECT_TRUE(holds_words_of(*sequence, 3));
  sequence.reset();
  if (!pool::pooled())
    return;
  void* again = pool::take(block_bytes);
  EXPECT_EQ(block, again);
  pool::give(again, block_bytes);
}

TEST(Shared_room, words_leaving_a_sequence_of_the_room_are_copied_and_outlive_it)
{
  // Each way a vertex list of the room's sequence can reach a list
  // outside it; the room then goes with its sequence, and the words the
  // other list got must still be there.
  // Copies are made while the room still has space for their arrays.
  using Copy = std::unique_ptr<Sequence_vertex_list>;
  const struct Case {
    const char* what;
    void (*hand_over)(Text_sequence& in_room, Text_sequence& outside, Copy& copy);
  } cases[] = {
      {"transferred to a sequence outside", [](Text_sequence& in_room, Text_sequence& outside,
                                               Copy&) { outside.transfer_vertices(in_room); }},
      {"copied",
       [](Text_sequence& in_room, Text_sequence&, Copy& copy) {
         copy = std::make_unique<Sequence_vertex_list>(in_room.vertices());
       }},
      {"assigned to a list of its own",
       [](Text_sequence& in_room, Text_sequence&, Copy& copy) {
         copy = std::make_unique<Sequence_vertex_list>();
         *copy = in_room.vertices();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shared_room* room = open_label_room(1024);
    const std::size_t block_bytes = room->block_bytes();
    auto in_room = text_in(room);
    fill(*in_room, 11);
    ASSERT_EQ(pool::pooled(), room->holds(in_room->vertices().words().data()));
    auto outside = text_in(nullptr);
    Copy copy;
    c.hand_over(*in_room, *outside, copy);
    room->close();
    in_room.reset();
    // The room's block is the pool's now: written over by its next takers.
    handed_out_again(nullptr, block_bytes);
    const Sequence_vertex_list& got = copy ? *copy : outside->vertices();
    const auto words = words_of(11);
    ASSERT_EQ(words.size(), got.words().size());
    EXPECT_TRUE(std::equal(words.begin(), words.end(), got.words().begin()));
    const auto indices = indices_of();
    ASSERT_EQ(indices.size(), got.indices().size());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), got.indices().begin()));
  }
}

TEST(Shared_room, a_list_of_the_room_moved_into_a_new_list_hands_over_copies)
{
  // A move construction must not carry the room's arrays along: the new
  // list outlives the room, whose block is written over by its next takers.
  Shared_room* room = open_label_room(1024);
  const std::size_t block_bytes = room->block_bytes();
  auto keeper = text_in(room);
  const auto words = words_of(21);
  const auto indices = indices_of();
  std::unique_ptr<Sequence_vertex_list> moved;
  {
    Sequence_vertex_list in_room({5, 6}, room);
    in_room.words().assign(words.begin(), words.end());
    in_room.indices().assign(indices.begin(), indices.end());
    ASSERT_EQ(pool::pooled(), room->holds(in_room.words().data()));
    moved = std::make_unique<Sequence_vertex_list>(std::move(in_room));
    EXPECT_TRUE(in_room.empty());
  }
  EXPECT_FALSE(room->holds(moved->words().data()));
  EXPECT_FALSE(room->holds(moved->indices().data()));
  room->close();
  keeper.reset();
  handed_out_again(nullptr, block_bytes);
  ASSERT_EQ(words.size(), moved->words().size());
  EXPECT_TRUE(std::equal(words.begin(), words.end(), moved->words().begin()));
  ASSERT_EQ(indices.size(), moved->indices().size());
  EXPECT_TRUE(std::equal(indices.begin(), indices.end(), moved->indices().begin()));
}

TEST(Shared_room, a_sequence_that_grows_after_its_room_closed_takes_its_words_from_outside)
{
  // Once closed, a room's objects may be on other threads, where two of
  // them growing at once would cut from it together: nothing more is cut,
  // however much space is left.
  if (!pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  Shared_room* room = open_label_room(4096);
  auto sequence = text_in(room);
  fill(*sequence, 31);
  ASSERT_TRUE(room->holds(sequence->vertices().words().data()));
  room->close();
  fill(*sequence, 32);
  EXPECT_FALSE(room->holds(sequence->vertices().words().data()));
  EXPECT_FALSE(room->holds(sequence->vertices().indices().data()));
  const auto first = words_of(31);
  ASSERT_LE(first.size(), sequence->vertices().words().size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), sequence->vertices().words().begin()));
}

TEST(Shared_room, a_room_nothing_was_made_in_goes_back_at_close)
{
  // Room in the pool's lists for the block to go back to, whatever earlier
  // tests left there.
  pool::release_kept();
  if (!pool::pooled())
    GTEST_SKIP() << "blocks go straight to the heap under AddressSanitizer";
  Shared_room* room = Shared_room::open(500);
  const std::size_t block_bytes = room->block_bytes();
  void* const block = room;
  room->close();
  void* again = pool::take(block_bytes);
  EXPECT_EQ(block, again);
  pool::give(again, block_bytes);
}
