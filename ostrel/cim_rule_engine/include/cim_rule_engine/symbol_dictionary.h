// The military symbol dictionaries: a rule engine per dictionary name,
// registered by whoever brings one, and the dictionaries opened under those
// names. A dictionary answers, for the attributes of one symbol (its
// identifier and modifiers), the symbol's geometry type and its pieces,
// each with its layered-symbol JSON and, for the first piece, the label
// definitions. A dictionary's SQLite file also answers the attributes of
// a symbol by name and the searches over its symbols. Dictionary names
// come from service JSON, so a name is only ever a name: anything that
// could steer the file path is refused.
#pragma once

#include "cim_rule_engine/dictionary_data_provider.h"
#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine/rule_symbol.h"

#include "geometry/geometry.h"
#include "geometry/multi_point.h"

#include <boost/any.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// Attribute name to value, as graphics carry them.
using Symbol_attributes = std::map<std::string, boost::any>;

// Symbol name to piece, main piece first.
using Symbol_pieces = std::vector<std::pair<std::string, std::shared_ptr<Cim_rule_symbol>>>;

// The coordinate system control points and display geometries are given
// in: a well-known id (0 or less when it has none) and the reference's text.
struct Spatial_reference_id {
  int wkid = 0;
  std::string text;
};

// The rules of one symbology standard over its dictionary database.
//
// Control points are what a message gives of a symbol's place (a unit's
// position, the corners of an area, the turns of a route); the display
// geometry is what is drawn. An engine stamps the geometries and the
// control points it returns with the integer kind of the conversion
// between them, as the integer value of the vertex attribute
// enum_texture_3d (semantics 7), ordinate 0, of vertex 0: callers compare
// those integers to tell whether a symbol's conversion has changed.
// The conversions are const and may run on several threads at once.
class Rule_engine {
public:
  virtual ~Rule_engine() = default;
  // False when the database cannot be read as this engine's dictionary.
  virtual bool open(const std::string& database_path) = 0;
  virtual std::string version() const = 0;
  virtual Geometry::Geometry::Geometry_type
  geometry_type(const Symbol_attributes& attributes) const = 0;
  virtual Symbol_pieces construct_cim_symbol(const Symbol_attributes& attributes) const = 0;
  // Empty when the engine cannot draw the symbol from those points; an
  // engine without conversions answers empty for every symbol.
  virtual std::shared_ptr<Geometry::Geometry>
  derived_geometry(const Symbol_attributes& attributes, const Geometry::Multi_point& control_points,
                   const Spatial_reference_id& sr) const;
  virtual std::shared_ptr<Geometry::Multi_point>
  control_points(const Symbol_attributes& attributes, const Geometry::Geometry& geometry,
                 const Spatial_reference_id& sr) const;
};

using Rule_engine_factory = std::function<std::shared_ptr<Rule_engine>()>;

class Symbol_dictionary {
  struct Private_key {};

public:
  // The columns of a symbol's row, by their stored numbers.
  enum Database_field { Name = 0, Key = 1, Category = 2, Class = 3, Tags = 4 };

  // The dictionary open under exactly this name (the path is then not
  // used), else a new one from the SQLite file name + ".dat" in the path
  // (in the folder of that name inside the runtime's symbol dictionary
  // folder when the path is empty) with the rule engine registered under
  // the name in lower case. Empty when the name is refused (empty, or
  // holding "/", "\", ".." or NUL), names no registered engine, the path
  // holds NUL, or the file is missing, is no database or the engine
  // refuses it; nothing is opened for a refused name. A dictionary stays
  // open while it is held.
  static std::shared_ptr<Symbol_dictionary> get_instance_by_name(const std::string& name,
                                                                 const std::string& path);
  // Replaces the factory of a name registered before.
  static void register_rule_engine(const std::string& name, Rule_engine_factory factory);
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
  std::string version() const { return engine_->version(); }
  const std::string& dictionary_database_path() const { return database_path_; }
  // The reader of the dictionary's file, shared with its searches.
  const std::shared_ptr<Dictionary_data_provider>& data_provider() const { return provider_; }

  // Point 513, polyline 25607 or polygon 27656.
  Geometry::Geometry::Geometry_type
  symbol_attributes_to_geometry_type(const Symbol_attributes& attributes) const
  {
    return engine_->geometry_type(attributes);
  }
  Symbol_pieces construct_cim_symbol(const Symbol_attributes& attributes) const
  {
    return engine_->construct_cim_symbol(attributes);
  }
  std::shared_ptr<Geometry::Geometry> derived_geometry(const Symbol_attributes& attributes,
                                                       const Geometry::Multi_point& control_points,
                                                       const Spatial_reference_id& sr) const
  {
    return engine_->derived_geometry(attributes, control_points, sr);
  }
  std::shared_ptr<Geometry::Multi_point> control_points(const Symbol_attributes& attributes,
                                                        const Geometry::Geometry& geometry,
                                                        const Spatial_reference_id& sr) const
  {
    return engine_->control_points(attributes, geometry, sr);
  }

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

private:
  // The symbols table's column of a field; null for Class (another
  // table's) and for values of no known field.
  static const char* item_column_(Database_field field);

  std::string name_;
  std::string database_path_;
  std::shared_ptr<Rule_engine> engine_;
  std::shared_ptr<Dictionary_data_provider> provider_;
};

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
