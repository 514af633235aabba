// How the Direct3D buffers translate usages, choose lock and map flags from
// their high-water mark, check a write's range and pad constant buffers:
// pure rules, checked on every platform; the buffer classes only issue the
// calls they give.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// Usage 1 to 6 of the layer's buffers (any other value as 0).
std::uint32_t dx9_buffer_usage(int usage);
struct Dx11_usage {
  std::int32_t usage = 0;
  std::uint32_t cpu_access = 0;
};
Dx11_usage dx11_buffer_usage(int usage);

// Usages 4, 5 and 6 may discard; 1 and 2 are static and never get the
// no-overwrite hint.
bool discard_capable_usage(int usage);
bool static_usage(int usage);

// Direct3D 9 Lock flags of `lock`: discard when asked and allowed; else
// read-only for an index buffer's read request; else no-overwrite for a
// dynamic buffer locked at or beyond the high-water mark; else 0.
std::uint32_t dx9_lock_flags(int usage, int offset, int high_water_mark, bool discard,
                             bool index_read);
// The same for `set_data`, whose second flag only withholds no-overwrite.
std::uint32_t dx9_set_data_lock_flags(int usage, int offset, int high_water_mark, bool discard,
                                      bool withhold_no_overwrite);

// Bytes of an index buffer of `count` indices of Index_type 0 (16-bit) or 1.
std::int64_t index_buffer_bytes(int count, int index_type);
// A write of `length` bytes at `offset` lies inside a buffer of `size` bytes.
// Negative offsets and lengths are refused, and sums cannot wrap.
bool write_in_range(std::int64_t size, int offset, int length);

// Direct3D 11 constant buffers are multiples of 16 bytes wide.
int align_to_16(int size);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
