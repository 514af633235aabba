// Row value equality, what default values and stored rows compare by, and
// the typed reads. A read never narrows silently: an integer that does not
// fit the asked type is a mismatch, as SQLite reports one.
#include "geodatabase/row_value.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

bool Row_value::operator==(const Row_value& other) const
{
  if (type_ != other.type_)
    return false;
  switch (type_) {
  case Value_type::null:
    return true;
  case Value_type::float32:
  case Value_type::float64:
    return real_ == other.real_;
  case Value_type::GUID:
  case Value_type::globalID:
    return guid_ == other.guid_;
  case Value_type::text:
  case Value_type::XML:
    return text_ == other.text_;
  case Value_type::blob:
  case Value_type::raster:
    return blob_ == other.blob_;
  case Value_type::geometry:
    return geometry_ == other.geometry_;
  default:
    return integer_ == other.integer_;
  }
}

namespace {

bool is_integer_kind(Value_type type)
{
  return type == Value_type::int16 || type == Value_type::int32 || type == Value_type::int64 ||
         type == Value_type::OID;
}

bool is_real_kind(Value_type type)
{
  return type == Value_type::float32 || type == Value_type::float64;
}

} // namespace

void Row_value::check_kind_(bool allowed) const
{
  if (type_ == Value_type::null)
    throw Common::Null_value_exception("", Common::component_geodatabase);
  if (!allowed)
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
}

template <typename Integer>
Integer Row_value::integer_as_() const
{
  check_kind_(is_integer_kind(type_));
  if (integer_ < std::numeric_limits<Integer>::min() ||
      integer_ > std::numeric_limits<Integer>::max())
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
  return static_cast<Integer>(integer_);
}

Row_value::operator short() const
{
  return integer_as_<short>();
}

Row_value::operator int() const
{
  return integer_as_<int>();
}

Row_value::operator long long() const
{
  return integer_as_<long long>();
}

Row_value::operator double() const
{
  check_kind_(is_integer_kind(type_) || is_real_kind(type_));
  return is_real_kind(type_) ? real_ : static_cast<double>(integer_);
}

Row_value::operator float() const
{
  return static_cast<float>(static_cast<double>(*this));
}

Row_value::operator Common::Date_time() const
{
  check_kind_(type_ == Value_type::date);
  return Common::Date_time::from_unix_milliseconds(integer_);
}

Row_value::operator std::string() const
{
  check_kind_(type_ == Value_type::text || type_ == Value_type::XML);
  return text_;
}

Row_value::operator boost::uuids::uuid() const
{
  check_kind_(type_ == Value_type::GUID || type_ == Value_type::globalID);
  return guid_;
}

Row_value::operator std::vector<unsigned char>() const
{
  check_kind_(type_ == Value_type::blob || type_ == Value_type::raster);
  return blob_;
}

Row_value::operator std::shared_ptr<Geometry::Geometry>() const
{
  check_kind_(type_ == Value_type::geometry);
  return geometry_;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
