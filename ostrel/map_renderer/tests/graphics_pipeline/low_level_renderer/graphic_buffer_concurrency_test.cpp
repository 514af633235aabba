// Builders on eight threads change their sequences (properties, fades,
// moves, rotations, vertex transfers, removals and re-adds) while the
// render thread visits the buffer; afterwards one visit brings the buffer
// to rest with every sequence drawn from a block of its current size.
// Fresh sequences raced into two buffers at once each join exactly one.
// Sequences moved to another buffer while the first is visited and then
// dropped end up in the second alone. Batches that make room ahead race
// the render thread and a reader of the buffer's byte totals, which stay
// sound throughout and exact at rest.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"

#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"
#include "test_sequences.h"

#include "../../gl_host.h"

#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

// The counters are plain integers, so a visitor must stay with the one thread that visits. It
// accepts whatever it is shown and so never cuts a visit short.
class Counting_visitor : public Sequence_visitor {
public:
  bool visit(const std::shared_ptr<Sequence>& sequence) override
  {
    // Vertex words are read here, as a draw would.
    if (!sequence->vertices().words().empty())
      checksum += sequence->vertices().words()[0];
    ++visited;
    return true;
  }
  std::uint64_t checksum = 0;
  int visited = 0;
};

// Sequences of one to three quads each; bytes: their vertex bytes together.
std::vector<std::shared_ptr<Sequence>> quad_sequences(int count, std::int32_t& bytes)
{
  // The quad count cycles 1, 2, 3 with i, so neighbours need blocks of different sizes; 400
  // sequences hold 133 x 6 + 1 = 799 quads.
  std::vector<std::shared_ptr<Sequence>> sequences;
  for (int i = 0; i < count; ++i) {
    auto s = Test_sequence::create();
    for (int q = 0; q <= i % 3; ++q)
      s->add_quad(q, i);
    // Added to what the caller passed in, which must therefore start at zero. The tests later
    // compare this sum with the buffers' own totals.
    bytes += s->vertices().vertex_bytes();
    sequences.push_back(s);
  }
  return sequences;
}

} // namespace

