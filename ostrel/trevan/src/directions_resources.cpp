// Loading a language from its resource text, and the look-ups the text
// generators make in it.
#include "directions_resources.h"

#include "json_resources_parser.h"

#include "trevan/trevan_exception.h"

namespace Wexo_ostrel {
namespace Trevan {
namespace Directions_resources {

const std::string& Language::find_string(const std::string& string_id) const
{
  static const std::string none;
  for (const auto& [id, rule] : strings)
    if (id == string_id)
      return rule;
  return none;
}

const Lookup* Language::find_lookup(const std::string& lookup_id) const
{
  for (const auto& lookup : lookups)
    if (lookup->id == lookup_id)
      return lookup.get();
  return nullptr;
}

std::unique_ptr<Language> load_from_string(const std::string& text)
{
  if (text.empty())
    throw Trevan_exception(Exception_value::invalid_route_settings, "Language was not recognized.",
                           {{Solve_code::invalid_directions_language, {}}});
  return JSON_resources_parser().parse_resources(text);
}

} // namespace Directions_resources
} // namespace Trevan
} // namespace Wexo_ostrel
