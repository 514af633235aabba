// The bridge between the map's symbols and a military symbol dictionary:
// for the attributes of one symbol the dictionary's rule engine answers
// its pieces as layered-symbol JSON with label definitions, and the adapter
// turns them into the parts of a multi-part CIM symbol. Imported pieces and
// built label layers are cached (least recently used first out) so that
// JSON is read once per piece; per graphic only the label texts differ,
// and they travel as overrides. The adapter has no lock: callers serialise
// construct_cim_symbol and get_symbol_image (the dictionary renderer does
// so with its class-wide mutex).
#pragma once

#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include "cim_rule_engine/symbol_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Wexo_ostrel {
namespace HAL {
class Image_ARGB_32;
}
namespace Cim_rasterizer {
class Symbol_layer;
class Text_placement;
} // namespace Cim_rasterizer
namespace Map_renderer {

class Spatial_reference;
class Symbol_draw_helper_dictionary;

// A map of bounded size that forgets the entry used least recently.
template <class Key, class Value>
class Lru_cache {
public:
  explicit Lru_cache(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

  // Null when absent; a hit becomes the most recent entry.
  const Value* find(const Key& key)
  {
    const auto found = index_.find(key);
    if (found == index_.end())
      return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->second;
  }
  void insert(const Key& key, Value value)
  {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(value);
      entries_.splice(entries_.begin(), entries_, found->second);
      return;
    }
    entries_.emplace_front(key, std::move(value));
    index_[key] = entries_.begin();
    if (entries_.size() > capacity_) {
      index_.erase(entries_.back().first);
      entries_.pop_back();
    }
  }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

private:
  std::size_t capacity_;
  std::list<std::pair<Key, Value>> entries_;
  std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator> index_;
};

class Dictionary_adapter {
  struct Private_key {};

public:
  using Attributes = Cim_rule_engine::Symbol_attributes;
  static constexpr std::size_t default_cache_capacity = 4096;

  // The dictionary of that name in the folder (the runtime's symbol
  // dictionary folder when empty); empty when none can be had, also for a
  // name that could name a path or that no rule engine serves.
  static std::shared_ptr<Dictionary_adapter> create(const std::string& dictionary_type,
                                                    const std::string& path);
  // Over a dictionary already open; it must not be empty.
  static std::shared_ptr<Dictionary_adapter>
  create(const std::shared_ptr<Cim_rule_engine::Symbol_dictionary>& dictionary);
  static void register_rule_engine(const std::string& name,
                                   Cim_rule_engine::Rule_engine_factory factory);
  // The dictionary's name in lower case (ASCII letters only) is exactly a
  // registered rule engine's name.
  static bool
  is_compatible_dictionary(const std::shared_ptr<Cim_rule_engine::Symbol_dictionary>& dictionary);

  Dictionary_adapter(Private_key, const std::string& path);

  const std::string& dictionary_path() const { return dictionary_path_; }
  const std::shared_ptr<Cim_rule_engine::Symbol_dictionary>& dictionary() const
  {
    return dictionary_;
  }
  // Empty without a dictionary.
  std::string name() const;
  std::string version() const;
  Geometry::Geometry::Geometry_type
  symbol_attributes_to_geometry_type(const Attributes& attributes) const;

  // A new search over the dictionary's symbols; empty without a dictionary.
  std::shared_ptr<Cim_rule_engine::Dictionary_search> create_search() const;
  // One column of the named symbol's row; false and an empty value
  // without a dictionary, a row or a value, or when the dictionary's file
  // cannot answer.
  bool get_symbol_attribute(const std::string& symbol_name,
                            Cim_rule_engine::Symbol_dictionary::Database_field field,
                            std::string& value) const;
  // Several columns of the named symbol's row, in the order of the fields;
  // false and an empty output without a dictionary, fields or a row.
  bool get_symbol_attributes(
      const std::string& symbol_name,
      const std::vector<Cim_rule_engine::Symbol_dictionary::Database_field>& fields,
      std::vector<std::string>& values) const;

