// Letter-case-blind comparison of names and keywords, by upper-casing each
// character with the global locale's classification.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

bool equal_ignoring_case(const std::string& a, const std::string& b);

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
