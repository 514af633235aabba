// Texel sizes and Direct3D format numbers of the layer's pixel formats, the
// Direct3D counterparts of format_to_gl_size_and_format. Plain lookups with
// no Direct3D header, so that the tables build and are checked everywhere.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {

// Bytes per texel and D3DFORMAT (FourCC codes for the DXT formats). Formats
// without a Direct3D 9 entry (0, 5, 11, 20, 21, above 21) leave both outputs
// as the caller set them.
void format_to_dx9_size_and_format(std::uint32_t pixel_format, std::int32_t& bytes_per_texel,
                                   std::int32_t& d3d_format);

// Bytes per texel and DXGI_FORMAT. Formats without an entry (0, above 21)
// keep the size and give DXGI_FORMAT_B8G8R8A8_UNORM.
void format_to_dx11_size_and_format(std::uint32_t pixel_format, std::int32_t& bytes_per_texel,
                                    std::int32_t& dxgi_format);

} // namespace HAL
} // namespace Wexo_ostrel
