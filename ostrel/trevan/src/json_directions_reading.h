// The reading rules every section reader of a directions configuration
// document shares: walking one object's keys, string keys, lists, texts,
// numbers, enumeration names and the required-key failure.
#pragma once

#include "enums_converter.h"

#include "common/json_parser.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {
namespace Directions_json {

using Parser = Common::JSON_parser;
using Token = Common::JSON_iterator::JSON_token;

[[noreturn]] inline void fail_required(const char* item)
{
  throw std::runtime_error(std::string("Required item is empty: ") + item);
}

[[noreturn]] inline void fail_conversion(const std::string& name)
{
  throw std::runtime_error("Failed enum-conversion: " + name);
}

// A scalar document is malformed to the JSON reader, which reads only
// objects and arrays; it is no document of ours either, and fails as an
// array does. Blank or empty text is left to the JSON reader.
inline void check_document_start(const std::string& text)
{
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] != '{' && text[first] != '[' && text[first] != '/')
    throw std::runtime_error("Start object not found ");
}

// The enumeration value of a name read from the document.
template <class E>
E convert_name(const std::string& name)
{
  E value{};
  if (!Enums_converter::convert(name, value))
    fail_conversion(name);
  return value;
}

// Walks the object whose start is current, up to its end, which stays
// current. on_key(name) reads the value of a key it knows and answers true;
// the value of any other key is passed over whole. The name is a view into
// the parser's text, valid until the parser is reset.
template <class On_key>
void read_object(Parser& parser, On_key&& on_key)
{
  std::string decoded;
  for (;;) {
    const Token token = parser.next_token();
    if (token == Token::end_object || token == Token::no_token)
      return;
    std::string_view name;
    if (!parser.current_string_view(name)) {
      decoded = parser.current_string();
      name = decoded;
    }
    if (!on_key(name)) {
      parser.next_token();
      parser.skip_children();
    }
  }
}

// A key whose value must be an object: read_body reads it with its start
// current; any other value is passed over whole.
template <class Read_body>
void read_object_value(Parser& parser, Read_body&& read_body)
{
  if (parser.next_token() == Token::start_object)
    read_body();
  else
    parser.skip_children();
}

// An array value: on_element(token) reads each element with its first
// token current; a value that is not an array is passed over whole.
template <class On_element>
void read_array(Parser& parser, On_element&& on_element)
{
  if (parser.next_token() != Token::start_array) {
    parser.skip_children();
    return;
  }
  for (;;) {
    const Token token = parser.next_token();
    if (token == Token::end_array || token == Token::no_token)
      return;
    on_element(token);
  }
}

// A list key: when its value is an array, on_element() reads each object
// element (its start current); elements that are not objects, and a value
// that is not an array, are passed over whole.
template <class On_element>
void read_list(Parser& parser, On_element&& on_element)
{
  read_array(parser, [&](Token token) {
    if (token == Token::start_object)
      on_element();
    else
      parser.skip_children();
  });
}

// A string key: the value counts only when it is a string.
inline bool read_string(Parser& parser, std::string& out)
{
  if (parser.next_token() == Token::value_string) {
    out = parser.current_string();
    return true;
  }
  parser.skip_children();
  return false;
}

// An object of an "id" and a "rule", both strings (a fact, a language
// string): the pair, or the required-item failure named when the id is
// missing or empty.
inline std::pair<std::string, std::string> read_id_and_rule(Parser& parser,
                                                            const char* required_item)
{
  std::pair<std::string, std::string> item;
  read_object(parser, [&](std::string_view key) {
    if (key == "id")
      read_string(parser, item.first);
    else if (key == "rule")
      read_string(parser, item.second);
    else
      return false;
    return true;
  });
  if (item.first.empty())
    fail_required(required_item);
  return item;
}

// A value taken as text: a string's content, or a scalar as written; an
// object or array raises the JSON parser's invalid-token exception.
inline std::string read_text(Parser& parser)
{
  parser.next_token();
  return parser.current_string();
}

// A value taken as a number: a number, null (NaN), or a string holding a
// number or NaN; anything else raises the invalid-token exception.
inline double read_number(Parser& parser)
{
  parser.next_token();
  return parser.current_double_value();
}

} // namespace Directions_json
} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
