// Alpha batches against the single changes they stand for: the same vertex
// words and the same pending updates in each of two buffers (drawn, newly
// added, leaving and loose sequences), the blocks uploaded at the next
// visit, the immediate buffer's pending flag; a batch's room waiting for
// the next layer's batch; and builders on four threads fading in batches
// while the render thread visits.

#include <gtest/gtest.h>

#include "sequence_alpha_batch_fixture.h"

#include "map_renderer/kept_arrays.h"

#include <type_traits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

// A batch's list of fade groups starts with the slot for none; a batch
// moved from would have lost it, so none is moved or copied.
static_assert(!std::is_move_constructible_v<Sequence_alpha_batch> &&
                  !std::is_move_assignable_v<Sequence_alpha_batch>,
              "a batch stays where it is made");

class Sequence_alpha_batch_gl : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
  }
  void visit(Graphic_buffer& buffer)
  {
    Null_visitor visitor;
    buffer.visit_sequences(device_, visitor, Graphic_buffer::throttling_off);
  }
  void expect_blocks_match(Graphic_buffer& buffer)
  {
    map_renderer_test::expect_blocks_match(device_, buffer);
  }

  // Two buffers: in the first a drawn sequence of base alpha 200, one added
  // after the last visit and one on its way out; a drawn one in the second;
  // and one in no buffer.
  struct World {
    std::shared_ptr<Graphic_buffer> a, b;
    std::shared_ptr<Test_sequence> drawn_a, fresh_a, leaving_a, drawn_b, loose;
    std::vector<std::shared_ptr<Test_sequence>> all() const
    {
      return {drawn_a, fresh_a, leaving_a, drawn_b, loose};
    }
  };
  World make_world()
  {
    World w;
    w.a = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    w.b = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
    w.drawn_a = quads(2, 0, 200);
    w.leaving_a = quads(1, 10);
    w.drawn_b = quads(3, 20);
    w.drawn_a->add_to_buffer(w.a);
    w.leaving_a->add_to_buffer(w.a);
    w.drawn_b->add_to_buffer(w.b);
    visit(*w.a);
    visit(*w.b);
    w.fresh_a = quads(1, 30);
    w.fresh_a->add_to_buffer(w.a);
    w.leaving_a->remove_from_buffer();
    w.loose = quads(1, 40);
    return w;
  }

  std::shared_ptr<HAL::Device> device_;
};

} // namespace

TEST(Sequence_alpha_batch, a_batchs_room_waits_for_the_next_layers_batch)
{
  namespace ka = Kept_arrays;
  if (!ka::pooled())
    GTEST_SKIP() << "arrays are the heap's under AddressSanitizer";
  ka::release_kept();
  // A layer's first fade step changes one sequence or more a label.
  constexpr std::size_t labels = 2000;
  const std::size_t room = ka::block_bytes(labels * sizeof(Sequence_alpha_change));
  {
    Sequence_alpha_batch first;
    first.reserve(labels);
    first.add(quads(1, 0), 30);
  }
  EXPECT_EQ(ka::kept_bytes(), room);
  {
    Sequence_alpha_batch next;
    next.reserve(labels);
    EXPECT_EQ(ka::kept_bytes(), 0u) << "the next batch took the room";
  }
  EXPECT_EQ(ka::kept_bytes(), room);
  ka::release_kept();
}

TEST_F(Sequence_alpha_batch_gl, writes_the_words_and_queues_the_updates_that_single_changes_would)
{
  World single = make_world(), batched = make_world();
  const std::uint8_t group_alpha = 90, b_alpha = 33, loose_alpha = 7, leaving_alpha = 250;
  single.drawn_a->apply_alpha(group_alpha);
  single.fresh_a->apply_alpha(group_alpha);
  single.drawn_b->apply_alpha(b_alpha);
  single.loose->apply_alpha(loose_alpha);
  single.leaving_a->apply_alpha(leaving_alpha);

  // The first buffer's members come before and after the second's and the
  // loose one's; two of them as a group.
  Sequence_alpha_batch batch;
  auto group = Multi_sequence::create();
  group->add(batched.drawn_a);
  group->add(batched.fresh_a);
  batch.add(batched.drawn_b, b_alpha);
  batch.add(*group, group_alpha);
  batch.add(batched.loose, loose_alpha);
  batch.add(batched.leaving_a, leaving_alpha);
  batch.add(nullptr, 1);
  EXPECT_EQ(5u, batch.size());
  batch.apply();
  EXPECT_TRUE(batch.empty());

  const auto s = single.all(), b = batched.all();
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i]->vertices().words(), b[i]->vertices().words());
  }
  EXPECT_EQ(group_alpha * 200u / 255u, alpha_byte_of_first_vertex(*batched.drawn_a));
  EXPECT_EQ(Graphic_buffer::put_in_place_transform,
            batched.a->pending_update(batched.drawn_a.get()));
  EXPECT_EQ(Graphic_buffer::put_add, batched.a->pending_update(batched.fresh_a.get()));
  EXPECT_EQ(Graphic_buffer::put_remove, batched.a->pending_update(batched.leaving_a.get()));
  EXPECT_EQ(Graphic_buffer::put_in_place_transform,
            batched.b->pending_update(batched.drawn_b.get()));
  for (const auto& [one, other] : {std::pair{single.a, batched.a}, std::pair{single.b, batched.b}})
    EXPECT_EQ(one->pending_count(), other->pending_count());
  EXPECT_EQ(Graphic_buffer::put_null, batched.a->pending_update(batched.drawn_b.get()));
  // The updates queued hold their sequences as single changes' do, those
  // of a multi-sequence too (which the batch itself does not count).
  group.reset();
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].use_count(), b[i].use_count());
  }

  // The next visits upload the new words and leave nothing pending.
  for (auto* buffer : {batched.a.get(), batched.b.get()}) {
    visit(*buffer);
    EXPECT_EQ(0u, buffer->pending_count());
    expect_blocks_match(*buffer);
  }
  EXPECT_FALSE(batched.leaving_a->in_buffer());
  EXPECT_EQ(2u, batched.a->draw_order().size());
}

TEST_F(Sequence_alpha_batch_gl, an_immediate_buffer_marks_positions_pending_and_patches_the_blocks)
{
  auto pipeline = Vector_pipeline::create();
  ASSERT_TRUE(pipeline->prepare(device_));
  auto buffer = std::dynamic_pointer_cast<Immediate_graphic_buffer>(
      Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index, 1));
  ASSERT_TRUE(buffer);
  buffer->on_world_origin_changed({0, 0});
  auto first = quads(2, 0), second = quads(1, 5, 128);
  first->add_to_buffer(buffer);
  second->add_to_buffer(buffer);
  visit(*buffer);
  ASSERT_EQ(0, buffer->pending_flags());

  Sequence_alpha_batch batch;
  batch.add(first, 60);
  batch.add(second, 255);
  batch.apply();
  EXPECT_EQ(Immediate_graphic_buffer::pending_positions, buffer->pending_flags());
  EXPECT_EQ(60u, alpha_byte_of_first_vertex(*first));
  EXPECT_EQ(128u, alpha_byte_of_first_vertex(*second));
  visit(*buffer);
  EXPECT_EQ(0, buffer->pending_flags());
  expect_blocks_match(*buffer);
  pipeline->release_renderer_resources(device_);
}
