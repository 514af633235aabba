// Reading a file at a position without moving its offset: the readers that
// jump between parts of a file (streams, index segments, shape records)
// share one loop that goes on after interrupted and short reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Wexo_ostrel {
namespace Common {

// Reads up to count bytes of the open file descriptor at the position;
// gives the number read, fewer only at the end of the file or on a failure.
std::size_t read_at(int fd, void* out, std::size_t count, std::int64_t position);

} // namespace Common
} // namespace Wexo_ostrel
