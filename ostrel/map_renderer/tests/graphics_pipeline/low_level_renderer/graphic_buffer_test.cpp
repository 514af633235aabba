// The graphic buffer: sizes and pending updates as sequences come, change
// and go; the apply and visit on llvmpipe (blocks, repacking, throttling,
// the 16-bit overflow mark, the world origin); the block rules of the
// vertex buffer space.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"

#include "graphics_pipeline/low_level_renderer/draw_order_list.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"
#include "test_sequences.h"
#include "vertex_buffer_readback.h"

#include "../../fake_clock.h"
#include "../../gl_host.h"

#include "common/exception.h"
#include "map_renderer/kept_arrays.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "hal/vertex_buffer.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;
using Block = Graphic_buffer::Block;

namespace {

std::shared_ptr<Test_sequence> quads(int count, Test_sequence::Options o = {})
{
  auto s = Test_sequence::create(o);
  for (int i = 0; i < count; ++i)
    s->add_quad(i, 0);
  return s;
}

// Records the sequences it is shown; its runs (under "test") count as
// current when built at the buffer's update count.
class Recording_visitor : public Sequence_visitor {
public:
  explicit Recording_visitor(bool with_runs = false) : with_runs_(with_runs) {}
  bool visit(const std::shared_ptr<Sequence>& sequence) override
  {
    seen.push_back(sequence);
    return true;
  }
  std::shared_ptr<Sequence_runs> runs(Graphic_buffer& buffer) override
  {
    return with_runs_ ? buffer.retrieve_sequence_runs("test") : nullptr;
  }
  std::vector<std::shared_ptr<Sequence>> seen;

private:
  bool with_runs_;
};

class Graphic_buffer_gl : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
  }
  void visit(Graphic_buffer& buffer,
             Graphic_buffer::Allow_throttling allow = Graphic_buffer::throttling_off)
  {
    Recording_visitor visitor;
    buffer.visit_sequences(device_, visitor, allow);
  }
  std::shared_ptr<HAL::Device> device_;
};

std::vector<Block> blocks_of(const Graphic_buffer& buffer)
{
  return std::vector<Block>(buffer.free_blocks().begin(), buffer.free_blocks().end());
}

} // namespace

namespace Wexo_ostrel {
namespace Map_renderer {
void PrintTo(const Graphic_buffer::Block& b, std::ostream* out)
{
  *out << "(" << b.start << ", " << b.size << ")";
}
} // namespace Map_renderer
} // namespace Wexo_ostrel

TEST(Graphic_buffer, adding_then_removing_before_a_visit_leaves_nothing)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_index_32);
  Test_sequence::Options o;
  o.indices = true;
  auto kept = quads(1, o);
  kept->add_to_buffer(buffer);
  auto s = quads(3, o);
  s->add_to_buffer(buffer);
  EXPECT_EQ((4 + 12) * 32, buffer->sequence_bytes_total());
  EXPECT_EQ((6 + 18) * 4, buffer->sequence_index_bytes_total());
  s->remove_from_buffer();
  EXPECT_EQ(4 * 32, buffer->sequence_bytes_total());
  EXPECT_EQ(6 * 4, buffer->sequence_index_bytes_total());
  EXPECT_EQ(Graphic_buffer::put_null, buffer->pending_update(s.get()));
  EXPECT_EQ(1u, buffer->pending_count());

  // Without indices the index total stays 0.
  auto plain = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  quads(2)->add_to_buffer(plain);
  EXPECT_EQ(0, plain->sequence_index_bytes_total());
  EXPECT_THROW(plain->add_to_buffer(quads(1, o)), Common::Invalid_argument_exception);
}

TEST(Graphic_buffer, a_buffers_pending_updates_leave_their_room_for_the_next_buffer)
{
  namespace ka = Kept_arrays;
  if (!ka::pooled())
    GTEST_SKIP() << "arrays are the heap's under AddressSanitizer";
  ka::release_kept();
  // A round of labels: thousands of sequences queued at once, one looked
  // up (which fills the lookup table), then the buffer goes unapplied.
  constexpr std::size_t count = 3000;
  const auto round = [&](std::size_t& kept_while_queued) {
    auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    std::vector<std::shared_ptr<Sequence>> sequences;
    for (std::size_t i = 0; i < count; ++i)
      sequences.push_back(quads(1));
    Sequence::add_all_to_buffer(sequences, buffer);
    EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(sequences[7].get()));
    EXPECT_EQ(count, buffer->pending_count());
    kept_while_queued = ka::kept_bytes();
  };
  std::size_t queued = 0;
  round(queued);
  EXPECT_EQ(queued, 0u);
  const std::size_t entries =
      ka::block_bytes(count * sizeof(Pending_queue<Graphic_buffer::Pending_update_type>::Entry));
  const std::size_t after_first = ka::kept_bytes();
  EXPECT_GT(after_first, entries) << "the entries and the lookup table wait";
  round(queued);
  EXPECT_EQ(queued, 0u) << "the next buffer took them all again";
  EXPECT_EQ(ka::kept_bytes(), after_first);
  ka::release_kept();
}

TEST(Graphic_buffer, print_names_the_buffer)
{
  auto first = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto second = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  EXPECT_EQ(first->id() + 1, second->id());
  std::ostringstream out;
  first->print(out);
  EXPECT_EQ("Graphic_buffer " + std::to_string(first->id()) + "\n", out.str());
}

TEST(Graphic_buffer, sixteen_bit_indices_overflow_at_65536_vertices)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_index_16);
  Test_sequence::Options o;
  o.indices = true;
  quads(8191, o)->add_to_buffer(buffer); // 32,764 vertices
  quads(8191, o)->add_to_buffer(buffer);
  EXPECT_FALSE(buffer->index_overflow());
  quads(2, o)->add_to_buffer(buffer); // 65,536
  EXPECT_TRUE(buffer->index_overflow());
  // A visit returns before touching anything (no device is needed).
  Recording_visitor visitor;
  buffer->visit_sequences(nullptr, visitor, Graphic_buffer::throttling_off);
  EXPECT_TRUE(visitor.seen.empty());
  EXPECT_EQ(3u, buffer->pending_count());
}

