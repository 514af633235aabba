#include "common/json_writer.h"

#include "common/json_exception.h"
#include "common/json_parser.h"
#include "common/string_utils.h"
#include "double_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Non-zero for the bytes that cannot be copied into a quoted string as
// they are: control characters, the double quote, the backslash and the
// slash (which needs a look at the byte before it).
constexpr std::array<std::uint8_t, 256> make_special_bytes()
{
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 0x20; ++i)
    table[i] = 1;
  table['"'] = 1;
  table['\\'] = 1;
  table['/'] = 1;
  return table;
}

constexpr auto special_bytes = make_special_bytes();

template <class E>
[[noreturn]] void raise()
{
  throw E("", component_common);
}

bool is_blank(char c)
{
  return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

JSON_string_writer::JSON_string_writer()
{
  reset();
}

JSON_string_writer::JSON_string_writer(std::string&& buffer)
{
  text_.swap(buffer);
  reset();
}

void JSON_string_writer::reset()
{
  text_.clear();
  states_.clear();
  states_.reserve(20);
  states_.push_back(State_::accept);
  states_.push_back(State_::start);
}

void JSON_string_writer::reset(std::string&& buffer)
{
  text_.swap(buffer);
  reset();
}

void JSON_string_writer::reserve(std::size_t capacity)
{
  if (text_.capacity() < capacity)
    text_.reserve(capacity);
}

// Every operation first asks the state on top of the stack. A state either
// accepts (pushing, popping or writing a separator) or raises before it
// changes anything, so a rejected call has no effect.
void JSON_string_writer::next_(Action action)
{
  constexpr std::uint32_t container = action_start_object | action_start_array;
  switch (states_.back()) {
  case State_::accept:
    if (action == action_finish)
      return;
    raise<JSON_string_writer_json_is_complete_exception>();
  case State_::start:
    if (action & container) {
      states_.pop_back();
      return;
    }
    raise<JSON_string_writer_expecting_container_exception>();
  case State_::object_start:
    if (action == action_end_object) {
      states_.pop_back();
      return;
    }
    if (action == action_field_name) {
      states_.back() = State_::pair_end;
      states_.push_back(State_::field_name_end);
      return;
    }
    raise<JSON_string_writer_expecting_key_or_end_object_exception>();
  case State_::field_name_end:
    if (action & (container | action_value)) {
      states_.pop_back();
      text_.push_back(':');
      return;
    }
    raise<JSON_string_writer_expecting_value_exception>();
  case State_::pair_end:
    if (action == action_end_object) {
      states_.pop_back();
      return;
    }
    if (action == action_field_name) {
      text_.push_back(',');
      states_.push_back(State_::field_name_end);
      return;
    }
    raise<JSON_string_writer_expecting_key_or_end_object_exception>();
  case State_::array_start:
    if (action & (container | action_value)) {
      states_.back() = State_::element_end;
      return;
    }
    if (action == action_end_array) {
      states_.pop_back();
      return;
    }
    raise<JSON_string_writer_expecting_value_or_end_array_exception>();
  case State_::element_end:
    if (action & (container | action_value)) {
      text_.push_back(',');
      return;
    }
    if (action == action_end_array) {
      states_.pop_back();
      return;
    }
    raise<JSON_string_writer_expecting_value_or_end_array_exception>();
  }
}

void JSON_string_writer::start_object()
{
  next_(action_start_object);
  text_.push_back('{');
  states_.push_back(State_::object_start);
}

void JSON_string_writer::start_array()
{
  next_(action_start_array);
  text_.push_back('[');
  states_.push_back(State_::array_start);
}

void JSON_string_writer::end_object()
{
  next_(action_end_object);
  text_.push_back('}');
}

void JSON_string_writer::end_array()
{
  next_(action_end_array);
  text_.push_back(']');
}

void JSON_string_writer::add_field_name(const std::string& name)
{
  next_(action_field_name);
  append_quote(name, text_);
}

void JSON_string_writer::add_string(const std::string& value)
{
  next_(action_value);
  append_quote(value, text_);
}

void JSON_string_writer::append_number(double value, int precision, std::string& out)
{
  char buffer[32];
  const char* end = format_double_general(value, std::clamp(precision, 1, 17), buffer);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

char* JSON_string_writer::write_number(double value, int precision, char* out)
{
  return format_double_general(value, std::clamp(precision, 1, 17), out);
}

void JSON_string_writer::append_number_(double value, int precision)
{
  append_number(value, precision, text_);
}

void JSON_string_writer::add_double(double value)
{
  add_double(value, 17);
}

void JSON_string_writer::add_double(double value, int precision)
{
  // JSON has no spelling for NaN or the infinities that every reader
  // accepts; null keeps the text readable, by this parser too.
  if (!std::isfinite(value)) {
    add_null();
    return;
  }
  next_(action_value);
  append_number_(value, std::clamp(precision, 0, 17));
}

void JSON_string_writer::add_int64(std::int64_t value)
{
  next_(action_value);
  char buffer[24];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JSON_string_writer::add_int32(std::int32_t value)
{
  next_(action_value);
  char buffer[16];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JSON_string_writer::add_bool(bool value)
{
  next_(action_value);
  if (value)
    text_.append("true", 4);
  else
    text_.append("false", 5);
}

void JSON_string_writer::add_null()
{
  next_(action_value);
  text_.append("null", 4);
}

void JSON_string_writer::add_pair(const std::string& name, std::int32_t value)
{
  add_field_name(name);
  add_int32(value);
}

void JSON_string_writer::add_pair(const std::string& name, std::int64_t value)
{
  add_field_name(name);
  add_int64(value);
}

void JSON_string_writer::add_pair(const std::string& name, double value)
{
  add_field_name(name);
  add_double(value);
}

void JSON_string_writer::add_pair(const std::string& name, float value)
{
  add_field_name(name);
  add_double(static_cast<double>(value));
}

void JSON_string_writer::add_pair(const std::string& name, bool value)
{
  add_field_name(name);
  add_bool(value);
}

void JSON_string_writer::add_pair(const std::string& name, const std::string& value)
{
  add_field_name(name);
  add_string(value);
}

void JSON_string_writer::add_pair(const std::string& name, const char* value)
{
  add_field_name(name);
  if (value == nullptr) {
    add_null();
    return;
  }
  next_(action_value);
  append_quote(value, std::strlen(value), text_);
}

void JSON_string_writer::add_pair_null(const std::string& name)
{
  add_field_name(name);
  add_null();
}

void JSON_string_writer::add_JSON(const std::string& text, bool validate)
{
  if (validate) {
    // Read in place through a shared pointer that does not own the text.
    JSON_parser parser(std::shared_ptr<const std::string>(&text, [](const std::string*) {}));
    while (parser.next_token() != JSON_parser::no_token) {
    }
    const std::size_t end = std::min(parser.current_token_end_index(), text.size());
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), is_blank))
      raise<JSON_string_writer_invalid_json_input_exception>();
  }
  next_(action_raw_JSON);
  text_ += text;
}

std::string JSON_string_writer::get_JSON_string()
{
  next_(action_finish);
  return text_;
}

void JSON_string_writer::move_JSON_to_string(std::string& out)
{
  next_(action_finish);
  text_.swap(out);
}

void JSON_string_writer::append_quote(const std::string& value, std::string& out)
{
  append_quote(value.data(), value.size(), out);
}

namespace {

constexpr std::uint64_t every_byte(std::uint8_t b)
{
  return 0x0101010101010101ull * b;
}

// Whether any of the eight bytes is a control character, a double quote, a
// backslash or a slash: the borrow trick of "some byte is zero" on the word
// and on its exclusive or with each of the three characters.
bool word_has_special(std::uint64_t w)
{
  constexpr std::uint64_t high = every_byte(0x80);
  const auto has_zero = [](std::uint64_t v) { return (v - every_byte(1)) & ~v & high; };
  const std::uint64_t below_space = (w - every_byte(0x20)) & ~w & high;
  return (below_space | has_zero(w ^ every_byte('"')) | has_zero(w ^ every_byte('\\')) |
          has_zero(w ^ every_byte('/'))) != 0;
}

bool needs_escape(const char* value, std::size_t i)
{
  const auto byte = static_cast<unsigned char>(value[i]);
  // Only "</" is broken up, so that no closing tag appears.
  return special_bytes[byte] != 0 && (byte != '/' || (i > 0 && value[i - 1] == '<'));
}

// The index of the first byte that needs an escape, or the length. Most
// names and values have none: they are scanned eight bytes at a time.
std::size_t first_escape(const char* value, std::size_t length)
{
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, value + i, sizeof w);
    if (word_has_special(w))
      break;
  }
  for (; i < length; ++i)
    if (needs_escape(value, i))
      return i;
  return length;
}

