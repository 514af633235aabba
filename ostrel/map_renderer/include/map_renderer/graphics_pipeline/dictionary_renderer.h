// The renderer of military symbols: each graphic's symbol is built from
// its attributes through a dictionary adapter, as a multi-part CIM symbol
// made for that graphic and also given to it as its own symbol. Point
// symbols are scaled by the renderer's factor; the label switch and scale
// range say where the graphics layer shows the symbols' labels. One mutex
// for all dictionary renderers serialises the building, and with it every
// use of the adapters' caches.
#pragma once

#include "map_renderer/graphics_pipeline/dictionary_adapter.h"
#include "map_renderer/label_visibility_control.h"
#include "map_renderer/renderer.h"

#include <memory>
#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Dictionary_renderer final : public Renderer, public Label_visibility_control {
  struct Private_key {};

public:
  static std::shared_ptr<Dictionary_renderer> create();

  Dictionary_renderer(Private_key, std::shared_ptr<Dictionary_adapter> dictionary,
                      std::string field);
  Dictionary_renderer(const Dictionary_renderer& other);
  // The field, description, adapter (or the name read without one) and
  // scale factor; the target's rotation and label visibility stay.
  Dictionary_renderer& operator=(const Dictionary_renderer& other);

  const std::shared_ptr<Dictionary_adapter>& dictionary() const { return dictionary_; }
  // Also forgets a name read without a dictionary: the caller chose.
  void set_dictionary(const std::shared_ptr<Dictionary_adapter>& dictionary)
  {
    dictionary_ = dictionary;
    unattached_type_.clear();
  }
  // The adapter's dictionary name; empty without one.
  std::string dictionary_type() const;
  const std::string& description() const { return description_; }
  void set_description(const std::string& description) { description_ = description; }
  const std::string& value_attribute_field_name() const { return field_; }
  void set_value_attribute_field_name(const std::string& field) { field_ = field; }
  double symbol_scale_factor() const { return symbol_scale_factor_; }
  void set_symbol_scale_factor(double factor) { symbol_scale_factor_ = factor; }

  // "dictionaryType" names an open dictionary or one in the runtime's
  // symbol dictionary folder; a name that matches none (or could be a
  // path) leaves the renderer without one, the name kept for writing. The
  // reading is all or nothing.
  void from_JSON(const std::string& text) override;
  void from_JSON(Common::JSON_parser& parser) override;
  // With or without an adapter, so that a renderer read from a document
  // or service whose dictionary is not open here is written back as it
  // was read: "dictionaryType" is the adapter's name, else the name read.
  std::string to_JSON() const override;
  std::shared_ptr<Renderer> clone() const override;

  // Empty without adapter, graphic or (when a field is set) the graphic's
  // attribute of that exact name; otherwise a new symbol, also set as the
  // graphic's. Rule-engine errors pass through with the mutex released.
  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>& graphic) const override;
  // The reach of symbols built per graphic is not known beforehand.
  Geometry::Envelope_2D get_symbol_envelope() const override { return {0, 0, 0, 0}; }
  // Rows are not drawn by this kind: always the empty symbol.
  const std::shared_ptr<Symbol>& get_symbol(const Geodatabase::Cursor&,
                                            const std::unordered_set<std::string>&) const override
  {
    return no_row_symbol_();
  }
  bool uses_attributes(const Graphic_attributes&) const override { return true; }
  // The field begins with the name, ignoring case; else the rotation's.
  bool uses_attribute(const std::string& name) const override;
  void get_symbols_(std::list<std::shared_ptr<Symbol>>&) const override {}
  void query_symbols_(std::list<std::shared_ptr<Symbol>>&) override {}

  static std::mutex ms_mutex;

private:
  double symbol_scale_factor_ = 1.0;
  std::string description_;
  std::shared_ptr<Dictionary_adapter> dictionary_;
  // The "dictionaryType" read when no adapter could be attached for it.
  std::string unattached_type_;
  std::string field_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
