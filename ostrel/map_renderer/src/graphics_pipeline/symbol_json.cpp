// The services' symbol JSON: one dispatch on the object's "type", and the
// readers and writers of the simple kinds. Readers collect what they find
// first and change the symbol, through its setters, only once the whole
// object has been read, so a failed read leaves the symbol as it was.
// Writers emit the members in the services' order; sizes, angles and
// offsets with three significant digits.
#include "map_renderer/graphics_pipeline/symbol_json.h"

#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace Wexo_ostrel {
namespace Map_renderer {

using Common::JSON_iterator;
using Common::JSON_parser;

using namespace std::string_view_literals;

// Room for a simple symbol's text with its outline, so that writing does
// not grow the buffer.
constexpr std::size_t symbol_text_capacity = 224;

namespace {

[[noreturn]] void fail(const char* message)
{
  throw Common::Invalid_argument_exception(message, Common::component_map_renderer);
}

struct Type_name {
  const char* name;
  Symbol_type type;
};

// Compared in this order; the layered model's names are found by their tag.
constexpr std::array<Type_name, 7> type_names{{{"wexoSMS", Symbol_type::simple_marker},
                                               {"wexoSLS", Symbol_type::simple_line},
                                               {"wexoSFS", Symbol_type::simple_fill},
                                               {"wexoPMS", Symbol_type::picture_marker},
                                               {"wexoPFS", Symbol_type::picture_fill},
                                               {"wexoTS", Symbol_type::text},
                                               {"wexoMultiPartCIMSymbol", Symbol_type::CIM}}};

template <class Style, std::size_t N>
struct Style_names {
  std::array<std::string_view, N> names; // indexed by the style's value
};

constexpr Style_names<Simple_marker_symbol::Style, 6> marker_styles{
    {"wexoSMSCircle", "wexoSMSCross", "wexoSMSDiamond", "wexoSMSSquare", "wexoSMSX",
     "wexoSMSTriangle"}};
constexpr Style_names<Simple_line_symbol::Style, 6> line_styles{{"wexoSLSDash", "wexoSLSDashDot",
                                                                 "wexoSLSDashDotDot", "wexoSLSDot",
                                                                 "wexoSLSNull", "wexoSLSSolid"}};
constexpr Style_names<Simple_fill_symbol::Style, 8> fill_styles{
    {"wexoSFSBackwardDiagonal", "wexoSFSCross", "wexoSFSDiagonalCross", "wexoSFSForwardDiagonal",
     "wexoSFSHorizontal", "wexoSFSNull", "wexoSFSSolid", "wexoSFSVertical"}};

template <class Style, std::size_t N>
Style style_from_name(const Style_names<Style, N>& table, std::string_view name,
                      const char* message)
{
  for (std::size_t i = 0; i < N; ++i)
    if (name == table.names[i])
      return static_cast<Style>(i);
  fail(message);
}

// The style named by the member's value, read without a copy when the
// text allows.
template <class Style, std::size_t N>
Style style_from_value(const Style_names<Style, N>& table, const JSON_parser& parser,
                       const char* message)
{
  std::string_view view;
  if (parser.current_string_view(view))
    return style_from_name(table, view, message);
  return style_from_name(table, parser.current_string(), message);
}

template <class Style, std::size_t N>
std::string_view style_view(const Style_names<Style, N>& table, Style style)
{
  const auto i = static_cast<std::size_t>(style);
  if (i >= N)
    fail("Invalid JSON. style unknown");
  return table.names[i];
}

template <class Style, std::size_t N>
const char* style_name(const Style_names<Style, N>& table, Style style)
{
  return style_view(table, style).data(); // the literals end in a zero
}

bool is_integer(JSON_iterator::JSON_token token)
{
  return token == JSON_iterator::value_int32 || token == JSON_iterator::value_int64;
}

// The simple kinds have a fixed shape whose names and style names need no
// quoting, so their text is put together directly: the same text the
// checked writer gives, without its state checks.
void append_text(std::string& out, std::string_view text)
{
  out.append(text.data(), text.size());
}

void append_color_array(std::string& out, const Cim_rasterizer::Color_RGBA& c)
{
  char buffer[17];
  char* p = buffer;
  *p++ = '[';
  for (const std::uint8_t byte : {c.r, c.g, c.b, c.a}) {
    if (byte >= 100)
      *p++ = static_cast<char>('0' + byte / 100);
    if (byte >= 10)
      *p++ = static_cast<char>('0' + byte / 10 % 10);
    *p++ = static_cast<char>('0' + byte % 10);
    *p++ = ',';
  }
  p[-1] = ']';
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

// The member (its text ",\"name\":" given whole) as write_symbol_number
// writes it: left out when NaN, null when infinite.
void append_number_member(std::string& out, std::string_view member, double value)
{
  if (std::isnan(value))
    return;
  append_text(out, member);
  if (std::isinf(value))
    append_text(out, "null"sv);
  else
    Common::JSON_string_writer::append_number(value, 3, out);
}

void append_simple_line(std::string& out, const Simple_line_symbol& line);

// An outline member as write_nested_symbol writes it.
void append_outline(std::string& out, const Symbol* outline)
{
  if (!outline)
    return;
  if (const auto* line = dynamic_cast<const Simple_line_symbol*>(outline)) {
    append_text(out, R"(,"outline":)"sv);
    append_simple_line(out, *line);
    return;
  }
  const std::string text = outline->to_JSON();
  if (text.empty())
    return;
  append_text(out, R"(,"outline":)"sv);
  out += text;
}

} // namespace

void skip_symbol_value(JSON_parser& parser)
{
  const auto token = parser.current_token();
  if (token == JSON_iterator::start_object || token == JSON_iterator::start_array)
    parser.skip_children();
}

void start_symbol_object(JSON_parser& parser)
{
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    fail("Invalid JSON. Current token is not a start object");
}

bool next_symbol_member(JSON_parser& parser, std::string& name)
{
  for (;;) {
    if (parser.next_token() != JSON_iterator::field_name)
      return false;
    std::string_view view;
    if (parser.current_string_view(view))
      name.assign(view.data(), view.size()); // into the buffer the caller keeps
    else
      name = parser.current_string();
    if (parser.next_token() != JSON_iterator::value_null)
      return true;
  }
}

bool next_symbol_member(JSON_parser& parser, std::string_view& name, std::string& scratch)
{
  for (;;) {
    if (parser.next_token() != JSON_iterator::field_name)
      return false;
    if (!parser.views_outlive_tokens() || !parser.current_string_view(name)) {
      scratch = parser.current_string();
      name = scratch;
    }
    if (parser.next_token() != JSON_iterator::value_null)
      return true;
  }
}

Cim_rasterizer::Color_RGBA read_symbol_color(JSON_parser& parser,
                                             const Cim_rasterizer::Color_RGBA& fallback)
{
  if (parser.current_token() != JSON_iterator::start_array) {
    skip_symbol_value(parser);
    return fallback;
  }
  // The whole array is read whatever it holds, so that the next member
  // name is never taken from inside it; anything but four leading
  // integers gives the fallback.
  std::array<std::uint8_t, 4> bytes{};
  int count = 0;
  bool usable = true;
  for (auto token = parser.next_token(); token != JSON_iterator::end_array;
       token = parser.next_token()) {
    if (token == JSON_iterator::no_token)
      fail("Invalid JSON. Current token is not a start object");
    if (count < 4 && usable && is_integer(token))
      bytes[count++] = static_cast<std::uint8_t>(parser.current_int64_value() & 0xFF);
    else if (count < 4)
      usable = false;
    skip_symbol_value(parser);
  }
  if (!usable || count < 4)
    return fallback;
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void write_symbol_color(Common::JSON_string_writer& writer, const char* name,
                        const Cim_rasterizer::Color_RGBA& c)
{
  writer.add_field_name(name);
  writer.start_array();
  writer.add_int32(c.r);
  writer.add_int32(c.g);
  writer.add_int32(c.b);
  writer.add_int32(c.a);
  writer.end_array();
}

void write_symbol_number(Common::JSON_string_writer& writer, const char* name, double value)
{
  if (std::isnan(value))
    return;
  writer.add_field_name(name);
  writer.add_double(value, 3);
}

void write_nested_symbol(Common::JSON_string_writer& writer, const char* name, const Symbol* symbol)
{
  if (!symbol)
    return;
  if (const auto* line = dynamic_cast<const Simple_line_symbol*>(symbol)) {
    // Outlines, the usual nested symbols, write straight into the writer.
    writer.add_field_name(name);
    line->write_JSON(writer);
    return;
  }
  const std::string text = symbol->to_JSON();
  if (text.empty())
    return;
  writer.add_field_name(name);
  // Our own writers made the text: no need to read it again.
  writer.add_JSON(text, false);
}

bool symbol_type_from_name(std::string_view name, Symbol_type& type)
{
  for (const auto& entry : type_names)
    if (name == std::string_view(entry.name)) {
      type = entry.type;
      return true;
    }
  if (name.find("CIM") != std::string_view::npos || name.find("cim") != std::string_view::npos) {
    type = Symbol_type::CIM;
    return true;
  }
  return false;
}

namespace {

// The kind the object's own "type" names, with the parser back on the
// object's start; false when the parser is on no object or the object
// names no kind. `several` tells a multi-part document.
bool look_ahead_symbol_type(JSON_parser& parser, Symbol_type& type, bool& several)
{
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    return false;
  parser.push_position();
  std::string_view name;
  std::string scratch;
  bool found = false;
  several = false;
  while (next_symbol_member(parser, name, scratch)) {
    if (name != "type"sv) {
      skip_symbol_value(parser);
      continue;
    }
    if (parser.current_token() == JSON_iterator::value_string) {
      std::string value;
      std::string_view view;
      if (!parser.current_string_view(view)) {
        value = parser.current_string();
        view = value;
      }
      found = symbol_type_from_name(view, type);
      several = found && view == "wexoMultiPartCIMSymbol"sv;
    }
    break;
  }
  parser.pop_position();
  return found;
}

} // namespace

std::shared_ptr<Symbol_2D> Symbol_2D::create(JSON_parser& parser)
{
  Symbol_type type{};
  bool several = false;
  if (!look_ahead_symbol_type(parser, type, several))
    return nullptr;
  // A multi-part document makes a multi-part symbol, which writes every
  // part back.
  auto symbol = several ? CIM_symbol::create(CIM_symbol::multi_part) : create(type);
  if (symbol)
    symbol->from_JSON(parser);
  return symbol;
}

std::shared_ptr<Symbol_2D> read_member_symbol(JSON_parser& parser)
{
  auto symbol = Symbol_2D::create(parser);
  // Without a symbol the value is passed over whole: reading on inside it
  // would take its members for the enclosing object's, and a chain of
  // nested untyped objects would be looked through once per level.
  if (!symbol)
    skip_symbol_value(parser);
  return symbol;
}

std::shared_ptr<Line_symbol> read_outline_symbol(JSON_parser& parser)
{
  Symbol_type type{};
  bool several = false;
  // The kind is known before anything is read, so that an outline naming
  // a fill (whose own outline may name a fill again) is refused at once
  // rather than read level by level.
  if (!look_ahead_symbol_type(parser, type, several) || several || type != Symbol_type::simple_line)
    return nullptr;
  auto line = Simple_line_symbol::create();
  line->from_JSON(parser);
  return line;
}

std::shared_ptr<Symbol_2D> Symbol_2D::create_from_JSON(const std::string& text)
{
  JSON_parser parser(text);
  return create(parser);
}

void Simple_line_symbol::from_JSON(JSON_parser& parser)
{
  start_symbol_object(parser);
  std::optional<Style> style;
  std::optional<float> width;
  std::optional<Cim_rasterizer::Color_RGBA> color;
  std::string_view name;
  std::string scratch;
  while (next_symbol_member(parser, name, scratch)) {
    if (name == "style"sv) {
      style = style_from_value(line_styles, parser, "Invalid JSON. simpleLineSymbol type unknown");
    } else if (name == "width"sv) {
      width = Line_symbol::clamped_width_points(parser.current_double_value());
    } else if (name == "color"sv) {
      color = read_symbol_color(parser, {0, 0, 0, 255});
    } else {
      skip_symbol_value(parser);
    }
  }
  if (style)
    set_style(*style);
  if (width)
    set_width_points(*width);
  if (color)
    set_color(*color);
}

void Simple_line_symbol::write_JSON(Common::JSON_string_writer& writer) const
{
  writer.start_object();
  writer.add_pair("type", "wexoSLS");
  writer.add_pair("style", style_name(line_styles, style_));
  write_symbol_color(writer, "color", color());
  write_symbol_number(writer, "width", width_points());
  writer.end_object();
}

namespace {

void append_simple_line(std::string& out, const Simple_line_symbol& line)
{
  append_text(out, R"({"type":"wexoSLS","style":")"sv);
  append_text(out, style_view(line_styles, line.style()));
  append_text(out, R"(","color":)"sv);
  append_color_array(out, line.color());
  append_number_member(out, R"(,"width":)"sv, line.width_points());
  out.push_back('}');
}

} // namespace

std::string Simple_line_symbol::to_JSON() const
{
  std::string text;
  text.reserve(symbol_text_capacity);
  append_simple_line(text, *this);
  return text;
}

void Simple_marker_symbol::from_JSON(JSON_parser& parser)
{
  start_symbol_object(parser);
  std::optional<Style> style;
  std::optional<float> size, xoffset, yoffset;
  std::optional<double> angle;
  std::optional<Cim_rasterizer::Color_RGBA> color;
  std::optional<Marker_angle_alignment> alignment;
  std::shared_ptr<Simple_line_symbol> outline;
  std::string_view name;
  std::string scratch;
  while (next_symbol_member(parser, name, scratch)) {
    if (name == "style"sv) {
      style =
          style_from_value(marker_styles, parser, "Invalid JSON. simpleMarkerSymbol type unknown");
    } else if (name == "size"sv) {
      size = static_cast<float>(parser.current_double_value());
    } else if (name == "color"sv) {
      color = read_symbol_color(parser, {255, 255, 255, 255});
    } else if (name == "angle"sv) {
      angle = parser.current_double_value();
    } else if (name == "xoffset"sv) {
      xoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "yoffset"sv) {
      yoffset = static_cast<float>(parser.current_double_value());
    } else if (name == "outline"sv) {
      // A simple line whatever "type" the nested object names.
      outline = Simple_line_symbol::create();
      outline->from_JSON(parser);
    } else if (name == "angleAlignment"sv) {
      alignment = parser.current_string() == "map"sv ? Marker_angle_alignment::map
                                                     : Marker_angle_alignment::screen;
    } else {
      skip_symbol_value(parser);
    }
  }
  if (style)
    set_style(*style);
  if (size) {
    set_width(*size);
    set_height(*size);
  }
  if (color)
    set_color(*color);
  if (angle)
    set_angle(*angle);
  if (xoffset)
    set_xoffset(*xoffset);
  if (yoffset)
    set_yoffset(*yoffset);
  if (outline)
    set_outline(outline);
  if (alignment)
    set_alignment(*alignment);
}

std::string Simple_marker_symbol::to_JSON() const
{
  std::string text;
  text.reserve(symbol_text_capacity);
  // The style is looked up before anything is written: an unknown one
  // fails as the writer would.
  const std::string_view style = style_view(marker_styles, style_);
  append_text(text, R"({"type":"wexoSMS","style":")"sv);
  append_text(text, style);
  append_text(text, R"(","color":)"sv);
  append_color_array(text, color());
  append_number_member(text, R"(,"size":)"sv, width());
  append_number_member(text, R"(,"angle":)"sv, angle());
  append_number_member(text, R"(,"xoffset":)"sv, offset_x());
  append_number_member(text, R"(,"yoffset":)"sv, offset_y());
  append_outline(text, outline_.get());
  text.push_back('}');
  return text;
}

void Simple_fill_symbol::from_JSON(JSON_parser& parser)
{
  start_symbol_object(parser);
  std::optional<Style> style;
  std::optional<Cim_rasterizer::Color_RGBA> color;
  std::shared_ptr<Line_symbol> outline;
  std::string_view name;
  std::string scratch;
  while (next_symbol_member(parser, name, scratch)) {
    if (name == "style"sv) {
      style = style_from_value(fill_styles, parser, "Invalid JSON. simapleFillSymbol type unknown");
    } else if (name == "color"sv) {
      color = read_symbol_color(parser, {0, 0, 0, 255});
    } else if (name == "outline"sv) {
      // Only a line can outline a fill.
      outline = read_outline_symbol(parser);
      if (!outline)
        fail("Invalid JSON. simapleFillSymbol failed to create outline symbol");
    } else {
      skip_symbol_value(parser);
    }
  }
  if (style)
    set_style(*style);
  if (color)
    set_color(*color);
  if (outline)
    set_outline(outline);
}

std::string Simple_fill_symbol::to_JSON() const
{
  std::string text;
  text.reserve(symbol_text_capacity);
  const std::string_view style = style_view(fill_styles, style_);
  append_text(text, R"({"type":"wexoSFS","style":")"sv);
  append_text(text, style);
  append_text(text, R"(","color":)"sv);
  append_color_array(text, color());
  append_outline(text, outline().get());
  text.push_back('}');
  return text;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
