// The positioned read the file readers share (see the header).
#include "common/positioned_read.h"

#include <unistd.h>

#include <cerrno>

namespace Wexo_ostrel {
namespace Common {

std::size_t read_at(int fd, void* out, std::size_t count, std::int64_t position)
{
  auto* bytes = static_cast<char*>(out);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes + done, count - done,
                              static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

} // namespace Common
} // namespace Wexo_ostrel
