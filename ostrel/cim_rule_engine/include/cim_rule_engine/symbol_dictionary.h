// The military symbol dictionaries: a rule engine per dictionary name,
// registered by whoever brings one, and the dictionaries opened under those
// names, one per name in the process. A dictionary turns the attributes of
// one symbol (its identifier and modifiers) into the symbol's pieces: the
// rule engine names the dictionary keys of its layers and its label ids,
// the dictionary reads each piece's layered-symbol JSON and, for the first
// piece, the label definitions with their texts filled from the
// attributes. It also answers a symbol's attributes by name, converts
// control points through its engine and makes searches over its file.
// Dictionary names come from service JSON, so a name is only ever a name:
// anything that could steer the file path is refused.
//
// Threading: each dictionary has one recursive lock (its reader's), held by
// every operation here and by every statement its searches run, so one
// dictionary serves renderers, message processors and searches on any
// thread. The registries have a lock of their own.
#pragma once

#include "cim_rule_engine/dictionary_data_provider.h"
#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine/rule_engine.h"
#include "cim_rule_engine/rule_symbol.h"

#include "geometry/geometry.h"
#include "geometry/multi_point.h"
#include "geometry/spatial_reference.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// Symbol key to piece, main piece first.
using Symbol_pieces = std::vector<std::pair<std::string, std::shared_ptr<Cim_rule_symbol>>>;

class Symbol_dictionary {
  struct Private_key {};

public:
  // The columns of a symbol's row, by their stored numbers.
  // Other values, which callers may hold, name no column.
  enum Database_field : int { Name = 0, Key = 1, Category = 2, Class = 3, Tags = 4 };

  // A piece of a label expression: text to copy, or the name of an
  // attribute whose value goes in its place.
  struct Expression_part {
    std::string text;
    bool is_attribute = false;
  };

  // The dictionary open under exactly this name (the path is then not
  // used), else a new one from the file path + name + ".dat" (no separator
  // added; the runtime's symbol dictionary folder + "/" + name + "/" + name
  // + ".dat" when the path is empty) with the rule engine registered under
  // the name in lower case. Empty when the name is refused (empty, or
  // holding "/", "\", ".." or NUL), names no registered engine, the path
  // holds NUL, or the file is missing or no database; nothing is opened
  // for a refused name and nothing is kept of a failure. A dictionary
  // stays open while it is held.
  static std::shared_ptr<Symbol_dictionary> get_instance_by_name(const std::string& name,
                                                                 const std::string& path);
  // Replaces the factory of a name registered before.
  static void register_rule_engine(const std::string& name, Rule_engine_factory factory);
  // Every name registered, once, in the order of first registration.
  static std::vector<std::string> get_available_rule_engines();
  // Whether the name may stand for a dictionary file name.
  static bool is_acceptable_name(const std::string& name);
  // The rule engine a dictionary name asks for: the name with ASCII
  // letters in lower case.
  static std::string rule_engine_name(const std::string& dictionary_name);

  Symbol_dictionary(Private_key, std::string name, std::string database_path,
                    std::shared_ptr<Rule_engine> engine,
                    std::shared_ptr<Dictionary_data_provider> provider);

  const std::string& name() const { return name_; }
  // The file's version ("0000000000" when it has none).
  std::string version() const;
  const std::string& dictionary_database_path() const { return database_path_; }
  const std::shared_ptr<Rule_engine>& rule_engine() const { return engine_; }
  // The reader of the dictionary's file, shared with its engine and
  // searches.
  const std::shared_ptr<Dictionary_data_provider>& data_provider() const { return provider_; }

  // Point 513, polyline 25607 or polygon 27656.
  Geometry::Geometry::Geometry_type
  symbol_attributes_to_geometry_type(const Symbol_attributes& attributes) const;
  // The engine's conversions (see Rule_engine), under the dictionary's lock.
  std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Symbol_attributes& attributes,
      const std::shared_ptr<Geometry::Geometry>& control_points,
      const std::shared_ptr<Geometry::Spatial_reference>& sr) const;
  std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Symbol_attribute_view& attributes,
      const std::shared_ptr<Geometry::Geometry>& control_points,
      const std::shared_ptr<Geometry::Spatial_reference>& sr) const;
  std::shared_ptr<Geometry::Multi_point>
  get_control_points_from_geometry(const Symbol_attributes& attributes,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   const std::shared_ptr<Geometry::Spatial_reference>& sr) const;

  // One piece per key the engine names, in its order, with the key's JSON
  // (empty when the file has none); the first piece carries the labels,
  // each with its text symbol, expression, placement and the expression
  // with the attributes' values put in. A label whose rule cannot be read
  // is left out. An attribute value of a type with no text form raises
  // Common::Conversion_failed_exception.
  Symbol_pieces construct_cim_symbol(const Symbol_attributes& attributes) const;

  // One column of the symbol's row (the class's name for Class); false
  // and an empty value when the symbol has no row, the value is empty or
  // the file cannot answer.
  bool get_symbol_attribute(const std::string& symbol_name, Database_field field,
                            std::string& value) const;
  // Several columns of the symbol's row in one read, in the order of the
  // fields (Class joins the class's name; a class without a row gives no
  // row at all). False and an empty output without fields, with a field
  // of no known kind, when the symbol has no row or the file cannot
  // answer.
  bool get_symbol_attributes(const std::string& symbol_name,
                             const std::vector<Database_field>& fields,
                             std::vector<std::string>& values) const;
  // A new search over the dictionary's symbols.
  std::shared_ptr<Dictionary_search> create_search() const;

  // The parts of a label expression: "[name]" is an attribute, the rest is
  // copied; an unclosed "[" ends the parts with the text "*ERROR*".
  static std::vector<Expression_part> parse_expression(const std::string& expression);
  // The parts with the attributes' values (names matched ignoring ASCII
  // case); empty when attributes were asked for, none was there and what
  // is left holds no letter or digit.
  static std::string use_expression_parts(const std::vector<Expression_part>& parts,
                                          const Symbol_attributes& attributes);

private:
  // The tests reach the private steps through it.
  friend class Symbol_dictionary_test_access;

  // The symbols table's column of a field; null for Class (another
  // table's) and for values of no known field.
  static const char* item_column_(Database_field field);
  // The CONTENT of the item whose Key (or ID) is the value; empty without.
  std::string json_name_to_json_(const std::string& value, bool by_key) const;
  // The JSON of the item whose Key is the name, cached.
  const std::string& symbol_json_(const std::string& name) const;
  // The output emptied, then the JSON of each key the engine names, in
  // its order, leaving out the keys the file has no JSON for.
  void symbol_attributes_to_jsons_(const Symbol_attributes& attributes,
                                   std::vector<std::string>& jsons) const;
  // Text symbol JSON, expression and placement JSON of a label rule,
  // cached; empty when the rule cannot be read.
  const std::vector<std::string>& label_id_to_tuple_(const std::string& label_id) const;
  std::string process_text_(const std::string& label_id, const std::string& expression,
                            const Symbol_attributes& attributes) const;

  std::string name_;
  std::string database_path_;
  std::shared_ptr<Rule_engine> engine_;
  std::shared_ptr<Dictionary_data_provider> provider_;
  // Texts read from the read-only file, so they never go stale; each keeps
  // at most 65,536 entries and is emptied when full.
  mutable std::map<std::string, std::string> symbol_json_cache_;
  mutable std::map<std::string, std::vector<std::string>> label_tuple_cache_;
  mutable std::map<std::string, std::vector<Expression_part>> expression_cache_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
