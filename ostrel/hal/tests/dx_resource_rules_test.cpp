// The Direct3D resource rules: buffer usages, lock flags and write ranges,
// constant-buffer widths, the staging pool's sizes and order, shader file
// names, block-compressed level sizes and vertex layouts.
#include "common/exception.h"
#include "dx/buffer_rules_dx.h"
#include "dx/compressed_levels_dx.h"
#include "dx/direct3d_constants.h"
#include "dx/shader_files_dx.h"
#include "dx/staging_pool_dx11.h"
#include "dx/vertex_layouts_dx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::HAL;
using namespace Wexo_ostrel::HAL::Dx;
using Element = Vertex_attributes::Vertex_element;

TEST(Dx_buffer_rules, usage_tables)
{
  struct Case {
    int usage;
    std::uint32_t dx9;
    std::int32_t dx11;
    std::uint32_t access;
  };
  const std::uint32_t rw = d3d11_cpu_access_read | d3d11_cpu_access_write;
  const std::uint32_t dynamic_write_only = d3dusage_dynamic | d3dusage_writeonly;
  // Usages 0 and 9 lie outside 1 to 6 and show the fallback: no Direct3D 9 flags, and default
  // usage with write access on Direct3D 11. Usages 4 and 6 share one result.
  const Case cases[] = {
      {1, 0, d3d11_usage_default, rw},
      {2, d3dusage_writeonly, d3d11_usage_default, 0},
      {3, 0, d3d11_usage_dynamic, rw},
      {4, dynamic_write_only, d3d11_usage_dynamic, d3d11_cpu_access_write},
      {5, d3dusage_dynamic, d3d11_usage_dynamic, rw},
      {6, dynamic_write_only, d3d11_usage_dynamic, d3d11_cpu_access_write},
      {0, 0, d3d11_usage_default, d3d11_cpu_access_write},
      {9, 0, d3d11_usage_default, d3d11_cpu_access_write},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dx9_buffer_usage(c.usage), c.dx9) << c.usage;
    EXPECT_EQ(dx11_buffer_usage(c.usage).usage, c.dx11) << c.usage;
    EXPECT_EQ(dx11_buffer_usage(c.usage).cpu_access, c.access) << c.usage;
  }
}

// With usage 4 and the mark at 100, a write at offset 100 touches nothing below the mark and gets
// nooverwrite. At offset 40 it reaches below the mark, so it gets no flag, or discard when the
// caller asks for that.
TEST(Dx_buffer_rules, dx9_lock_flags_follow_usage_and_high_water_mark)
{
  // The last two columns are the expected flags of dx9_lock_flags and dx9_set_data_lock_flags for
  // the same arguments. They differ in one row, where second is set.
  struct Case {
    int usage, offset, mark;
    bool discard, second;
    std::uint32_t lock, set_data;
  };
  const Case cases[] = {
      {4, 100, 100, false, false, d3dlock_nooverwrite, d3dlock_nooverwrite},
      {4, 40, 100, false, false, 0, 0},
      {4, 40, 100, true, false, d3dlock_discard, d3dlock_discard},
      {2, 0, 0, true, false, 0, 0}, // static: the discard is dropped, no hint
      {1, 500, 0, false, false, 0, 0},
      {5, 0, 0, false, true, d3dlock_readonly, 0}, // an index read; set_data withholds the hint
      {3, 200, 100, true, false, d3dlock_nooverwrite, d3dlock_nooverwrite}, // 3 cannot discard
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dx9_lock_flags(c.usage, c.offset, c.mark, c.discard, c.second), c.lock)
        << c.usage << ' ' << c.offset;
    EXPECT_EQ(dx9_set_data_lock_flags(c.usage, c.offset, c.mark, c.discard, c.second), c.set_data)
        << c.usage << ' ' << c.offset;
  }
}

// The second argument selects the index width: 100 indices take 200 bytes with 0 and 400 with 1.
TEST(Dx_buffer_rules, writes_stay_inside_the_buffer)
{
  const auto bytes = index_buffer_bytes(100, 0);
  EXPECT_EQ(bytes, 200);
  EXPECT_EQ(index_buffer_bytes(100, 1), 400);
  struct Case {
    int offset, length;
    bool accepted;
  };
  // The end may touch the size (199 + 1 = 200), but the offset must lie below it, so even an empty
  // write at 200 is refused. In the last row 1 + 0x7FFFFFFF does not fit an int, so the range test
  // must not depend on that sum.
  const Case cases[] = {{0, 200, true}, {150, 100, false}, {199, 1, true},        {200, 0, false},
                        {-2, 4, false}, {10, -5, false},   {1, 0x7FFFFFFF, false}};
  for (const auto& c : cases)
    EXPECT_EQ(write_in_range(bytes, c.offset, c.length), c.accepted) << c.offset << ' ' << c.length;
}

