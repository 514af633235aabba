// One row per pixel format for each API; a row of size 0 has no entry. The
// DXT rows give 4 bytes per texel as the texture code has always used, not
// the block sizes (the block-compressed uploads size their levels apart).
#include "dx/pixel_formats_dx.h"

#include "dx/direct3d_constants.h"

#include <iterator>

namespace Wexo_ostrel {
namespace HAL {

namespace {

struct Format_row {
  std::int32_t bytes;
  std::int32_t format;
};

// Indexed by Pixel_format 0 to 21.
constexpr Format_row dx9_rows[] = {
    {0, 0},                         // 0: none
    {16, Dx::d3dfmt_a32b32g32r32f}, // 1
    {8, Dx::d3dfmt_a16b16g16r16f},  // 2
    {4, Dx::d3dfmt_a8r8g8b8},       // 3 b8g8r8a8
    {4, Dx::d3dfmt_x8r8g8b8},       // 4
    {0, 0},                         // 5: none
    {4, Dx::d3dfmt_r32f},           // 6
    {4, Dx::d3dfmt_d24s8},          // 7 d24fs8
    {2, Dx::d3dfmt_a1r5g5b5},       // 8
    {2, Dx::d3dfmt_r5g6b5},         // 9
    {2, Dx::d3dfmt_r16f},           // 10
    {0, 0},                         // 11: none
    {1, Dx::d3dfmt_a8},             // 12
    {4, Dx::d3dfmt_dxt1},           // 13
    {4, Dx::d3dfmt_dxt3},           // 14
    {4, Dx::d3dfmt_dxt5},           // 15
    {2, Dx::d3dfmt_d16},            // 16
    {3, Dx::d3dfmt_d24x8},          // 17
    {4, Dx::d3dfmt_d32},            // 18
    {8, Dx::d3dfmt_a16b16g16r16},   // 19
    {0, 0},                         // 20: none
    {0, 0},                         // 21: none
};

constexpr Format_row dx11_rows[] = {
    {0, Dx::dxgi_format_b8g8r8a8_unorm},      // 0: size kept
    {16, Dx::dxgi_format_r32g32b32a32_float}, // 1
    {8, Dx::dxgi_format_r16g16b16a16_float},  // 2
    {4, Dx::dxgi_format_b8g8r8a8_unorm},      // 3 b8g8r8a8
    {4, Dx::dxgi_format_b8g8r8x8_unorm},      // 4
    {4, Dx::dxgi_format_r8g8b8a8_unorm},      // 5
    {4, Dx::dxgi_format_r32_float},           // 6
    {4, Dx::dxgi_format_r24g8_typeless},      // 7 d24fs8, also read by shaders
    {2, Dx::dxgi_format_b5g5r5a1_unorm},      // 8
    {2, Dx::dxgi_format_b5g6r5_unorm},        // 9
    {2, Dx::dxgi_format_r16_float},           // 10
    {2, Dx::dxgi_format_r16_snorm},           // 11
    {1, Dx::dxgi_format_a8_unorm},            // 12
    {4, Dx::dxgi_format_bc1_unorm},           // 13
    {4, Dx::dxgi_format_bc2_unorm},           // 14
    {4, Dx::dxgi_format_bc3_unorm},           // 15
    {2, Dx::dxgi_format_d16_unorm},           // 16
    {3, Dx::dxgi_format_b8g8r8a8_unorm},      // 17: no 24-bit depth format of its own
    {4, Dx::dxgi_format_d32_float},           // 18
    {8, Dx::dxgi_format_b8g8r8a8_unorm},      // 19
    {4, Dx::dxgi_format_b8g8r8a8_unorm},      // 20
    {2, Dx::dxgi_format_b8g8r8a8_unorm},      // 21
};

static_assert(std::size(dx9_rows) == 22 && std::size(dx11_rows) == 22, "Pixel_format 0 to 21");

} // namespace

void format_to_dx9_size_and_format(std::uint32_t pixel_format, std::int32_t& bytes_per_texel,
                                   std::int32_t& d3d_format)
{
  if (pixel_format >= std::size(dx9_rows) || dx9_rows[pixel_format].bytes == 0)
    return;
  bytes_per_texel = dx9_rows[pixel_format].bytes;
  d3d_format = dx9_rows[pixel_format].format;
}

void format_to_dx11_size_and_format(std::uint32_t pixel_format, std::int32_t& bytes_per_texel,
                                    std::int32_t& dxgi_format)
{
  if (pixel_format >= std::size(dx11_rows) || dx11_rows[pixel_format].bytes == 0) {
    dxgi_format = Dx::dxgi_format_b8g8r8a8_unorm;
    return;
  }
  bytes_per_texel = dx11_rows[pixel_format].bytes;
  dxgi_format = dx11_rows[pixel_format].format;
}

} // namespace HAL
} // namespace Wexo_ostrel
