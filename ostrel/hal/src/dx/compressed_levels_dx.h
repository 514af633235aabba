// Byte sizes of the mip levels of a block-compressed (DXT / BC) texture, as
// both Direct3D textures walk their one array of all levels: 4 by 4 texel
// blocks, at least one each way, 8 bytes a block for DXT1 and 16 for DXT3
// and DXT5.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// Blocks across (or down) a level of `texels` texels.
int compressed_blocks(int texels);

struct Compressed_level {
  int row_bytes = 0; // bytes of one row of blocks (the source pitch)
  int rows = 0;      // rows of blocks
  int bytes() const { return row_bytes * rows; }
};

// The levels of a width by height texture with `levels` levels, each level
// half the size of the one before (at least 1).
std::vector<Compressed_level> compressed_levels(bool eight_byte_blocks, int width, int height,
                                                int levels);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
