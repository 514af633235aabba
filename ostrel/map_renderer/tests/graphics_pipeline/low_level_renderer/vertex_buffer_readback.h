// Reads a graphic buffer's vertex buffer back (llvmpipe) and checks that
// each drawn sequence's block holds the sequence's own vertices, moved to
// the buffer's world origin: what an upload or an in-place patch must
// leave there.
#pragma once

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"

#include "hal/vertex_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace map_renderer_test {

inline void expect_blocks_match(const std::shared_ptr<Wexo_ostrel::HAL::Device>& device,
                                Wexo_ostrel::Map_renderer::Graphic_buffer& buffer)
{
  namespace mr = Wexo_ostrel::Map_renderer;
  void* mapped = nullptr;
  ASSERT_TRUE(buffer.vertex_buffer());
  ASSERT_TRUE(buffer.vertex_buffer()->lock(device, &mapped, 0, 0, false, false));
  const auto* bytes = static_cast<const std::uint8_t*>(mapped);
  const Wexo_ostrel::Geometry::Point_2D world = buffer.world_origin();
  for (const auto& s : buffer.draw_order()) {
    std::vector<std::uint32_t> want(s->vertices().words().begin(), s->vertices().words().end());
    mr::Sequence_vertex_list::shift_map_coordinates(want.data(), want.size(),
                                                    s->vertices().origin().x - world.x,
                                                    s->vertices().origin().y - world.y);
    ASSERT_GE(s->vertex_buffer_start_byte(), 0);
    ASSERT_LE(std::int32_t(want.size() * 4), s->vertex_buffer_size());
    EXPECT_EQ(0, std::memcmp(bytes + s->vertex_buffer_start_byte(), want.data(), want.size() * 4))
        << "sequence at " << s->vertex_buffer_start_byte();
  }
  buffer.vertex_buffer()->unlock(device);
}

} // namespace map_renderer_test
