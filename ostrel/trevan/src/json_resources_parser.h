// Reads a directions language resource document
// {"directions": {"settings": [{"style": {"id": ..., "language": {...}}}]}}
// into its Language.
//
// Each object is walked by name with the directions configuration's
// reading rules: only string values count for string members, and a value
// of any other name or shape is passed over whole, so nested members never
// reach the reader of the object around them. A language without "id" or a
// string without "id" throws std::runtime_error ("Required item is empty:
// language.id", "strings.id"); the first error abandons the document.
#pragma once

#include "directions_resources.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
} // namespace Common

namespace Trevan {

class JSON_resources_parser {
public:
  using Language = Directions_resources::Language;
  using Parser = Common::JSON_parser;

  // The language of the last style that has an id, or null when none has.
  std::unique_ptr<Language> parse_resources(const std::string& text) const;

private:
  void parse_settings_(Parser& parser, std::unique_ptr<Language>& result) const;
  void parse_styles_(Parser& parser, std::unique_ptr<Language>& result) const;
  void parse_language_(Parser& parser, Language& language) const;
  void parse_language_strings_(Parser& parser, Language& language) const;
  void parse_config_lookup_(Parser& parser, Language& language) const;
  void parse_lookup_values_(Parser& parser, Directions_resources::Lookup& lookup) const;
};

} // namespace Trevan
} // namespace Wexo_ostrel
