// Drawing graphic buffers through the draw visitor on llvmpipe: which
// sequences share a run, halo passes before normal ones (never for areas),
// one draw per run and world copy, cached runs drawn without a walk over
// the sequences, and sets without programs skipped.
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"

#include "graphics_pipeline/low_level_renderer/area_sequence.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "../../gl_host.h"

#include "geometry/polygon.h"
#include "hal/gl_call_recorder.h"
#include "hal/image_argb_32.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

class Counting_draw_visitor : public Sequence_draw_visitor {
public:
  Counting_draw_visitor(std::shared_ptr<HAL::Device> device,
                        const std::shared_ptr<Display_properties>& display)
      : Sequence_draw_visitor(Private_key{}, std::move(device), display->copy(), 0.0f)
  {
  }
  bool visit(const std::shared_ptr<Sequence>& sequence) override
  {
    ++visits;
    return Sequence_draw_visitor::visit(sequence);
  }
  int visits = 0;
};

class Draw_visitor_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    pipeline_ = Vector_pipeline::create();
    ASSERT_TRUE(pipeline_->prepare(device_));
    display_ = Display_properties::create(1.0, {0, 0}, 96.0, 0.0, 64, 48, 96);
    // Indexed, so that a run is one draw even across a sequence left out.
    buffer_ = Graphic_buffer::create(pipeline_, Graphic_buffer::buffer_index_32);
    buffer_->on_world_origin_changed(display_->world_origin());
  }
  void TearDown() override
  {
    if (pipeline_)
      pipeline_->release_renderer_resources(device_);
  }

  std::shared_ptr<Texture_mosaic> mosaic(std::uint32_t n)
  {
    auto m = Texture_mosaic::create(64, 64, true);
    auto image = HAL::Image_ARGB_32::create(8, 8);
    image->fill(255, 255, 255, 255);
    glyph_ = Texture_glyph::create(Common::Fixed_128(n, 0, 0, 0), 8, 8);
    m->try_add_glyph(glyph_, image, image);
    m->prepare(device_);
    return m;
  }
  std::shared_ptr<Point_sequence> point(const std::shared_ptr<Texture_mosaic>& m, int z,
                                        bool visible = true, int halo = 0)
  {
    auto s = Point_sequence::create(m, {0, 0}, 0.0, {z, 0, 0}, {255, 0, 0, 255}, 5, 1);
    s->set_use_index_buffer(true);
    s->set_orientation(0, 0.0f);
    s->add_glyph(m->glyphs().front(), {double(z), 0}, {0, 0}, {255, 0, 0, 255}, 0.0, {0, 0});
    s->set_visible(visible);
    s->set_halo_style(halo);
    s->add_to_buffer(buffer_);
    return s;
  }
  // Draw calls in order, with the position of each in the whole call list.
  static std::vector<std::size_t> draws(const HAL::Gl_call_recorder& recorder)
  {
    std::vector<std::size_t> at;
    const auto names = recorder.names();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == "glDrawArrays" || names[i] == "glDrawElements")
        at.push_back(i);
    return at;
  }

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Display_properties> display_;
  std::shared_ptr<Graphic_buffer> buffer_;
  std::shared_ptr<Texture_glyph> glyph_;
};

} // namespace

TEST_F(Draw_visitor_test, runs_split_where_program_or_texture_inputs_change)
{
  auto m1 = mosaic(1), m2 = mosaic(2);
  point(m1, 1);
  point(m1, 2, false); // invisible: neither drawn nor a split
  point(m1, 3);
  point(m2, 4);          // another mosaic
  point(m2, 5, true, 1); // a halo style
  HAL::Gl_call_recorder recorder;
  auto visitor = Sequence_draw_visitor::create(device_, display_, 0.0f);
  buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
  auto runs = buffer_->retrieve_sequence_runs(Sequence_draw_visitor::draw_runs_name);
  ASSERT_EQ(3, runs->run_count());
  // One draw per run, the halo run twice: its halo pass (the only one that
  // sets the highlight colour) before its normal pass.
  const auto at = draws(recorder);
  ASSERT_EQ(4u, at.size());
  const auto names = recorder.names();
  std::vector<std::size_t> colour_sets;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "glUniform4f")
      colour_sets.push_back(i);
  ASSERT_EQ(1u, colour_sets.size());
  EXPECT_LT(at[1], colour_sets[0]);
  EXPECT_LT(colour_sets[0], at[2]);
  // One program activation per draw at most; the texture bound once per
  // mosaic change.
  EXPECT_LE(recorder.count("glUseProgram"), 4u);
}

