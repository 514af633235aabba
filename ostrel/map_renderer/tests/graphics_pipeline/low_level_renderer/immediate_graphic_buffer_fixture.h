// Fixtures shared by immediate_graphic_buffer_test.cpp and
// immediate_graphic_buffer_concurrency_test.cpp.
#pragma once

#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"

#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"

#include "../../gl_host.h"
#include "test_sequences.h"
#include "vertex_buffer_readback.h"

#include "common/exception.h"
#include "hal/vertex_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Test_sequence;

namespace {

// Gives each test a GL device, a prepared pipeline and an empty immediate buffer, or skips it
// where no device can be bound. Tests add sequences from quads() to buffer_, call visit() to have
// pending changes applied, then compare the blocks with expect_blocks_match().
class Immediate_buffer_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    pipeline_ = Vector_pipeline::create();
    ASSERT_TRUE(pipeline_->prepare(device_));
    make_buffer(Graphic_buffer::buffer_no_index);
  }
  // Replaces buffer_, so a test wanting another index type calls this before quads(), which reads
  // the index mode from the current buffer.
  void make_buffer(Graphic_buffer::Buffer_type type)
  {
    buffer_ = std::dynamic_pointer_cast<Immediate_graphic_buffer>(
        Graphic_buffer::create(pipeline_, type, 1));
    // The cast gives null for any other kind of buffer; the assertion returns before the
    // dereference below.
    ASSERT_TRUE(buffer_);
    buffer_->on_world_origin_changed({0, 0});
  }
  void TearDown() override
  {
    // TearDown also runs after a skipped SetUp, when pipeline_ is still null.
    if (pipeline_)
      pipeline_->release_renderer_resources(device_);
  }

  // quads(2, 10) has origin (10, 0) and calls add_quad(0, 0) and add_quad(1, 1).
  std::shared_ptr<Test_sequence> quads(int count, double x = 0)
  {
    Test_sequence::Options o;
    o.origin = {x, 0};
    o.indices = buffer_->use_index_buffer();
    auto s = Test_sequence::create(o);
    for (int i = 0; i < count; ++i)
      s->add_quad(i, i);
    return s;
  }
  void expect_blocks_match() { map_renderer_test::expect_blocks_match(device_, *buffer_); }
  void visit()
  {
    auto display = Display_properties::create(1.0, {0, 0}, 96.0, 0.0, 64, 48, 96);
    auto visitor = Sequence_draw_visitor::create(device_, display, 0.0f);
    // Throttling is off so that tests can check pending flags right after one visit.
    buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
  }

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Immediate_graphic_buffer> buffer_;
};

} // namespace
