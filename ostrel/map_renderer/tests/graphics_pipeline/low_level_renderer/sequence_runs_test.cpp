// Runs: vertex ranges that coalesce, index runs offset to absolute vertex
// numbers, which notifications invalidate them, and the index buffer made
// on llvmpipe.
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include "test_sequences.h"

#include "../../gl_host.h"

#include "hal/index_buffer.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

// A sequence of `vertices` vertices placed at `start` in some buffer.
std::shared_ptr<Test_sequence> placed(int start, int vertices, bool indices = false)
{
  Test_sequence::Options o;
  o.indices = indices;
  auto s = Test_sequence::create(o);
  for (int i = 0; i < vertices; ++i)
    s->add_vertex_relative_({{0, 0}, {0, 0}, 0, 0}, o.color);
  // No buffer stands behind the block: the sequence is simply told its place. Start and length are
  // in bytes, 32 per vertex, so a start must be a multiple of 32 to fall on a whole vertex number.
  s->on_added_to_buffer(nullptr, start, vertices * 32);
  return s;
}

} // namespace

TEST(Sequence_runs, vertex_ranges_coalesce_when_blocks_follow_each_other)
{
  auto runs = Vertex_buffer_runs::create();
  runs->start_run(placed(0, 10));      // (0, 320)
  // Begins at the byte where the first block ends (10 * 32 = 320), so both merge into one range of
  // 12 vertices from vertex 0.
  runs->append_to_run(placed(320, 2)); // (320, 64)
  // The range before it ends at byte 384, so this block opens a second range at vertex 512 / 32 =
  // 16.
  runs->append_to_run(placed(512, 3)); // a gap before it
  runs->close_run();
  // 512 + 3 * 32 = 608 continues the block before it, yet a range never reaches over a run
  // boundary, so it gets its own entry at vertex 19.
  runs->start_run(placed(608, 1)); // follows, but a new run
  EXPECT_EQ(2, runs->run_count());
  // Run starts are positions in the two range arrays, not vertex numbers: run 0 owns ranges 0 and
  // 1, run 1 begins at range 2.
  EXPECT_EQ((std::vector<std::int32_t>{0, 2}), runs->run_start_indices());
  EXPECT_EQ((std::vector<std::int32_t>{0, 16, 19}), runs->vertex_start_indices());
  EXPECT_EQ((std::vector<std::int32_t>{12, 3, 1}), runs->vertex_counts());
  // A run number past either end gives null instead of failing.
  EXPECT_FALSE(runs->reference_sequence(2));
  EXPECT_FALSE(runs->reference_sequence(-1));
  EXPECT_EQ(runs->reference_sequence(1), runs->current_reference_sequence());

  // Invalidated first, so that the check below shows clearing makes the runs valid again as well
  // as empty.
  runs->invalidate();
  runs->clear();
  EXPECT_TRUE(runs->is_valid());
  EXPECT_EQ(0, runs->run_count());
  EXPECT_FALSE(runs->current_reference_sequence());
}

TEST(Sequence_runs, index_runs_hold_absolute_vertex_numbers)
{
  auto runs = Index_buffer_runs<std::uint16_t>::create();
  auto first = placed(640, 3, true); // indices 0, 1, 2
  runs->start_run(first);
  // The block starts at vertex 640 / 32 = 20, which is added to each of the sequence's own
  // indices.
  EXPECT_EQ((std::vector<std::uint16_t>{20, 21, 22}), runs->index_data());
  // A run is dedicated while the sequence is alone in it; the append below ends that for the first
  // sequence.
  EXPECT_TRUE(runs->has_dedicated_run(first.get()));
  runs->append_to_run(placed(0, 3, true));
  EXPECT_EQ((std::vector<std::uint16_t>{20, 21, 22, 0, 1, 2}), runs->index_data());
  // Appending lengthens the open run from 3 to 6 indices and adds no run.
  EXPECT_EQ(std::vector<std::int32_t>{6}, runs->ib_counts());
  EXPECT_FALSE(runs->has_dedicated_run(first.get()));
  auto second = placed(96, 3, true);
  runs->start_run(second);
  EXPECT_EQ((std::vector<std::int32_t>{0, 6}), runs->ib_start_indices());
  EXPECT_TRUE(runs->has_dedicated_run(second.get()));
  EXPECT_FALSE(runs->has_dedicated_run(placed(0, 3, true).get()));
}