  // Appends the symbol's parts to the multi-part target: each piece's
  // cached layered symbol (with the layers of its own labels), overrides
  // carrying the label texts, and for point symbols the scale factor.
  // Pieces whose JSON does not read are logged once and skipped. Always
  // true; errors of the rule engine and the target pass through.
  bool construct_cim_symbol(const Attributes& attributes, const std::shared_ptr<CIM_symbol>& target,
                            double scale_factor);
  // The symbol drawn into an image of the size; empty for sizes outside 10
  // to 10000 and for symbols of no point, line or polygon type.
  std::shared_ptr<HAL::Image_ARGB_32> get_symbol_image(const Attributes& attributes, int width,
                                                       int height);

  // The rule engine's display geometry for the symbol's control points
  // and the control points of a display geometry, in the spatial
  // reference (which may be null); each stamped with the conversion kind
  // (see Cim_rule_engine::Rule_engine). Empty without a dictionary, for an
  // empty input or when the engine has no answer. These take no cache and
  // may run on several threads at once.
  std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Attributes& attributes, const std::shared_ptr<Geometry::Multi_point>& control_points,
      const std::shared_ptr<Spatial_reference>& sr) const;
  // The same with the attributes read through a view (see
  // Cim_rule_engine::Symbol_attribute_view).
  std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Cim_rule_engine::Symbol_attribute_view& attributes,
      const std::shared_ptr<Geometry::Multi_point>& control_points,
      const std::shared_ptr<Spatial_reference>& sr) const;
  std::shared_ptr<Geometry::Multi_point>
  get_control_points_from_geometry(const Attributes& attributes,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   const std::shared_ptr<Spatial_reference>& sr) const;

  // Sizes are bounded; the defaults suit a whole symbology in use.
  void set_cache_capacity(std::size_t symbols, std::size_t label_layers);
  std::size_t symbol_cache_size() const { return symbol_cache_.size(); }
  std::size_t label_layer_cache_size() const { return label_layer_cache_.size(); }

  // The label's layer: a single text layer itself, or a group of a text
  // symbol's several layers; empty for a symbol without layers or with a
  // single layer that is no text.
  static std::shared_ptr<Cim_rasterizer::Symbol_layer>
  build_label_layer_(const std::string& label_id,
                     const std::shared_ptr<Cim_rasterizer::Symbol>& text_symbol,
                     const std::string& expression,
                     const std::shared_ptr<Cim_rasterizer::Text_placement>& placement);
  // The label id's number: blanks, an optional sign and decimal digits,
  // anything after them ignored; false without digits or out of range.
  static bool parse_label_id(const std::string& id, std::int32_t& value);

private:
  void init_(const std::shared_ptr<Cim_rule_engine::Symbol_dictionary>& dictionary)
  {
    dictionary_ = dictionary;
  }
  std::shared_ptr<Cim_rasterizer::Symbol>
  piece_symbol_(const std::string& name, const Cim_rule_engine::Cim_rule_symbol& piece);
  void add_label_layers_(Cim_rasterizer::Symbol& symbol,
                         const Cim_rule_engine::Cim_rule_symbol& piece);

  std::string dictionary_path_;
  std::shared_ptr<Cim_rule_engine::Symbol_dictionary> dictionary_;
  std::shared_ptr<Symbol_draw_helper_dictionary> draw_helper_;
  // Keyed by the piece's name and its label ids: a piece gets the layers
  // of the labels it comes with, whichever graphic asked first.
  Lru_cache<std::string, std::shared_ptr<Cim_rasterizer::Symbol>> symbol_cache_{
      default_cache_capacity};
  Lru_cache<std::int32_t, std::shared_ptr<Cim_rasterizer::Symbol_layer>> label_layer_cache_{
      default_cache_capacity};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
