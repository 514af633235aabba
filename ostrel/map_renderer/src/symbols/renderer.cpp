// Renderers from the renderer JSON of the services: the kind is found by
// looking for the object's own "type" member, wherever it stands, and the
// object is kept as its exact source text.
#include "map_renderer/renderer.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_iterator;

// Turns renderer JSON into a typed renderer and back. read_object takes the type text and the
// object's source out of the input, and type_from_name looks the text up in a table that create
// reads the other way, from type to name. create_from_JSON needs both steps to succeed and returns
// null otherwise. from_JSON needs only a readable object, throws when there is none, and replaces
// the text while type_ stays.
struct Kind_name {
  const char* name;
  Renderer_type type;
};

constexpr std::array<Kind_name, 4> kind_names{{{"simple", Renderer_type::simple},
                                               {"uniqueValue", Renderer_type::unique_value},
                                               {"classBreaks", Renderer_type::class_breaks},
                                               {"dictionary", Renderer_type::dictionary}}};

bool same_without_case(const std::string& a, const char* b)
{
  const std::string other(b);
  // The sizes are compared first because std::equal reads as many characters of other as a has.
  // The casts are needed because std::tolower is undefined for negative char values.
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The object's own "type" text (members of nested objects are skipped) and
// the object's exact text; false when the text is not one object.
bool read_object(const std::string& text, std::string& type, std::string& object)
{
  try {
    Common::JSON_parser parser(text);
    if (parser.next_token() != JSON_iterator::start_object)
      return false;
    // A second parser takes the source text, so that the first one still stands at the opening
    // brace for the walk over the members.
    Common::JSON_parser whole(text);
    whole.next_token();
    object = whole.children_as_string();
    type.clear();
    while (parser.next_token() == JSON_iterator::field_name) {
      const std::string name = parser.current_string();
      const auto value = parser.next_token();
      // The first non-empty string wins: {"type":"simple","type":"dictionary"} gives simple. A
      // value that is no string, as in {"type":5}, leaves type empty, and type_from_name matches
      // no kind to that.
      if (value == JSON_iterator::start_object || value == JSON_iterator::start_array)
        parser.skip_children();
      else if (name == "type" && value == JSON_iterator::value_string && type.empty())
        type = parser.current_string();
    }
    return parser.current_token() == JSON_iterator::end_object;
  } catch (const Common::Exception&) {
    return false;
  }
}

} // namespace

bool Renderer::type_from_name(const std::string& name, Renderer_type& type)
{
  for (const auto& kind : kind_names) {
    if (same_without_case(name, kind.name)) {
      type = kind.type;
      return true;
    }
  }
  return false;
}

Renderer::Renderer(Private_key, Renderer_type type, std::string json) : type_(type), json_(std::move(json)) {}

std::shared_ptr<Renderer> Renderer::create_from_JSON(const std::string& text)
{
  std::string type_name;
  std::string object;
  // Needs no initial value: type_from_name sets it before returning true, and every other outcome
  // returns before it is read.
  Renderer_type type;
  if (!read_object(text, type_name, object) || !type_from_name(type_name, type))
    return nullptr;
  return std::make_shared<Renderer>(Private_key{}, type, std::move(object));
}

std::shared_ptr<Renderer> Renderer::create(Renderer_type type)
{
  // A type outside the table, such as temporal, keeps this empty object; simple becomes
  // {"type":"simple"}.
  std::string json = "{}";
  for (const auto& kind : kind_names)
    if (kind.type == type)
      json = std::string("{\"type\":\"") + kind.name + "\"}";
  return std::make_shared<Renderer>(Private_key{}, type, std::move(json));
}

void Renderer::from_JSON(const std::string& text)
{
  std::string type_name;
  std::string object;
  if (!read_object(text, type_name, object))
    throw Common::Invalid_argument_exception("Invalid JSON. Current token is not a start object",
                                             Common::component_map_renderer);
  // Reached only once the text has been read, so a renderer whose from_JSON throws keeps its
  // former JSON and flag.
  json_ = std::move(object);
  changed_ = true;
}

std::shared_ptr<Renderer> Renderer::clone() const
{
  auto copy = std::make_shared<Renderer>(Private_key{}, type_, json_);
  // The constructor takes no flag, so it is carried over here; otherwise a clone of a changed
  // renderer would lose that state.
  copy->changed_ = changed_;
  return copy;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