// Groups joining in batches count their vertex and index bytes as single
// additions do, and a 16-bit buffer is marked full at the same group.
TEST(Graphic_buffer, batches_count_sizes_and_overflow_as_single_additions)
{
  struct Row {
    const char* name;
    Graphic_buffer::Buffer_type type;
    int quads_per_group;
    int groups;
  };
  const Row rows[] = {
      {"no indices", Graphic_buffer::buffer_no_index, 3, 40},
      {"32-bit indices", Graphic_buffer::buffer_index_32, 5, 40},
      // 16,383 quads fill 65,532 vertices; the next group passes 65,535.
      {"16-bit indices overflow", Graphic_buffer::buffer_index_16, 16383, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto singly = Graphic_buffer::create({}, row.type);
    auto batched = Graphic_buffer::create({}, row.type);
    batched->reserve_additions(std::size_t(row.groups) * 2);
    Test_sequence::Options o;
    o.indices = row.type != Graphic_buffer::buffer_no_index;
    std::vector<std::pair<bool, bool>> full; // after each group: singly, batched
    for (int g = 0; g < row.groups; ++g) {
      quads(row.quads_per_group, o)->add_to_buffer(singly);
      quads(1, o)->add_to_buffer(singly);
      const std::vector<std::shared_ptr<Sequence>> group = {quads(row.quads_per_group, o),
                                                            quads(1, o)};
      Sequence::add_all_to_buffer(group, batched);
      full.emplace_back(singly->index_overflow(), batched->index_overflow());
    }
    // A quad is 4 vertices with indices, two triangles' 6 without.
    const std::int32_t vertices = row.groups * (row.quads_per_group + 1) * (o.indices ? 4 : 6);
    EXPECT_EQ(vertices * 32, singly->sequence_bytes_total());
    EXPECT_EQ(singly->sequence_bytes_total(), batched->sequence_bytes_total());
    EXPECT_EQ(o.indices ? row.groups * (row.quads_per_group + 1) * 6 * 4 : 0,
              singly->sequence_index_bytes_total());
    EXPECT_EQ(singly->sequence_index_bytes_total(), batched->sequence_index_bytes_total());
    for (std::size_t g = 0; g < full.size(); ++g)
      EXPECT_EQ(full[g].first, full[g].second) << "group " << g;
    EXPECT_EQ(row.type == Graphic_buffer::buffer_index_16, full.back().second);
    EXPECT_EQ(singly->pending_count(), batched->pending_count());
  }
}

TEST(Graphic_buffer, vertex_buffer_size_has_head_room_and_fits_16_bit_indices)
{
  struct Case {
    Graphic_buffer::Buffer_type type;
    int vertices;
    std::int32_t expected;
  };
  const Case cases[] = {
      {Graphic_buffer::buffer_no_index, 0, 196608},
      {Graphic_buffer::buffer_no_index, 3125, 248304}, // 100,000 bytes
      {Graphic_buffer::buffer_index_32, 60000, 2978304},
      // 1.92 MB would ask for 3 MB; 16-bit indices reach 65,536 vertices.
      {Graphic_buffer::buffer_index_16, 60000, 65536 * 32},
  };
  for (const Case& c : cases) {
    auto buffer = Graphic_buffer::create({}, c.type);
    Test_sequence::Options o;
    o.indices = c.type != Graphic_buffer::buffer_no_index;
    auto s = Test_sequence::create(o);
    for (int i = 0; i < c.vertices; ++i)
      s->add_vertex_relative_({{0, 0}, {0, 0}, 0, 0}, o.color);
    if (c.vertices)
      s->add_to_buffer(buffer);
    EXPECT_EQ(c.expected, buffer->calc_vbo_size_()) << c.vertices;
  }
}

TEST(Graphic_buffer, released_blocks_merge_with_their_size_order_neighbours)
{
  struct Case {
    std::vector<Block> free;
    Block released;
    std::vector<Block> expected; // in the free set's order
  };
  const Case cases[] = {
      {{{0, 64}, {64, 32}}, {96, 32}, {{0, 64}, {64, 64}}},
      // Adjacent in memory, but not next to it in size order.
      {{{240, 100}, {0, 48}}, {200, 40}, {{200, 40}, {0, 48}, {240, 100}}},
      {{{0, 32}, {64, 32}}, {32, 32}, {{0, 96}}},
      {{}, {10, 0}, {}},
      {{}, {Sequence::not_set, 32}, {}},
  };
  for (const Case& c : cases) {
    auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    buffer->set_free_blocks_for_testing_(c.free);
    buffer->release_vbo_block_(c.released);
    EXPECT_EQ(c.expected, blocks_of(*buffer));
    std::int32_t sum = 0;
    for (const Block& b : blocks_of(*buffer))
      sum += b.size;
    EXPECT_EQ(sum, buffer->free_bytes());
  }
}

TEST(Graphic_buffer, allocation_takes_the_smallest_block_that_fits)
{
  struct Case {
    int need; // bytes
    bool ok;
    Block got;
    std::vector<Block> left;
  };
  const Case cases[] = {
      {96, true, {500, 96}, {{0, 64}, {200, 128}}},
      {100, true, {200, 100}, {{300, 28}, {0, 64}, {500, 96}}},
      {32, true, {0, 32}, {{32, 32}, {500, 96}, {200, 128}}},
      {160, false, {}, {{0, 64}, {500, 96}, {200, 128}}},
      {0, true, {0, 0}, {{0, 64}, {500, 96}, {200, 128}}},
  };
  for (const Case& c : cases) {
    auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    buffer->set_free_blocks_for_testing_({{0, 64}, {200, 128}, {500, 96}});
    Block got;
    EXPECT_EQ(c.ok, buffer->allocate_vbo_block_(c.need, got)) << c.need;
    if (c.ok) {
      EXPECT_EQ(c.got, got) << c.need;
    }
    EXPECT_EQ(c.left, blocks_of(*buffer)) << c.need;
  }
}

TEST_F(Graphic_buffer_gl, compaction_is_due_when_free_space_is_split_and_the_data_is_small)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  for (int i = 0; i < 10; ++i)
    quads(5)->add_to_buffer(buffer); // 960 bytes each
  visit(*buffer);
  ASSERT_EQ(10u, buffer->draw_order().size());
  EXPECT_FALSE(buffer->vbo_compact_required_());
  // 1 MiB holding 10 KiB, the rest in 6 or 5 pieces.
  buffer->set_vertex_buffer_size_for_testing_(1 << 20);
  for (int pieces : {6, 5}) {
    std::vector<Block> free;
    for (int i = 0; i < pieces; ++i)
      free.push_back({20000 + i * 1000, 100});
    buffer->set_free_blocks_for_testing_(free);
    EXPECT_EQ(pieces == 6, buffer->vbo_compact_required_()) << pieces;
  }
}

