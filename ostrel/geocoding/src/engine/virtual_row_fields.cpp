// Field texts and scores of the virtual row's data fields.
#include "engine/virtual_row_fields.h"

#include "engine/virtual_value_host.h"

namespace Wexo_ostrel {
namespace Geocoding {

Scored_field_method::Scored_field_method(const Virtual_value_method* method)
    : method_(method != nullptr ? static_cast<Virtual_value_method*>(method->clone()) : nullptr)
{
}

Scored_field_method::Scored_field_method(const Scored_field_method& other)
    : Scored_field_method(other.method_)
{
}

Scored_field_method::~Scored_field_method()
{
  delete method_;
}

void Scored_field_method::set_host(Virtual_value_host_base* host)
{
  if (method_ != nullptr)
    method_->set_host(host);
}

bool Scored_field_method::score(Virtual_value_host_base* host, const wchar_t* text, Variant&& value,
                                double& out)
{
  if (method_ == nullptr)
    return false;
  if (host != nullptr)
    host->do_set_input_value(text, std::move(value));
  Variant v;
  const bool ok = method_->get_value(v);
  if (ok)
    out = static_cast<double>(v);
  return ok;
}

Real_field::Real_field(std::string name, std::uint32_t index, const Virtual_value_method* method)
    : Data_field_impl<Real_field>(std::move(name)), index_(index), method_(method)
{
}

bool Real_field::get_text(std::wstring& t)
{
  return get_host() != nullptr && get_host()->get_db_value(index_, t);
}

bool Real_field::score(const wchar_t* text, Variant&& value, double& out)
{
  return method_.score(get_host(), text, std::move(value), out);
}

void Real_field::set_host(Virtual_value_host_base* host)
{
  method_.set_host(host);
  Data_field_base::set_host(host);
}

Virtual_field::Virtual_field(std::string name, const Virtual_value_method* method)
    : Data_field_impl<Virtual_field>(std::move(name)), method_(method)
{
}

bool Virtual_field::get_text(std::wstring& t)
{
  t.clear();
  Virtual_value_host_base* host = get_host();
  if (host == nullptr || name_ref_().empty())
    return true;
  Property_set* properties = host->get_current_properties();
  Variant v;
  if (properties != nullptr && properties->get_property(name_ref_(), v))
    t = static_cast<std::wstring>(v);
  return true;
}

bool Virtual_field::score(const wchar_t* text, Variant&& value, double& out)
{
  return method_.score(get_host(), text, std::move(value), out);
}

void Virtual_field::set_host(Virtual_value_host_base* host)
{
  method_.set_host(host);
  Data_field_base::set_host(host);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
