// Case-blind equality shared by layer look-up, spatial-reference texts and
// boolean attribute text.
#include "text_case.h"

#include <locale>

namespace Wexo_ostrel {
namespace Map_renderer {

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  // Most callers compare a name with itself as it was stored: the same
  // bytes are equal whatever the locale folds, and cost no facet look-up.
  if (a == b)
    return true;
  const auto& folding = std::use_facet<std::ctype<char>>(std::locale());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && folding.toupper(a[i]) != folding.toupper(b[i]))
      return false;
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
