// The two loops of the readers that walk an answer with the pull parser
// instead of reading it into variants, over an object's members, by name,
// and over an array's elements, and the reading of a small member into the
// variant kept for its name. They stop as the variant readers stop, on a
// token that cannot stand there or where a step gives up (a value nested
// too deep), and say so.
#pragma once

#include "qt_api/internal/utf8_text.h"
#include "qt_api/json_conversion.h"

#include "common/json_parser.h"

#include <QVariant>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace Gavlin {

// A string of an answer, name or value, as a Qt text, a leading byte order
// mark kept as JSON and Qt's own JSON reader keep it, so that the variant
// readers and the readers that walk the pull parser read the same names and
// values.
inline QString json_text(std::string_view utf8) { return utf8_text(utf8); }

// The string the parser stands on, name or value, read in place where the
// parser holds it undecoded.
inline QString json_text(const Wexo_ostrel::Common::JSON_parser& parser)
{
  std::string_view view;
  if (parser.current_string_view(view))
    return json_text(view);
  return json_text(parser.current_string());
}

// The parser, over text in memory, has just read an object's start. For
// each member, member(name) is called with the parser on the value's first
// token and must leave it on the value's last; the name's view holds until
// the next member.
template <class Member>
bool read_json_members(Wexo_ostrel::Common::JSON_parser& parser, Member&& member)
{
  using Wexo_ostrel::Common::JSON_parser;
  std::string decoded;
  for (;;) {
    const JSON_parser::JSON_token token = parser.next_token();
    if (token == JSON_parser::end_object)
      return true;
    if (token != JSON_parser::field_name)
      return false;
    std::string_view name;
    // A name with escapes is decoded; the others are read in place.
    if (!parser.current_string_view(name)) {
      decoded = parser.current_string();
      name = decoded;
    }
    parser.next_token();
    if (!member(name))
      return false;
  }
}

// The parser has just read an array's start. element() is called with the
// parser on each element's first token and must leave it on its last.
template <class Element>
bool read_json_elements(Wexo_ostrel::Common::JSON_parser& parser, Element&& element)
{
  while (parser.next_token() != Wexo_ostrel::Common::JSON_parser::end_array)
    if (!element())
      return false;
  return true;
}

// Where the member of a name goes.
struct Json_slot {
  std::string_view name;
  QVariant* value;
};

// The member value whose first token the parser has just read, in an
// object at depth, read as the variant readers read it and kept in the
// slot of its name, if any: a later member of a name replaces an earlier
// one, as in the variant readers' maps.
inline bool read_json_slot(Wexo_ostrel::Common::JSON_parser& parser, std::string_view name, int depth,
                           std::initializer_list<Json_slot> kept)
{
  QVariant value;
  if (!json_value_to_variant(parser, value, depth))
    return false;
  for (const Json_slot& slot : kept)
    if (slot.name == name) {
      *slot.value = std::move(value);
      break;
    }
  return true;
}

} // namespace Gavlin
