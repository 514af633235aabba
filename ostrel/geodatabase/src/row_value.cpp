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
#include <cstdint>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

} // namespace

void Row_value::release_payloads_()
{
  switch (type_) {
  case Value_type::text:
    payload_.text.~basic_string();
    break;
  case Value_type::blob:
    payload_.blob.~vector();
    break;
  case Value_type::geometry:
    payload_.shape.~Shape();
    break;
  default:
    break;
  }
  type_ = Value_type::null;
  new (&payload_.scalar) Scalar();
}

void Row_value::set_scalar_kind_(Value_type type)
{
  release_payloads_();
  std::memset(&payload_.scalar, 0, sizeof payload_.scalar);
  type_ = type;
}

void Row_value::copy_payload_(const Row_value& other)
{
  switch (other.type_) {
  case Value_type::text:
    new (&payload_.text) std::string(other.payload_.text);
    break;
  case Value_type::blob:
    new (&payload_.blob) std::vector<unsigned char>(other.payload_.blob);
    break;
  case Value_type::geometry:
    new (&payload_.shape) Shape(other.payload_.shape);
    break;
  default:
    payload_.scalar = other.payload_.scalar;
    break;
  }
  type_ = other.type_;
}

void Row_value::move_payload_(Row_value& other) noexcept
{
  switch (other.type_) {
  case Value_type::text:
    new (&payload_.text) std::string(std::move(other.payload_.text));
    break;
  case Value_type::blob:
    new (&payload_.blob) std::vector<unsigned char>(std::move(other.payload_.blob));
    break;
  case Value_type::geometry:
    new (&payload_.shape) Shape(std::move(other.payload_.shape));
    break;
  default:
    payload_.scalar = other.payload_.scalar;
    break;
  }
  type_ = other.type_;
}

Row_value::Row_value(const Row_value& other)
{
  copy_payload_(other);
}

Row_value::Row_value(Row_value&& other) noexcept
{
  move_payload_(other);
}

Row_value& Row_value::operator=(const Row_value& other)
{
  if (this == &other)
    return *this;
  // Same kind: assigned in place, keeping what the text or bytes hold.
  if (type_ == other.type_ && type_ == Value_type::text) {
    payload_.text = other.payload_.text;
    return *this;
  }
  if (type_ == other.type_ && type_ == Value_type::blob) {
    payload_.blob = other.payload_.blob;
    return *this;
  }
  Row_value copy(other); // the other may hold a part of this value
  release_payloads_();
  move_payload_(copy);
  return *this;
}

Row_value& Row_value::operator=(Row_value&& other) noexcept
{
  if (this == &other)
    return *this;
  release_payloads_();
  move_payload_(other);
  return *this;
}

