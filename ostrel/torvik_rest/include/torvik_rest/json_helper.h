// Reading and writing the placement value classes as JSON objects.
//
// Every class of Torvik_rest::CIM writes its own members (JSON_field_writer)
// and reads one member by name (JSON_field_reader); the templates here do the
// rest once: the braces, the members a class does not know, and telling the
// process-wide handler about those. Unknown members are kept as their exact
// JSON text, so a document passes a read and a write without losing what a
// newer peer put into it.
//
// Threading: objects carry no locks (one thread at a time per object). The
// handler slot is guarded: set_unknown_JSON_handler may run while other
// threads read; each unknown member is reported to the handler that was set
// when it was met.
#pragma once

#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"
#include "torvik_rest/quorin_enumerations.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Wexo_ostrel {
namespace Torvik_rest {

// Arguments: run-time type name of the class being read, member name, the
// member's JSON text as stored.
using Unknown_JSON_handler =
    std::function<void(const char* type_name, const char* member_name, const char* JSON_text)>;

// An empty handler switches notification off. The previous handler is
// released outside the slot's lock.
void set_unknown_JSON_handler(Unknown_JSON_handler handler);
Unknown_JSON_handler get_unknown_JSON_handler();

using Unknown_JSON_map = std::map<std::string, std::string>;

namespace detail {

// The unknown-member map of any class, for the templates below: texts
// captured from a parser are complete values by construction and skip the
// check that insert_unknown_JSON makes on a caller's text.
struct Object_access {
  template <class T>
  static const Unknown_JSON_map& unknown(const T& object)
  {
    return object.unknown_JSON_;
  }
  template <class T>
  static const std::string& store_unknown(T& object, std::string name, std::string text)
  {
    std::string& slot = object.unknown_JSON_[std::move(name)];
    slot = std::move(text);
    return slot;
  }
};

[[noreturn]] void throw_expecting_object(const Common::JSON_parser& parser);
void report_unknown(const char* type_name, const std::string& name, const std::string& text);

} // namespace detail

template <class T, std::enable_if_t<!std::is_enum<T>::value, int> = 0>
void to_JSON(const T& object, Common::JSON_string_writer& writer)
{
  writer.start_object();
  object.JSON_field_writer(writer);
  for (const auto& member : detail::Object_access::unknown(object)) {
    writer.add_field_name(member.first);
    writer.add_JSON(member.second, false);
  }
  writer.end_object();
}

template <class Enum, std::enable_if_t<std::is_enum<Enum>::value, int> = 0>
void to_JSON(Enum value, Common::JSON_string_writer& writer)
{
  writer.add_string(CIM::enum_literal(value));
}

// Reads one object from the parser's current token (or from the first token
// of a fresh parser) and leaves the parser on its closing brace. For an
// enumeration, maps the current value's text to its value.
template <class T>
T from_JSON(Common::JSON_parser& parser)
{
  if constexpr (std::is_enum<T>::value) {
    const std::string text = parser.current_string();
    return CIM::enum_from_literal<T>(text.data(), text.size());
  } else {
    T result;
    if (parser.current_token() == Common::JSON_parser::no_token)
      parser.next_token();
    if (parser.current_token() != Common::JSON_parser::start_object)
      detail::throw_expecting_object(parser);
    std::string name;
    while (parser.next_token() != Common::JSON_parser::end_object) {
      name = parser.current_string();
      parser.next_token();
      if (result.JSON_field_reader(name, parser))
        continue;
      const auto token = parser.current_token();
      std::string text =
          token == Common::JSON_parser::start_object || token == Common::JSON_parser::start_array
              ? parser.children_as_string()
              : parser.current_text();
      const std::string& stored =
          detail::Object_access::store_unknown(result, name, std::move(text));
      detail::report_unknown(typeid(T).name(), name, stored);
    }
    return result;
  }
}

} // namespace Torvik_rest
} // namespace Wexo_ostrel