TEST(Dx_buffer_rules, constant_buffers_are_16_byte_multiples)
{
  // Sizes round up and exact multiples stay: 148 is 9 * 16 + 4 and becomes 10 * 16 = 160, while 64
  // remains 64.
  const std::pair<int, int> cases[] = {{148, 160}, {4, 16},    {64, 64},   {132, 144}, {200, 208},
                                       {216, 224}, {128, 128}, {192, 192}, {1, 16}};
  for (const auto& [size, width] : cases)
    EXPECT_EQ(align_to_16(size), width) << size;
}

TEST(Dx11_staging_pool, sizes_round_up_to_powers_of_two)
{
  // Powers of two stay as they are, and zero or negative sizes give 0. The last result,
  // 0x80000000, is one more than an int can hold, so the size has to be unsigned.
  const std::pair<int, std::uint32_t> cases[] = {
      {100, 128}, {128, 128}, {129, 256}, {1, 1}, {0, 0}, {-4, 0}, {0x40000001, 0x80000000u}};
  for (const auto& [n, size] : cases)
    EXPECT_EQ(staging_size(n), size) << n;
  // Width and height are rounded separately, 300 to 512 and 200 to 256, so textures of nearby
  // sizes share a key.
  EXPECT_EQ(staging_texture_key(87, 300, 200), (Staging_texture_key{87, 512, 256}));
  // The format is part of the key: the same size in another format is another queue.
  EXPECT_TRUE(staging_texture_key(28, 300, 200) < staging_texture_key(87, 300, 200));
  EXPECT_FALSE(staging_texture_key(28, 300, 200) == staging_texture_key(87, 300, 200));
}

// A fake GPU for the pool: each resource is busy or free, and the test sees
// every map request with its wait flag.
struct Fake_gpu {
  // Indexed by resource number. The tests set these flags by hand; a map changes none of them.
  std::vector<bool> busy;
  std::vector<std::pair<int, bool>> maps; // resource, wait
  bool fail = false;
  Map_outcome map(int resource, bool wait)
  {
    // Recorded before the outcome is decided, so refused and still-drawing requests show up in the
    // list too.
    maps.emplace_back(resource, wait);
    if (fail)
      return Map_outcome::failed;
    // A waiting map succeeds even on a busy resource, as if the GPU had finished; without the
    // wait, busy gives still_drawing.
    return busy[resource] && !wait ? Map_outcome::still_drawing : Map_outcome::mapped;
  }
  // The new resource starts free, and its number is its position in busy: 0, then 1, then 2.
  std::optional<int> create()
  {
    busy.push_back(false);
    return static_cast<int>(busy.size()) - 1;
  }
};

TEST(Dx11_staging_pool, grows_while_busy_and_waits_from_three)
{
  Fake_gpu gpu;
  Staging_queue<int> queue;
  // The queue knows nothing of the fake; it reaches it through these two callbacks, one to map a
  // resource and one to create it.
  auto map = [&] {
    return queue.map([&](int r, bool wait) { return gpu.map(r, wait); },
                     [&] { return gpu.create(); });
  };
  EXPECT_EQ(map(), 0); // the first map creates one and maps it waiting
  EXPECT_EQ(gpu.maps.back(), std::make_pair(0, true));
  gpu.busy[0] = true;
  EXPECT_EQ(map(), 1); // busy, and only one: a second is made rather than waited for
  gpu.busy[1] = true;
  // Both pooled resources are busy by now, so a third is created. Growth ends here, as the next
  // call shows.
  EXPECT_EQ(map(), 2);
  gpu.busy[2] = true;
  ASSERT_EQ(queue.resources().size(), 3u);
  // Emptied so that the comparison below sees the requests of the next call alone.
  gpu.maps.clear();
  EXPECT_EQ(map(), 0); // three: the oldest is waited for
  EXPECT_EQ(gpu.maps, (std::vector<std::pair<int, bool>>{{0, true}}));
  // The mapped resource moves to the back, so the front is again the one used longest ago.
  EXPECT_EQ(queue.resources(), (std::deque<int>{1, 2, 0}));
  // All three are free now, so the next result depends on the queue's order and not on who is
  // busy.
  gpu.busy = {false, false, false};
  EXPECT_EQ(map(), 1); // after a map the next starts with the former second
  EXPECT_EQ(queue.resources().size(), 3u);
}