TEST_F(Graphic_buffer_gl, visits_pack_sequences_in_draw_order_and_reuse_blocks)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  Test_sequence::Options o;
  o.z_order = {2, 0, 0};
  auto back = quads(1, o);
  o.z_order = {1, 0, 0};
  auto front = quads(2, o);
  auto empty = Test_sequence::create();
  for (const auto& s : {back, front, std::static_pointer_cast<Test_sequence>(empty)})
    s->add_to_buffer(buffer);
  Recording_visitor visitor;
  buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_off);
  EXPECT_TRUE(visitor.buffer_updated());
  ASSERT_EQ(3u, visitor.seen.size());
  EXPECT_EQ(front, visitor.seen[1]);
  EXPECT_EQ(back, visitor.seen[2]);
  EXPECT_EQ(Block({0, 0}), Block({empty->vertex_buffer_start_byte(), empty->vertex_buffer_size()}));
  EXPECT_EQ(0, front->vertex_buffer_start_byte());
  EXPECT_EQ(12 * 32, front->vertex_buffer_size());
  EXPECT_EQ(12 * 32, back->vertex_buffer_start_byte());
  EXPECT_EQ(196608, buffer->vertex_buffer_size());
  EXPECT_EQ(1, buffer->update_count());

  // Reverse visits go back to front.
  Recording_visitor reverse;
  buffer->reverse_visit_sequences(device_, reverse, Graphic_buffer::throttling_off);
  EXPECT_EQ(back, reverse.seen[0]);

  // A removal frees the block; the next addition of that size takes it.
  front->remove_from_buffer();
  visit(*buffer);
  EXPECT_EQ(Sequence::not_set, front->vertex_buffer_start_byte());
  EXPECT_FALSE(front->in_buffer());
  auto next = quads(2);
  next->add_to_buffer(buffer);
  visit(*buffer);
  EXPECT_EQ(0, next->vertex_buffer_start_byte());
  EXPECT_EQ(2u + 0u, buffer->draw_order().size() - 1);

  // Z-order changes re-sort.
  back->change_z_order({-1, 0, 0});
  EXPECT_EQ(back, buffer->draw_order()[0]);
}

// A repack fills the store that create or resize has just made: the
// driver clears every store it makes, so orphaning that one for the upload
// would make and clear the whole buffer twice. Every block must still hold
// its sequence's bytes.
TEST_F(Graphic_buffer_gl, a_repack_uploads_into_the_store_it_made_without_making_another)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto expect_blocks_hold_their_sequences = [&](const char* step) {
    void* mapped = nullptr;
    ASSERT_TRUE(buffer->vertex_buffer()->lock(device_, &mapped, 0, 0, false, false)) << step;
    const auto* bytes = static_cast<const std::uint8_t*>(mapped);
    for (const auto& s : buffer->draw_order()) {
      const auto& words = s->vertices().words();
      ASSERT_EQ(std::int32_t(words.size() * 4), s->vertex_buffer_size()) << step;
      EXPECT_EQ(0,
                std::memcmp(bytes + s->vertex_buffer_start_byte(), words.data(), words.size() * 4))
          << step << ": sequence at " << s->vertex_buffer_start_byte();
    }
    buffer->vertex_buffer()->unlock(device_);
  };
  struct Step {
    const char* name;
    std::vector<int> quads;  // one sequence per entry, this many quads at distinct places
    bool replace_block_0;    // the sequence at byte 0 leaves for a new one of its size
    bool without_mapping;    // the driver offers no buffer mapping
    std::size_t stores_made; // glBufferData calls of the visit
  };
  // The first visit creates the store; the second outgrows it (196,608
  // bytes) and resizes it; the single short sequence uploads in one piece.
  // Then a new sequence takes the block at 0 that another gave up: writing
  // it must not orphan the store the repack filled. Last, a
  // repack on a driver without mapping uploads the packed bytes.
  const Step steps[] = {{"create", {1, 3, 2}, false, false, 1},
                        {"resize", {2000, 1}, false, false, 1},
                        {"block 0 again", {}, true, false, 0},
                        {"without mapping", {4000}, false, true, 1}};
  int next_x = 0;
  std::vector<std::shared_ptr<Test_sequence>> kept;
  for (const Step& step : steps) {
    std::vector<int> counts = step.quads;
    if (step.replace_block_0) {
      // Drawing order among equal z orders follows the addresses: any of
      // the sequences may be the one at byte 0.
      auto at_0 = std::find_if(kept.begin(), kept.end(),
                               [](const auto& s) { return s->vertex_buffer_start_byte() == 0; });
      ASSERT_NE(kept.end(), at_0);
      counts.push_back((*at_0)->vertices().vertex_bytes() / (6 * 32));
      (*at_0)->remove_from_buffer();
      kept.erase(at_0);
    }
    for (int count : counts) {
      auto s = Test_sequence::create();
      for (int i = 0; i < count; ++i)
        s->add_quad(next_x++, 1);
      s->add_to_buffer(buffer);
      kept.push_back(s);
    }
    HAL::Gl_dispatch without_mapping = HAL::native_gl();
    without_mapping.glMapBufferOES = nullptr;
    without_mapping.glUnmapBufferOES = nullptr;
    if (step.without_mapping)
      HAL::set_gl_dispatch(&without_mapping);
    {
      HAL::Gl_call_recorder recorder;
      visit(*buffer);
      EXPECT_EQ(step.stores_made, recorder.count("glBufferData")) << step.name;
    }
    HAL::set_gl_dispatch(nullptr);
    expect_blocks_hold_their_sequences(step.name);
    if (step.replace_block_0) {
      EXPECT_EQ(0, kept.back()->vertex_buffer_start_byte()) << step.name;
    }
  }
  EXPECT_EQ(4, buffer->update_count());
}