TEST(Graphic_buffer_concurrency, builders_change_sequences_while_the_render_thread_visits)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  buffer->set_update_interval_ms(1);

  constexpr int threads = 8, per_thread = 4, rounds = 150;
  // A builder touches only its own list, and the lists are filled before the threads start, so
  // they need no lock. The sequences in them are what builders and render thread share.
  std::vector<std::vector<std::shared_ptr<Test_sequence>>> owned(threads);
  for (int t = 0; t < threads; ++t)
    for (int i = 0; i < per_thread; ++i) {
      Test_sequence::Options o;
      // Runs from 1 to 32 without repeats: thread 7 with i of 3 gives 7 x 4 + 3 + 1 = 32.
      o.id = static_cast<std::uint32_t>(t * per_thread + i + 1);
      o.z_order = {i, t, 0};
      auto s = Test_sequence::create(o);
      for (int q = 0; q <= i; ++q)
        s->add_quad(q, t);
      s->add_to_buffer(buffer);
      owned[t].push_back(s);
    }

  std::atomic<bool> done{false};
  std::vector<std::thread> builders;
  // The thread number is copied because the loop changes it. The rest is taken by reference and
  // must outlive the joins.
  for (int t = 0; t < threads; ++t)
    builders.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        for (auto& s : owned[t]) {
          s->set_visible(r % 2 == 0);
          s->set_screen_scale(1.0f + r % 3);
          s->set_orientation(r % 2, float(r));
          s->apply_alpha(static_cast<std::uint8_t>(r));
          s->move_screen_coordinates({0.5, -0.5});
          s->rotate(10, {0, 0});
          s->move_map_coordinates({1e-3, 0});
        }
        // Rounds 5, 15, 25 and so on, 15 times in all. Round 15 hands 4 fresh quads to sequence 3,
        // while the render thread may be reading its vertices.
        if (r % 10 == 5) {
          auto& s = owned[t][r % per_thread];
          auto fresh = Test_sequence::create();
          for (int q = 0; q < 1 + r % 4; ++q)
            fresh->add_quad(q, 0);
          s->transfer_vertices(*fresh);
        }
        // Six rounds, 7, 32 and so on up to 132, never one that also transfers vertices.
        if (r % 25 == 7) {
          // Half the builders add their group back in one call.
          if (t % 2 == 0) {
            auto& s = owned[t][0];
            s->remove_from_buffer();
            s->add_to_buffer(buffer);
          } else {
            // The batch call takes base class pointers, so the first two sequences are copied into
            // a list of that type.
            const std::vector<std::shared_ptr<Sequence>> group(owned[t].begin(),
                                                               owned[t].begin() + 2);
            // The whole group leaves before it is added again, since a sequence that is still in a
            // buffer is refused.
            for (const auto& s : group)
              s->remove_from_buffer();
            Sequence::add_all_to_buffer(group, buffer);
          }
        }
      }
    });
  // The joins wait on a thread of their own so that this one can go on visiting until the last
  // builder has ended. The flag is set only after the joins.
  std::thread finisher([&] {
    for (auto& b : builders)
      b.join();
    done = true;
  });

  int visits = 0;
  while (!done.load()) {
    Counting_visitor visitor;
    // Visits 0, 3, 6 and so on must apply what is pending; the others may be throttled, so
    // builders meet both kinds.
    buffer->visit_sequences(device, visitor,
                            visits % 3 == 0 ? Graphic_buffer::throttling_off
                                            : Graphic_buffer::throttling_allowed);
    ++visits;
  }
  // This join covers the builders too. From here on the sequences can be read without racing a
  // change.
  finisher.join();

  // A removal and re-add may need two applies (the removal, then the add).
  for (int i = 0; i < 3; ++i) {
    Counting_visitor visitor;
    buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
  }
  EXPECT_GT(visits, 0);
  EXPECT_EQ(0u, buffer->pending_count());
  std::int32_t total = 0;
  for (auto& list : owned)
    for (auto& s : list) {
      EXPECT_TRUE(s->in_buffer());
      // After vertex transfers and re-adds, the block held in the buffer must have the size of the
      // vertices the sequence has now.
      EXPECT_EQ(s->vertices().vertex_bytes(), s->vertex_buffer_size());
      total += s->vertices().vertex_bytes();
    }
  // Bytes left behind by a removal, or counted twice by a re-add, would show up as a difference
  // here.
  EXPECT_EQ(total, buffer->sequence_bytes_total());
  EXPECT_EQ(static_cast<std::size_t>(threads * per_thread), buffer->draw_order().size());
}

// The in-buffer flag is claimed under the sequence's own lock: a batch
// into one buffer and single additions (or a batch) into another, racing
// over the same fresh sequences, leave each in exactly one of them, which
// it names as its owner and which counts its bytes once.
TEST(Graphic_buffer_concurrency, fresh_sequences_raced_into_two_buffers_join_one)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  for (const bool second_in_one_call : {false, true}) {
    SCOPED_TRACE(second_in_one_call ? "batch against batch" : "batch against single additions");
    auto first = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    auto second = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    constexpr int count = 400;
    std::int32_t bytes = 0;
    const auto sequences = quad_sequences(count, bytes);
    // The second walks the sequences backwards, so that the two meet.
    std::vector<std::shared_ptr<Sequence>> reversed(sequences.rbegin(), sequences.rend());
    std::atomic<int> ready{0};
    // A spinning gate: a thread counts itself in and waits for the other, so neither gets through
    // its list before the other has started. The 2 must match the number of threads that call it,
    // and the counter is new for each pass.
    auto start_together = [&ready] {
      ++ready;
      while (ready.load() < 2)
        std::this_thread::yield();
    };
    // Each sequence is refused once, by whichever buffer comes second.
    int refused = 0;
    // The text is compared whole, so a change to that log message would leave the count at zero.
    Platform::set_log_hook([&refused](int, const std::string&, const std::string& m) {
      refused += m == "Already in buffer";
    });
    std::thread batch([&] {
      start_together();
      Sequence::add_all_to_buffer(sequences, first);
    });
    std::thread other([&] {
      start_together();
      if (second_in_one_call) {
        Sequence::add_all_to_buffer(reversed, second);
      } else {
        for (const auto& s : reversed)
          s->add_to_buffer(second);
      }
    });
    batch.join();
    other.join();
    // The hook writes to a local of this pass, so it is taken out before that goes out of scope,
    // and only after both threads have ended.
    Platform::set_log_hook({});
    // Every sequence is offered twice and accepted once, which makes 400 refusals however the race
    // goes.
    EXPECT_EQ(count, refused);

    for (const auto& buffer : {first, second}) {
      Counting_visitor visitor;
      buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
    }
    const auto in_first = first->draw_order(), in_second = second->draw_order();
    // How the 400 are shared out depends on timing, so only the sum is fixed. The owner checks
    // below then tie each sequence to the buffer that lists it.
    EXPECT_EQ(static_cast<std::size_t>(count), in_first.size() + in_second.size());
    for (const auto& s : in_first)
      EXPECT_EQ(first.get(), s->owner());
    for (const auto& s : in_second)
      EXPECT_EQ(second.get(), s->owner());
    for (const auto& s : sequences) {
      EXPECT_TRUE(s->in_buffer());
      EXPECT_EQ(1u, s->membership());
      EXPECT_EQ(s->vertices().vertex_bytes(), s->vertex_buffer_size());
    }
    EXPECT_EQ(bytes, first->sequence_bytes_total() + second->sequence_bytes_total());
  }
}

