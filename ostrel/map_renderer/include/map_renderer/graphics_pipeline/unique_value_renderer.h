// Symbols by the values of up to three attribute fields: each info stands for
// one combination of values, kept under the values joined with the field
// delimiter. Floating-point values are compared as numbers, within the
// precision the two values are written with. A choice for a graphic is
// remembered on the graphic until its attributes or the renderer change.
#pragma once

#include "map_renderer/graphics_pipeline/joined_key_table.h"
#include "map_renderer/renderer.h"

#include <map>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// Appends the parts of the text between occurrences of the delimiter; an
// empty delimiter gives the whole text as one part.
void split_string(const std::string& text, const std::string& delimiter,
                  std::vector<std::string>& parts);

struct Unique_value_info {
  std::vector<std::string> values;
  std::shared_ptr<Symbol> symbol;
  std::string description;
  std::string label;

  // Pairwise over the info's values; floating-point values compare as
  // numbers. An info with more values than given never matches.
  bool is_match(const std::vector<Variant>& values) const;
};

class Unique_value_renderer final : public Renderer {
  struct Private_key {};

public:
  static std::shared_ptr<Unique_value_renderer> create();

  explicit Unique_value_renderer(Private_key);
  Unique_value_renderer(const Unique_value_renderer& other);
  Unique_value_renderer& operator=(const Unique_value_renderer& other);

  // The reading is all or nothing: on an error the renderer is unchanged.
  void from_JSON(const std::string& text) override;
  void from_JSON(Common::JSON_parser& parser) override;
  std::string to_JSON() const override;
  std::shared_ptr<Renderer> clone() const override;

  std::shared_ptr<Symbol> get_symbol(const std::shared_ptr<Graphic_base>& graphic) const override;
  Geometry::Envelope_2D get_symbol_envelope() const override;
  // A field the row lacks gives the default symbol; a null value is the
  // text "<Null>", and GUID, date, blob and geometry values choose as the
  // graphic form does (by their text, a date by its number, the last two as
  // "<Null>"), so choosing never throws.
  const std::shared_ptr<Symbol>&
  get_symbol(const Geodatabase::Cursor& cursor,
             const std::unordered_set<std::string>& fields) const override;
  bool uses_attributes(const Graphic_attributes&) const override { return true; }
  bool uses_attribute(const std::string& name) const override;
  void query_required_fields(std::vector<std::string>& fields) const override;
  void get_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) const override;
  void query_symbols_(std::list<std::shared_ptr<Symbol>>& symbols) override;

  const std::vector<std::string>& attribute_fields() const { return fields_; }
  void set_attribute_fields(const std::vector<std::string>& fields);
  const std::string& field_delimiter() const { return delimiter_; }
  // Stored infos keep the keys they were added under.
  void set_field_delimiter(const std::string& delimiter);
  const std::shared_ptr<Symbol>& default_symbol() const { return default_symbol_; }
  // Shared, not cloned; an empty pointer is ignored.
  void set_default_symbol(const std::shared_ptr<Symbol>& symbol);
  const std::string& default_label() const { return default_label_; }
  void set_default_label(const std::string& label) { default_label_ = label; }

  // A present key keeps the info added first.
  void add_unique_value_info(const Unique_value_info& info);
  void replace_unique_value_info(const Unique_value_info& info) { add_unique_value_info(info); }
  void remove_unique_value_infos(const std::vector<std::string>& values);
  void set_unique_value_infos(const std::vector<Unique_value_info>& infos);
  // Copies in key order, each with a clone of its symbol.
  void get_unique_value_infos(std::vector<Unique_value_info>& infos) const;
  // The infos themselves in key order, symbols shared, for readers that
  // copy only what they keep (the public lookup clones only its match).
  const std::map<std::string, Unique_value_info>& unique_value_infos() const { return infos_; }

private:
  std::string join_(const std::vector<std::string>& values) const;
  const std::shared_ptr<Symbol>& choose_(const std::vector<Variant>& values,
                                         bool has_floating_point) const;
  // The infos by key, for the lookup of joined texts.
  void reindex_();
  // A present key keeps the info added first.
  void add_info_(Unique_value_info&& info);
  // A fresh stamp, after any change of what the choice depends on: the
  // fields, the delimiter, the infos and the default symbol.
  void restamp_();

  // A graphic's memo holds the stamp above the info's place in index_,
  // all ones in the place for the default symbol.
  static constexpr int memo_place_bits = 24;
  static constexpr std::uint64_t memo_place_mask = (std::uint64_t{1} << memo_place_bits) - 1;

  std::shared_ptr<Symbol> default_symbol_;
  std::string default_label_;
  std::string delimiter_ = ",";
  std::vector<std::string> fields_;
  std::map<std::string, Unique_value_info> infos_;
  Joined_key_table index_;
  std::uint64_t stamp_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
