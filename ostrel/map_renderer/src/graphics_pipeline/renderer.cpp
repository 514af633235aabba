// The renderer base: dispatch from renderer JSON by the object's own "type"
// member, wherever it stands, and the rotation shared by every kind.
#include "map_renderer/renderer.h"

#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/graphics_pipeline/temporal_renderer.h"
#include "map_renderer/graphics_pipeline/unique_value_renderer.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"
#include "common/string_utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_iterator;

// Pairs the "type" text of renderer JSON with its enum value; the exact and the case-blind lookups
// below both search the one table of these.
struct Kind_name {
  const char* name;
  Renderer_type type;
};

// Temporal has no row, so it can be created by enum value but not from JSON: a "type" naming no
// row gives null from the JSON factories and an exception from type_from_string.
constexpr std::array<Kind_name, 4> kind_names{{{"simple", Renderer_type::simple},
                                               {"uniqueValue", Renderer_type::unique_value},
                                               {"classBreaks", Renderer_type::class_breaks},
                                               {"dictionary", Renderer_type::dictionary}}};

bool same_without_case(const std::string& a, const char* b)
{
  // The sizes must be compared first, because std::equal takes its length from `a` alone and would
  // read past the end of a shorter `other`.
  const std::string other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           // The cast keeps bytes above 127 from reaching tolower as negative values, for which
           // its behaviour is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The object's own "type" text, with the parser back on the object's start;
// false when the parser is on no object or the object has no string "type".
bool look_ahead_for_type(Common::JSON_parser& parser, std::string& type)
{
  // A fresh parser stands on no token yet, while a nested caller may already be on the object's
  // start; both end up on the same token here.
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    return false;
  // The scan consumes tokens, so the position is saved here and restored on the way out; the
  // kind's from_JSON then reads the object from its beginning.
  parser.push_position();
  bool found = false;
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    const auto value = parser.next_token();
    // A null member is passed over, even a null "type", so a later "type" in the same object can
    // still be found.
    if (value == JSON_iterator::value_null)
      continue;
    if (name == "type") {
      // The first "type" that is not null settles the answer: a number or an object there ends the
      // search with false, and `type` stays untouched.
      found = value == JSON_iterator::value_string;
      if (found)
        type = parser.current_string();
      break;
    }
    // Steps over a nested object or array whole, so that a "type" inside a symbol, for instance,
    // is not taken for the renderer's own.
    parser.skip_children();
  }
  parser.pop_position();
  return found;
}

std::shared_ptr<Renderer> read_kind(Common::JSON_parser& parser, Renderer_type type)
{
  // The parser must stand on the object's start, where look_ahead_for_type leaves it. Exceptions
  // from from_JSON pass through to the caller.
  auto renderer = Renderer::create(type);
  renderer->from_JSON(parser);
  return renderer;
}

} // namespace

std::shared_ptr<Renderer> Renderer::create(Renderer_type type)
{
  switch (type) {
  case Renderer_type::simple:
    return Simple_renderer::create();
  case Renderer_type::unique_value:
    return Unique_value_renderer::create();
  case Renderer_type::class_breaks:
    return Class_breaks_renderer::create();
  case Renderer_type::dictionary:
    return Dictionary_renderer::create();
  case Renderer_type::temporal:
    return Temporal_renderer::create();
  }
  // Reached only by a value outside the enumerators handled above, such as a number cast to the
  // enum.
  throw Common::Invalid_argument_exception("Invalid renderer type.",
                                           Common::component_map_renderer);
}

std::shared_ptr<Renderer> Renderer::create(Common::JSON_parser& parser)
{
  std::string name;
  if (!look_ahead_for_type(parser, name))
    return nullptr;
  // The match is exact here: "uniqueValue" is found, "uniquevalue" gives null. Null stands for an
  // absent or unknown type only; a known type with a bad body throws from read_kind.
  for (const auto& kind : kind_names)
    if (name == kind.name)
      return read_kind(parser, kind.type);
  return nullptr;
}

std::shared_ptr<Renderer> Renderer::create(const std::string& text)
{
  Common::JSON_parser parser(text);
  return create(parser);
}

std::shared_ptr<Renderer> Renderer::create_from_JSON(const std::string& text)
{
  // The lenient way in: the type matches in any case, and a Common::Exception from parsing or from
  // the renderer's own reading becomes null. Other exceptions still reach the caller.
  try {
    Common::JSON_parser parser(text);
    std::string name;
    Renderer_type type;
    // The order of the two tests matters: `type` has no value until type_from_name returns true,
    // and a false result from either test returns before it is read.
    if (!look_ahead_for_type(parser, name) || !type_from_name(name, type))
      return nullptr;
    return read_kind(parser, type);
  } catch (const Common::Exception&) {
    return nullptr;
  }
}