// One visit applying additions and removals that fall between one another
// in drawing order: each removed sequence leaves the list, each new one
// lands in its place, and the blocks follow.
TEST_F(Graphic_buffer_gl, mixed_additions_and_removals_keep_the_draw_order)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  std::vector<std::shared_ptr<Test_sequence>> z; // z[i] has z order i
  for (int i = 0; i < 8; ++i) {
    Test_sequence::Options o;
    o.z_order = {i, 0, 0};
    z.push_back(quads(1 + i % 3, o));
  }
  for (int i : {0, 2, 3, 5, 7})
    z[i]->add_to_buffer(buffer);
  visit(*buffer);
  // Each addition is followed in drawing order by a removal.
  for (int i : {1, 4, 6})
    z[i]->add_to_buffer(buffer);
  for (int i : {2, 5, 7})
    z[i]->remove_from_buffer();
  Recording_visitor visitor;
  buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_off);
  const std::vector<std::shared_ptr<Sequence>> expected{z[0], z[1], z[3], z[4], z[6]};
  EXPECT_EQ(expected, visitor.seen);
  EXPECT_EQ(expected, buffer->draw_order());
  for (int i : {2, 5, 7})
    EXPECT_EQ(Sequence::not_set, z[i]->vertex_buffer_start_byte()) << i;
  // The drawn sequences hold disjoint blocks of their own size.
  std::map<std::int32_t, std::int32_t> blocks;
  for (const auto& s : expected) {
    ASSERT_NE(Sequence::not_set, s->vertex_buffer_start_byte());
    EXPECT_EQ(s->vertices().vertex_bytes(), s->vertex_buffer_size());
    blocks[s->vertex_buffer_start_byte()] = s->vertex_buffer_size();
  }
  ASSERT_EQ(expected.size(), blocks.size());
  for (auto it = blocks.begin(); std::next(it) != blocks.end(); ++it)
    EXPECT_LE(it->first + it->second, std::next(it)->first);
}

// Sequences of one z-order are drawn in the order of their addresses, so
// the rows name them by their place in the first visit's drawing order;
// removals applied in one visit, in any order, take every one of them out
// of the list and give back its block, and the rest keep their order. The
// neighbours of another z-order on both sides stay too.
TEST_F(Graphic_buffer_gl, removals_of_one_z_order_leave_none_of_them_listed_in_any_order)
{
  struct Row {
    const char* name;
    std::vector<int> removed; // places in the drawing order of the tied six
  };
  const Row rows[] = {
      {"in drawing order", {0, 1, 2, 3, 4, 5}}, {"against drawing order", {5, 4, 3, 2, 1, 0}},
      {"the last then the first", {5, 0}},      {"from the middle out", {2, 3, 1, 4, 0, 5}},
      {"every other one backwards", {4, 2, 0}}, {"two of the middle backwards", {3, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    Test_sequence::Options o;
    o.z_order = {0, 0, 0};
    auto below = quads(1, o);
    o.z_order = {2, 0, 0};
    auto above = quads(1, o);
    o.z_order = {1, 0, 0};
    std::vector<std::shared_ptr<Test_sequence>> tied;
    for (int i = 0; i < 6; ++i)
      tied.push_back(quads(1 + i % 2, o));
    below->add_to_buffer(buffer);
    for (const auto& s : tied)
      s->add_to_buffer(buffer);
    above->add_to_buffer(buffer);
    visit(*buffer);
    const std::vector<std::shared_ptr<Sequence>> drawn = buffer->draw_order();
    ASSERT_EQ(8u, drawn.size());
    ASSERT_EQ(below, drawn.front());
    ASSERT_EQ(above, drawn.back());

    // Places in the whole first drawing order (the tied six at 1 to 6),
    // for short messages.
    const auto places = [&drawn](const std::vector<std::shared_ptr<Sequence>>& sequences) {
      std::vector<int> out;
      for (const auto& s : sequences)
        out.push_back(int(std::find(drawn.begin(), drawn.end(), s) - drawn.begin()));
      return out;
    };
    std::vector<std::shared_ptr<Sequence>> expected = drawn;
    for (int place : row.removed) {
      drawn[1 + place]->remove_from_buffer();
      expected.erase(std::find(expected.begin(), expected.end(), drawn[1 + place]));
    }
    Recording_visitor visitor;
    buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_off);
    EXPECT_EQ(places(expected), places(buffer->draw_order()));
    EXPECT_EQ(places(expected), places(visitor.seen));
    EXPECT_EQ(0u, buffer->pending_count());
    std::int32_t kept_bytes = 0;
    for (const auto& s : expected) {
      EXPECT_EQ(buffer.get(), s->owner());
      kept_bytes += s->vertex_buffer_size();
    }
    EXPECT_EQ(kept_bytes, buffer->sequence_bytes_total());
    EXPECT_EQ(buffer->vertex_buffer_size() - kept_bytes, buffer->free_bytes());
    for (int place : row.removed) {
      const auto& s = drawn[1 + place];
      EXPECT_FALSE(s->in_buffer()) << place;
      EXPECT_EQ(nullptr, s->owner()) << place;
      // Held here and by the copy of the drawing order alone: the buffer
      // keeps no reference.
      EXPECT_EQ(2, s.use_count()) << place;
    }
  }
}

TEST_F(Graphic_buffer_gl, content_changes_queue_in_place_updates_or_re_adds)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto s = quads(1);
  s->add_to_buffer(buffer);
  visit(*buffer);
  ASSERT_EQ(0u, buffer->pending_count());

  s->apply_alpha(10);
  s->move_screen_coordinates({1, 1});
  EXPECT_EQ(1u, buffer->pending_count());
  EXPECT_EQ(Graphic_buffer::put_in_place_transform, buffer->pending_update(s.get()));
  auto other = quads(3);
  s->transfer_vertices(*other); // flags 15: a re-add
  EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(s.get()));
  EXPECT_EQ(18 * 32, buffer->sequence_bytes_total());

  // The grown sequence gets a new block at the next visit.
  visit(*buffer);
  EXPECT_EQ(18 * 32, s->vertex_buffer_size());

  // A removal replaces a pending in-place update.
  s->apply_alpha(20);
  s->remove_from_buffer();
  EXPECT_EQ(Graphic_buffer::put_remove, buffer->pending_update(s.get()));
  EXPECT_EQ(0, buffer->sequence_bytes_total());
}

