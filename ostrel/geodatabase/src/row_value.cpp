// Row values: construction by kind, the typed reads, equality and order.
// A read never widens or narrows: the kind asked for is the kind held.
// Text order folds letter case through the C library's current locale
// table, the one std::locale::global installs for every named locale; a
// table lookup per byte keeps sorting as cheap as strcasecmp.
#include "geodatabase/row_value.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include "geometry/spatial_reference_precision_descriptor.h"

#include <cctype>
#include <cstring>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

} // namespace

void Row_value::set_scalar_kind_(Value_type type)
{
  std::memset(&scalar_, 0, sizeof scalar_);
  type_ = type;
}

void Row_value::release_payloads_()
{
  text_.clear();
  blob_.clear();
  geometry_.reset();
  spatial_reference_.reset();
}

Row_value::Row_value(short value)
{
  *this = value;
}

Row_value::Row_value(int value)
{
  *this = value;
}

Row_value::Row_value(long long value)
{
  *this = value;
}

Row_value::Row_value(const boost::uuids::uuid& value)
{
  *this = value;
}

Row_value::Row_value(float value)
{
  *this = value;
}

Row_value::Row_value(double value)
{
  *this = value;
}

Row_value::Row_value(const Common::Date_time& value)
{
  *this = value;
}

Row_value::Row_value(const std::string& value) : text_(value)
{
  set_scalar_kind_(Value_type::text);
}

Row_value::Row_value(const char* value) : text_(value)
{
  set_scalar_kind_(Value_type::text);
}

Row_value::Row_value(const std::vector<unsigned char>& value) : blob_(value)
{
  set_scalar_kind_(Value_type::blob);
}

Row_value::Row_value(const std::shared_ptr<Geometry::Geometry>& value) : geometry_(value)
{
  set_scalar_kind_(Value_type::geometry);
}

Row_value::Row_value(const Bound_row_value& column) : Row_value()
{
  if (!column.is_null())
    *this = column.snapshot_();
}

Row_value::Row_value(const Bound_row_value& column, const Row_value& default_value)
    : Row_value(column.is_null() ? default_value : column.snapshot_())
{
}

Row_value& Row_value::operator=(short value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::int16);
  scalar_.int16 = value;
  return *this;
}

Row_value& Row_value::operator=(int value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::int32);
  scalar_.int32 = value;
  return *this;
}

Row_value& Row_value::operator=(long long value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::int64);
  scalar_.int64 = value;
  return *this;
}

Row_value& Row_value::operator=(const boost::uuids::uuid& value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::GUID);
  scalar_.guid = value;
  return *this;
}

Row_value& Row_value::operator=(float value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::float32);
  scalar_.float32 = value;
  return *this;
}

Row_value& Row_value::operator=(double value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::float64);
  scalar_.float64 = value;
  return *this;
}

Row_value& Row_value::operator=(const Common::Date_time& value)
{
  release_payloads_();
  set_scalar_kind_(Value_type::date);
  scalar_.int64 = value.to_unix_milliseconds();
  return *this;
}

Row_value& Row_value::operator=(const std::string& value)
{
  release_payloads_();
  text_ = value;
  set_scalar_kind_(Value_type::text);
  return *this;
}

Row_value& Row_value::operator=(const char* value)
{
  return *this = std::string(value);
}

Row_value& Row_value::operator=(const std::vector<unsigned char>& value)
{
  return *this = std::vector<unsigned char>(value);
}

Row_value& Row_value::operator=(std::vector<unsigned char>&& value)
{
  release_payloads_();
  blob_ = std::move(value);
  set_scalar_kind_(Value_type::blob);
  return *this;
}

Row_value& Row_value::operator=(const std::shared_ptr<Geometry::Geometry>& value)
{
  std::shared_ptr<Geometry::Geometry> kept = value; // the value may be our own
  release_payloads_();
  geometry_ = std::move(kept);
  set_scalar_kind_(Value_type::geometry);
  return *this;
}

Row_value& Row_value::operator=(const Geometry::Map_geometry& value)
{
  *this = value.get_geometry();
  spatial_reference_ = value.get_spatial_reference();
  return *this;
}

Row_value& Row_value::operator=(const Bound_row_value& column)
{
  if (column.is_null())
    set_null();
  else
    *this = column.snapshot_();
  return *this;
}

void Row_value::set_null()
{
  release_payloads_();
  set_scalar_kind_(Value_type::null);
}

