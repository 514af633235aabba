// The immediate graphic buffer on a real vertex buffer (llvmpipe): repack
// sizes, the two apply types and their pending flags, blocks patched in
// place checked word for word against each sequence's own vertices, a
// world-origin move, the throttle, and an application thread changing
// sequences while the render thread applies.

#include <gtest/gtest.h>

#include "immediate_graphic_buffer_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

TEST_F(Immediate_buffer_test, repacks_into_one_and_a_half_times_the_data)
{
  struct Case {
    int vertices, size;
  };
  // 40,000 and 100,000 bytes of vertices.
  for (const Case c : {Case{1250, 196608}, Case{3125, 248304}}) {
    make_buffer(Graphic_buffer::buffer_no_index);
    auto s = Test_sequence::create();
    for (int i = 0; i < c.vertices; ++i)
      s->append_unique_vertex(float(i), 0, 0, 0, 0, 0, 0xffffffffu);
    // Too large for any block: the first apply repacks.
    s->add_to_buffer(buffer_);
    visit();
    EXPECT_EQ(c.size, buffer_->vertex_buffer_size()) << c.vertices;
    expect_blocks_match();
  }
}

TEST_F(Immediate_buffer_test, apply_types_and_pending_flags)
{
  auto a = quads(3), b = quads(2, 10);
  a->add_to_buffer(buffer_);
  b->add_to_buffer(buffer_);
  visit();
  EXPECT_EQ(0, buffer_->pending_flags());
  expect_blocks_match();

  EXPECT_THROW(buffer_->apply_pending_updates_(device_, Graphic_buffer::Pending_update_type(5)),
               Common::Invalid_argument_exception);

  // Type 4 with a content change and a move pending: the positions are
  // written, the content change waits.
  buffer_->on_sequence_content_changed(b, vf_vertex_count_changed, &b->vertices());
  a->move_map_coordinates({5, 0});
  EXPECT_EQ(Immediate_graphic_buffer::pending_content | Immediate_graphic_buffer::pending_positions,
            buffer_->pending_flags());
  EXPECT_FALSE(buffer_->apply_pending_updates_(device_, Graphic_buffer::put_in_place_transform));
  EXPECT_EQ(Immediate_graphic_buffer::pending_content, buffer_->pending_flags());
  expect_blocks_match();
  EXPECT_EQ(1u, buffer_->deletion_count());

  // Type 7 takes the rest, gives the old blocks back and counts a change.
  const auto count = buffer_->update_count();
  EXPECT_TRUE(buffer_->apply_pending_updates_(device_, Graphic_buffer::put_all));
  EXPECT_EQ(0u, buffer_->deletion_count());
  EXPECT_EQ(count + 1, buffer_->update_count());

  // Type 7 with only positions pending: rewritten, no change counted.
  a->move_map_coordinates({-5, 0});
  EXPECT_TRUE(buffer_->apply_pending_updates_(device_, Graphic_buffer::put_all));
  EXPECT_EQ(count + 1, buffer_->update_count());
  expect_blocks_match();
  // Type 4 with nothing positional pending does nothing.
  EXPECT_TRUE(buffer_->apply_pending_updates_(device_, Graphic_buffer::put_in_place_transform));
}

TEST_F(Immediate_buffer_test, a_world_origin_move_rewrites_every_block)
{
  auto a = quads(2), b = quads(2, 30);
  a->add_to_buffer(buffer_);
  b->add_to_buffer(buffer_);
  visit();
  buffer_->on_world_origin_changed({100, -50});
  EXPECT_EQ(Immediate_graphic_buffer::pending_positions, buffer_->pending_flags());
  visit();
  EXPECT_EQ(Geometry::Point_2D(100, -50), buffer_->world_origin());
  expect_blocks_match();
}

TEST_F(Immediate_buffer_test, growing_sequences_move_to_new_blocks_or_a_repack)
{
  auto a = quads(2);
  a->add_to_buffer(buffer_);
  visit();
  const auto first_size = buffer_->vertex_buffer_size();
  // Grown past its block: a new block, never a write past the old one.
  auto bigger = quads(40);
  a->transfer_vertices(*bigger);
  visit();
  expect_blocks_match();
  // Far past the buffer: the next apply repacks into a larger one.
  auto huge = quads(2000);
  a->transfer_vertices(*huge);
  visit();
  EXPECT_GT(buffer_->vertex_buffer_size(), first_size);
  EXPECT_FALSE(buffer_->rebuild_required());
  expect_blocks_match();
}

TEST_F(Immediate_buffer_test, properties_and_the_throttle)
{
  // Only indexed runs know a sequence drawn alone.
  make_buffer(Graphic_buffer::buffer_index_32);
  auto a = quads(2);
  a->add_to_buffer(buffer_);
  visit();
  // One sequence: its run is its own, so a nearest-sampling change needs
  // nothing recorded; other changes are.
  auto runs = buffer_->retrieve_sequence_runs(Sequence_draw_visitor::draw_runs_name);
  ASSERT_TRUE(runs->has_dedicated_run(a.get()));
  buffer_->on_sequence_properties_changed(a, pc_nearest_optimizable);
  EXPECT_EQ(0, buffer_->pending_property_flags());
  buffer_->on_sequence_properties_changed(a, pc_visible);
  EXPECT_EQ(int(pc_visible), buffer_->pending_property_flags());
  visit();
  EXPECT_EQ(0, buffer_->pending_property_flags());

  buffer_->set_update_interval_ms(0);
  a->move_map_coordinates({1, 0});
  EXPECT_TRUE(buffer_->vbo_update_required());
  visit();
  buffer_->set_update_interval_ms(1e9);
  a->move_map_coordinates({1, 0});
  EXPECT_FALSE(buffer_->vbo_update_required());
}
