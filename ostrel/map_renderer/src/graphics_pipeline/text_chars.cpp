// Character classes from ICU's character properties.
#include "text_chars.h"

#include <unicode/uchar.h>

namespace Wexo_ostrel {
namespace Map_renderer {

bool is_whitespace_char(std::uint32_t code_point)
{
  return u_isUWhiteSpace(UChar32(code_point));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
