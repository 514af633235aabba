// The services' JSON form of a text symbol. Like the other symbol readers
// it works on copies of the settings and puts them into the symbol only
// once the whole object has been read, so a failed read leaves the symbol
// as it was; within the object a later member overrides an earlier one.
#include "map_renderer/graphics_pipeline/text_symbol.h"

#include "map_renderer/graphics_pipeline/symbol_json.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <array>
#include <cmath>
#include <string_view>

namespace Wexo_ostrel {
namespace Map_renderer {

using Common::JSON_iterator;
using Common::JSON_parser;

using namespace std::string_view_literals;

namespace {

// Marked noreturn so that index_of may end in this call without returning a value.
[[noreturn]] void fail(const char* message)
{
  throw Common::Invalid_argument_exception(message, Common::component_map_renderer);
}

// Indexed by the text settings' own alignment values.
constexpr std::array<const char*, 4> vertical_names{{"bottom", "middle", "top", "baseline"}};
// The position in the array is the enum value, for reading and for writing. Reordering the names
// would change the meaning of stored symbols in both directions.
constexpr std::array<const char*, 4> horizontal_names{{"left", "center", "right", "justify"}};

// Matching is exact, including upper and lower case: "top" among the vertical names gives 2, "Top"
// fails. A value that is not a string fails in the same way, as there is no default alignment to
// fall back on.
template <std::size_t N>
int index_of(const std::array<const char*, N>& names, const JSON_parser& parser,
             const char* message)
{
  if (parser.current_token() == JSON_iterator::value_string)
    for (std::size_t i = 0; i < N; ++i)
      if (parser.current_string() == std::string_view(names[i]))
        return static_cast<int>(i);
  fail(message);
}

// A value of another type counts as an empty string, not as an error. For the callers this means
// "not italic", "not bold" or an empty text.
std::string string_value(const JSON_parser& parser)
{
  return parser.current_token() == JSON_iterator::value_string ? parser.current_string()
                                                               : std::string();
}

void set_style_bit(int& style, int bit, bool on)
{
  style = on ? (style | bit) : (style & ~bit);
}

// Works on the caller's copy, which starts as the symbol's present font, so members that are
// absent keep their present values. A font that is not an object is skipped and changes nothing.
void read_font(JSON_parser& parser, Text_symbol::Font_info& font)
{
  using Font_info = Text_symbol::Font_info;
  if (parser.current_token() != JSON_iterator::start_object) {
    skip_symbol_value(parser);
    return;
  }
  std::string name;
  while (next_symbol_member(parser, name)) {
    if (name == "family"sv) {
      font.family_name = string_value(parser);
    } else if (name == "size"sv) {
      font.size = static_cast<float>(parser.current_double_value());
    } else if (name == "style"sv) {
      // Anything but "italic" clears the bit, so "normal" needs no case of its own.
      set_style_bit(font.style, Font_info::italic, string_value(parser) == "italic");
    } else if (name == "weight"sv) {
      const auto weight = string_value(parser);
      // The other weights, "normal" and "lighter" among them, clear the bit.
      set_style_bit(font.style, Font_info::bold, weight == "bold" || weight == "bolder");
    } else if (name == "decoration"sv) {
      // "none" keeps what an earlier decoration set.
      const auto decoration = string_value(parser);
      // Decorations add up, since the bits are set here but not cleared: "underline" on a font
      // that is already struck through leaves both bits set.
      if (decoration == "line-through")
        font.style |= Font_info::strikethrough;
      else if (decoration == "underline")
        font.style |= Font_info::underline;
    } else {
      skip_symbol_value(parser);
    }
  }
}

} // namespace

// Reads members in whatever order they come, into local copies that begin with the present
// settings. A member that is missing therefore keeps its value. The setters run after the loop,
// and they drop the layout or the box only where a value really differs.
void Text_symbol::from_JSON(JSON_parser& parser)
{
  start_symbol_object(parser);
  std::string text = text_;
  Font_info font = font_;
  Text_info info = info_;
  Cim_rasterizer::Color_RGBA background = background_;
  double angle_value = angle();
  float x = offset_x(), y = offset_y();
  Marker_angle_alignment angle_alignment = alignment();
  std::string name;
  while (next_symbol_member(parser, name)) {
    if (name == "color"sv) {
      // Opaque white is passed along here, whereas the other colours pass their present value.
      info.color = read_symbol_color(parser, {255, 255, 255, 255});
    } else if (name == "backgroundColor"sv) {
      background = read_symbol_color(parser, background);
    } else if (name == "borderLineSize"sv) {
      info.outline_width = static_cast<float>(parser.current_double_value());
    } else if (name == "borderLineColor"sv) {
      info.outline_color = read_symbol_color(parser, info.outline_color);
    } else if (name == "verticalAlignment"sv) {
      // An unknown name throws from here, while the symbol is still untouched because no setter
      // has run.
      info.vertical_alignment = static_cast<Text_info::Vertical_alignment>(
          index_of(vertical_names, parser, "Invalid JSON. textSymbol verticalAlignment unknown"));
    } else if (name == "horizontalAlignment"sv) {
      info.horizontal_alignment = static_cast<Text_info::Horizontal_alignment>(index_of(
          horizontal_names, parser, "Invalid JSON. textSymbol horizontalAlignment unknown"));
    } else if (name == "rightToLeft"sv) {
      const auto token = parser.current_token();
      // Other tokens, such as a number or a string, leave the direction as it was.
      if (token == JSON_iterator::value_true || token == JSON_iterator::value_false)
        info.right_to_left = token == JSON_iterator::value_true;
    } else if (name == "angle"sv) {
      angle_value = parser.current_double_value();
    } else if (name == "xoffset"sv) {
      x = static_cast<float>(parser.current_double_value());
    } else if (name == "yoffset"sv) {
      y = static_cast<float>(parser.current_double_value());
    } else if (name == "font"sv) {
      read_font(parser, font);
    } else if (name == "text"sv) {
      text = string_value(parser);
    } else if (name == "angleAlignment"sv) {
      // "map" is the one value that selects map alignment; other values give screen, even a
      // misspelt one.
      angle_alignment = string_value(parser) == "map" ? Marker_angle_alignment::map
                                                      : Marker_angle_alignment::screen;
    } else {
      skip_symbol_value(parser);
    }
  }
  set_text(text);
  set_font_info(font);
  set_text_info(info);
  set_text_color(info.color);
  set_background_color(background);
  set_angle(angle_value);
  set_offset(x, y);
  set_alignment(angle_alignment);
}

// Both alignments are checked before anything is written, because they are used as array indexes
// below: a value of 4 or more would read past the names. Such a value throws instead of producing
// a partial object.
std::string Text_symbol::to_JSON() const
{
  const auto vertical = static_cast<std::size_t>(info_.vertical_alignment);
  if (vertical >= vertical_names.size())
    fail("Invalid JSON. verticalAlignment unknown");
  const auto horizontal = static_cast<std::size_t>(info_.horizontal_alignment);
  if (horizontal >= horizontal_names.size())
    fail("Invalid JSON. horizontalAlignment unknown");

  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "wexoTS");
  write_symbol_color(writer, "color", info_.color);
  write_symbol_color(writer, "backgroundColor", background_);
  writer.add_field_name("borderLineSize");
  writer.add_double(info_.outline_width);
  write_symbol_color(writer, "borderLineColor", info_.outline_color);
  writer.add_pair("verticalAlignment", vertical_names[vertical]);
  writer.add_pair("horizontalAlignment", horizontal_names[horizontal]);
  writer.add_field_name("rightToLeft");
  writer.add_bool(info_.right_to_left);
  write_symbol_number(writer, "angle", angle());
  write_symbol_number(writer, "xoffset", offset_x());
  write_symbol_number(writer, "yoffset", offset_y());
  writer.add_field_name("font");
  writer.start_object();
  // An empty family is left out. Reading the result into a symbol that has a family then leaves
  // that family in place, since from_JSON keeps what is not mentioned.
  if (!font_.family_name.empty())
    writer.add_pair("family", font_.family_name);
  // JSON has no form for NaN, so an unset size is left out instead of being written as a number.
  if (!std::isnan(font_.size)) {
    writer.add_field_name("size");
    writer.add_double(font_.size);
  }
  writer.add_pair("style", (font_.style & Font_info::italic) ? "italic" : "normal");
  // "bolder" was folded into the bold bit when read, so it comes back as "bold".
  writer.add_pair("weight", (font_.style & Font_info::bold) ? "bold" : "normal");
  // The format has room for one decoration. If both bits are set, underline is written and the
  // strikethrough is not, so such a font does not survive a round trip whole.
  const char* decoration = (font_.style & Font_info::underline)       ? "underline"
                           : (font_.style & Font_info::strikethrough) ? "line-through"
                                                                      : "none";
  writer.add_pair("decoration", decoration);
  writer.end_object();
  // As with the family, an empty text is omitted, and reading it back keeps the text of the
  // receiving symbol.
  if (!text_.empty())
    writer.add_pair("text", text_);
  writer.end_object();
  std::string out;
  writer.move_JSON_to_string(out);
  return out;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
