// The schema of one column as every geodatabase layer passes it around: a
// plain value, copied freely. Object-id and GlobalID fields are managed by
// the geodatabase, so giving a field one of those types takes away what a
// caller may not do with it (null it, edit it, and for object ids delete it).
#pragma once

#include "geodatabase/gdb_utility.h"
#include "geodatabase/row_value.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Field_definition {
public:
  using Geometry_storage = Geodatabase::Geometry_storage;

  Field_definition() = default;
  Field_definition(const std::string& name, Value_type type, int width);

  const std::string& get_name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  Value_type get_type() const { return type_; }
  void set_type(Value_type type);
  int get_width() const { return width_; }
  void set_width(int width) { width_ = width; }
  bool get_nullable() const { return nullable_; }
  void set_nullable(bool nullable) { nullable_ = nullable; }
  bool get_editable() const { return editable_; }
  bool get_deletable() const { return deletable_; }

  // The geometry type code of a geometry field; 0 while unknown.
  int get_shape_type() const { return shape_type_; }
  void set_shape_type(int shape_type) { shape_type_ = shape_type; }
  Geometry_storage get_geometry_storage() const { return geometry_storage_; }
  void set_geometry_storage_(Geometry_storage storage) { geometry_storage_ = storage; }

private:
  std::string name_;
  Value_type type_ = Value_type::null;
  int width_ = 0;
  bool nullable_ = true;
  bool editable_ = true;
  bool deletable_ = true;
  int shape_type_ = 0;
  Geometry_storage geometry_storage_ = Geometry_storage::compressed_shape;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
