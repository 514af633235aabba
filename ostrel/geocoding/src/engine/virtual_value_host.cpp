// The host state virtual values read, and the host over a list of values.
#include "engine/virtual_value_host.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

bool Virtual_value_host::get_db_geometry(std::shared_ptr<Geometry::Geometry>& out)
{
  // With no record bound this is an ordinary failure, which the values pass on as false.
  return record_ptr_ != nullptr && record_ptr_->get_geometry(out);
}

bool Virtual_value_host::get_db_value(std::uint32_t field, std::wstring& t)
{
  return record_ptr_ != nullptr && record_ptr_->get_value(field, t);
}

const std::wstring* Virtual_value_host::get_db_value_view(std::uint32_t field,
                                                          std::wstring& scratch)
{
  return record_ptr_ != nullptr ? record_ptr_->get_value_view(field, scratch) : nullptr;
}

bool Virtual_value_host::get_input_value(Variant& v)
{
  // The last input set decides: reverse_ selects the point even if a text pointer is still stored.
  // A null text reads as an empty one, so this always succeeds.
  if (reverse_)
    v = Variant(reverse_point_);
  else
    v = Variant(std::wstring(input_text_ != nullptr ? input_text_ : L""));
  return true;
}

bool Virtual_value_host::get_component(const std::string& name, Variant& v)
{
  return properties_ != nullptr && properties_->get_property(name, v);
}

void Virtual_value_host::do_set_input_value(const wchar_t* text, Variant&& value)
{
  input_text_ = text;
  reverse_ = false;
  // get_input_value_ex hands out a reference to input_value_, so a caller may pass that same
  // object back; moving it onto itself could lose its contents.
  if (&value != &input_value_)
    input_value_ = std::move(value);
}

void Virtual_value_host::do_set_reverse_geometry_value(std::shared_ptr<Geometry::Geometry> point)
{
  reverse_ = true;
  // Without this get_input_value_ex would still answer with the value of the previous text search.
  input_value_ = Variant();
  reverse_point_ = std::move(point);
}

// Replaces record and properties together, so values never mix two candidates. The record is
// shared, while the properties are only pointed to and must outlive their use here.
void Virtual_value_host::bind_(std::shared_ptr<Database_record> record, Property_set* properties)
{
  record_ptr_ = std::move(record);
  properties_ = properties;
}

// Unlike do_set_reverse_geometry_value, this leaves input_value_ as it was.
void Virtual_value_host::set_reverse_point_(std::shared_ptr<Geometry::Geometry> point)
{
  reverse_ = true;
  reverse_point_ = std::move(point);
}

Virtual_record_base::~Virtual_record_base()
{
  for (Virtual_value* value : values_)
    delete value;
}

void Virtual_record_base::set_data(std::shared_ptr<Database_record> record,
                                   Property_set* properties)
{
  bind_(std::move(record), properties);
}

bool Virtual_record_base::get_value(std::uint32_t index, Variant& v)
{
  if (index >= values_.size())
    throw std::out_of_range("Field index is out of range");
  return values_[index]->get_value(v);
}

void Virtual_record_base::add_value(Virtual_value* value)
{
  std::unique_ptr<Virtual_value> owned(value);
  values_.push_back(owned.get());
  // The host is set only once the list owns the value. The order of the add_value calls gives the
  // indexes that get_value takes.
  owned.release()->set_host(this);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