TEST(Graphic_buffer_concurrency, sequences_move_out_of_a_buffer_while_it_is_dropped)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto first = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto second = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  constexpr int count = 400;
  std::int32_t bytes = 0;
  const auto sequences = quad_sequences(count, bytes);
  // The sequences are added and visited once before the race, so the removals below concern ones
  // already placed in the buffer.
  Sequence::add_all_to_buffer(sequences, first);
  Counting_visitor visitor;
  first->visit_sequences(device, visitor, Graphic_buffer::throttling_off);

  std::atomic<bool> go{false};
  std::thread mover([&] {
    while (!go.load())
      std::this_thread::yield();
    for (const auto& s : sequences) {
      // The order matters: the second buffer would refuse a sequence that the first still holds.
      s->remove_from_buffer();
      s->add_to_buffer(second);
    }
  });
  go = true;
  // The removals are applied while they come, then the buffer goes (on
  // whichever thread lets go of it last).
  for (int i = 0; i < 3; ++i)
    first->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
  // This comes before the join, so the mover may still be taking sequences out while the test lets
  // go of the buffer.
  first.reset();
  mover.join();

  second->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
  EXPECT_EQ(static_cast<std::size_t>(count), second->draw_order().size());
  for (const auto& s : sequences) {
    EXPECT_TRUE(s->in_buffer());
    EXPECT_EQ(second, s->buffer());
    EXPECT_EQ(s->vertices().vertex_bytes(), s->vertex_buffer_size());
  }
  EXPECT_EQ(bytes, second->sequence_bytes_total());
  // One reference for each sequence and one more, 401. A link kept by a sequence that has left, or
  // by the dropped buffer, would make it higher.
  EXPECT_EQ(static_cast<std::size_t>(1 + count), second->link_references_for_testing_());
}