TEST(Dx11_staging_pool, no_device_and_map_failures)
{
  Fake_gpu gpu;
  Staging_queue<int> queue;
  // A create callback that yields nothing, as without a device, makes map return nullopt instead
  // of throwing, and nothing is added to the pool.
  EXPECT_EQ(
      queue.map([&](int r, bool w) { return gpu.map(r, w); }, [] { return std::optional<int>(); }),
      std::nullopt);
  EXPECT_TRUE(queue.resources().empty());
  // From here creation works but the map itself is refused, which is an exception and not an empty
  // result.
  gpu.fail = true;
  try {
    queue.map([&](int r, bool w) { return gpu.map(r, w); }, [&] { return gpu.create(); });
    ADD_FAILURE() << "a refused map was accepted";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Buffer_loader_cache::map_buffer ERROR, cannot map resource!");
    EXPECT_EQ(e.component(), 8u);
  }
  EXPECT_TRUE(queue.resources().empty()); // the resource of the failed call is not pooled
}

// The upper half of the version tells the shader kind, 0xFFFE for vertex and 0xFFFF for pixel, and
// the low two bytes are major and minor: 0xFFFE0101 gives vs_1_1. A version outside the accepted
// ones yields nullopt.
TEST(Dx_shader_files, profiles_and_names)
{
  EXPECT_EQ(dx9_vertex_profile(0xFFFE0300u), "vs_3_0");
  EXPECT_EQ(dx9_vertex_profile(0xFFFE0101u), "vs_1_1");
  EXPECT_EQ(dx9_vertex_profile(0xFFFE0200u), "vs_2_0");
  EXPECT_EQ(dx9_vertex_profile(0xFFFE0301u), std::nullopt); // exact versions only
  EXPECT_EQ(dx9_pixel_profile(0xFFFF0200u), "ps_2_0");
  EXPECT_EQ(dx9_pixel_profile(0xFFFF0300u), "ps_3_0");
  EXPECT_EQ(dx9_pixel_profile(0xFFFF0101u), std::nullopt);
  EXPECT_EQ(dx9_pixel_profile(0xFFFE0300u), std::nullopt); // a vertex version is no pixel one

  // The name is directory, backslash, shader, underscore, profile and .cso. Dereferencing the
  // profile requires an accepted version, since an unknown one holds no value.
  EXPECT_EQ(
      shader_file_name("C:\\app\\shaders", "image_renderer", *dx9_vertex_profile(0xFFFE0300u)),
      "C:\\app\\shaders\\image_renderer_vs_3_0.cso");
  EXPECT_EQ(shader_file_name("s", "image_renderer", *dx9_pixel_profile(0xFFFF0200u)),
            "s\\image_renderer_ps_2_0.cso");
  EXPECT_EQ(shader_file_name("s", "image_renderer", dx11_vertex_profile()),
            "s\\image_renderer_vs_4_0.cso");
  EXPECT_EQ(shader_file_name("s", "seq_render_point", dx11_pixel_profile()),
            "s\\seq_render_point_ps_4_0.cso");
}

TEST(Dx_compressed_levels, block_sizes_per_level)
{
  // Reduces the levels to their byte counts, so a whole chain can be compared at once.
  auto bytes = [](const std::vector<Compressed_level>& levels) {
    std::vector<int> out;
    for (const auto& l : levels)
      out.push_back(l.bytes());
    return out;
  };
  // With true a block takes 8 bytes. The 64 x 64 level has 16 * 16 blocks, or 2048 bytes, and each
  // halving quarters that down to one block at 4 x 4. The 2 x 2 and 1 x 1 levels still need a
  // whole block, hence the repeated 8.
  EXPECT_EQ(bytes(compressed_levels(true, 64, 64, 7)),
            (std::vector<int>{2048, 512, 128, 32, 8, 8, 8}));
  // With false a block takes 16 bytes: 2 * 2 blocks make 64.
  EXPECT_EQ(bytes(compressed_levels(false, 8, 8, 1)), (std::vector<int>{64}));
  // Block counts round up, 6 texels needing two blocks, and do not drop below one even for 0.
  EXPECT_EQ(compressed_blocks(6), 2);
  EXPECT_EQ(compressed_blocks(1), 1);
  EXPECT_EQ(compressed_blocks(0), 1);
  // Width and height shrink separately. Level 0 is 24 wide, 6 blocks; level 1 is 12 x 2, so 3
  // blocks in a single row.
  const auto wide = compressed_levels(false, 24, 4, 2);
  EXPECT_EQ(wide[0].row_bytes, 6 * 16);
  EXPECT_EQ(wide[1].row_bytes, 3 * 16);
  EXPECT_EQ(wide[1].rows, 1);
}

