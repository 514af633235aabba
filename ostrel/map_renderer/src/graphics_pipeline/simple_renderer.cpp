// The simple renderer: its JSON form and its one symbol.
#include "map_renderer/graphics_pipeline/simple_renderer.h"

#include "map_renderer/symbol.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Common::JSON_iterator;

template <typename Kind>
bool assign_as(Symbol& target, const Symbol& source)
{
  // The pointer casts give null for another kind, so a mismatch returns false with the target
  // untouched and the next kind can be tried.
  auto* to = dynamic_cast<Kind*>(&target);
  const auto* from = dynamic_cast<const Kind*>(&source);
  if (!to || !from)
    return false;
  *to = *from;
  return true;
}

// Assigns the source into the target object when both are one simple kind.
bool assign_in_place(Symbol& target, const Symbol& source)
{
  return target.symbol_type() == source.symbol_type() &&
         (assign_as<Simple_marker_symbol>(target, source) ||
          assign_as<Simple_line_symbol>(target, source) ||
          assign_as<Simple_fill_symbol>(target, source));
}

} // namespace

std::shared_ptr<Simple_renderer> Simple_renderer::create()
{
  // The null symbol makes the constructor supply a default marker symbol.
  return std::make_shared<Simple_renderer>(Private_key{}, nullptr);
}

std::shared_ptr<Simple_renderer> Simple_renderer::create_without_symbol()
{
  // The constructor reads null as a request for the default marker, so a renderer with no symbol
  // has to be emptied afterwards.
  auto renderer = create();
  renderer->symbol_.reset();
  return renderer;
}

// A given symbol is cloned, so later changes to the caller's object do not reach this renderer;
// set_symbol, by contrast, shares it.
Simple_renderer::Simple_renderer(Private_key, const std::shared_ptr<Symbol>& symbol)
    : Renderer(Renderer_type::simple),
      symbol_(symbol ? symbol->clone() : std::shared_ptr<Symbol>(Simple_marker_symbol::create()))
{
}

// The copy gets its own clone of the symbol, and a missing symbol stays missing.
Simple_renderer::Simple_renderer(const Simple_renderer& other)
    : Renderer(other), description_(other.description_), label_(other.label_),
      symbol_(other.symbol_ ? other.symbol_->clone() : nullptr)
{
}

Simple_renderer& Simple_renderer::operator=(const Simple_renderer& other)
{
  if (this == &other)
    return *this;
  description_ = other.description_;
  label_ = other.label_;
  if (!symbol_)
    return *this;
  // When both symbols are of one simple kind, the existing object takes the new values, and
  // whoever got it from get_symbol sees the change. Otherwise a clone replaces the pointer, and
  // they keep the old object.
  if (!other.symbol_)
    symbol_.reset();
  else if (!assign_in_place(*symbol_, *other.symbol_))
    symbol_ = other.symbol_->clone();
  return *this;
}

void Simple_renderer::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

// Members that are absent or null keep their present values: {"label": "x"} changes the label
// alone. On success the parser is left on the object's end.
void Simple_renderer::from_JSON(Common::JSON_parser& parser)
{
  enter_object_(parser);

  // Read into a copy and taken over only when the whole object was read,
  // so that a bad member leaves this renderer as it was.
  std::string description = description_;
  std::string label = label_;
  std::shared_ptr<Symbol> symbol = symbol_;
  Rotation_type rotation_type = this->rotation_type();
  std::string rotation_expression = this->rotation_expression();
  // Remembers whether the JSON gave an expression, so that the present one is not parsed again for
  // nothing.
  bool rotation_read = false;

  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    if (parser.next_token() == JSON_iterator::value_null)
      continue;
    if (name == "symbol") {
      // A null result throws while only locals have changed, so the renderer keeps its old symbol.
      symbol = Symbol_2D::create(parser);
      if (!symbol)
        throw Common::Invalid_argument_exception(
            "Invalid JSON. simpleRenderer failed to create symbol", Common::component_map_renderer);
    } else if (name == "label") {
      label = parser.current_string();
    } else if (name == "description") {
      description = parser.current_string();
    } else if (name == "rotationType") {
      rotation_type = parser.current_string() == "arithmetic" ? Rotation_type::arithmetic
                                                              : Rotation_type::geographic;
    } else if (name == "rotationExpression") {
      rotation_expression = parser.current_string();
      rotation_read = true;
    } else {
      // Unknown members, and "type" too, are passed over with their contents; otherwise a nested
      // field name would be read as one of this object's.
      parser.skip_children();
    }
  }
  // The loop stops at any token that is not a field name, so this tells a complete object from one
  // cut short.
  if (parser.current_token() != JSON_iterator::end_object)
    throw Common::Invalid_argument_exception("Invalid JSON. The renderer object is not closed",
                                             Common::component_map_renderer);

  // The one step that can still fail comes first.
  if (rotation_read)
    set_rotation_expression(rotation_expression);
  set_rotation_type(rotation_type);
  description_ = std::move(description);
  label_ = std::move(label);
  // The pointer is replaced rather than the object assigned into, so earlier holders of the old
  // symbol do not see the new one.
  symbol_ = std::move(symbol);
}

std::string Simple_renderer::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "simple");
  if (symbol_) {
    // The text is fetched before the field name is written, so an empty result cannot leave a name
    // without a value.
    const std::string symbol = symbol_->to_JSON();
    if (!symbol.empty()) {
      writer.add_field_name("symbol");
      writer.add_JSON(symbol);
    }
  }
  if (!label_.empty())
    writer.add_pair("label", label_);
  if (!description_.empty())
    writer.add_pair("description", description_);
  write_rotation_(writer);
  writer.end_object();
  return writer.get_JSON_string();
}

// Goes through the copy constructor, so the clone has a symbol of its own.
std::shared_ptr<Renderer> Simple_renderer::clone() const
{
  return std::make_shared<Simple_renderer>(*this);
}

std::shared_ptr<Symbol> Simple_renderer::get_symbol(const std::shared_ptr<Graphic_base>&) const
{
  // The graphic plays no part: each one gets the same shared symbol, not a copy, or null when
  // there is none.
  return symbol_;
}

Geometry::Envelope_2D Simple_renderer::get_symbol_envelope() const
{
  if (!symbol_) {
    Geometry::Envelope_2D empty;
    empty.set_empty();
    return empty;
  }
  return symbol_->get_inflate_envelope();
}

void Simple_renderer::get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const
{
  if (symbol_)
    symbols.push_back(symbol_);
}

// Hands out the live symbol, through which the base class sets the layer drawing order. The list
// is added to, not cleared.
void Simple_renderer::query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols)
{
  if (symbol_)
    symbols.push_back(symbol_);
}

void Simple_renderer::set_symbol(const std::shared_ptr<Symbol>& symbol)
{
  // Null is ignored, so this cannot remove a symbol.
  if (symbol)
    symbol_ = symbol;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
