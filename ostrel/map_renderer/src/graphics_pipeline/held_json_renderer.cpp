// Renderer JSON held as its exact object text for the kinds that do not
// choose symbols yet.
#include "held_json_renderer.h"

#include "common/json_parser.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Null for a kind other than these two, which create() turns into an empty object.
const char* json_name(Renderer_type type)
{
  switch (type) {
  case Renderer_type::class_breaks:
    return "classBreaks";
  case Renderer_type::dictionary:
    return "dictionary";
  default:
    return nullptr;
  }
}

} // namespace

std::shared_ptr<Held_JSON_renderer> Held_JSON_renderer::create(Renderer_type type)
{
  // For class_breaks the starting text is {"type":"classBreaks"}; a kind with no name starts as
  // {}.
  const char* name = json_name(type);
  return std::make_shared<Held_JSON_renderer>(Private_key{}, type,
                                              name ? std::string("{\"type\":\"") + name + "\"}" : "{}");
}

Held_JSON_renderer::Held_JSON_renderer(Private_key, Renderer_type type, std::string json)
    : Renderer(type), json_(std::move(json))
{
}

void Held_JSON_renderer::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

void Held_JSON_renderer::from_JSON(Common::JSON_parser& parser)
{
  // Must precede the assignment: if this throws, json_ and the changed flag are still as they
  // were.
  enter_object_(parser);
  json_ = parser.children_as_string();
  set_changed(true);
}

std::shared_ptr<Renderer> Held_JSON_renderer::clone() const
{
  // The copy constructor duplicates json_, so a later from_JSON on either renderer leaves the
  // other's text alone.
  return std::make_shared<Held_JSON_renderer>(*this);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
