// The built-in directions styles, each read anew from the document the
// library carries for it.
#include "directions_configuration.h"

#include "embedded_resources.h"
#include "json_directions_parser.h"

namespace Wexo_ostrel {
namespace Trevan {

namespace Directions_configuration {

namespace {

struct Builtin_style {
  const char* id;
  const char* path;
};

constexpr Builtin_style builtin_styles[] = {
    {"TN Desktop", ":/routing/res/styles/desktop.json"},
    {"TN Navigation", ":/routing/res/styles/navigation.json"},
    {"TN Campus", ":/routing/res/styles/campus.json"}};

} // namespace

std::unique_ptr<Style> create_by_id(const std::string& id)
{
  for (const Builtin_style& builtin : builtin_styles) {
    if (id != builtin.id)
      continue;
    const std::string_view* text = find_embedded_resource(builtin.path);
    if (text == nullptr)
      return nullptr;
    auto styles = JSON_directions_parser().parse_directions(std::string(*text));
    if (styles.empty())
      return nullptr;
    return std::move(styles.front());
  }
  return nullptr;
}

} // namespace Directions_configuration
} // namespace Trevan
} // namespace Wexo_ostrel