Renderer_type Renderer::type_from_string(const std::string& name)
{
  for (const auto& kind : kind_names)
    if (name == kind.name)
      return kind.type;
  throw Common::Invalid_argument_exception("Unrecognized renderer type.",
                                           Common::component_map_renderer);
}

// Matches without regard to case, so "SIMPLE" gives simple. `type` is written only on a match.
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

std::shared_ptr<Symbol> Renderer::query_symbol(const std::shared_ptr<Graphic_base>& graphic)
{
  return get_symbol(graphic);
}

bool Renderer::uses_attributes(const Graphic_attributes& attributes) const
{
  return std::any_of(
      attributes.begin(), attributes.end(),
      [this](const Graphic_attributes::value_type& entry) { return uses_attribute(entry.first); });
}

bool Renderer::field_begins_with_(const std::string& field, const std::string& name)
{
  // The attribute name has to match only the start of the field: "ROT" fits the field "ROTATION",
  // while "ROTATION_2" is longer than that field and is refused by the size test.
  return field.size() >= name.size() &&
         Common::String_utils::compare(field, 0, name.size(), name.c_str(), true) == 0;
}

bool Renderer::uses_attribute(const std::string& name) const
{
  return std::any_of(rotation_fields_.begin(), rotation_fields_.end(),
                     [&name](const std::string& field) { return field_begins_with_(field, name); });
}

void Renderer::query_required_fields(std::vector<std::string>& fields) const
{
  // Appends without clearing, so that several sources can fill one list. A field named twice in
  // the expression is added twice.
  fields.insert(fields.end(), rotation_fields_.begin(), rotation_fields_.end());
}

void Renderer::enter_object_(Common::JSON_parser& parser)
{
  // Like the look-ahead, accepts a parser that has not started or one already on the object's
  // start; on return the next token is the first member or the object's end.
  if (parser.current_token() == JSON_iterator::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_iterator::start_object)
    throw Common::Invalid_argument_exception("Invalid JSON. Current token is not a start object",
                                             Common::component_map_renderer);
}

void Renderer::write_rotation_(Common::JSON_string_writer& writer) const
{
  // The type has no meaning without an expression, so neither member is written then, and an
  // arithmetic setting alone does not reach the JSON.
  if (rotation_expression_.empty())
    return;
  writer.add_pair("rotationType",
                  rotation_type_ == Rotation_type::arithmetic ? "arithmetic" : "geographic");
  writer.add_pair("rotationExpression", rotation_expression_);
}

void Renderer::set_rotation_type(const std::string& name)
{
  // Any text other than the exact "arithmetic" selects geographic, unknown names included.
  rotation_type_ = name == "arithmetic" ? Rotation_type::arithmetic : Rotation_type::geographic;
}

void Renderer::set_rotation_expression(const std::string& expression)
{
  // Parsed aside, so that a bad expression leaves the previous one whole.
  std::vector<std::string> fields;
  std::size_t position = 0;
  // Collects the bracketed names from left to right: "[A] + [B]" gives A and B. Text outside the
  // brackets is skipped, and an expression without brackets gives no fields, which later evaluates
  // to no rotation.
  while (position < expression.size()) {
    const auto open = expression.find('[', position);
    if (open == std::string::npos)
      break;
    const auto close = expression.find(']', open);
    if (close == std::string::npos)
      throw Common::Internal_error_exception("There is no closing bracket to match the opening "
                                             "bracket of the renderer rotation expression.",
                                             Common::component_map_renderer);
    std::string name = expression.substr(open + 1, close - open - 1);
    // An opening bracket inside a name means the earlier one was never closed: "[A + [B]" yields
    // the name "A + [B" and is refused.
    if (name.find('[') != std::string::npos)
      throw Common::Internal_error_exception(
          "the renderer rotation expression is missing a closing bracket.",
          Common::component_map_renderer);
    fields.push_back(std::move(name));
    position = close + 1;
  }
  // Nothing is stored until the whole text has passed, so the expression and its field list change
  // together.
  rotation_expression_ = expression;
  rotation_fields_ = std::move(fields);
}

