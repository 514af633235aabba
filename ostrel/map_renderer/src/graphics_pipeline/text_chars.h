// Character classes the layouts share.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Map_renderer {

// Unicode white space (spaces of every width, tabs, line breaks).
bool is_whitespace_char(std::uint32_t code_point);

} // namespace Map_renderer
} // namespace Wexo_ostrel