TEST_F(Draw_visitor_test, areas_never_draw_a_halo_pass)
{
  auto glyph = Texture_glyph::create(Common::Fixed_128(3, 0, 0, 0), 8, 8);
  auto image = HAL::Image_ARGB_32::create(8, 8);
  image->fill(255, 255, 255, 255);
  auto m = Texture_mosaic::create(glyph, image, Graphics_abstraction::Texture_wrap_mode::repeat);
  m->prepare(device_);
  auto area = Area_sequence::create(m, {0, 0}, 0.0, {}, {0, 0, 255, 255}, 5, 0);
  area->set_use_index_buffer(true);
  Geometry::Polygon square;
  square.start_path(-5, -5);
  square.line_to(5, -5);
  square.line_to(5, 5);
  square.line_to(-5, 5);
  area->add_fill(std::make_shared<Sequence_tessellator>(Tessellator::winding_odd), square, glyph,
                 {0, 0, 255, 255}, 1, 1);
  area->set_halo_style(1);
  area->add_to_buffer(buffer_);
  HAL::Gl_call_recorder recorder;
  auto visitor = Sequence_draw_visitor::create(device_, display_, 0.0f);
  buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
  EXPECT_EQ(1u, draws(recorder).size());
}

TEST_F(Draw_visitor_test, every_world_copy_draws_every_run)
{
  display_->set_wrap_around(true);
  display_->set_wrap_around_boundary(20); // a 20-unit world in a 64-unit view
  Geometry::Point_2D anchor;
  double offset = 0;
  int copies = 0;
  display_->normalized_anchor_and_offset(0.0f, anchor, offset, copies);
  ASSERT_GE(copies, 3);
  point(mosaic(1), 1);
  point(mosaic(2), 2);
  HAL::Gl_call_recorder recorder;
  auto visitor = Sequence_draw_visitor::create(device_, display_, 0.0f);
  buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
  EXPECT_EQ(std::size_t(2 * copies), draws(recorder).size());
}

TEST_F(Draw_visitor_test, an_unchanged_buffer_draws_its_cached_runs)
{
  auto m = mosaic(1);
  point(m, 1);
  point(m, 2);
  Counting_draw_visitor first(device_, display_);
  buffer_->visit_sequences(device_, first, Graphic_buffer::throttling_off);
  EXPECT_EQ(2, first.visits);
  Counting_draw_visitor second(device_, display_);
  HAL::Gl_call_recorder recorder;
  buffer_->visit_sequences(device_, second, Graphic_buffer::throttling_off);
  EXPECT_EQ(0, second.visits);
  EXPECT_EQ(1u, draws(recorder).size());
  // A change makes the next walk rebuild.
  point(m, 3);
  Counting_draw_visitor third(device_, display_);
  buffer_->visit_sequences(device_, third, Graphic_buffer::throttling_off);
  EXPECT_EQ(3, third.visits);
}

TEST_F(Draw_visitor_test, runs_without_a_program_are_skipped_and_logged_once)
{
  auto m = mosaic(1);
  point(m, 1);
  // The point set loses its programs (as after a failed set-up).
  pipeline_->shaders_manager()->get_shaders_for(1)->teardown_programs(device_);
  std::vector<std::string> log;
  Platform::set_log_hook(
      [&](int, const std::string&, const std::string& message) { log.push_back(message); });
  HAL::Gl_call_recorder recorder;
  for (int frame = 0; frame < 3; ++frame) {
    auto visitor = Sequence_draw_visitor::create(device_, display_, 0.0f);
    buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
  }
  Platform::set_log_hook({});
  EXPECT_TRUE(draws(recorder).empty());
  EXPECT_EQ(0u, recorder.count("glUseProgram"));
  EXPECT_EQ(1u, log.size());
}