float Renderer::normalised_rotation_(float value) const
{
  // Arithmetic angles run counter-clockwise from east and geographic ones clockwise from north, so
  // 90 minus the value converts one to the other: 30 becomes 60, and 200 becomes -110.
  if (rotation_type_ == Rotation_type::arithmetic)
    value = 90.0f - value;
  double angle = value;
  // Whole turns are removed first, bringing the angle between -180 and 180: for 540, floor(720 /
  // 360) is 2, which leaves -180. The step below then lifts negatives by a full turn, so 540 ends
  // as 180 and -90 as 270.
  if (angle > 180.0)
    angle -= std::floor((angle + 180.0) / 360.0) * 360.0;
  else if (angle <= -180.0)
    angle += std::floor((angle - 180.0) / -360.0) * 360.0;
  if (angle < 0.0 || std::isnan(angle))
    angle += 360.0;
  return static_cast<float>(angle);
}

float Renderer::evaluate_rotation_expression(const std::shared_ptr<Graphic_base>& graphic) const
{
  if (rotation_fields_.empty() || !graphic)
    return 0.0f;
  // The first field of the expression supplies the angle; the operators and further fields take no
  // part in the result.
  const Variant& value = graphic->get_attribute(rotation_fields_.front());
  if (value.is_empty())
    return 0.0f;
  return normalised_rotation_(value.value_as_float());
}

const std::shared_ptr<Symbol>& Renderer::no_row_symbol_()
{
  // The null pointer is static because callers receive a reference, which has to outlive the call.
  static const std::shared_ptr<Symbol> none;
  return none;
}

float Renderer::evaluate_rotation_expression(const Geodatabase::Cursor& cursor) const
{
  if (rotation_fields_.empty())
    return 0.0f;
  // A field the row lacks counts as no rotation, as a graphic's missing
  // attribute does: drawing goes on without it.
  const Geodatabase::Bound_row_value* value = nullptr;
  // The try block covers only the lookup; an exception from converting the value further down is
  // not swallowed.
  try {
    value = &cursor[rotation_fields_.front()];
  } catch (const Common::Exception&) {
    return 0.0f;
  }
  if (value->is_null())
    return 0.0f;
  return normalised_rotation_(static_cast<float>(*value));
}

namespace {

// The string member, or null when it is missing or no string.
const std::string* string_member(const Common::JSON_object& object, const char* name)
{
  if (!object.has_pair(name))
    return nullptr;
  const auto& value = object.get_JSON_value(name);
  if (!value || value->get_value_type() != Common::JSON_value::value_string)
    return nullptr;
  // The pointer leads into the JSON object, so it is good only while that object lives unchanged.
  // The value-type test above is what makes the static_cast valid.
  return &static_cast<const Common::JSON_string&>(*value).get_string();
}

void give_drawing_order(const std::shared_ptr<Symbol>& symbol,
                        const std::shared_ptr<const Symbol_layer_drawing_order>& order, int depth)
{
  // The depth limit ends the recursion even for a composite that contains itself.
  if (!symbol || depth > Cim_rasterizer::max_symbol_depth)
    return;
  // Members receive the order before the composite that holds them, and all of them share the one
  // order object.
  if (const auto* composite = dynamic_cast<const Composite_symbol*>(symbol.get()))
    for (const auto& member : composite->get_symbols())
      give_drawing_order(member, order, depth + 1);
  symbol->set_layer_drawing_order(order);
}

} // namespace

void Renderer::set_symbol_layer_drawing_info(const std::shared_ptr<Common::JSON_object>& info)
{
  if (!info || !info->has_pair("symbolLayers"))
    return;
  const auto& list = info->get_JSON_value("symbolLayers");
  if (!list || list->get_value_type() != Common::JSON_value::value_array)
    return;
  const auto& layers = static_cast<const Common::JSON_array&>(*list);
  auto order = std::make_shared<Symbol_layer_drawing_order>();
  // Numbers count down from the list's length, so earlier entries get higher ones. Skipped entries
  // use none up: of three entries with the second lacking a name, the first gets 3 and the last
  // gets 2.
  auto number = static_cast<std::int32_t>(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const auto& entry = layers.get_JSON_value(i);
    if (!entry || entry->get_value_type() != Common::JSON_value::value_object)
      continue;
    const auto& object = static_cast<const Common::JSON_object&>(*entry);
    const std::string* reference = string_member(object, "symbolReferenceName");
    const std::string* layer = string_member(object, "symbolLayerName");
    if (!reference || !layer)
      continue;
    order->emplace(*reference + *layer, number);
    --number;
  }
  // A list without a usable entry leaves the previous order in place, here and on the symbols.
  if (order->empty())
    return;
  drawing_order_ = order;
  std::list<std::shared_ptr<Symbol>> symbols;
  // Each renderer kind lists its own symbols here; they are the shared objects themselves, so the
  // order set below takes effect on what the renderer draws with.
  query_symbols_(symbols);
  for (const auto& symbol : symbols)
    give_drawing_order(symbol, drawing_order_, 0);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
