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
  const std::locale loc;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(a[i], loc) != std::toupper(b[i], loc))
      return false;
  return true;
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
