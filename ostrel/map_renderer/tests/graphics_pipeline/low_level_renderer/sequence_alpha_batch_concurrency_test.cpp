// Alpha batches against the single changes they stand for: the same vertex
// words and the same pending updates in each of two buffers (drawn, newly
// added, leaving and loose sequences), the blocks uploaded at the next
// visit, the immediate buffer's pending flag; and builders on four threads
// fading in batches while the render thread visits.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in sequence_alpha_batch_test.cpp.

#include <gtest/gtest.h>

#include "sequence_alpha_batch_fixture.h"

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Test_sequence;

TEST(Sequence_alpha_batch_concurrency, builders_fade_in_batches_while_the_render_thread_visits)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  buffer->set_update_interval_ms(1);

  constexpr int threads = 4, per_thread = 6, rounds = 200;
  std::vector<std::vector<std::shared_ptr<Test_sequence>>> owned(threads);
  for (int t = 0; t < threads; ++t)
    for (int i = 0; i < per_thread; ++i) {
      auto s = quads(1 + i % 3, t * 10.0 + i);
      s->add_to_buffer(buffer);
      owned[t].push_back(s);
    }

  std::atomic<int> running{threads};
  std::vector<std::thread> builders;
  for (int t = 0; t < threads; ++t)
    builders.emplace_back([&, t] {
      Sequence_alpha_batch batch;
      for (int r = 0; r < rounds; ++r) {
        for (auto& s : owned[t])
          batch.add(s, static_cast<std::uint8_t>(r));
        batch.apply();
        // The owner takes a member out and back between its batches, and
        // changes another on its own.
        if (r % 20 == 3) {
          owned[t][0]->remove_from_buffer();
          owned[t][0]->add_to_buffer(buffer);
        }
        owned[t][1]->move_screen_coordinates({0.5, 0});
      }
      --running;
    });

  int visits = 0;
  while (running.load() > 0) {
    Null_visitor visitor;
    buffer->visit_sequences(device, visitor,
                            visits % 2 ? Graphic_buffer::throttling_allowed
                                       : Graphic_buffer::throttling_off);
    ++visits;
  }
  for (auto& b : builders)
    b.join();
  // A removal and re-add may need two applies.
  for (int i = 0; i < 3; ++i) {
    Null_visitor visitor;
    buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
  }

  EXPECT_EQ(0u, buffer->pending_count());
  EXPECT_EQ(static_cast<std::size_t>(threads * per_thread), buffer->draw_order().size());
  void* mapped = nullptr;
  ASSERT_TRUE(buffer->vertex_buffer()->lock(device, &mapped, 0, 0, false, false));
  const auto* bytes = static_cast<const std::uint8_t*>(mapped);
  for (const auto& list : owned)
    for (const auto& s : list) {
      EXPECT_EQ(std::uint32_t(rounds - 1), alpha_byte_of_first_vertex(*s));
      // The block's first colour word carries the last alpha too.
      std::uint32_t word = 0;
      std::memcpy(&word, bytes + s->vertex_buffer_start_byte() + 4 * color_word, 4);
      EXPECT_EQ(std::uint32_t(rounds - 1), word >> 24);
    }
  buffer->vertex_buffer()->unlock(device);
}

// A sequence's vertex changes exclude each other: a batch's write and a
// single change of the same sequence, started together on two threads,
// leave every vertex with the alpha of the one that wrote last, never a
// mix of the two.
TEST(Sequence_alpha_batch_concurrency,
     a_batch_and_a_single_change_of_one_sequence_do_not_interleave)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto s = quads(600, 0.0);
  s->add_to_buffer(buffer);
  constexpr int rounds = 60, passes = 4;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<int> ready{0};
    const auto start = [&ready] {
      ready.fetch_add(1);
      while (ready.load() < 2)
        std::this_thread::yield();
    };
    std::thread batched([&] {
      start();
      Sequence_alpha_batch batch;
      for (int i = 0; i < passes; ++i) {
        batch.add(s, 10);
        batch.apply();
      }
    });
    std::thread single([&] {
      start();
      for (int i = 0; i < passes; ++i)
        s->apply_alpha(20);
    });
    batched.join();
    single.join();
    const auto& words = s->vertices().words();
    const std::uint32_t last = words[color_word] >> 24;
    ASSERT_TRUE(last == 10 || last == 20) << last;
    for (std::size_t w = color_word; w < words.size(); w += 8)
      ASSERT_EQ(last, words[w] >> 24) << "round " << round << ", word " << w;
  }
}