TEST_F(Graphic_buffer_gl, throttled_visits_apply_only_in_place_transforms_within_the_interval)
{
  map_renderer_test::Installed_fake_clock clock;
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  buffer->set_update_interval_ms(40);
  auto drawn = quads(1);
  drawn->add_to_buffer(buffer);
  Recording_visitor visitor(true);
  buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_allowed); // runs not current
  ASSERT_EQ(0u, buffer->pending_count());
  visitor.runs(*buffer)->set_built_update_count(buffer->update_count());

  auto added = quads(1);
  added->add_to_buffer(buffer);
  drawn->apply_alpha(7);
  clock->advance(0.010);
  EXPECT_FALSE(buffer->vbo_update_required());
  buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_allowed);
  EXPECT_FALSE(visitor.buffer_updated());
  EXPECT_EQ(Graphic_buffer::put_null, buffer->pending_update(drawn.get()));
  EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(added.get()));
  EXPECT_FALSE(buffer->vbo_update_required());

  clock->advance(0.031);
  EXPECT_TRUE(buffer->vbo_update_required());
  buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_allowed);
  EXPECT_TRUE(visitor.buffer_updated());
  EXPECT_EQ(0u, buffer->pending_count());
}

TEST_F(Graphic_buffer_gl, apply_with_nothing_pending_and_bad_requests)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  quads(1)->add_to_buffer(buffer);
  visit(*buffer);
  const int count = buffer->update_count();
  EXPECT_TRUE(buffer->apply_pending_updates_(device_, Graphic_buffer::put_all));
  EXPECT_EQ(count, buffer->update_count());
  for (auto bad : {Graphic_buffer::put_add, Graphic_buffer::put_remove, Graphic_buffer::put_null})
    EXPECT_THROW(buffer->apply_pending_updates_(device_, bad), Common::Invalid_argument_exception);
}

TEST_F(Graphic_buffer_gl, world_origin_comes_from_the_first_sequence_and_moves_in_place)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  Test_sequence::Options o;
  o.origin = {1.0e6, 2.0e6};
  auto s = quads(1, o);
  s->add_to_buffer(buffer);
  visit(*buffer);
  EXPECT_EQ(Geometry::Point_2D(1.0e6, 2.0e6), buffer->world_origin());

  buffer->on_world_origin_changed({0, 0});
  EXPECT_EQ(Graphic_buffer::put_in_place_transform, buffer->pending_update(s.get()));
  visit(*buffer, Graphic_buffer::throttling_allowed);
  EXPECT_EQ(0u, buffer->pending_count());
}

TEST_F(Graphic_buffer_gl, clearing_and_releasing_keep_sequences_consistent)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto drawn = quads(2), pending = quads(1);
  drawn->add_to_buffer(buffer);
  visit(*buffer);
  pending->add_to_buffer(buffer);

  // Without its GPU buffer the next visit rebuilds.
  buffer->release_renderer_resources();
  EXPECT_FALSE(buffer->vertex_buffer());
  visit(*buffer);
  EXPECT_TRUE(buffer->vertex_buffer());
  EXPECT_EQ(2u, buffer->draw_order().size());

  buffer->clear_buffer();
  EXPECT_FALSE(drawn->in_buffer());
  EXPECT_EQ(0, buffer->sequence_bytes_total());
  EXPECT_EQ((std::vector<Block>{{0, buffer->vertex_buffer_size()}}), blocks_of(*buffer));
  EXPECT_TRUE(buffer->draw_order().empty());
}

TEST_F(Graphic_buffer_gl, init_drops_to_16_bit_indices_without_the_extension_only)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_index_32);
  EXPECT_TRUE(buffer->init_graphics_hardware_resources(device_));
  const bool has_uint = HAL::check_if_gl_extension_is_supported("GL_OES_element_index_uint");
  EXPECT_EQ(has_uint ? Graphic_buffer::buffer_index_32 : Graphic_buffer::buffer_index_16,
            buffer->buffer_type());
}

