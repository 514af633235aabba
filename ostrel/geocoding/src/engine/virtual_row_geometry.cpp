// The two ways a virtual row finds its candidate's geometry.
#include "engine/virtual_row_geometry.h"

#include "engine/virtual_value_host.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

bool Get_db_geometry_method::get_geometry(std::shared_ptr<Geometry::Geometry>& out)
{
  return get_host() != nullptr && get_host()->get_db_geometry(out);
}

Get_virtual_geometry_method::Get_virtual_geometry_method(const Get_virtual_geometry_method& other)
    : Get_geometry_method_impl<Get_virtual_geometry_method>(other), method_(other.method_)
{
  // The base copy brings the other object's host along, so it is dropped here. The qualified call
  // clears this copy only and leaves the binding of the shared value alone.
  Virtual_value_host_client::set_host(nullptr);
}

bool Get_virtual_geometry_method::get_geometry(std::shared_ptr<Geometry::Geometry>& out)
{
  if (method_ == nullptr)
    return false;
  Variant v;
  if (!method_->get_value(v))
    return false;
  // Since the plugin value reports success even with a fallback, a fallback of 0 or an empty text
  // ends here as an exception, not as false.
  if (v.type() != Variant_type::geometry)
    throw std::runtime_error("Variant casting issue");
  out = v.get_geometry();
  return true;
}

void Get_virtual_geometry_method::set_host(Virtual_value_host_base* host)
{
  // A null host detaches this copy alone; the shared value keeps its host.
  if (method_ != nullptr && host != nullptr)
    method_->set_host(host);
  Virtual_value_host_client::set_host(host);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
