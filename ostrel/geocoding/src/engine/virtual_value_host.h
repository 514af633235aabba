// What virtual values read: the candidate's record, the text or point
// under test and the current component properties. The virtual row, the
// output record of the mapping schema and the candidate formatter are the
// hosts.
#pragma once

#include "engine/database_record.h"
#include "engine/virtual_value.h"
#include "geocoding/property_set.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Virtual_value_host_base {
public:
  virtual ~Virtual_value_host_base() = default;
  virtual bool get_db_geometry(std::shared_ptr<Geometry::Geometry>& out) = 0;
  virtual bool get_db_value(std::uint32_t field, std::wstring& t) = 0;
  // As get_db_value, answering the text where it lies (see
  // Database_record::get_value_view); null when get_db_value would fail.
  virtual const std::wstring* get_db_value_view(std::uint32_t field, std::wstring& scratch)
  {
    return get_db_value(field, scratch) ? &scratch : nullptr;
  }
  virtual bool get_input_value(Variant& v) = 0;
  virtual const Variant& get_input_value_ex() const = 0;
  virtual bool get_component(const std::string& name, Variant& v) = 0;
  virtual Property_set* get_current_properties() const = 0;
  // text is not copied: it must stay valid while values read it.
  virtual void do_set_input_value(const wchar_t* text, Variant&& value) = 0;
  virtual void do_set_reverse_geometry_value(std::shared_ptr<Geometry::Geometry> point) = 0;

protected:
  Virtual_value_host_base() = default;
  Virtual_value_host_base(const Virtual_value_host_base&) = default;
  Virtual_value_host_base& operator=(const Virtual_value_host_base&) = default;
};

class Virtual_value_host : public Virtual_value_host_base {
public:
  bool get_db_geometry(std::shared_ptr<Geometry::Geometry>& out) override;
  bool get_db_value(std::uint32_t field, std::wstring& t) override;
  const std::wstring* get_db_value_view(std::uint32_t field, std::wstring& scratch) override;
  // The reverse point as a geometry after a reverse search was set up,
  // otherwise the text under test (empty when none was given).
  bool get_input_value(Variant& v) override;
  const Variant& get_input_value_ex() const override { return input_value_; }
  bool get_component(const std::string& name, Variant& v) override;
  Property_set* get_current_properties() const override { return properties_; }
  void do_set_input_value(const wchar_t* text, Variant&& value) override;
  void do_set_reverse_geometry_value(std::shared_ptr<Geometry::Geometry> point) override;

protected:
  void bind_(std::shared_ptr<Database_record> record, Property_set* properties);
  void set_reverse_point_(std::shared_ptr<Geometry::Geometry> point);
  const std::shared_ptr<Database_record>& record_() const { return record_ptr_; }

private:
  std::shared_ptr<Database_record> record_ptr_;
  std::shared_ptr<Geometry::Geometry> reverse_point_;
  const wchar_t* input_text_ = nullptr;
  Variant input_value_;
  Property_set* properties_ = nullptr;
  bool reverse_ = false;
};

// A host over a list of values it owns, read by index.
class Virtual_record_base : public Virtual_value_host {
public:
  Virtual_record_base() = default;
  Virtual_record_base(const Virtual_record_base&) = delete;
  Virtual_record_base& operator=(const Virtual_record_base&) = delete;
  ~Virtual_record_base() override;

  void set_data(std::shared_ptr<Database_record> record, Property_set* properties);
  // Throws std::out_of_range "Field index is out of range".
  bool get_value(std::uint32_t index, Variant& v);
  // Takes ownership and becomes the value's host.
  void add_value(Virtual_value* value);
  std::uint32_t values_count() const { return static_cast<std::uint32_t>(values_.size()); }

protected:
  std::vector<Virtual_value*> values_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
