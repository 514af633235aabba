// The schema of one column as every geodatabase layer passes it around: a
// plain value, copied freely. Object-id and GlobalID fields are managed by
// the geodatabase, so giving a field one of those types takes away what a
// caller may not do with it (null it, edit it, and for object ids delete it).
// Default values are always kept in the column's own type, so the layers that
// insert rows never convert them again.
#pragma once

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/row_value.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Xml_reader;
class Xml_writer;

class Field_definition {
public:
  using Geometry_storage = Geodatabase::Geometry_storage;
  enum Nullable { not_nullable = 0, nullable = 1 };

  Field_definition() = default;
  Field_definition(const std::string& name, Value_type type, Nullable nullable, int width);
  Field_definition(const std::string& name, Value_type type, int width);
  Field_definition(const std::string& name, const std::string& alias, Value_type type,
                   Nullable nullable, int width);
  Field_definition(const std::string& name, const std::string& alias, Value_type type, int width);
  // Geometry fields; Bad_xml_exception for a code or text without a known
  // spatial reference.
  Field_definition(const std::string& name, int shape_type, Geometry::Spatial_reference::Code code);
  Field_definition(const std::string& name, int shape_type, const std::string& coordinate_system);
  // Copies share the spatial reference.
  Field_definition(const Field_definition& other) = default;
  Field_definition(Field_definition&& other) = default;
  // An empty alias on the right keeps this field's alias.
  Field_definition& operator=(const Field_definition& other);

  const std::string& get_name() const { return name_; }
  // Remembers the replaced name until clear_change_tracking_.
  void set_name(const std::string& name);
  const std::string& get_alias_name() const { return alias_; }
  void set_alias_name(const std::string& alias) { alias_ = alias; }
  Value_type get_type() const { return type_; }
  void set_type(Value_type type);
  int get_width() const { return width_; }
  void set_width(int width) { width_ = width; }
  bool get_nullable() const { return nullable_; }
  // Id_field_not_nullable_exception for true on an object-id or GlobalID field.
  void set_nullable(bool nullable);
  bool get_editable() const { return editable_; }
  void set_not_editable() { editable_ = false; }
  bool get_deletable() const { return deletable_; }
  void set_not_deletable() { deletable_ = false; }

  const std::string& get_model_name() const { return model_name_; }
  void set_model_name(const std::string& model_name) { model_name_ = model_name; }
  bool get_domain_fixed() const { return domain_fixed_; }
  void set_domain_fixed(bool fixed) { domain_fixed_ = fixed; }

  std::string get_domain() const { return default_domain_; }
  void set_domain(const std::string& domain) { default_domain_ = domain; }
  void remove_domain() { default_domain_.clear(); }

  // A null value when none is set.
  Row_value get_default_value() const;
  // Stored converted to the column's type; nothing changes when the value
  // does not convert exactly.
  void set_default_value(const Row_value& value);
  void remove_default_value() { default_value_ = boost::none; }

  void set_domain_for_subtype(std::int32_t code, const std::string& domain);
  std::string get_domain_for_subtype(std::int32_t code) const;
  void remove_domain_from_subtype(std::int32_t code) { subtype_domains_.erase(code); }
  void set_default_value_for_subtype(std::int32_t code, const Row_value& value);
  Row_value get_default_value_for_subtype(std::int32_t code) const;
  void remove_default_value_from_subtype(std::int32_t code) { subtype_defaults_.erase(code); }
  void remove_subtypes();
  std::vector<std::int32_t> get_subtypes_for_domains() const;

  void set_spatial_reference_code(Geometry::Spatial_reference::Code code);
  // 0 without a spatial reference.
  Geometry::Spatial_reference::Code get_spatial_reference_code() const;
  std::string get_spatial_reference_text() const;
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const;
  std::shared_ptr<Spatial_ref> get_spatial_ref() const { return spatial_ref_; }
  // Replaces the shared reference, for a copy of the field that must not
  // change the original's.
  void set_spatial_ref_(std::shared_ptr<Spatial_ref> spatial_ref)
  {
    spatial_ref_ = std::move(spatial_ref);
  }
  // A new spatial reference read from the "Extent" and "SpatialReference"
  // elements of a table document.
  void read_spatial_ref(Xml_reader& reader);

  // The geometry type code of a geometry field; 0 while unknown.
  int get_shape_type() const { return shape_type_; }
  void set_shape_type(int shape_type) { shape_type_ = shape_type; }
  void alter_geometry_type_(int shape_type) { shape_type_ = shape_type; }
  bool get_has_z() const { return has_z_; }
  void set_has_z(bool has_z) { has_z_ = has_z; }
  bool get_has_m() const { return has_m_; }
  void set_has_m(bool has_m) { has_m_ = has_m; }
  Geometry_storage get_geometry_storage() const { return geometry_storage_; }
  void set_geometry_storage_(Geometry_storage storage) { geometry_storage_ = storage; }

  bool is_renamed_() const { return !prior_name_.empty(); }
  // The name the stored column still has while a rename is pending.
  const std::string& get_original_name_() const;
  void clear_change_tracking_() { prior_name_.clear(); }
  // Takes over what the stored definition says about this column, which was
  // built from the database schema.
  void merge_with_serialized_(const Field_definition& serialized);

  // The field's "GPFieldInfoEx" element; as the root of a document of its
  // own it is "typens:GPFieldInfoEx" with the namespace declarations.
  // Numbers and dates are stored as a number, texts and GUIDs as text;
  // Default_value_not_supported_exception for a default on any other column
  // type.
  void write_(Xml_writer& writer, bool is_root) const;
  // Whether write_ writes this field's element byte for byte as the other's.
  bool writes_as_(const Field_definition& other) const;
  // Into a default-constructed field: members without an element keep
  // their values. Bad_xml_exception for elements out of place.
  void read_(Xml_reader& reader);

  bool operator==(const Field_definition& other) const;
  bool operator!=(const Field_definition& other) const { return !(*this == other); }

private:
  std::string name_;
  std::string prior_name_;
  Value_type type_ = Value_type::null;
  int width_ = 0;
  bool nullable_ = true;
  bool editable_ = true;
  bool deletable_ = true;
  bool domain_fixed_ = false;
  std::string alias_;
  std::string model_name_;
  std::string default_domain_;
  boost::optional<Row_value> default_value_;
  std::map<std::int32_t, std::string> subtype_domains_;
  std::map<std::int32_t, Row_value> subtype_defaults_;
  std::shared_ptr<Spatial_ref> spatial_ref_;
  int shape_type_ = 0;
  bool has_z_ = false;
  bool has_m_ = false;
  Geometry_storage geometry_storage_ = Geometry_storage::compressed_shape;
};

// The value in the column type's own kind: exact whole doubles become
// integers, doubles become floats. Common::Sqlite_mismatch_exception when a
// double does not fit the column, Common::Internal_error_exception for any
// other pair of kinds.
Row_value convert_value_to_type(const Row_value& value, Value_type type);

// Names of the catalog compare without letter case, byte by byte.
bool names_equal(const std::string& first, const std::string& second);

} // namespace Geodatabase
} // namespace Wexo_ostrel
