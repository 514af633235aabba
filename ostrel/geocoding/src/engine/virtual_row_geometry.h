// How a virtual row finds its candidate's geometry: the bound record's own
// geometry, or the result of a plugin call the mapping schema defines.
#pragma once

#include "engine/virtual_value.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Get_geometry_method {
public:
  virtual ~Get_geometry_method() = default;
  virtual bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) = 0;

protected:
  Get_geometry_method() = default;
  Get_geometry_method(const Get_geometry_method&) = default;
  Get_geometry_method& operator=(const Get_geometry_method&) = default;
};

class Get_geometry_method_base : public Get_geometry_method, public Virtual_value_host_client {
public:
  virtual Get_geometry_method_base* clone() const = 0;
};

template <typename T>
class Get_geometry_method_impl : public Get_geometry_method_base {
public:
  Get_geometry_method_base* clone() const override { return new T(static_cast<const T&>(*this)); }
};

// The host's record geometry; copies keep the host.
class Get_db_geometry_method final : public Get_geometry_method_impl<Get_db_geometry_method> {
public:
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override;
};

// A plugin value that must yield a geometry ("Variant casting issue"
// otherwise). The value belongs to the mapping schema and is shared by all
// copies, so binding one copy binds the value for every copy; copies start
// without a host.
class Get_virtual_geometry_method final
    : public Get_geometry_method_impl<Get_virtual_geometry_method> {
public:
  explicit Get_virtual_geometry_method(Virtual_value_method* method) : method_(method) {}
  Get_virtual_geometry_method(const Get_virtual_geometry_method& other);
  Get_virtual_geometry_method& operator=(const Get_virtual_geometry_method&) = delete;
  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override;
  void set_host(Virtual_value_host_base* host) override;

private:
  Virtual_value_method* method_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