// Adding many sequences in one call does what adding them one by one does:
// the same totals, pending entries and memberships before the visit, the
// same drawing order and blocks after it. A sequence already in a buffer
// is left out; one of the wrong index use stops the call there, with the
// ones before it added and counted.
TEST_F(Graphic_buffer_gl, adding_in_one_call_matches_adding_one_by_one)
{
  struct Row {
    const char* name;
    int already_in_buffer; // index of a sequence added before, or -1
    int wrong_index_use;   // index of a sequence with indices, or -1
  };
  const Row rows[] = {{"all new", -1, -1}, {"one already in", 2, -1}, {"wrong index use", -1, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto one_by_one = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    auto in_one_call = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    auto make = [&](std::vector<std::shared_ptr<Sequence>>& out) {
      for (int i = 0; i < 6; ++i) {
        Test_sequence::Options o;
        o.z_order = {5 - i, 0, 0}; // the reverse of the order they come in
        o.indices = i == row.wrong_index_use;
        out.push_back(quads(1 + i, o));
      }
    };
    std::vector<std::shared_ptr<Sequence>> a, b;
    make(a);
    make(b);
    auto elsewhere = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    if (row.already_in_buffer >= 0) {
      a[std::size_t(row.already_in_buffer)]->add_to_buffer(elsewhere);
      b[std::size_t(row.already_in_buffer)]->add_to_buffer(elsewhere);
    }
    bool threw_singly = false;
    for (const auto& s : a) {
      try {
        s->add_to_buffer(one_by_one);
      } catch (const Common::Invalid_argument_exception&) {
        threw_singly = true;
        break;
      }
    }
    bool threw_at_once = false;
    try {
      Sequence::add_all_to_buffer(b, in_one_call);
    } catch (const Common::Invalid_argument_exception&) {
      threw_at_once = true;
    }
    EXPECT_EQ(row.wrong_index_use >= 0, threw_singly);
    EXPECT_EQ(threw_singly, threw_at_once);
    EXPECT_EQ(one_by_one->sequence_bytes_total(), in_one_call->sequence_bytes_total());
    EXPECT_EQ(one_by_one->pending_count(), in_one_call->pending_count());
    std::size_t members = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->in_buffer(), b[i]->in_buffer()) << i;
      EXPECT_EQ(a[i]->buffer() == one_by_one, b[i]->buffer() == in_one_call) << i;
      members += b[i]->buffer() == in_one_call;
    }
    // The batch counts its link references at once and gives back the
    // ones no sequence took, also when a sequence's step threw.
    EXPECT_EQ(1 + members, in_one_call->link_references_for_testing_());
    EXPECT_EQ(one_by_one->link_references_for_testing_(),
              in_one_call->link_references_for_testing_());
    visit(*one_by_one);
    visit(*in_one_call);
    const auto order_a = one_by_one->draw_order();
    const auto order_b = in_one_call->draw_order();
    ASSERT_EQ(order_a.size(), order_b.size());
    for (std::size_t i = 0; i < order_a.size(); ++i) {
      EXPECT_EQ(order_a[i]->z_order(), order_b[i]->z_order()) << i;
      EXPECT_EQ(order_a[i]->vertex_buffer_size(), order_b[i]->vertex_buffer_size()) << i;
    }
  }
}

// A first visit lists a batch in drawing order and packs it so, whatever
// order the batch comes in: in drawing order, in a few ascending stretches
// (as a heap hands out addresses), in runs interleaving one by one, or in
// none. Sequences away from the world origin are moved to it on the way;
// the others (some 9 MiB, as large a store as the repack streams into)
// are copied as they are.
TEST_F(Graphic_buffer_gl, a_first_visit_packs_a_batch_in_drawing_order_whatever_order_it_comes_in)
{
  std::vector<std::shared_ptr<Sequence>> pool;
  for (int i = 0; i < 600; ++i) {
    Test_sequence::Options o;
    o.z_order = {i % 5 == 0 ? 1 : 0, 0, 0};
    if (i % 7 == 3)
      o.origin = {5.0, -3.0};
    auto s = Test_sequence::create(o);
    for (int q = 0; q < 40 * (1 + i % 3); ++q)
      s->add_quad(q, i);
    pool.push_back(s);
  }
  std::vector<std::shared_ptr<Sequence>> drawing = pool;
  std::sort(drawing.begin(), drawing.end(), [](const auto& a, const auto& b) {
    return Draw_order_list::less(a->z_order(), a.get(), b->z_order(), b.get());
  });
  auto stretches_swapped = [&] {
    std::vector<std::shared_ptr<Sequence>> out(drawing.begin() + 200, drawing.begin() + 450);
    out.insert(out.end(), drawing.begin(), drawing.begin() + 200);
    out.insert(out.end(), drawing.begin() + 450, drawing.end());
    return out;
  };
  auto dealt_one_by_one = [&] {
    std::vector<std::shared_ptr<Sequence>> out;
    for (std::size_t i = 0; i < drawing.size(); i += 2)
      out.push_back(drawing[i]);
    for (std::size_t i = 1; i < drawing.size(); i += 2)
      out.push_back(drawing[i]);
    return out;
  };
  auto shuffled = [&] {
    std::vector<std::shared_ptr<Sequence>> out = drawing;
    std::shuffle(out.begin(), out.end(), std::mt19937(80));
    return out;
  };
  const struct {
    const char* name;
    std::vector<std::shared_ptr<Sequence>> batch;
  } cases[] = {
      {"in drawing order", drawing},
      {"three stretches swapped", stretches_swapped()},
      {"two runs dealt one by one", dealt_one_by_one()},
      {"reversed", std::vector<std::shared_ptr<Sequence>>(drawing.rbegin(), drawing.rend())},
      {"shuffled", shuffled()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    Sequence::add_all_to_buffer(c.batch, buffer);
    Recording_visitor visitor;
    buffer->visit_sequences(device_, visitor, Graphic_buffer::throttling_off);
    EXPECT_EQ(drawing, visitor.seen);
    std::int32_t next = 0;
    for (const auto& s : visitor.seen) {
      ASSERT_EQ(next, s->vertex_buffer_start_byte());
      next += s->vertex_buffer_size();
    }
    map_renderer_test::expect_blocks_match(device_, *buffer);
    buffer->clear_buffer();
  }
}

TEST_F(Graphic_buffer_gl, a_sequence_added_again_before_its_removal_is_applied_stays)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto s = quads(2);
  s->add_to_buffer(buffer);
  visit(*buffer);
  s->remove_from_buffer();
  EXPECT_EQ(0, buffer->sequence_bytes_total());
  s->add_to_buffer(buffer);
  EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(s.get()));
  EXPECT_EQ(12 * 32, buffer->sequence_bytes_total());
  visit(*buffer);
  EXPECT_TRUE(s->in_buffer());
  EXPECT_EQ(12 * 32, s->vertex_buffer_size());
  EXPECT_EQ(1u, buffer->draw_order().size());
}

