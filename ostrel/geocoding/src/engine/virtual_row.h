// The record through which the parser sees one candidate: one data field
// per field of the reference data and a way to its geometry. The row is the
// host of every value in its fields and geometry method.
#pragma once

#include "engine/database_record.h"
#include "engine/virtual_row_fields.h"
#include "engine/virtual_row_geometry.h"
#include "engine/virtual_value_host.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Virtual_row {
public:
  virtual ~Virtual_row() = default;
  virtual std::uint32_t get_data_fields_count() const = 0;
  virtual Data_field_base* get_data_field(std::uint32_t index) const = 0;
  virtual void set_data(std::shared_ptr<Database_record> record, Property_set* properties) = 0;
  virtual bool get_geometry2(std::shared_ptr<Geometry::Geometry>& out) = 0;
  virtual void set_reverse_geometry(std::shared_ptr<Geometry::Geometry> point) = 0;

protected:
  Virtual_row() = default;
  Virtual_row(const Virtual_row&) = default;
  Virtual_row& operator=(const Virtual_row&) = default;
};

class Virtual_row_impl final : public Virtual_row,
                               public Database_record,
                               public Virtual_value_host {
public:
  Virtual_row_impl() = default;
  Virtual_row_impl(const Virtual_row_impl&) = delete;
  Virtual_row_impl& operator=(const Virtual_row_impl&) = delete;
  ~Virtual_row_impl() override;

  // Takes ownership and binds the field to this row.
  void add_data_field(Data_field_base* field);
  // Takes ownership, binds the method and deletes the one it replaces.
  void set_get_geometry_method(Get_geometry_method_base* method);

  std::uint32_t get_data_fields_count() const override;
  // Throws std::out_of_range "Field index is out of range".
  Data_field_base* get_data_field(std::uint32_t index) const override;
  void set_data(std::shared_ptr<Database_record> record, Property_set* properties) override;
  bool get_geometry2(std::shared_ptr<Geometry::Geometry>& out) override;
  // Leaves the input value as it is.
  void set_reverse_geometry(std::shared_ptr<Geometry::Geometry> point) override;

  // 0 without a bound record.
  std::uint32_t get_id() override;
  bool get_value(std::uint32_t field, std::wstring& text) override;
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override;

private:
  std::vector<Data_field_base*> fields_;
  Get_geometry_method_base* geometry_method_ = nullptr;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
