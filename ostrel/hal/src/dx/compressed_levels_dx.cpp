// Level sizes of block-compressed textures (see the header).
#include "dx/compressed_levels_dx.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

int compressed_blocks(int texels)
{
  return std::max(1, (texels + 3) / 4);
}

std::vector<Compressed_level> compressed_levels(bool eight_byte_blocks, int width, int height,
                                                int levels)
{
  const int block_bytes = eight_byte_blocks ? 8 : 16;
  std::vector<Compressed_level> out;
  for (int level = 0; level < levels; ++level) {
    out.push_back({block_bytes * compressed_blocks(width), compressed_blocks(height)});
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  return out;
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
