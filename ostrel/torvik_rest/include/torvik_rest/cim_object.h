// The shape shared by every placement value class. A class is declared from
// one list of its members, X(type, name, JSON key, default), in the order in
// which they are written; the accessors, the storage, the field writer, the
// field reader and equality are all made from that list, so that a member's
// key, kind and default are stated once and cannot drift apart.
//
// Writing rules by member type: booleans, integers and doubles only when
// they differ from their default (a NaN double always does); texts unless
// both the text and its default are empty; enumerations and nested objects
// always; a list only when not empty.
#pragma once

#include "torvik_rest/json_helper.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace detail {

void write_field(Common::JSON_string_writer& writer, const std::string& key, bool value,
                 bool fallback);
void write_field(Common::JSON_string_writer& writer, const std::string& key, std::int32_t value,
                 std::int32_t fallback);
void write_field(Common::JSON_string_writer& writer, const std::string& key, double value,
                 double fallback);
void write_field(Common::JSON_string_writer& writer, const std::string& key,
                 const std::string& value, const std::string& fallback);

template <class Enum, std::enable_if_t<std::is_enum<Enum>::value, int> = 0>
void write_field(Common::JSON_string_writer& writer, const std::string& key, Enum value, Enum)
{
  writer.add_field_name(key);
  // A literal needs no escapes: written as ready-made JSON, it is not
  // scanned again.
  writer.add_JSON(CIM::enum_literal_JSON(value), false);
}

template <class T, std::enable_if_t<!std::is_enum<T>::value, int> = 0>
void write_field(Common::JSON_string_writer& writer, const std::string& key, const T& value,
                 const T&)
{
  writer.add_field_name(key);
  to_JSON(value, writer);
}

template <class T>
void write_field(Common::JSON_string_writer& writer, const std::string& key,
                 const std::vector<T>& values, const std::vector<T>&)
{
  if (values.empty())
    return;
  writer.add_field_name(key);
  writer.start_array();
  for (const T& value : values)
    to_JSON(value, writer);
  writer.end_array();
}

// The text as a JSON string value.
std::string JSON_string(const char* text);

// Readers of a non-null value by member type.
void read_field(Common::JSON_parser& parser, bool& value);
void read_field(Common::JSON_parser& parser, std::int32_t& value);
void read_field(Common::JSON_parser& parser, double& value);
void read_field(Common::JSON_parser& parser, std::string& value);

template <class T>
void read_field(Common::JSON_parser& parser, T& value)
{
  value = from_JSON<T>(parser);
}

[[noreturn]] void throw_expecting_array(const Common::JSON_parser& parser);

// A list: null elements are skipped, and an array without any object leaves
// the list as it was.
template <class T>
void read_field(Common::JSON_parser& parser, std::vector<T>& values)
{
  if (parser.current_token() != Common::JSON_parser::start_array)
    throw_expecting_array(parser);
  std::vector<T> read;
  while (parser.next_token() != Common::JSON_parser::end_array) {
    if (parser.current_token() != Common::JSON_parser::value_null)
      read.push_back(from_JSON<T>(parser));
  }
  if (!read.empty())
    values = std::move(read);
}

// Throws Common::Invalid_argument_exception unless the text is exactly one
// complete JSON value (blanks around it allowed).
void check_JSON_value(const std::string& text);

// The members of a class by key, for the field reader: the key's position
// in a table sorted once.
struct Field_index {
  struct Entry {
    std::string_view key;
    int index;
  };
  explicit Field_index(std::vector<const char*> keys);
  // -1 for a key the class does not know.
  int find(const std::string& key) const;

private:
  std::vector<Entry> sorted_;
};

} // namespace detail
} // namespace Torvik_rest
} // namespace Wexo_ostrel

#define TORVIK_REST_ACCESSORS_(type, name, key, fallback)                                          \
  type get_##name() const                                                                          \
  {                                                                                                \
    return name##_;                                                                                \
  }                                                                                                \
  void set_##name(type value)                                                                      \
  {                                                                                                \
    name##_ = std::move(value);                                                                    \
  }

