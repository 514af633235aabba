// Maximal stretches of UTF-16 text in one script. Characters of the common
// and inherited scripts (spaces, digits, punctuation, combining marks) join
// the run around them; a closing bracket or quote takes the script of its
// opening partner.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

struct Script_run {
  std::int32_t start = 0;
  std::int32_t length = 0;
  int script = 0;  // ICU's script code
};

std::vector<Script_run> script_runs(const std::vector<std::uint16_t>& text);

} // namespace Map_renderer
} // namespace Wexo_ostrel
