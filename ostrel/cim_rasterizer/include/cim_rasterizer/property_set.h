// A small bag of typed values addressed by integer keys, tagged with the
// kind of set it is. Geometric effects, marker and text placements and
// alignments are property sets rather than classes with fields, so that
// the JSON reader and writer and the drawing code can all address their
// members through one set of definition tables (property_set_def.h).
//
// A set owns its values; it is not copyable, since a copy is either deep
// (clone, copy_to) or a mistake. Readers check the kind of the stored value
// and answer the neutral value (false, 0, 0.0, zero colour, empty) for an
// absent key or a key stored as another kind; the latter is a caller's
// error and asserts in debug builds. Integer and colour share one kind.
// A set is used by one thread at a time.
#pragma once

#include "cim_rasterizer/property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Property_set_type = std::int32_t;

class Property_set {
public:
  Property_set();
  virtual ~Property_set();
  Property_set(const Property_set&) = delete;
  Property_set& operator=(const Property_set&) = delete;

  // A new empty set of the same class.
  virtual std::unique_ptr<Property_set> create_instance() const;

  Property_set_type get_type() const { return type_; }
  void set_type(Property_set_type type) { type_ = type; }
  const std::string& get_name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }

  const Property* get_(int key) const;
  bool get_as_boolean(int key) const;
  int get_as_integer(int key) const;
  int get_as_color(int key) const;
  double get_as_double(int key) const;
  Color_RGBA get_as_RGBA(int key) const;
  std::string get_as_string(int key) const;
  std::vector<double> get_as_double_array(int key) const;
  std::shared_ptr<Marker> get_as_marker(int key) const;
  std::shared_ptr<Symbol> get_as_symbol(int key) const;
  std::shared_ptr<Pattern> get_as_pattern(int key) const;
  std::shared_ptr<Marker_placement> get_as_marker_placement(int key) const;

  std::size_t get_property_count() const { return properties_.size(); }
  // Pairs in the order their keys were first stored.
  std::pair<int, const Property*> get_property(std::size_t index) const;

  void set_as_boolean(int key, bool value);
  void set_as_integer(int key, int value);
  void set_as_color(int key, int value);
  void set_as_double(int key, double value);
  void set_as_RGBA(int key, Color_RGBA value);
  void set_as_string(int key, std::string value);
  void set_as_double_array(int key, std::vector<double> value);
  // References share the object given.
  void set_as_marker(int key, std::shared_ptr<Marker> value);
  void set_as_symbol(int key, std::shared_ptr<Symbol> value);
  void set_as_pattern(int key, std::shared_ptr<Pattern> value);
  void set_as_marker_placement(int key, std::shared_ptr<Marker_placement> value);

  // Stores the value under the key; an existing pair keeps its position
  // and its old value is freed.
  void add_(int key, std::unique_ptr<Property> value);
  // Room for count pairs, for readers that know how many may come.
  void reserve(std::size_t count);

  // Gives other this set's type, name and a copy of each of its values;
  // keys that only other holds stay.
  void copy_to(Property_set& other) const;
  // A deep copy of the same class.
  std::unique_ptr<Property_set> clone() const;
  // Whether other has the same type and the same keys with the same values:
  // numbers bit for bit, references to the very same objects. Two such
  // sets read alike through every accessor; the name is not compared.
  bool has_same_values(const Property_set& other) const;

private:
  template <class T>
  const T* value_(int key) const;
  template <class T>
  std::shared_ptr<T> object_(int key) const;

  Property_set_type type_ = -1;
  std::vector<std::pair<int, std::unique_ptr<Property>>> properties_;
  std::string name_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