TEST_F(Graphic_buffer_gl, a_sequence_removed_before_a_repack_can_be_added_again)
{
  // Without its GPU buffer the next set-up repacks every listed sequence,
  // also one whose removal is still queued: the repack must not make it a
  // member again, or its owner's new add is refused and the queued
  // removal then drops it.
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto kept = quads(1), again = quads(2);
  kept->add_to_buffer(buffer);
  again->add_to_buffer(buffer);
  visit(*buffer);
  buffer->release_renderer_resources();
  again->remove_from_buffer();
  ASSERT_TRUE(buffer->init_graphics_hardware_resources(device_));
  EXPECT_FALSE(again->in_buffer());
  again->add_to_buffer(buffer);
  EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(again.get()));
  visit(*buffer);
  EXPECT_TRUE(again->in_buffer());
  EXPECT_EQ(12 * 32, again->vertex_buffer_size());
  EXPECT_EQ(2u, buffer->draw_order().size());
}

TEST_F(Graphic_buffer_gl, a_queued_removal_survives_a_z_order_change)
{
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto kept = quads(1), s = quads(2);
  kept->add_to_buffer(buffer);
  s->add_to_buffer(buffer);
  visit(*buffer);
  s->remove_from_buffer();
  s->change_z_order({5, 0, 0});
  visit(*buffer);
  EXPECT_EQ(std::vector<std::shared_ptr<Sequence>>{kept}, buffer->draw_order());
  EXPECT_FALSE(s->in_buffer());
  EXPECT_EQ(buffer->vertex_buffer_size() - 6 * 32, buffer->free_bytes());
}

// A sequence taken out of one buffer and put into another before the first
// has applied the removal: when the first buffer gets to it (at a visit, or
// after a repack that still lists it) it gives back its own block and
// leaves the sequence, its membership and its block in the second alone.
TEST_F(Graphic_buffer_gl,
       a_sequence_moved_to_another_buffer_before_its_removal_is_applied_stays_there)
{
  for (const bool repack_first : {false, true}) {
    SCOPED_TRACE(repack_first ? "repacked before the removal" : "removal at the next visit");
    auto first = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    auto second = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    Test_sequence::Options o;
    o.z_order = {0, 0, 0};
    auto kept = quads(1, o); // (0, 192) in the first buffer
    o.z_order = {1, 0, 0};
    auto moved = quads(2, o); // (192, 384) in the first buffer
    kept->add_to_buffer(first);
    moved->add_to_buffer(first);
    visit(*first);
    ASSERT_EQ(192, moved->vertex_buffer_start_byte());

    if (repack_first)
      first->release_renderer_resources();
    moved->remove_from_buffer();
    moved->add_to_buffer(second);
    visit(*second);
    ASSERT_EQ(Block({0, 384}),
              Block({moved->vertex_buffer_start_byte(), moved->vertex_buffer_size()}));
    if (repack_first) {
      ASSERT_TRUE(first->init_graphics_hardware_resources(device_));
    }
    visit(*first);

    EXPECT_TRUE(moved->in_buffer());
    EXPECT_EQ(second, moved->buffer());
    EXPECT_EQ(Block({0, 384}),
              Block({moved->vertex_buffer_start_byte(), moved->vertex_buffer_size()}));
    EXPECT_EQ(std::vector<std::shared_ptr<Sequence>>{kept}, first->draw_order());
    // The first buffer's free space is everything but the kept block.
    EXPECT_EQ(first->vertex_buffer_size() - 192, first->free_bytes());
    for (const Block& b : blocks_of(*first))
      EXPECT_GE(b.start, kept->vertex_buffer_start_byte() + 192) << b.start << " " << b.size;

    // It still leaves the second buffer the ordinary way.
    moved->remove_from_buffer();
    visit(*second);
    EXPECT_FALSE(moved->in_buffer());
    EXPECT_TRUE(second->draw_order().empty());
    EXPECT_EQ(0, second->sequence_bytes_total());
  }
}

// Back in the first buffer, with other keys, before the first has applied
// the removal: the queued removal turns into an addition, and the sequence
// belongs to the first buffer again, listed under its new keys.
TEST_F(Graphic_buffer_gl, a_sequence_back_from_another_buffer_belongs_to_the_first_again)
{
  auto first = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto second = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  Test_sequence::Options o;
  o.z_order = {1, 0, 0};
  auto kept = quads(1, o);
  o.z_order = {0, 0, 0};
  auto moved = quads(2, o);
  kept->add_to_buffer(first);
  moved->add_to_buffer(first);
  visit(*first);
  moved->remove_from_buffer();
  moved->add_to_buffer(second);
  moved->change_z_order({7, 0, 0});
  moved->remove_from_buffer();
  moved->add_to_buffer(first);
  visit(*first);
  EXPECT_TRUE(moved->in_buffer());
  EXPECT_EQ(first, moved->buffer());
  EXPECT_EQ((std::vector<std::shared_ptr<Sequence>>{kept, moved}), first->draw_order());
  EXPECT_EQ(12 * 32, moved->vertex_buffer_size());
  EXPECT_EQ(18 * 32, first->sequence_bytes_total());
  EXPECT_EQ(0, second->sequence_bytes_total());
  moved->remove_from_buffer();
  visit(*first);
  EXPECT_EQ(std::vector<std::shared_ptr<Sequence>>{kept}, first->draw_order());
}

