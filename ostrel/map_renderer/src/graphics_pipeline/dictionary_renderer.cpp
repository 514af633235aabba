// The dictionary renderer: symbols built per graphic under the class-wide
// mutex, and the renderer's JSON.
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_writer.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

using Common::JSON_iterator;

std::mutex Dictionary_renderer::ms_mutex;

std::shared_ptr<Dictionary_renderer> Dictionary_renderer::create()
{
  return std::make_shared<Dictionary_renderer>(Private_key{}, nullptr, std::string());
}

Dictionary_renderer::Dictionary_renderer(Private_key,
                                         std::shared_ptr<Dictionary_adapter> dictionary,
                                         std::string field)
    : Renderer(Renderer_type::dictionary), dictionary_(std::move(dictionary)),
      field_(std::move(field))
{
}

Dictionary_renderer::Dictionary_renderer(const Dictionary_renderer& other)
    : Renderer(other), Label_visibility_control(other),
      symbol_scale_factor_(other.symbol_scale_factor_), description_(other.description_),
      dictionary_(other.dictionary_), unattached_type_(other.unattached_type_), field_(other.field_)
{
}

Dictionary_renderer& Dictionary_renderer::operator=(const Dictionary_renderer& other)
{
  if (this != &other) {
    field_ = other.field_;
    description_ = other.description_;
    dictionary_ = other.dictionary_;
    unattached_type_ = other.unattached_type_;
    symbol_scale_factor_ = other.symbol_scale_factor_;
  }
  return *this;
}

std::shared_ptr<Renderer> Dictionary_renderer::clone() const
{
  return std::make_shared<Dictionary_renderer>(*this);
}

std::string Dictionary_renderer::dictionary_type() const
{
  return dictionary_ ? dictionary_->name() : std::string();
}

bool Dictionary_renderer::uses_attribute(const std::string& name) const
{
  return field_begins_with_(field_, name) || Renderer::uses_attribute(name);
}

std::shared_ptr<Symbol>
Dictionary_renderer::get_symbol(const std::shared_ptr<Graphic_base>& graphic) const
{
  if (!dictionary_ || !graphic)
    return nullptr;
  if (!field_.empty()) {
    const auto& attributes = graphic->get_attributes_const_ref();
    if (attributes.find(field_) == attributes.end())
      return nullptr;
  }
  auto symbol = CIM_symbol::create(CIM_symbol::multi_part);
  std::lock_guard<std::mutex> lock(ms_mutex);
  Dictionary_adapter::Attributes attributes;
  for (const auto& entry : graphic->get_attributes_const_ref())
    attributes.emplace(entry.first, entry.second.any_value());
  dictionary_->construct_cim_symbol(attributes, symbol, symbol_scale_factor_);
  graphic->set_symbol(symbol);
  return symbol;
}

void Dictionary_renderer::from_JSON(const std::string& text)
{
  Common::JSON_parser parser(text);
  from_JSON(parser);
}

void Dictionary_renderer::from_JSON(Common::JSON_parser& parser)
{
  enter_object_(parser);
  // Read aside and taken over only when the whole object was read.
  Dictionary_renderer read(*this);
  while (parser.next_token() == JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    const auto token = parser.next_token();
    if (token == JSON_iterator::value_null)
      continue;
    if (name == "type") {
      parser.skip_children();
    } else if (name == "description") {
      read.description_ = parser.current_string();
    } else if (name == "dictionaryType") {
      const std::string type = parser.current_string();
      const auto dictionary = Cim_rule_engine::Symbol_dictionary::get_instance_by_name(type, "");
      std::shared_ptr<Dictionary_adapter> adapter;
      if (dictionary && Dictionary_adapter::is_compatible_dictionary(dictionary)) {
        adapter = Dictionary_adapter::create(dictionary);
        if (!adapter)
          throw Common::Invalid_argument_exception(
              "Invalid JSON. dictionaryRenderer failed to create dictionary",
              Common::component_map_renderer);
      }
      read.unattached_type_ = adapter ? std::string() : type;
      read.dictionary_ = std::move(adapter);
    } else if (name == "field") {
      read.field_ = parser.current_string();
    } else if (name == "symbolScaleFactor") {
      read.symbol_scale_factor_ = parser.current_double_value();
    } else if (name == "labelsVisible") {
      read.set_labels_visible(token != JSON_iterator::value_false);
    } else if (name == "minLabelScale") {
      read.set_min_label_scale(parser.current_double_value());
    } else if (name == "maxLabelScale") {
      read.set_max_label_scale(parser.current_double_value());
    } else {
      parser.skip_children();
    }
  }
  if (parser.current_token() != JSON_iterator::end_object)
    throw Common::Invalid_argument_exception("Invalid JSON. The renderer object is not closed",
                                             Common::component_map_renderer);
  *this = read;
  Label_visibility_control::operator=(read);
}

std::string Dictionary_renderer::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  writer.add_pair("type", "dictionary");
  if (!description_.empty())
    writer.add_pair("description", description_);
  const std::string type = dictionary_ ? dictionary_type() : unattached_type_;
  if (!type.empty())
    writer.add_pair("dictionaryType", type);
  if (!field_.empty())
    writer.add_pair("field", field_);
  if (!std::isnan(symbol_scale_factor_))
    writer.add_pair("symbolScaleFactor", symbol_scale_factor_);
  writer.add_pair("labelsVisible", labels_visible());
  if (!std::isnan(min_label_scale()))
    writer.add_pair("minLabelScale", min_label_scale());
  if (!std::isnan(max_label_scale()))
    writer.add_pair("maxLabelScale", max_label_scale());
  writer.end_object();
  return writer.get_JSON_string();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
