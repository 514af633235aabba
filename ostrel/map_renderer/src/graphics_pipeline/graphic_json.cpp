// A graphic's attributes as a flat JSON object, read with or without the
// declared types of a service's fields. Unsigned values are written as
// unsigned numbers, and read back from any integer token by keeping their
// bits, so values past the signed range survive the trip.
#include "map_renderer/graphics_pipeline/graphic.h"

#include <boost/uuid/string_generator.hpp>

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/exception.h"
#include "common/json_writer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Token = Common::JSON_iterator::JSON_token;

bool is_scalar(Token t)
{
  return t != Common::JSON_iterator::start_object && t != Common::JSON_iterator::start_array;
}

void skip_value(Common::JSON_parser& parser)
{
  if (!is_scalar(parser.current_token()))
    parser.skip_children();
}

// The value's integer bits: any integer token, including one past the
// signed 64-bit range written by an unsigned writer, or a numeric string.
std::uint64_t integer_bits(const Common::JSON_parser& parser)
{
  if (parser.current_token() == Common::JSON_iterator::value_double) {
    const std::string text = parser.current_text();
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
      errno = 0;
      const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
      if (errno == 0)
        return v;
    }
  }
  return static_cast<std::uint64_t>(parser.current_int64_value());
}

bool equals_ignoring_case(const std::string& text, const char* word)
{
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i])
      return false;
  }
  return i == text.size();
}

// False for false, a numeric zero, and the texts "0" and "false" in any
// case; true for everything else.
bool bool_value(const Common::JSON_parser& parser)
{
  switch (parser.current_token()) {
  case Common::JSON_iterator::value_false:
    return false;
  case Common::JSON_iterator::value_true:
    return true;
  case Common::JSON_iterator::value_int32:
  case Common::JSON_iterator::value_int64:
  case Common::JSON_iterator::value_double:
    return parser.current_double_value() != 0.0;
  case Common::JSON_iterator::value_string: {
    const std::string text = parser.current_string();
    return !(text == "0" || equals_ignoring_case(text, "false"));
  }
  default:
    return true;
  }
}

// Stores the current value by its token; false for a container.
bool read_untyped(Common::JSON_parser& parser, Variant& out)
{
  switch (parser.current_token()) {
  case Common::JSON_iterator::value_string:
    out = Variant(parser.current_string());
    return true;
  case Common::JSON_iterator::value_int32:
    out = Variant(parser.current_int32_value());
    return true;
  case Common::JSON_iterator::value_int64:
    out = Variant(static_cast<long long>(parser.current_int64_value()));
    return true;
  case Common::JSON_iterator::value_double:
    out = Variant(parser.current_double_value());
    return true;
  case Common::JSON_iterator::value_true:
    out = Variant(true);
    return true;
  case Common::JSON_iterator::value_false:
    out = Variant(false);
    return true;
  case Common::JSON_iterator::value_null:
    out = Variant(Variant::Null{});
    return true;
  default:
    skip_value(parser);
    return false;
  }
}

// Stores the current value converted to the declared type; false when the
// type keeps nothing.
bool read_typed(Common::JSON_parser& parser, int type, Variant& out)
{
  switch (type) {
  case Variant::kind_string:
    out = Variant(parser.current_string());
    return true;
  case Variant::kind_int16:
    out = Variant(static_cast<short>(parser.current_int32_value()));
    return true;
  case Variant::kind_uint16:
    out = Variant(static_cast<unsigned short>(parser.current_int32_value()));
    return true;
  case Variant::kind_int32:
    out = Variant(parser.current_int32_value());
    return true;
  case Variant::kind_uint32:
    out = Variant(static_cast<unsigned int>(integer_bits(parser)));
    return true;
  case Variant::kind_double:
    out = Variant(parser.current_double_value());
    return true;
  case Variant::kind_int64:
    out = Variant(static_cast<long long>(parser.current_int64_value()));
    return true;
  case Variant::kind_uint64:
    out = Variant(static_cast<unsigned long long>(integer_bits(parser)));
    return true;
  case Variant::kind_bool:
    out = Variant(bool_value(parser));
    return true;
  case Variant::kind_float:
    out = Variant(static_cast<float>(parser.current_double_value()));
    return true;
  case Variant::kind_date:
    out = Variant(Variant::Date_wrapper{parser.current_double_value()});
    return true;
  case Variant::kind_uuid:
    out = Variant(boost::uuids::string_generator()(parser.current_string()));
    return true;
  case Variant::kind_unknown:
    skip_value(parser);
    out = Variant(Variant::Unknown{});
    return true;
  case Variant::kind_empty:
    skip_value(parser);
    out = Variant();
    return true;
  default:
    skip_value(parser);
    return false;
  }
}

} // namespace

Graphic_attributes Graphic::attributes_from_JSON(Common::JSON_parser& parser,
                                                 const Attribute_types& types)
{
  Graphic_attributes attributes;
  if (parser.current_token() == Common::JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != Common::JSON_iterator::start_object)
    return attributes;
  while (parser.next_token() != Common::JSON_iterator::end_object) {
    std::string name = parser.current_string();
    parser.next_token();
    Variant value;
    bool keep;
    if (types.empty()) {
      keep = read_untyped(parser, value);
    } else if (parser.current_token() == Common::JSON_iterator::value_null) {
      value = Variant(Variant::Null{});
      keep = true;
    } else {
      auto it = types.find(name);
      if (it == types.end()) {
        skip_value(parser);
        keep = false;
      } else {
        keep = read_typed(parser, it->second, value);
      }
    }
    if (keep)
      attributes[std::move(name)] = std::move(value);
  }
  return attributes;
}

