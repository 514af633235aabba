// Rooms made on one thread while others let their objects go, as labels'
// texts are: the groups on one thread, the sequences on another (some
// handing their words to a sequence outside the room first), weak
// references on a third. Every object is read before it goes, so a block
// given back while a part of it still lived, and handed to the builder
// for a new room, shows as words of another text; the thread checker sees
// the counts' steps between the threads.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in shared_room_test.cpp.
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/shared_room.h"

#include "common/shared_block_pool.h"
#include "hand_over.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

constexpr std::size_t quads = 4;

using gavlin_test::Hand_over;

std::vector<std::uint32_t> words_of(std::uint32_t seed)
{
  std::vector<std::uint32_t> words(quads * 4 * 8);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = seed * 2654435761u + std::uint32_t(i);
  return words;
}

bool holds_words_of(const Sequence& sequence, std::uint32_t seed)
{
  const auto words = words_of(seed);
  const auto& got = sequence.vertices().words();
  return got.size() == words.size() && std::equal(words.begin(), words.end(), got.begin()) &&
         sequence.vertices().index_count() == int(quads * 6);
}

// The builder's seeds: sequence k of room r holds seed 2r + k.
std::uint32_t seed_of(const Sequence& sequence)
{
  return sequence.id();
}

} // namespace

TEST(Shared_room_concurrency, objects_of_a_room_go_on_other_threads_in_any_order)
{
  constexpr int rounds = 3000;
  Hand_over<std::shared_ptr<Multi_sequence>> groups;
  Hand_over<std::shared_ptr<Text_sequence>> sequences;
  Hand_over<std::weak_ptr<Text_sequence>> weak;

  std::thread builder([&] {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t q = 0; q < quads; ++q)
      for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u})
        indices.push_back(4 * q + k);
    for (int r = 0; r < rounds; ++r) {
      const std::size_t arrays = Shared_room::rounded(quads * 4 * 32) + quads * 6 * 4;
      Shared_room* room = Shared_room::open(Multi_sequence::room_bytes() +
                                            2 * (Text_sequence::room_bytes() + arrays));
      auto group = Multi_sequence::create(2, *room);
      std::shared_ptr<Text_sequence> made[2];
      for (std::uint32_t k = 0; k < 2; ++k) {
        const std::uint32_t seed = 2 * std::uint32_t(r) + k;
        made[k] = Text_sequence::create(*room, nullptr, {0, 0}, 0.0, {}, {1, 2, 3, 255}, seed);
        made[k]->set_use_index_buffer(true);
        made[k]->reserve_quads(quads);
        const auto words = words_of(seed);
        made[k]->append_vertex_block(words.data(), words.size() / 8, indices.data(),
                                     indices.size());
        group->add(made[k]);
      }
      room->close();
      weak.put(made[0]);
      sequences.put(std::move(made[1]));
      made[0].reset();
      groups.put(std::move(group));
    }
    groups.close();
    sequences.close();
    weak.close();
  });

  int spoilt_groups = 0, spoilt_sequences = 0, spoilt_weak = 0;
  std::thread group_taker([&] {
    std::shared_ptr<Multi_sequence> group;
    while (groups.take(group)) {
      // The first member only: the second's words may be on their way
      // out on the sequence taker's thread.
      const auto& first = *group->members().front();
      if (group->size() != 2 || !holds_words_of(first, seed_of(first)))
        ++spoilt_groups;
      group.reset();
    }
  });
  std::thread sequence_taker([&] {
    std::shared_ptr<Text_sequence> sequence;
    for (int n = 0; sequences.take(sequence); ++n) {
      const std::uint32_t seed = seed_of(*sequence);
      if (n % 3 == 0) {
        // The words leave the room for a sequence of the heap.
        auto outside = Text_sequence::create(nullptr, {0, 0}, 0.0, {}, {1, 2, 3, 255}, seed, 0);
        outside->set_use_index_buffer(true);
        outside->transfer_vertices(*sequence);
        sequence.reset();
        std::this_thread::yield();
        if (!holds_words_of(*outside, seed))
          ++spoilt_sequences;
        continue;
      }
      if (!holds_words_of(*sequence, seed))
        ++spoilt_sequences;
      sequence.reset();
    }
  });
  std::thread weak_taker([&] {
    std::weak_ptr<Text_sequence> reference;
    while (weak.take(reference)) {
      if (auto sequence = reference.lock())
        if (!holds_words_of(*sequence, seed_of(*sequence)))
          ++spoilt_weak;
      reference.reset();
    }
  });
  builder.join();
  group_taker.join();
  sequence_taker.join();
  weak_taker.join();
  EXPECT_EQ(0, spoilt_groups);
  EXPECT_EQ(0, spoilt_sequences);
  EXPECT_EQ(0, spoilt_weak);
  EXPECT_LE(Common::Shared_block_pool::kept_bytes(), Common::Shared_block_pool::kept_limit);
}