TEST(Graphic_buffer_concurrency, batches_that_make_room_ahead_keep_the_totals_sound)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  for (int loop = 0; loop < 8; ++loop) {
    SCOPED_TRACE(loop);
    // Even loops use 32-bit indices and odd ones none, so both kinds of buffer get four loops.
    const bool indexed = loop % 2 == 0;
    const auto kind = indexed ? Graphic_buffer::buffer_index_32 : Graphic_buffer::buffer_no_index;
    auto buffer = Graphic_buffer::create({}, kind);
    auto other = Graphic_buffer::create({}, kind);
    buffer->set_update_interval_ms(0);
    constexpr int threads = 6, rounds = 60;
    std::vector<std::vector<std::shared_ptr<Test_sequence>>> owned(threads);
    std::atomic<bool> done{false};
    std::atomic<int> unsound{0};
    std::vector<std::thread> builders;
    for (int t = 0; t < threads; ++t)
      builders.emplace_back([&, t] {
        // A generator for each thread, since sharing one would itself be a race. Loop 3, thread 2
        // gets seed 302, so the draws repeat from run to run, though the interleaving doesn't.
        std::mt19937 rng(static_cast<unsigned>(loop * 100 + t));
        const auto make = [&](int quads) {
          Test_sequence::Options o;
          o.indices = indexed;
          // Threads draw from separate ranges, thread 2 from 200000 to 299999, so ids can't clash
          // between them.
          o.id = static_cast<std::uint32_t>(t * 100000 + int(rng() % 100000));
          o.z_order = {std::int16_t(t), std::int16_t(rng() % 1000), 0};
          auto s = Test_sequence::create(o);
          for (int q = 0; q < quads; ++q)
            s->add_quad(q, t);
          return s;
        };
        auto& mine = owned[static_cast<std::size_t>(t)];
        for (int r = 0; r < rounds; ++r) {
          const int what = int(rng() % 6);
          // The size test also protects the other branches: they take a remainder by the list's
          // size, which must not be zero.
          if (what <= 1 || mine.size() < 4) {
            std::vector<std::shared_ptr<Sequence>> batch;
            // The bound is drawn again on every turn. The first turn always runs, and five is the
            // most a batch can get this way.
            for (int i = 0; i < 1 + int(rng() % 5); ++i) {
              mine.push_back(make(1 + int(rng() % 4)));
              batch.push_back(mine.back());
            }
            // One batch in three or so gets an extra entry from the whole list. It may be one just
            // made, so the batch names it twice, or an older one that is already in a buffer.
            if (rng() % 3 == 0)
              batch.push_back(mine[rng() % mine.size()]);
            // Room for none, exactly the batch or twice the batch. Too little or too much must not
            // change the totals.
            buffer->reserve_additions(batch.size() * (rng() % 3));
            Sequence::add_all_to_buffer(batch, buffer);
          } else if (what == 2) {
            auto& s = mine[rng() % mine.size()];
            s->remove_from_buffer();
            // About half the removed sequences stay out, so later steps also change, move or
            // re-add sequences that are in no buffer.
            if (rng() % 2) {
              std::vector<std::shared_ptr<Sequence>> again{s};
              Sequence::add_all_to_buffer(again, buffer);
            }
          } else if (what == 3) {
            auto fresh = make(1 + int(rng() % 4));
            mine[rng() % mine.size()]->transfer_vertices(*fresh);
          } else if (what == 4) {
            // Into the other buffer, and back in a batch.
            auto& s = mine[rng() % mine.size()];
            s->add_to_buffer(other);
            std::vector<std::shared_ptr<Sequence>> back{s};
            Sequence::add_all_to_buffer(back, buffer);
          } else {
            mine[rng() % mine.size()]->move_map_coordinates({1e-3, 0});
          }
        }
      });
    std::thread reader([&] {
      while (!done.load()) {
        const std::int32_t vertex_bytes = buffer->sequence_bytes_total();
        const std::int32_t index_bytes = buffer->sequence_index_bytes_total();
        // Multiples of 32 and 4 are asked for because a half-made update could show otherwise: 48
        // vertex bytes would count as unsound. The two totals are read one after the other, so
        // they are judged separately and not against each other.
        if (vertex_bytes < 0 || vertex_bytes % 32 != 0 || index_bytes < 0 || index_bytes % 4 != 0 ||
            (!indexed && index_bytes != 0))
          ++unsound;
        (void)buffer->index_overflow();
        std::this_thread::yield();
      }
    });
    std::thread finisher([&] {
      for (auto& b : builders)
        b.join();
      done = true;
    });
    while (!done.load()) {
      Counting_visitor visitor;
      buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
    }
    finisher.join();
    // The reader runs until the flag is set, so it can be joined only once the finisher is done.
    reader.join();
    for (int i = 0; i < 3; ++i) {
      Counting_visitor visitor;
      buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
    }
    // The expected totals are summed afresh from the sequences. Those left out after a removal, or
    // held by the other buffer, don't count.
    std::int64_t vertex_bytes = 0, index_bytes = 0;
    for (const auto& list : owned)
      for (const auto& s : list)
        if (s->owner() == buffer.get() && s->in_buffer()) {
          vertex_bytes += s->vertices().vertex_bytes();
          index_bytes += s->vertices().index_bytes();
        }
    EXPECT_EQ(0, unsound.load());
    EXPECT_EQ(vertex_bytes, buffer->sequence_bytes_total());
    EXPECT_EQ(indexed ? index_bytes : 0, buffer->sequence_index_bytes_total());
    EXPECT_EQ(0u, buffer->pending_count());
    // Stops at the first loop that fails, so that its number in the trace isn't buried under
    // failures of later loops.
    if (::testing::Test::HasFailure())
      break;
  }
}