// Coordinate 1 is listed ahead of coordinate 0, so a semantic index taken from the list position
// instead of the attribute would fail the tests below. The last element starts at 28 and has four
// bytes, which closes the vertex at 32.
std::vector<Element> sequence_vertex()
{
  // The 32-byte vertex of the GPU sequences: map coordinate, vertex offset,
  // texture coordinate, colour and identifier, all in stream 0.
  return {{Vertex_attributes::position, 0, 2, "a_coord", 0},
          {Vertex_attributes::texture_coordinate_1, 0, 2, "a_offset", 8},
          {Vertex_attributes::texture_coordinate_0, 0, 2, "a_texCoord", 16},
          {Vertex_attributes::color, 0, 4, "a_color", 24},
          {Vertex_attributes::texture_coordinate_2_bytes, 0, 4, "a_id", 28}};
}

TEST(Dx_vertex_layouts, dx9_declarations)
{
  // One element in gives two out: the declaration ends with a marker element whose stream is 0xFF
  // and whose type is unused.
  const auto one = dx9_vertex_declaration({{Vertex_attributes::position, 0, 2, "map_coord", 0}});
  EXPECT_EQ(one,
            (std::vector<Dx9_vertex_element>{
                {0, 0, std::uint8_t(d3ddecltype_float2), 0, std::uint8_t(d3ddeclusage_position), 0},
                {0xFF, 0, std::uint8_t(d3ddecltype_unused), 0, 0, 0}}));
  const auto seq = dx9_vertex_declaration(sequence_vertex());
  // Five elements plus the end marker. It is an assertion because the lines below index up to 5.
  ASSERT_EQ(seq.size(), 6u);
  const std::uint8_t f2 = d3ddecltype_float2, pos = d3ddeclusage_position,
                     tex = d3ddeclusage_texcoord, col = d3ddeclusage_color;
  EXPECT_EQ(seq[0], (Dx9_vertex_element{0, 0, f2, 0, pos, 0}));
  EXPECT_EQ(seq[1], (Dx9_vertex_element{0, 8, f2, 0, tex, 1}));
  EXPECT_EQ(seq[2], (Dx9_vertex_element{0, 16, f2, 0, tex, 0}));
  EXPECT_EQ(seq[3], (Dx9_vertex_element{0, 24, std::uint8_t(d3ddecltype_d3dcolor), 0, col, 0}));
  // The four identifier bytes become texture coordinate 2 here, while the Direct3D 11 layout
  // passes the same element as COLOR 1.
  EXPECT_EQ(seq[4], (Dx9_vertex_element{0, 28, std::uint8_t(d3ddecltype_ubyte4n), 0, tex, 2}));
  EXPECT_EQ(seq[5].stream, 0xFF);
}

TEST(Dx_vertex_layouts, dx11_input_layouts)
{
  struct Expected {
    // A std::string makes the comparison with semantic_name go by text; two character pointers
    // would be compared by address.
    std::string name;
    std::uint32_t index;
    std::int32_t format;
    std::uint32_t offset;
  };
  const Expected expected[] = {{"POSITION", 0, dxgi_format_r32g32_float, 0},
                               {"TEXCOORD", 1, dxgi_format_r32g32_float, 8},
                               {"TEXCOORD", 0, dxgi_format_r32g32_float, 16},
                               {"COLOR", 0, dxgi_format_r8g8b8a8_unorm, 24},
                               {"COLOR", 1, dxgi_format_r8g8b8a8_unorm, 28}};
  const auto layout = dx11_input_layout(sequence_vertex());
  // The sizes match exactly, as a Direct3D 11 layout has no end marker. A longer layout would make
  // the loop read past expected.
  ASSERT_EQ(layout.size(), std::size(expected));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    EXPECT_EQ(layout[i].semantic_name, expected[i].name) << i;
    EXPECT_EQ(layout[i].semantic_index, expected[i].index) << i;
    EXPECT_EQ(layout[i].format, expected[i].format) << i;
    EXPECT_EQ(layout[i].aligned_byte_offset, expected[i].offset) << i;
    EXPECT_EQ(layout[i].input_slot, 0u);
    EXPECT_EQ(layout[i].input_slot_class, d3d11_input_per_vertex_data);
  }
  // The _1 of the attribute becomes the semantic index, the stream becomes the input slot, and
  // three components select the three-float format.
  const auto screen = dx11_input_layout({{Vertex_attributes::position_1, 1, 3, "screen_coord", 4},
                                         {Vertex_attributes::normal, 0, 5, "n", 0}});
  EXPECT_STREQ(screen[0].semantic_name, "POSITION");
  EXPECT_EQ(screen[0].semantic_index, 1u);
  EXPECT_EQ(screen[0].format, dxgi_format_r32g32b32_float);
  EXPECT_EQ(screen[0].input_slot, 1u);
  EXPECT_STREQ(screen[1].semantic_name, "NORMAL");
  EXPECT_EQ(screen[1].format, dxgi_format_unknown); // five floats have no format
}

} // namespace