Graphic_attributes Graphic::attributes_from_JSON(const std::string& text,
                                                 const Attribute_types& types)
{
  Common::JSON_parser parser(text);
  return attributes_from_JSON(parser, types);
}

void Graphic::from_JSON(Common::JSON_parser& parser, const Attribute_types& types)
{
  Graphic_attributes attributes = attributes_from_JSON(parser, types);
  values_held_apart_ = false;
  attributes_ = std::move(attributes);
  attributes_changed_();
}

void Graphic::from_JSON(const std::string& text, const Attribute_types& types)
{
  Graphic_attributes attributes = attributes_from_JSON(text, types);
  values_held_apart_ = false;
  attributes_ = std::move(attributes);
  attributes_changed_();
}

namespace {

// The attribute text is put together in a stack buffer and handed over
// in one piece; what does not fit goes out first. A member larger than the
// whole buffer is appended to the text directly (direct()).
class Attribute_text {
public:
  static constexpr std::size_t capacity = 1024;
  // Room for `needed` characters, at most the capacity.
  char* room(std::size_t needed)
  {
    if (static_cast<std::size_t>(buffer_ + capacity - p_) < needed)
      flush_();
    return p_;
  }
  // The end of what was written into the room.
  void done(char* end) { p_ = end; }
  // The text itself, everything buffered before written to it.
  std::string& direct()
  {
    flush_();
    return text_;
  }
  std::string finish()
  {
    if (text_.empty())
      return std::string(buffer_, static_cast<std::size_t>(p_ - buffer_));
    flush_();
    return std::move(text_);
  }

private:
  void flush_()
  {
    text_.append(buffer_, static_cast<std::size_t>(p_ - buffer_));
    p_ = buffer_;
  }

  char buffer_[capacity];
  char* p_ = buffer_;
  std::string text_;
};

template <class T>
char* write_integer(T value, char* out)
{
  return std::to_chars(out, out + 24, value).ptr;
}

char* write_literal(std::string_view text, char* out)
{
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

} // namespace

std::string Graphic::attributes_to_JSON(const Graphic_attributes& attributes)
{
  // A flat object of known shape: written straight into the text with the
  // writer's quoting and number forms, without its state checks.
  using Writer = Common::JSON_string_writer;
  constexpr std::size_t number_room = 32;
  Attribute_text text;
  char* p = text.room(1);
  *p++ = '{';
  text.done(p);
  bool first = true;
  for (auto member = attributes.begin(); member != attributes.end();) {
    const auto& [name, value] = *member;
    // The next member is looked up before this one is written, so that
    // fetching its node overlaps the writing.
    if (++member != attributes.end())
      __builtin_prefetch(&member->second);
    const int kind = value.type();
    std::string uuid;
    const std::string* quoted = nullptr;
    if (kind == Variant::kind_string) {
      quoted = &value.value_as_const_string_ref();
    } else if (kind == Variant::kind_uuid) {
      uuid = value.value_as_string();
      quoted = &uuid;
    }
    const std::size_t worst = 6 * name.size() + 4 + (quoted ? 6 * quoted->size() + 2 : number_room);
    if (worst > Attribute_text::capacity) {
      // Long names and texts are quoted straight into the text.
      std::string& out = text.direct();
      if (!first)
        out.push_back(',');
      first = false;
      Writer::append_quote(name, out);
      out.push_back(':');
      if (quoted) {
        Writer::append_quote(*quoted, out);
        continue;
      }
      p = text.room(number_room);
    } else {
      p = text.room(worst);
      if (!first)
        *p++ = ',';
      first = false;
      p = Writer::write_quote(name.data(), name.size(), p);
      *p++ = ':';
    }
    switch (kind) {
    case Variant::kind_string:
    case Variant::kind_uuid:
      p = Writer::write_quote(quoted->data(), quoted->size(), p);
      break;
    case Variant::kind_int16:
    case Variant::kind_uint16:
    case Variant::kind_int32:
      p = write_integer(value.value_as_int32(), p);
      break;
    case Variant::kind_uint32:
      p = write_integer(value.value_as_uint32(), p);
      break;
    case Variant::kind_uint64:
      p = write_integer(value.value_as_uint64(), p);
      break;
    case Variant::kind_double:
    case Variant::kind_float:
    case Variant::kind_date: {
      // JSON has no spelling for NaN or the infinities: null, as the writer.
      const double d = value.value_as_double();
      if (std::isfinite(d))
        p = Writer::write_number(d, 17, p);
      else
        p = write_literal("null", p);
      break;
    }
    case Variant::kind_int64:
      p = write_integer(value.value_as_int64(), p);
      break;
    case Variant::kind_bool:
      p = value.value_as_bool() ? write_literal("true", p) : write_literal("false", p);
      break;
    case Variant::kind_unknown:
    case Variant::kind_empty:
      p = write_literal("\"\"", p);
      break;
    case Variant::kind_null:
      p = write_literal("null", p);
      break;
    default:
      throw Common::Internal_error_exception("Unsupported attribute type unknown",
                                             Common::component_map_renderer);
    }
    text.done(p);
  }
  p = text.room(1);
  *p++ = '}';
  text.done(p);
  return text.finish();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
