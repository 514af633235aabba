// Bit helpers kept out of line so that callers need no compiler built-ins.
#include "common/bits.h"

namespace Wexo_ostrel {
namespace Common {

int highest_bit(std::int32_t value)
{
  const auto bits = static_cast<std::uint32_t>(value);
  if (bits == 0)
    return -1;
  // Binary search for the largest n whose mask (all bits from n up) meets
  // the value.
  int low = 0;
  int high = 31;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if ((bits & (0xFFFFFFFFu << middle)) != 0)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

} // namespace Common
} // namespace Wexo_ostrel
