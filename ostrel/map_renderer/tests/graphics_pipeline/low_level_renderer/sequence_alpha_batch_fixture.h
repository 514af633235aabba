// Fixtures shared by sequence_alpha_batch_test.cpp and sequence_alpha_batch_concurrency_test.cpp.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"
#include "test_sequences.h"
#include "vertex_buffer_readback.h"

#include "../../gl_host.h"

#include "hal/vertex_buffer.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using map_renderer_test::Test_sequence;

namespace {

class Null_visitor : public Sequence_visitor {
public:
  bool visit(const std::shared_ptr<Sequence>&) override { return true; }
};

inline std::shared_ptr<Test_sequence> quads(int count, double x, std::uint8_t base_alpha = 255)
{
  Test_sequence::Options o;
  o.origin = {x, 0};
  o.color.a = base_alpha;
  auto s = Test_sequence::create(o);
  for (int i = 0; i < count; ++i)
    s->add_quad(i, i);
  return s;
}

// The colour's word in a 32-byte vertex; alpha is its high byte.
constexpr int color_word = 6;

inline std::uint32_t alpha_byte_of_first_vertex(const Sequence& s)
{
  return s.vertices().words()[color_word] >> 24;
}

} // namespace
