// Dictionary symbols as multi-part CIM symbols: pieces imported once and
// cached with their label layers, label texts as per-graphic overrides.
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"

#include "map_renderer/graphics_pipeline/symbol_draw_helper_dictionary.h"

#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/quorin_placement.h"
#include "cim_rasterizer/text_layer.h"
#include "hal/image_argb_32.h"
#include "map_renderer/spatial_reference.h"
#include "platform/system_log.h"

#include <cctype>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace cim = Cim_rasterizer;
namespace rule = Cim_rule_engine;

namespace {

// Unit separators cannot occur in names the rule engines make.
std::string piece_key(const std::string& name, const rule::Cim_rule_symbol& piece)
{
  // The cached symbol holds its label layers, so the same name with other labels needs an entry of
  // its own: name "A" with labels "1" and "2" gives "A", "1" and "2" joined by separators. Label
  // texts stay out of the key because they travel as overrides.
  std::string key = name;
  for (const auto& label : piece.labels()) {
    key += '\x1f';
    key += label.label_id;
  }
  return key;
}

std::shared_ptr<Geometry::Spatial_reference>
core_reference(const std::shared_ptr<Spatial_reference>& sr)
{
  return sr ? sr->geometry_reference() : nullptr;
}

} // namespace

std::shared_ptr<Dictionary_adapter> Dictionary_adapter::create(const std::string& dictionary_type,
                                                               const std::string& path)
{
  // The adapter is made before the dictionary is looked up because its constructor completes the
  // path that the lookup uses. If no dictionary is found, the adapter is dropped and the caller
  // gets null.
  auto adapter = std::make_shared<Dictionary_adapter>(Private_key{}, path);
  auto dictionary =
      rule::Symbol_dictionary::get_instance_by_name(dictionary_type, adapter->dictionary_path_);
  if (!dictionary)
    return nullptr;
  adapter->init_(dictionary);
  return adapter;
}

std::shared_ptr<Dictionary_adapter>
Dictionary_adapter::create(const std::shared_ptr<rule::Symbol_dictionary>& dictionary)
{
  // The dictionary must not be null: its path is read at once.
  auto adapter =
      std::make_shared<Dictionary_adapter>(Private_key{}, dictionary->dictionary_database_path());
  adapter->init_(dictionary);
  return adapter;
}

void Dictionary_adapter::register_rule_engine(const std::string& name,
                                              rule::Rule_engine_factory factory)
{
  rule::Symbol_dictionary::register_rule_engine(name, std::move(factory));
}

bool Dictionary_adapter::is_compatible_dictionary(
    const std::shared_ptr<rule::Symbol_dictionary>& dictionary)
{
  if (!dictionary)
    return false;
  // The dictionary's name is first mapped to the name of its rule engine, and that is what must be
  // among the available engines.
  const std::string name = rule::Symbol_dictionary::rule_engine_name(dictionary->name());
  for (const auto& engine : rule::Symbol_dictionary::get_available_rule_engines())
    if (engine == name)
      return true;
  return false;
}

Dictionary_adapter::Dictionary_adapter(Private_key, const std::string& path)
    : dictionary_path_(path)
{
  // Callers can append file names directly: "a/b" becomes "a/b/", and a path already ending in
  // either kind of slash stays as it is. An empty path stays empty, since a lone slash would turn
  // it into the root directory.
  if (!dictionary_path_.empty() && dictionary_path_.back() != '/' &&
      dictionary_path_.back() != '\\')
    dictionary_path_ += '/';
}

std::string Dictionary_adapter::name() const
{
  return dictionary_ ? dictionary_->name() : std::string();
}

std::string Dictionary_adapter::version() const
{
  return dictionary_ ? dictionary_->version() : std::string();
}

Geometry::Geometry::Geometry_type
Dictionary_adapter::symbol_attributes_to_geometry_type(const Attributes& attributes) const
{
  return dictionary_->symbol_attributes_to_geometry_type(attributes);
}

std::shared_ptr<rule::Dictionary_search> Dictionary_adapter::create_search() const
{
  return dictionary_ ? dictionary_->create_search() : nullptr;
}

bool Dictionary_adapter::get_symbol_attribute(const std::string& symbol_name,
                                              rule::Symbol_dictionary::Database_field field,
                                              std::string& value) const
{
  // Cleared first, so that without a dictionary the caller does not go on with an old value.
  value.clear();
  return dictionary_ && dictionary_->get_symbol_attribute(symbol_name, field, value);
}

bool Dictionary_adapter::get_symbol_attributes(
    const std::string& symbol_name,
    const std::vector<rule::Symbol_dictionary::Database_field>& fields,
    std::vector<std::string>& values) const
{
  values.clear();
  return dictionary_ && dictionary_->get_symbol_attributes(symbol_name, fields, values);
}

