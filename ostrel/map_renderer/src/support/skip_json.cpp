// Moving a pull parser to a named field of the object it stands in, for
// readers that want one field and ignore the rest.
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

bool skip_json(Common::JSON_parser& parser, const std::string& field_name)
{
  using Token = Common::JSON_iterator::JSON_token;
  if (parser.current_token() != Token::field_name && parser.next_token() != Token::field_name)
    return false;
  for (;;) {
    if (parser.current_string() == field_name)
      return true;
    parser.next_token();
    parser.skip_children();
    if (parser.next_token() != Token::field_name)
      return false;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