void Row_value::check_valid_(Value_type expected) const
{
  if (type_ == Value_type::null)
    throw Common::Null_value_exception("", component);
  if (type_ != expected)
    throw Common::Sqlite_mismatch_exception("", component);
}

Row_value::operator short() const
{
  check_valid_(Value_type::int16);
  return scalar_.int16;
}

Row_value::operator int() const
{
  check_valid_(Value_type::int32);
  return scalar_.int32;
}

Row_value::operator long long() const
{
  check_valid_(Value_type::int64);
  return scalar_.int64;
}

Row_value::operator float() const
{
  check_valid_(Value_type::float32);
  return scalar_.float32;
}

Row_value::operator double() const
{
  check_valid_(Value_type::float64);
  return scalar_.float64;
}

Row_value::operator Common::Date_time() const
{
  check_valid_(Value_type::date);
  return Common::Date_time::from_unix_milliseconds(scalar_.int64);
}

Row_value::operator std::string() const
{
  check_valid_(Value_type::text);
  return text_;
}

Row_value::operator boost::uuids::uuid() const
{
  check_valid_(Value_type::GUID);
  return scalar_.guid;
}

Row_value::operator std::vector<unsigned char>() const
{
  check_valid_(Value_type::blob);
  return blob_;
}

long long Row_value::get_integer_() const
{
  switch (type_) {
  case Value_type::int16:
    return scalar_.int16;
  case Value_type::int32:
    return scalar_.int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_.int64;
  default:
    return 0;
  }
}

double Row_value::get_real_() const
{
  switch (type_) {
  case Value_type::float32:
    return scalar_.float32;
  case Value_type::float64:
    return scalar_.float64;
  default:
    return 0;
  }
}

bool Row_value::geometry_equals_(const Row_value& other) const
{
  if (!geometry_)
    return !other.geometry_;
  if (!other.geometry_)
    return false;
  const auto& reference = spatial_reference_ ? spatial_reference_ : other.spatial_reference_;
  if (!reference)
    return geometry_->equals(*other.geometry_);
  Geometry::Spatial_reference_precision_descriptor precision;
  reference->query_precision_descriptor(precision);
  return geometry_->equals(*other.geometry_,
                           precision.get_tolerance(Geometry::Vertex_description::enum_xy));
}

bool Row_value::operator==(const Row_value& other) const
{
  if (type_ != other.type_)
    return false;
  switch (type_) {
  case Value_type::null:
    return true;
  case Value_type::int16:
    return scalar_.int16 == other.scalar_.int16;
  case Value_type::int32:
    return scalar_.int32 == other.scalar_.int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_.int64 == other.scalar_.int64;
  case Value_type::float32:
    return scalar_.float32 == other.scalar_.float32;
  case Value_type::float64:
    return scalar_.float64 == other.scalar_.float64;
  case Value_type::text:
    return text_ == other.text_;
  case Value_type::blob:
    return vectors_are_equal(blob_, other.blob_);
  case Value_type::geometry:
    return geometry_equals_(other);
  default:
    return std::memcmp(&scalar_, &other.scalar_, sizeof scalar_) == 0;
  }
}

namespace {

// Upper-case order, byte by byte; the shorter of a text and its prefix
// first. Only bytes that differ are folded.
bool text_less(const std::string& a, const std::string& b)
{
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  const auto* q = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == q[i])
      continue;
    const auto x = static_cast<unsigned char>(std::toupper(p[i]));
    const auto y = static_cast<unsigned char>(std::toupper(q[i]));
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

bool blob_less(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const int order = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return order != 0 ? order < 0 : a.size() < b.size();
}

} // namespace

bool Row_value::operator<(const Row_value& other) const
{
  if (type_ != other.type_)
    throw Data_type_mismatch_exception("", component);
  switch (type_) {
  case Value_type::null:
    return false;
  case Value_type::int16:
    return scalar_.int16 < other.scalar_.int16;
  case Value_type::int32:
    return scalar_.int32 < other.scalar_.int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_.int64 < other.scalar_.int64;
  case Value_type::float32:
    return scalar_.float32 < other.scalar_.float32;
  case Value_type::float64:
    return scalar_.float64 < other.scalar_.float64;
  case Value_type::text:
    return text_less(text_, other.text_);
  case Value_type::blob:
    return blob_less(blob_, other.blob_);
  case Value_type::geometry:
    throw Common::Not_implemented_exception("Sorting rows values by geometries not implemented",
                                            component);
  default:
    return std::memcmp(&scalar_, &other.scalar_, sizeof scalar_) < 0;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