// A buffer dropped by its owner while its sequences are held elsewhere
// (queued, drawn, or with their removal queued): the sequences find no
// buffer, can be changed and taken out, and join a new buffer, singly or
// in one call, holding the new buffer's link and no longer the old one's.
TEST_F(Graphic_buffer_gl, sequences_outliving_their_buffer_join_a_new_one)
{
  struct Row {
    const char* name;
    bool visited;
    bool removal_queued;
  };
  const Row rows[] = {
      {"queued", false, false}, {"drawn", true, false}, {"removal queued", true, true}};
  for (const Row& row : rows) {
    for (const bool in_one_call : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (in_one_call ? ", in one call" : ", one by one"));
      auto add = [&](const std::vector<std::shared_ptr<Sequence>>& sequences,
                     const std::shared_ptr<Graphic_buffer>& buffer) {
        if (in_one_call) {
          Sequence::add_all_to_buffer(sequences, buffer);
        } else {
          for (const auto& s : sequences)
            s->add_to_buffer(buffer);
        }
      };
      std::vector<std::shared_ptr<Sequence>> sequences;
      std::int32_t bytes = 0;
      for (int i = 0; i < 3; ++i) {
        sequences.push_back(quads(1 + i));
        bytes += sequences.back()->vertices().vertex_bytes();
      }
      auto old = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
      add(sequences, old);
      EXPECT_EQ(4u, old->link_references_for_testing_());
      if (row.visited)
        visit(*old);
      if (row.removal_queued)
        sequences[0]->remove_from_buffer();
      old.reset();

      for (const auto& s : sequences) {
        EXPECT_EQ(nullptr, s->buffer());
        s->apply_alpha(128);
        s->remove_from_buffer();
        EXPECT_FALSE(s->in_buffer());
      }
      auto fresh = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
      add(sequences, fresh);
      EXPECT_EQ(4u, fresh->link_references_for_testing_());
      EXPECT_EQ(bytes, fresh->sequence_bytes_total());
      visit(*fresh);
      EXPECT_EQ(3u, fresh->draw_order().size());
      for (const auto& s : sequences) {
        EXPECT_TRUE(s->in_buffer());
        EXPECT_EQ(fresh, s->buffer());
        EXPECT_EQ(s->vertices().vertex_bytes(), s->vertex_buffer_size());
      }
      // Out of the new buffer too: each gives its reference back.
      for (const auto& s : sequences)
        s->remove_from_buffer();
      visit(*fresh);
      EXPECT_EQ(1u, fresh->link_references_for_testing_());
    }
  }
}

TEST(Graphic_buffer, block_scripts_match_an_independent_model)
{
  // tests/data/vbo_blocks.csv, written by tools/gen_vbo_blocks_csv.py.
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/vbo_blocks.csv");
  ASSERT_TRUE(in) << "vbo_blocks.csv";
  std::string line;
  std::getline(in, line);
  int current = -1, rows = 0;
  std::shared_ptr<Graphic_buffer> buffer;
  std::map<int, Block> held;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string field[7];
    for (int i = 0; i < 7; ++i)
      std::getline(row, field[i], ',');
    const int script = std::stoi(field[0]), step = std::stoi(field[1]), arg = std::stoi(field[3]);
    const Block expected{std::stoi(field[4]), std::stoi(field[5])};
    if (script != current) {
      current = script;
      buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
      buffer->reset_vbo_blocks_({0, 8192});
      held.clear();
    }
    if (field[2] == "alloc") {
      Block got;
      const bool ok = buffer->allocate_vbo_block_(arg, got);
      EXPECT_EQ(expected.start >= 0, ok) << line;
      if (ok) {
        EXPECT_EQ(expected, got) << line;
        held[step] = got;
      }
    } else {
      buffer->release_vbo_block_(held.at(arg));
      held.erase(arg);
    }
    std::ostringstream free;
    for (const Block& b : blocks_of(*buffer))
      free << (free.tellp() > 0 ? " " : "") << b.start << ':' << b.size;
    EXPECT_EQ(field[6], free.str()) << line;
    ++rows;
  }
  EXPECT_EQ(720, rows);
}

namespace {
// Changes a sequence of the buffer from inside the visit.
class Meddling_visitor : public Sequence_visitor {
public:
  bool visit(const std::shared_ptr<Sequence>& sequence) override
  {
    sequence->set_visible(!sequence->visible());
    return true;
  }
};
} // namespace

TEST_F(Graphic_buffer_gl, changing_a_sequence_from_inside_a_visit_is_caught_in_debug_builds)
{
#ifdef NDEBUG
  // Without the check the statement runs as it stands and waits for itself.
  GTEST_SKIP() << "the check is made in debug builds only";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  quads(1)->add_to_buffer(buffer);
  visit(*buffer);
  // The content lock is held for the visit and is not re-entrant: without
  // the check the change would wait for itself.
  EXPECT_DEBUG_DEATH(
      {
        Meddling_visitor meddling;
        buffer->visit_sequences(device_, meddling, Graphic_buffer::throttling_off);
      },
      "inside a buffer visit");
}

TEST_F(Graphic_buffer_gl, a_repack_that_cannot_place_everything_leaves_the_rest_without_blocks)
{
  // With 16-bit indices the vertex buffer never passes 65,536 vertices, so
  // what does not fit after the repack has no block (instead of a stale one
  // over repacked data) and is queued again.
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_index_16);
  Test_sequence::Options o;
  o.indices = true;
  std::vector<std::shared_ptr<Test_sequence>> sequences;
  for (int i = 0; i < 3; ++i) {
    o.z_order = {i, 0, 0};
    sequences.push_back(quads(6000, o)); // 24,000 vertices each
    sequences.back()->add_to_buffer(buffer);
  }
  EXPECT_TRUE(buffer->index_overflow());
  // Applied directly (a visit would stop at the overflow mark).
  EXPECT_TRUE(buffer->apply_pending_updates_(device_, Graphic_buffer::put_all));
  EXPECT_EQ(65536 * 32, buffer->vertex_buffer_size());
  EXPECT_EQ(0, sequences[0]->vertex_buffer_start_byte());
  EXPECT_EQ(24000 * 32, sequences[1]->vertex_buffer_start_byte());
  EXPECT_EQ(Sequence::not_set, sequences[2]->vertex_buffer_start_byte());
  EXPECT_EQ(Graphic_buffer::put_add, buffer->pending_update(sequences[2].get()));
  for (const Block& b : blocks_of(*buffer))
    EXPECT_LE(b.start + b.size, 65536 * 32);
}