// Writes value[first, length) with its escapes from out on (room for six
// characters a byte); returns the end.
char* write_escaped(const char* value, std::size_t first, std::size_t length, char* out)
{
  static const char hex[] = "0123456789abcdef";
  for (std::size_t i = first; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (!needs_escape(value, i)) {
      *out++ = static_cast<char>(byte);
      continue;
    }
    *out++ = '\\';
    switch (byte) {
    case '\b':
      *out++ = 'b';
      break;
    case '\t':
      *out++ = 't';
      break;
    case '\n':
      *out++ = 'n';
      break;
    case '\f':
      *out++ = 'f';
      break;
    case '\r':
      *out++ = 'r';
      break;
    case '"':
      *out++ = '"';
      break;
    case '\\':
      *out++ = '\\';
      break;
    case '/':
      *out++ = '/';
      break;
    default:
      *out++ = 'u';
      *out++ = '0';
      *out++ = '0';
      *out++ = hex[byte >> 4];
      *out++ = hex[byte & 15];
      break;
    }
  }
  return out;
}

} // namespace

char* JSON_string_writer::write_quote(const char* value, std::size_t length, char* out)
{
  *out++ = '"';
  if (length == 0) {
    *out++ = '"';
    return out;
  }
  std::memcpy(out, value, length);
  const std::size_t first = first_escape(value, length);
  out = first == length ? out + length : write_escaped(value, first, length, out + first);
  *out++ = '"';
  return out;
}

void JSON_string_writer::append_quote(const char* value, std::size_t length, std::string& out)
{
  const std::size_t first = first_escape(value, length);
  const std::size_t needed = out.size() + length + 2;
  if (out.capacity() < needed)
    out.reserve(needed);
  out.push_back('"');
  if (first == length) {
    // A clean text is copied in one step.
    out.append(value, length);
    out.push_back('"');
    return;
  }
  // Runs without escapes are copied whole, each escape written through a
  // small buffer: the text never needs room for its worst case at once.
  out.append(value, first);
  std::size_t run_start = first;
  for (std::size_t i = first; i < length; ++i) {
    if (!needs_escape(value, i))
      continue;
    out.append(value + run_start, i - run_start);
    char escape[6];
    out.append(escape, static_cast<std::size_t>(write_escaped(value, i, i + 1, escape) - escape));
    run_start = i + 1;
  }
  out.append(value + run_start, length - run_start);
  out.push_back('"');
}

} // namespace Common
} // namespace Wexo_ostrel