std::string& Row_value::make_text_()
{
  if (type_ != Value_type::text) {
    release_payloads_();
    new (&payload_.text) std::string();
    type_ = Value_type::text;
  }
  return payload_.text;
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

Row_value::Row_value(const std::string& value)
{
  new (&payload_.text) std::string(value);
  type_ = Value_type::text;
}

Row_value::Row_value(std::string&& value)
{
  new (&payload_.text) std::string(std::move(value));
  type_ = Value_type::text;
}

Row_value::Row_value(const char* value)
{
  new (&payload_.text) std::string(value);
  type_ = Value_type::text;
}

Row_value::Row_value(const std::vector<unsigned char>& value)
{
  new (&payload_.blob) std::vector<unsigned char>(value);
  type_ = Value_type::blob;
}

Row_value::Row_value(const std::shared_ptr<Geometry::Geometry>& value)
{
  new (&payload_.shape) Shape{value, nullptr};
  type_ = Value_type::geometry;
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
  set_scalar_kind_(Value_type::int16);
  payload_.scalar.int16 = value;
  return *this;
}

Row_value& Row_value::operator=(int value)
{
  set_scalar_kind_(Value_type::int32);
  payload_.scalar.int32 = value;
  return *this;
}

Row_value& Row_value::operator=(long long value)
{
  set_scalar_kind_(Value_type::int64);
  payload_.scalar.int64 = value;
  return *this;
}

Row_value& Row_value::operator=(const boost::uuids::uuid& value)
{
  set_scalar_kind_(Value_type::GUID);
  payload_.scalar.guid = value;
  return *this;
}

Row_value& Row_value::operator=(float value)
{
  set_scalar_kind_(Value_type::float32);
  payload_.scalar.float32 = value;
  return *this;
}

Row_value& Row_value::operator=(double value)
{
  set_scalar_kind_(Value_type::float64);
  payload_.scalar.float64 = value;
  return *this;
}

Row_value& Row_value::operator=(const Common::Date_time& value)
{
  set_scalar_kind_(Value_type::date);
  payload_.scalar.int64 = value.to_unix_milliseconds();
  return *this;
}

Row_value& Row_value::operator=(const std::string& value)
{
  if (type_ == Value_type::text) {
    payload_.text = value;
    return *this;
  }
  std::string copy = value;
  make_text_() = std::move(copy);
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
  std::vector<unsigned char> kept = std::move(value);
  release_payloads_();
  new (&payload_.blob) std::vector<unsigned char>(std::move(kept));
  type_ = Value_type::blob;
  return *this;
}

Row_value& Row_value::operator=(const std::shared_ptr<Geometry::Geometry>& value)
{
  std::shared_ptr<Geometry::Geometry> kept = value; // the value may be our own
  release_payloads_();
  new (&payload_.shape) Shape{std::move(kept), nullptr};
  type_ = Value_type::geometry;
  return *this;
}

Row_value& Row_value::operator=(const Geometry::Map_geometry& value)
{
  *this = value.get_geometry();
  payload_.shape.reference = value.get_spatial_reference();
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
  return payload_.scalar.int16;
}

Row_value::operator int() const
{
  check_valid_(Value_type::int32);
  return payload_.scalar.int32;
}

Row_value::operator long long() const
{
  check_valid_(Value_type::int64);
  return payload_.scalar.int64;
}

Row_value::operator float() const
{
  check_valid_(Value_type::float32);
  return payload_.scalar.float32;
}

Row_value::operator double() const
{
  check_valid_(Value_type::float64);
  return payload_.scalar.float64;
}

Row_value::operator Common::Date_time() const
{
  check_valid_(Value_type::date);
  return Common::Date_time::from_unix_milliseconds(payload_.scalar.int64);
}

Row_value::operator std::string() const
{
  check_valid_(Value_type::text);
  return payload_.text;
}

Row_value::operator boost::uuids::uuid() const
{
  check_valid_(Value_type::GUID);
  return payload_.scalar.guid;
}

Row_value::operator std::vector<unsigned char>() const
{
  check_valid_(Value_type::blob);
  return payload_.blob;
}

namespace {

const std::string no_text;
const std::vector<unsigned char> no_bytes;
const std::shared_ptr<Geometry::Geometry> no_geometry;
const std::shared_ptr<Geometry::Spatial_reference> no_reference;

} // namespace

const std::string& Row_value::get_text_() const
{
  return type_ == Value_type::text ? payload_.text : no_text;
}

const std::vector<unsigned char>& Row_value::get_blob_() const
{
  return type_ == Value_type::blob ? payload_.blob : no_bytes;
}

const std::shared_ptr<Geometry::Geometry>& Row_value::get_geometry_() const
{
  return type_ == Value_type::geometry ? payload_.shape.geometry : no_geometry;
}

const std::shared_ptr<Geometry::Spatial_reference>& Row_value::get_spatial_reference_() const
{
  return type_ == Value_type::geometry ? payload_.shape.reference : no_reference;
}

long long Row_value::get_integer_() const
{
  switch (type_) {
  case Value_type::int16:
    return payload_.scalar.int16;
  case Value_type::int32:
    return payload_.scalar.int32;
  case Value_type::int64:
  case Value_type::date:
    return payload_.scalar.int64;
  default:
    return 0;
  }
}

double Row_value::get_real_() const
{
  switch (type_) {
  case Value_type::float32:
    return payload_.scalar.float32;
  case Value_type::float64:
    return payload_.scalar.float64;
  default:
    return 0;
  }
}

bool Row_value::geometry_equals_(const Row_value& other) const
{
  const Shape& mine = payload_.shape;
  const Shape& theirs = other.payload_.shape;
  if (!mine.geometry)
    return !theirs.geometry;
  if (!theirs.geometry)
    return false;
  const auto& reference = mine.reference ? mine.reference : theirs.reference;
  if (!reference)
    return mine.geometry->equals(*theirs.geometry);
  Geometry::Spatial_reference_precision_descriptor precision;
  reference->query_precision_descriptor(precision);
  return mine.geometry->equals(*theirs.geometry,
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
    return payload_.scalar.int16 == other.payload_.scalar.int16;
  case Value_type::int32:
    return payload_.scalar.int32 == other.payload_.scalar.int32;
  case Value_type::int64:
  case Value_type::date:
    return payload_.scalar.int64 == other.payload_.scalar.int64;
  case Value_type::float32:
    return payload_.scalar.float32 == other.payload_.scalar.float32;
  case Value_type::float64:
    return payload_.scalar.float64 == other.payload_.scalar.float64;
  case Value_type::text:
    return payload_.text == other.payload_.text;
  case Value_type::blob:
    return vectors_are_equal(payload_.blob, other.payload_.blob);
  case Value_type::geometry:
    return geometry_equals_(other);
  default:
    return std::memcmp(&payload_.scalar, &other.payload_.scalar, sizeof payload_.scalar) == 0;
  }
}

namespace {

// The current locale's upper case of a byte. With glibc the table is read
// directly (what its inline toupper does); the call per differing byte
// would otherwise cost more than the comparison.
#ifdef __GLIBC__
using Upper_table = const std::int32_t*;
Upper_table upper_table()
{
  return *__ctype_toupper_loc();
}
unsigned char upper(Upper_table table, unsigned char c)
{
  return static_cast<unsigned char>(table[c]);
}
#else
using Upper_table = int;
Upper_table upper_table()
{
  return 0;
}
unsigned char upper(Upper_table, unsigned char c)
{
  return static_cast<unsigned char>(std::toupper(c));
}
#endif

// Upper-case order, byte by byte; the shorter of a text and its prefix
// first. Only bytes that differ are folded, through a table asked for at
// the first of them.
bool text_less(const std::string& a, const std::string& b)
{
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  const auto* q = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  while (i < n && p[i] == q[i])
    ++i;
  if (i < n) {
    const Upper_table table = upper_table();
    for (; i < n; ++i) {
      if (p[i] == q[i])
        continue;
      const unsigned char x = upper(table, p[i]);
      const unsigned char y = upper(table, q[i]);
      if (x != y)
        return x < y;
    }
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
    return payload_.scalar.int16 < other.payload_.scalar.int16;
  case Value_type::int32:
    return payload_.scalar.int32 < other.payload_.scalar.int32;
  case Value_type::int64:
  case Value_type::date:
    return payload_.scalar.int64 < other.payload_.scalar.int64;
  case Value_type::float32:
    return payload_.scalar.float32 < other.payload_.scalar.float32;
  case Value_type::float64:
    return payload_.scalar.float64 < other.payload_.scalar.float64;
  case Value_type::text:
    return text_less(payload_.text, other.payload_.text);
  case Value_type::blob:
    return blob_less(payload_.blob, other.payload_.blob);
  case Value_type::geometry:
    throw Common::Not_implemented_exception("Sorting rows values by geometries not implemented",
                                            component);
  default:
    return std::memcmp(&payload_.scalar, &other.payload_.scalar, sizeof payload_.scalar) < 0;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
