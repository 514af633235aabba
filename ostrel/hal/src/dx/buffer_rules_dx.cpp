// Buffer rules of the Direct3D back ends (see the header).
#include "dx/buffer_rules_dx.h"

#include "dx/direct3d_constants.h"

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

std::uint32_t dx9_buffer_usage(int usage)
{
  switch (usage) {
  case 2:
    return d3dusage_writeonly;
  case 4:
  case 6:
    return d3dusage_dynamic | d3dusage_writeonly;
  case 5:
    return d3dusage_dynamic;
  default:
    return 0;
  }
}

Dx11_usage dx11_buffer_usage(int usage)
{
  constexpr std::uint32_t read_write = d3d11_cpu_access_read | d3d11_cpu_access_write;
  switch (usage) {
  case 1:
    return {d3d11_usage_default, read_write};
  case 2:
    return {d3d11_usage_default, 0};
  case 3:
  case 5:
    return {d3d11_usage_dynamic, read_write};
  case 4:
  case 6:
    return {d3d11_usage_dynamic, d3d11_cpu_access_write};
  default:
    return {d3d11_usage_default, d3d11_cpu_access_write};
  }
}

bool discard_capable_usage(int usage)
{
  return usage >= 4 && usage <= 6;
}

bool static_usage(int usage)
{
  return usage == 1 || usage == 2;
}

std::uint32_t dx9_lock_flags(int usage, int offset, int high_water_mark, bool discard,
                             bool index_read)
{
  if (discard && discard_capable_usage(usage))
    return d3dlock_discard;
  if (index_read)
    return d3dlock_readonly;
  if (!static_usage(usage) && offset >= high_water_mark)
    return d3dlock_nooverwrite;
  return 0;
}

std::uint32_t dx9_set_data_lock_flags(int usage, int offset, int high_water_mark, bool discard,
                                      bool withhold_no_overwrite)
{
  if (discard && discard_capable_usage(usage))
    return d3dlock_discard;
  if (!static_usage(usage) && !withhold_no_overwrite && offset >= high_water_mark)
    return d3dlock_nooverwrite;
  return 0;
}

std::int64_t index_buffer_bytes(int count, int index_type)
{
  return std::int64_t(count) * (index_type == 0 ? 2 : 4);
}

bool write_in_range(std::int64_t size, int offset, int length)
{
  return offset >= 0 && length >= 0 && offset < size && std::int64_t(offset) + length <= size;
}

int align_to_16(int size)
{
  return (size + 15) / 16 * 16;
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
