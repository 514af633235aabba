// Sizes, keys and the error of the staging pool (see the header).
#include "dx/staging_pool_dx11.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

std::uint32_t staging_size(int n)
{
  if (n <= 0)
    return 0;
  std::uint64_t size = 1;
  while (size < static_cast<std::uint64_t>(n))
    size <<= 1;
  return static_cast<std::uint32_t>(size);
}

Staging_texture_key staging_texture_key(std::int32_t format, int width, int height)
{
  return {format, staging_size(width), staging_size(height)};
}

void throw_staging_map_error()
{
  throw Common::Internal_error_exception(
      "Buffer_loader_cache::map_buffer ERROR, cannot map resource!", Common::component_hal);
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
