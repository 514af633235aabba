// Row value equality: what default values and stored rows compare by.
#include "geodatabase/row_value.h"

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

} // namespace Geodatabase
} // namespace Wexo_ostrel
