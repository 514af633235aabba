// The language resource document down to its strings and lookups.
#include "json_resources_parser.h"

#include "json_directions_reading.h"

namespace Wexo_ostrel {
namespace Trevan {

using namespace Directions_resources;
using namespace Details::Directions_json;

// The result travels by reference through parse_settings_ to parse_styles_, the one place that
// assigns it. Each lambda's return value is its answer to read_object: true means the member's
// value has been consumed, false leaves it to be passed over, so a branch that returns true must
// have read its value first.
std::unique_ptr<Directions_resources::Language>
JSON_resources_parser::parse_resources(const std::string& text) const
{
  check_document_start(text);
  Parser parser;
  parser.reset_parser(text);
  // The opening brace is taken here because read_object starts from inside an object; a document
  // whose root is an array or a plain value stops at this point.
  if (parser.next_token() != Token::start_object)
    throw std::runtime_error("Start object not found ");
  std::unique_ptr<Language> result;
  // Members of "directions" other than "settings", and root members other
  // than "directions", are passed over whole whatever their shape.
  read_object(parser, [&](std::string_view key) {
    if (key != "directions")
      return false;
    read_object_value(parser, [&] {
      read_object(parser, [&](std::string_view member) {
        if (member != "settings")
          return false;
        parse_settings_(parser, result);
        return true;
      });
    });
    return true;
  });
  return result;
}

void JSON_resources_parser::parse_settings_(Parser& parser, std::unique_ptr<Language>& result) const
{
  read_list(parser, [&] {
    read_object(parser, [&](std::string_view key) {
      if (key != "style")
        return false;
      read_object_value(parser, [&] { parse_styles_(parser, result); });
      return true;
    });
  });
}

void JSON_resources_parser::parse_styles_(Parser& parser, std::unique_ptr<Language>& result) const
{
  // Each style fills its own Language, so strings and lookups of different styles never mix, and a
  // dropped style leaves the earlier result untouched: ids "a", none, "b" end with "b", while "a",
  // none end with "a".
  auto language = std::make_unique<Language>();
  // Held apart until the object ends, since "id" may come after "language".
  std::string style_id;
  read_object(parser, [&](std::string_view key) {
    if (key == "id")
      read_string(parser, style_id);
    else if (key == "language")
      read_object_value(parser, [&] { parse_language_(parser, *language); });
    else
      return false;
    return true;
  });
  // A style without an id is dropped; the last style with one wins.
  if (style_id.empty())
    return;
  language->style_id = std::move(style_id);
  result = std::move(language);
}

void JSON_resources_parser::parse_language_(Parser& parser, Language& language) const
{
  read_object(parser, [&](std::string_view key) {
    if (key == "id")
      read_string(parser, language.id);
    else if (key == "description")
      read_string(parser, language.description);
    else if (key == "strings")
      parse_language_strings_(parser, language);
    else if (key == "lookupMapping")
      parse_config_lookup_(parser, language);
    else
      return false;
    return true;
  });
  // Checked only after the whole object, as members come in any order. This runs before the
  // enclosing style's id is tested, so it throws even for a style that would be dropped.
  if (language.id.empty())
    fail_required("language.id");
}

void JSON_resources_parser::parse_language_strings_(Parser& parser, Language& language) const
{
  read_list(parser, [&] { language.strings.push_back(read_id_and_rule(parser, "strings.id")); });
}

void JSON_resources_parser::parse_config_lookup_(Parser& parser, Language& language) const
{
  // Unlike the other lists, an element that is not an object still adds
  // a lookup, an empty one.
  read_array(parser, [&](Token token) {
    auto lookup = std::make_unique<Lookup>();
    if (token == Token::start_object) {
      read_object(parser, [&](std::string_view key) {
        if (key == "id")
          read_string(parser, lookup->id);
        else if (key == "value")
          parse_lookup_values_(parser, *lookup);
        else
          return false;
        return true;
      });
    } else {
      parser.skip_children();
    }
    language.lookups.push_back(std::move(lookup));
  });
}

void JSON_resources_parser::parse_lookup_values_(Parser& parser, Lookup& lookup) const
{
  read_list(parser, [&] {
    // Declared per element so that nothing carries over from the one before. The default belongs
    // to the whole lookup, yet its element still adds a pair:
    // [{"defaultValue":"x"},{"key":"1","value":"a"}] gives default "x" and the values ("",""),
    // ("1","a").
    std::string key;
    std::string value;
    read_object(parser, [&](std::string_view member) {
      if (member == "defaultValue")
        read_string(parser, lookup.default_value);
      else if (member == "key")
        read_string(parser, key);
      else if (member == "value")
        read_string(parser, value);
      else
        return false;
      return true;
    });
    lookup.values.emplace_back(std::move(key), std::move(value));
  });
}

} // namespace Trevan
} // namespace Wexo_ostrel