void Dictionary_adapter::set_cache_capacity(std::size_t symbols, std::size_t label_layers)
{
  // Both caches are replaced, not resized, so everything cached so far is imported again on next
  // use. Symbols already handed out live on through their shared pointers.
  symbol_cache_ = Lru_cache<std::string, std::shared_ptr<cim::Symbol>>(symbols);
  label_layer_cache_ = Lru_cache<std::int32_t, std::shared_ptr<cim::Symbol_layer>>(label_layers);
}

// Reads leading white space, an optional sign and digits, and ignores whatever follows: " -12ab"
// gives -12. On false, value is left untouched.
bool Dictionary_adapter::parse_label_id(const std::string& id, std::int32_t& value)
{
  std::size_t i = 0;
  while (i < id.size() && std::isspace(static_cast<unsigned char>(id[i])))
    ++i;
  bool negative = false;
  if (i < id.size() && (id[i] == '+' || id[i] == '-'))
    negative = id[i++] == '-';
  const std::size_t first_digit = i;
  long long number = 0;
  for (; i < id.size() && std::isdigit(static_cast<unsigned char>(id[i])); ++i) {
    number = number * 10 + (id[i] - '0');
    // One more than the 32-bit maximum may pass here, because 2147483648 is valid after a minus
    // sign. Testing after each digit also stops a long row of digits before it can overflow
    // number.
    if (number > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
      return false;
  }
  // Catches an empty id, a lone sign and text such as "abc", which would otherwise all read as 0.
  if (i == first_digit)
    return false;
  if (negative)
    number = -number;
  // Only 2147483648 without a minus sign is still out of range at this point.
  if (number > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

// Makes the one layer that stands for a label. A text symbol with a single text layer gives that
// layer itself; one with several gives a group around them. Null comes back when there is no
// symbol, it has no layers, or its single layer is not a text layer.
std::shared_ptr<cim::Symbol_layer> Dictionary_adapter::build_label_layer_(
    const std::string& label_id, const std::shared_ptr<cim::Symbol>& text_symbol,
    const std::string& expression, const std::shared_ptr<cim::Text_placement>& placement)
{
  const unsigned count = text_symbol ? text_symbol->get_layer_count() : 0;
  if (count == 0)
    return nullptr;
  if (count == 1) {
    auto layer = text_symbol->get_layer(0);
    auto* text = dynamic_cast<cim::Text_layer*>(layer.get());
    if (!text)
      return nullptr;
    // The layer is changed in place. That affects no other label, because add_label_layers_
    // imports a new text symbol for each layer it builds.
    text->m_text_placement = placement;
    text->m_text = expression;
    text->m_identifier = label_id;
    return layer;
  }
  auto group = std::make_shared<cim::Group_layer>();
  // Placement and identifier go on the group, so its layers are placed and addressed as one label.
  group->m_text_placement = placement;
  for (unsigned i = 0; i < count; ++i)
    group->add_layer(text_symbol->get_layer(i));
  group->set_identifier(label_id);
  return group;
}

// Layers are cached by label number across all pieces. The first label seen with a number settles
// the layer; later ones get that same layer and their JSON is not read, so a number must mean the
// same label everywhere.
void Dictionary_adapter::add_label_layers_(cim::Symbol& symbol, const rule::Cim_rule_symbol& piece)
{
  for (const auto& label : piece.labels()) {
    std::int32_t id = 0;
    // A label without a number has no key that keeps it apart from others.
    if (!parse_label_id(label.label_id, id))
      continue;
    // A found entry may hold null, which records that this label could not be built before; it is
    // skipped without another import.
    if (const auto* cached = label_layer_cache_.find(id)) {
      if (*cached)
        symbol.add_layer(*cached);
      continue;
    }
    const auto text_symbol = cim::import_symbol_from_JSON(label.symbol_json);
    const auto placement = cim::import_quorin_text_placement_from_JSON(label.placement_json);
    std::shared_ptr<cim::Symbol_layer> layer;
    if (text_symbol && placement)
      layer = build_label_layer_(label.label_id, text_symbol, label.expression, placement);
    if (layer)
      symbol.add_layer(layer);
    // Inserted even when null, so that a label that fails is parsed once and not for every piece
    // that carries it.
    label_layer_cache_.insert(id, layer);
  }
}

// Gives the piece's symbol with its label layers, importing it only on a cache miss. Null means
// the import failed, now or earlier.
std::shared_ptr<cim::Symbol> Dictionary_adapter::piece_symbol_(const std::string& name,
                                                               const rule::Cim_rule_symbol& piece)
{
  const std::string key = piece_key(name, piece);
  // A cached null is returned as it is, so a failed piece is logged when it is imported and not
  // again on each hit.
  if (const auto* cached = symbol_cache_.find(key))
    return *cached;
  auto symbol = cim::import_symbol_from_JSON(piece.main_symbol_str());
  symbol_cache_.insert(key, symbol);
  if (!symbol) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Dictionary_renderer::construct_cim_symbol_ FAILED to create_ SymbolX for "
                        "id= %s, Inserted NULL",
                        name.c_str());
    return nullptr;
  }
  // The cache already holds this same object, so the layers added here are there for later hits
  // too. They are added on a miss only; adding them on a hit would double the labels.
  add_label_layers_(*symbol, piece);
  return symbol;
}

// Appends one part to target for each piece the dictionary makes from the attributes. A piece that
// is null or cannot be imported is left out and the rest still go in. The adapter's dictionary and
// target must both be set.
bool Dictionary_adapter::construct_cim_symbol(const Attributes& attributes,
                                              const std::shared_ptr<CIM_symbol>& target,
                                              double scale_factor)
{
  const auto type = dictionary_->symbol_attributes_to_geometry_type(attributes);
  const auto pieces = dictionary_->construct_cim_symbol(attributes);
  for (const auto& entry : pieces) {
    if (!entry.second)
      continue;
    const auto symbol = piece_symbol_(entry.first, *entry.second);
    if (!symbol)
      continue;
    // The symbol from the cache is shared by every graphic that uses the piece, so this graphic's
    // label texts must not be written into it. They go into overrides made anew for each part and
    // tied to the layers by label id.
    auto overrides = std::make_shared<cim::Overrides>();
    for (const auto& label : entry.second->labels())
      overrides->add(label.label_id, -1,
                     std::make_unique<cim::Property_val<std::string>>(label.text));
    CIM_symbol::Symbol_part part;
    // A piece "A" from a dictionary named "D" gets the part id "A_D".
    part.id = entry.first + "_" + dictionary_->name();
    part.symbol = symbol;
    part.overrides = std::move(overrides);
    // Only point symbols take the caller's scale factor; parts of other geometry types keep the
    // part's default values.
    if (type == Geometry::Geometry::enum_point) {
      part.unscaled = 0;
      part.scale_factor = static_cast<float>(scale_factor);
    }
    target->append_symbol_part(part);
  }
  return true;
}

std::shared_ptr<Geometry::Geometry> Dictionary_adapter::get_derived_geometry_from_control_points(
    const Attributes& attributes, const std::shared_ptr<Geometry::Multi_point>& control_points,
    const std::shared_ptr<Spatial_reference>& sr) const
{
  // Without a dictionary or any control point there is nothing to derive from, and the caller gets
  // null. The spatial reference may be null and is then passed on as null.
  if (!dictionary_ || !control_points || control_points->is_empty())
    return nullptr;
  return dictionary_->get_derived_geometry_from_control_points(attributes, control_points,
                                                               core_reference(sr));
}

std::shared_ptr<Geometry::Geometry> Dictionary_adapter::get_derived_geometry_from_control_points(
    const Cim_rule_engine::Symbol_attribute_view& attributes,
    const std::shared_ptr<Geometry::Multi_point>& control_points,
    const std::shared_ptr<Spatial_reference>& sr) const
{
  if (!dictionary_ || !control_points || control_points->is_empty())
    return nullptr;
  return dictionary_->get_derived_geometry_from_control_points(attributes, control_points,
                                                               core_reference(sr));
}

std::shared_ptr<Geometry::Multi_point> Dictionary_adapter::get_control_points_from_geometry(
    const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& geometry,
    const std::shared_ptr<Spatial_reference>& sr) const
{
  // The reverse direction, from a geometry back to its control points, with the same null result
  // for missing or empty input.
  if (!dictionary_ || !geometry || geometry->is_empty())
    return nullptr;
  return dictionary_->get_control_points_from_geometry(attributes, geometry, core_reference(sr));
}

std::shared_ptr<HAL::Image_ARGB_32>
Dictionary_adapter::get_symbol_image(const Attributes& attributes, int width, int height)
{
  // The helper is made on the first image and kept for later ones.
  if (!draw_helper_)
    draw_helper_ = std::make_shared<Symbol_draw_helper_dictionary>();
  const auto type = dictionary_->symbol_attributes_to_geometry_type(attributes);
  auto symbol = CIM_symbol::create(CIM_symbol::multi_part);
  // Pieces come through the same caches as for drawing on the map, at scale 1; the wanted width
  // and height go to the helper instead.
  construct_cim_symbol(attributes, symbol, 1.0);
  return draw_helper_->create_image(type, symbol, width, height);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
