// Bit helpers.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Common {

// Index 0..31 of the highest set bit, -1 for 0; a negative value gives 31.
int highest_bit(std::int32_t value);

} // namespace Common
} // namespace Wexo_ostrel