#define TORVIK_REST_STORAGE_(type, name, key, fallback) type name##_{fallback};

// The public face and the storage of one class; placed as the whole body of
// the class.
#define TORVIK_REST_CIM_OBJECT(Class, type_name, MEMBERS)                                          \
public:                                                                                            \
  static constexpr const char* JSON_type_name = type_name;                                         \
  void JSON_field_writer(Common::JSON_string_writer& writer) const;                                \
  bool JSON_field_reader(const std::string& name, Common::JSON_parser& parser);                    \
  /* Throws Common::Invalid_argument_exception unless text is one complete                         \
     JSON value. */                                                                                \
  void insert_unknown_JSON(const std::string& name, const std::string& text);                      \
  Unknown_JSON_map get_unknown_JSON() const                                                        \
  {                                                                                                \
    return unknown_JSON_;                                                                          \
  }                                                                                                \
  bool operator==(const Class& other) const;                                                       \
  bool operator!=(const Class& other) const                                                        \
  {                                                                                                \
    return !(*this == other);                                                                      \
  }                                                                                                \
  MEMBERS(TORVIK_REST_ACCESSORS_)                                                                  \
private:                                                                                           \
  friend struct detail::Object_access;                                                             \
  Unknown_JSON_map unknown_JSON_;                                                                  \
  MEMBERS(TORVIK_REST_STORAGE_)

// Keys, type names and defaults are made once, so that writing a member
// builds no string and no default object.
#define TORVIK_REST_WRITE_(type, name, key, fallback)                                              \
  {                                                                                                \
    static const std::string key_text(key);                                                        \
    static const type fallback_value{fallback};                                                    \
    detail::write_field(writer, key_text, name##_, fallback_value);                                \
  }
#define TORVIK_REST_KEY_(type, name, key, fallback) key,
#define TORVIK_REST_READ_CASE_(type, name, key, fallback)                                          \
  if (index == field++) {                                                                          \
    detail::read_field(parser, name##_);                                                           \
    return true;                                                                                   \
  }
#define TORVIK_REST_EQUAL_(type, name, key, fallback) &&name##_ == other.name##_

// The definitions that go with TORVIK_REST_CIM_OBJECT, in the class's source
// file.
#define TORVIK_REST_DEFINE_CIM_OBJECT(Class, MEMBERS)                                              \
  void Class::JSON_field_writer(Common::JSON_string_writer& writer) const                          \
  {                                                                                                \
    static const std::string type_key("type");                                                     \
    static const std::string type_text = detail::JSON_string(JSON_type_name);                      \
    writer.add_field_name(type_key);                                                               \
    writer.add_JSON(type_text, false);                                                             \
    MEMBERS(TORVIK_REST_WRITE_)                                                                    \
  }                                                                                                \
  bool Class::JSON_field_reader(const std::string& name, Common::JSON_parser& parser)              \
  {                                                                                                \
    if (name == "type")                                                                            \
      return true;                                                                                 \
    static const detail::Field_index fields({MEMBERS(TORVIK_REST_KEY_)});                          \
    const int index = fields.find(name);                                                           \
    if (index < 0)                                                                                 \
      return false;                                                                                \
    if (parser.current_token() == Common::JSON_parser::value_null)                                 \
      return true;                                                                                 \
    int field = 0;                                                                                 \
    MEMBERS(TORVIK_REST_READ_CASE_)                                                                \
    return true;                                                                                   \
  }                                                                                                \
  void Class::insert_unknown_JSON(const std::string& name, const std::string& text)                \
  {                                                                                                \
    detail::check_JSON_value(text);                                                                \
    unknown_JSON_[name] = text;                                                                    \
  }                                                                                                \
  bool Class::operator==(const Class& other) const                                                 \
  {                                                                                                \
    return unknown_JSON_ == other.unknown_JSON_ MEMBERS(TORVIK_REST_EQUAL_);                       \
  }