TEST(Sequence_runs, notifications_invalidate_what_they_change)
{
  struct Case {
    const char* what;
    bool visible;
    bool vertex_change;
    std::uint32_t flags;
    bool vertex_runs_valid, index_runs_valid;
  };
  // Hiding the sequence shields both kinds of runs even from flags 15. The nearest-optimizable
  // change spares the index runs because the sequence has a run of its own there, but not when
  // visibility changes in the same call.
  const Case cases[] = {
      {"in-place transform", true, true, vf_transformed_in_place, true, true},
      {"indices changed", true, true, vf_indices_changed, true, false},
      {"index count", true, true, vf_index_count_changed, true, false},
      {"vertex count", true, true, vf_vertex_count_changed, false, false},
      {"invisible, vertex count", false, true, 15, true, true},
      {"nearest optimizable, own run", true, false, pc_nearest_optimizable, false, true},
      {"nearest optimizable and visibility", true, false, pc_nearest_optimizable | pc_visible,
       false, false},
      {"visibility", true, false, pc_visible, false, false},
  };
  for (const Case& c : cases) {
    auto vertex_runs = Vertex_buffer_runs::create();
    auto index_runs = Index_buffer_runs<std::uint32_t>::create();
    // Built anew for each case, since runs invalidated by one case would hide the result of the
    // next.
    auto s = placed(0, 3, true);
    s->set_visible(c.visible);
    vertex_runs->start_run(s);
    index_runs->start_run(s);
    // Both kinds are notified through their common base, so each sees the same call with the same
    // flags.
    for (Sequence_runs* runs : {static_cast<Sequence_runs*>(vertex_runs.get()),
                                static_cast<Sequence_runs*>(index_runs.get())}) {
      if (c.vertex_change)
        runs->on_sequence_vertices_changed(s.get(), c.flags);
      else
        runs->on_sequence_properties_changed(s.get(), c.flags);
    }
    EXPECT_EQ(c.vertex_runs_valid, vertex_runs->is_valid()) << c.what;
    EXPECT_EQ(c.index_runs_valid, index_runs->is_valid()) << c.what;
  }
  // An unknown sequence invalidates.
  auto index_runs = Index_buffer_runs<std::uint32_t>::create();
  index_runs->on_sequence_vertices_changed(nullptr, vf_indices_changed);
  EXPECT_FALSE(index_runs->is_valid());
}

TEST(Sequence_runs, index_buffer_is_made_on_finalizing_and_dropped_on_release)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto runs = Index_buffer_runs<std::uint16_t>::create();
  // Without any indices finalizing makes no buffer.
  runs->finalize_run_construction(device);
  EXPECT_FALSE(runs->index_buffer());

  runs->start_run(placed(0, 3, true));
  runs->finalize_run_construction(device);
  ASSERT_TRUE(runs->index_buffer());
  EXPECT_EQ(3, runs->index_buffer()->count());
  const auto made = runs->index_buffer();
  runs->append_to_run(placed(96, 3, true));
  runs->finalize_run_construction(device);
  // Finalizing again refills the buffer it already has: the same object now counts 6 indices
  // instead of 3.
  EXPECT_EQ(made, runs->index_buffer());
  EXPECT_EQ(6, runs->index_buffer()->count());

  runs->release_renderer_resources();
  EXPECT_FALSE(runs->is_valid());
  EXPECT_FALSE(runs->index_buffer());
}
