// The virtual row: its fields, its geometry and its record binding.
#include "engine/virtual_row.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

Virtual_row_impl::~Virtual_row_impl()
{
  for (Data_field_base* field : fields_)
    delete field;
  delete geometry_method_;
}

void Virtual_row_impl::add_data_field(Data_field_base* field)
{
  std::unique_ptr<Data_field_base> owned(field);
  field->set_host(this);
  fields_.push_back(field);
  owned.release();
}

void Virtual_row_impl::set_get_geometry_method(Get_geometry_method_base* method)
{
  if (method != geometry_method_)
    delete geometry_method_;
  geometry_method_ = method;
  if (method != nullptr)
    method->set_host(this);
}

std::uint32_t Virtual_row_impl::get_data_fields_count() const
{
  return static_cast<std::uint32_t>(fields_.size());
}

Data_field_base* Virtual_row_impl::get_data_field(std::uint32_t index) const
{
  if (index >= fields_.size())
    throw std::out_of_range("Field index is out of range");
  return fields_[index];
}

void Virtual_row_impl::set_data(std::shared_ptr<Database_record> record, Property_set* properties)
{
  bind_(std::move(record), properties);
}

bool Virtual_row_impl::get_geometry2(std::shared_ptr<Geometry::Geometry>& out)
{
  return geometry_method_ != nullptr && geometry_method_->get_geometry(out);
}

void Virtual_row_impl::set_reverse_geometry(std::shared_ptr<Geometry::Geometry> point)
{
  set_reverse_point_(std::move(point));
}

std::uint32_t Virtual_row_impl::get_id()
{
  return record_() != nullptr ? record_()->get_id() : 0;
}

bool Virtual_row_impl::get_value(std::uint32_t field, std::wstring& text)
{
  return get_data_field(field)->get_text(text);
}

bool Virtual_row_impl::get_geometry(std::shared_ptr<Geometry::Geometry>& out)
{
  return get_geometry2(out);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
