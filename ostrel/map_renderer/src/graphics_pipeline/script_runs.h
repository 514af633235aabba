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
  int script = 0; // ICU's script code
};

// Fills `runs` (cleared first) with the text's script runs in order.
void script_runs(const std::vector<std::uint16_t>& text, std::vector<Script_run>& runs);

} // namespace Map_renderer
} // namespace Wexo_ostrel
