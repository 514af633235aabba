// The directions configuration document down to its styles, and the
// style's own sections: its id and default flag, its facts and its network
// attributes and plugins. The other sections have readers of their own
// (json_directions_recognition.cpp, json_directions_tokens.cpp).
#include "json_directions_parser.h"

#include "json_directions_reading.h"

namespace Wexo_ostrel {
namespace Trevan {

using namespace Directions_configuration;
using namespace Details::Directions_json;

// Returns the list only once the whole document has been walked: a throw in any section reader
// below unwinds through here and drops the styles read so far. A document without "directions",
// "settings" or "styles" raises no error and gives an empty list.
JSON_directions_parser::Styles
JSON_directions_parser::parse_directions(const std::string& text) const
{
  check_document_start(text);
  Parser parser;
  parser.reset_parser(text);
  Styles styles;
  parse_JSON_(parser, styles);
  return styles;
}

void JSON_directions_parser::parse_JSON_(Parser& parser, Styles& styles) const
{
  // read_object steps forward before it looks at a token, so the root's start object must be
  // current first. A freshly reset parser has no token yet and is moved onto it here.
  if (parser.current_token() == Token::no_token)
    parser.next_token();
  // A root array such as [] passes check_document_start, which admits '[', and is turned away here
  // with the same message.
  if (parser.current_token() != Token::start_object)
    throw std::runtime_error("Start object not found ");
  read_object(parser, [&](std::string_view key) {
    if (key != "directions")
      return false;
    // On entry to this callback the key is current, not its value. read_object_value steps onto
    // the value and runs the body only on a start object, the state the next read_object relies
    // on.
    read_object_value(parser, [&] { parse_directions_section_(parser, styles); });
    return true;
  });
}

void JSON_directions_parser::parse_directions_section_(Parser& parser, Styles& styles) const
{
  read_object(parser, [&](std::string_view key) {
    if (key != "settings")
      return false;
    read_object_value(parser, [&] { parse_settings_section_(parser, styles); });
    return true;
  });
}

void JSON_directions_parser::parse_settings_section_(Parser& parser, Styles& styles) const
{
  read_object(parser, [&](std::string_view key) {
    if (key != "styles")
      return false;
    // There is no read_object_value here because the value is an array: read_list steps onto it by
    // itself, and a step taken before it would skip the array's start.
    parse_styles_section_(parser, styles);
    return true;
  });
}

void JSON_directions_parser::parse_styles_section_(Parser& parser, Styles& styles) const
{
  read_list(parser, [&] { styles.push_back(parse_style_(parser)); });
}

// Entered with the style's start object current and left with its end object current. Each branch
// must consume exactly one value, since read_object takes the next token for a key. Keys may come
// in any order, and none is required: a style without "id" is returned as well.
std::unique_ptr<JSON_directions_parser::Style>
JSON_directions_parser::parse_style_(Parser& parser) const
{
  auto style = std::make_unique<Style>();
  read_object(parser, [&](std::string_view key) {
    if (key == "id") {
      read_string(parser, style->name);
    } else if (key == "default") {
      std::string flag;
      // Only the exact string "yes" sets the flag; another string, "true" included, clears it. A
      // JSON true is no string and leaves the flag as it was.
      if (read_string(parser, flag))
        style->is_default = flag == "yes";
    } else if (key == "facts") {
      parse_facts_(parser, style->facts);
    } else if (key == "recognition") {
      parse_recognizers_(parser, style->recognizers);
    } else if (key == "conflictResolver") {
      parse_conflict_resolver_(parser, style->conflicts);
    } else if (key == "evaluators") {
      parse_evaluators_(parser, style->evaluators);
    } else if (key == "tokens") {
      // A second "tokens" replaces the first.
      Tokens_lists lists;
      // The lists start empty for each "tokens" key, so a value that is not an array also clears
      // what an earlier "tokens" had filled.
      parse_tokens_(parser, lists);
      style->sector_tokens = std::move(lists.sector_tokens);
      style->select_tokens = std::move(lists.select_tokens);
      style->system_tokens = std::move(lists.system_tokens);
      style->position_tokens = std::move(lists.position_tokens);
    } else if (key == "formatting") {
      parse_formatting_(parser, style->formatting);
    } else if (key == "network") {
      parse_network_configuration_(parser, style->network);
    } else if (key == "landmarks") {
      parse_landmarks_(parser, style->landmarks);
    } else {
      // No token past the key has been read at this point, which is what lets read_object step
      // over the unknown value whole.
      return false;
    }
    return true;
  });
  return style;
}

void JSON_directions_parser::parse_facts_(Parser& parser, std::vector<Fact>& facts) const
{
  read_list(parser, [&] { facts.push_back(parse_single_fact_(parser)); });
}

Fact JSON_directions_parser::parse_single_fact_(Parser& parser) const
{
  // A fact must have an id, but its rule may be missing and is then an empty string.
  auto [id, rule] = read_id_and_rule(parser, "fact.id");
  return Fact(std::move(id), std::move(rule));
}

void JSON_directions_parser::parse_network_configuration_(Parser& parser, Network& network) const
{
  // The caller leaves the key current, so the value is stepped onto here. The sections below
  // append, so a second "network" in a style adds to the first.
  if (parser.next_token() != Token::start_object) {
    parser.skip_children();
    return;
  }
  read_object(parser, [&](std::string_view key) {
    if (key == "attributes")
      read_list(parser,
                [&] { network.attributes.push_back(parse_network_single_attribute_(parser)); });
    else if (key == "plugins")
      read_list(parser, [&] { network.plugins.push_back(parse_network_single_plugin_(parser)); });
    else
      return false;
    return true;
  });
}

Attribute JSON_directions_parser::parse_network_single_attribute_(Parser& parser) const
{
  std::string name;
  std::string default_value;
  std::string origin_field;
  Attribute_origin_type origin_type = Attribute_origin_type::None;
  read_object(parser, [&](std::string_view key) {
    if (key == "name") {
      read_string(parser, name);
    } else if (key == "default") {
      read_string(parser, default_value);
    } else if (key == "origin") {
      // "source.Level": where the value comes from, a dot, the field.
      std::string origin;
      if (read_string(parser, origin) && !origin.empty()) {
        // The first dot splits the text: "a.b.c" converts "a" and keeps "b.c" as the field. The
        // check for a missing dot has to come before the substr calls, as npos + 1 wraps to 0 and
        // would take the whole text for the field.
        const std::size_t dot = origin.find('.');
        if (dot == std::string::npos)
          fail_required("attributes.origin");
        origin_type = convert_name<Attribute_origin_type>(origin.substr(0, dot));
        origin_field = origin.substr(dot + 1);
      }
    } else {
      return false;
    }
    return true;
  });
  if (name.empty())
    fail_required("attributes.name");
  // An origin that ends in its dot, such as "a.", still has its "a" converted, and so checked, but
  // leaves no field: the attribute is then built as one without an origin.
  if (origin_field.empty())
    return Attribute(std::move(name), std::move(default_value));
  return Attribute(std::move(name), std::move(default_value), std::move(origin_field), origin_type);
}

Plugin JSON_directions_parser::parse_network_single_plugin_(Parser& parser) const
{
  // The sensitivity keeps the value Plugin starts with unless the key is present; read_number then
  // also takes a number written as a string, and throws on an object or array.
  Plugin plugin;
  read_object(parser, [&](std::string_view key) {
    if (key == "id")
      read_string(parser, plugin.id);
    else if (key == "sensitivity")
      plugin.sensitivity = read_number(parser);
    else
      return false;
    return true;
  });
  if (plugin.id.empty())
    fail_required("attributes.plugin");
  return plugin;
}

} // namespace Trevan
} // namespace Wexo_ostrel
