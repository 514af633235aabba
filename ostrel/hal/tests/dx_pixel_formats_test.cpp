// The Direct3D pixel format tables, row by row, including the rows with no
// entry, which must leave the caller's values alone.
#include "dx/direct3d_constants.h"
#include "dx/pixel_formats_dx.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel::HAL;
namespace Dx = Wexo_ostrel::HAL::Dx;

// No row expects -7 as a real size or format, so a variable still holding it was not written. Zero
// would not show the difference between untouched and cleared.
constexpr std::int32_t unset = -7; // what the caller set beforehand

struct Format_case {
  std::uint32_t pixel_format;
  std::int32_t dx9_bytes, dx9_format;   // unset: no entry
  std::int32_t dx11_bytes, dx11_format; // unset bytes: size kept
};

// The two back ends treat missing entries differently. Direct3D 9 leaves both values alone, as for
// 5 and 11. Direct3D 11 gives a format in each row, falling back to b8g8r8a8_unorm for 0, 22 and
// 0xFFFFFFFF, where it leaves just the size untouched.
const Format_case format_cases[] = {
    {0, unset, unset, unset, Dx::dxgi_format_b8g8r8a8_unorm},
    {1, 16, Dx::d3dfmt_a32b32g32r32f, 16, Dx::dxgi_format_r32g32b32a32_float},
    {2, 8, Dx::d3dfmt_a16b16g16r16f, 8, Dx::dxgi_format_r16g16b16a16_float},
    {3, 4, 21, 4, 87}, // b8g8r8a8: A8R8G8B8 and B8G8R8A8_UNORM
    {4, 4, Dx::d3dfmt_x8r8g8b8, 4, Dx::dxgi_format_b8g8r8x8_unorm},
    {5, unset, unset, 4, 28},
    {6, 4, Dx::d3dfmt_r32f, 4, Dx::dxgi_format_r32_float},
    {7, 4, Dx::d3dfmt_d24s8, 4, Dx::dxgi_format_r24g8_typeless},
    {8, 2, Dx::d3dfmt_a1r5g5b5, 2, Dx::dxgi_format_b5g5r5a1_unorm},
    {9, 2, Dx::d3dfmt_r5g6b5, 2, Dx::dxgi_format_b5g6r5_unorm},
    {10, 2, Dx::d3dfmt_r16f, 2, Dx::dxgi_format_r16_float},
    {11, unset, unset, 2, Dx::dxgi_format_r16_snorm},
    {12, 1, Dx::d3dfmt_a8, 1, Dx::dxgi_format_a8_unorm},
    {13, 4, 0x31545844, 4, 71}, // "DXT1", first character in the lowest byte
    {14, 4, 0x33545844, 4, Dx::dxgi_format_bc2_unorm},
    {15, 4, 0x35545844, 4, Dx::dxgi_format_bc3_unorm},
    {16, 2, Dx::d3dfmt_d16, 2, Dx::dxgi_format_d16_unorm},
    {17, 3, Dx::d3dfmt_d24x8, 3, Dx::dxgi_format_b8g8r8a8_unorm},
    {18, 4, Dx::d3dfmt_d32, 4, Dx::dxgi_format_d32_float},
    {19, 8, Dx::d3dfmt_a16b16g16r16, 8, Dx::dxgi_format_b8g8r8a8_unorm},
    {20, unset, unset, 4, Dx::dxgi_format_b8g8r8a8_unorm},
    {21, unset, unset, 2, Dx::dxgi_format_b8g8r8a8_unorm},
    {22, unset, unset, unset, Dx::dxgi_format_b8g8r8a8_unorm},
    {0xFFFFFFFFu, unset, unset, unset, Dx::dxgi_format_b8g8r8a8_unorm},
};

// Carries no state; it makes each table row a test of its own, so one wrong row does not hide the
// others.
class Direct3D_pixel_formats : public ::testing::TestWithParam<Format_case> {};

TEST_P(Direct3D_pixel_formats, give_the_table_row)
{
  const Format_case& c = GetParam();
  std::int32_t bytes = unset, format = unset;
  format_to_dx9_size_and_format(c.pixel_format, bytes, format);
  EXPECT_EQ(bytes, c.dx9_bytes);
  EXPECT_EQ(format, c.dx9_format);
  // Both are reset because the Direct3D 9 results would otherwise linger: for format 4 both sizes
  // are 4, and a Direct3D 11 conversion that wrote no size would still pass.
  bytes = unset;
  format = unset;
  format_to_dx11_size_and_format(c.pixel_format, bytes, format);
  EXPECT_EQ(bytes, c.dx11_bytes);
  EXPECT_EQ(format, c.dx11_format);
}

// The suffix is the row's index in the table, not its pixel format. They agree up to 22, but the
// 0xFFFFFFFF row runs as format_23. A new row in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Every_format, Direct3D_pixel_formats, ::testing::ValuesIn(format_cases),
                         [](const auto& info) { return "format_" + std::to_string(info.index); });

} // namespace
