// Bound row values: every conversion goes through the command's typed
// reads, so NULL handling and date formats are the command's alone, and a
// snapshot picks the read from the column's kind.
#include "geodatabase/bound_row_value.h"

#include "geodatabase/database_command.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/row_value.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Bound_row_value::~Bound_row_value() = default;

Bound_row_value::operator Row_value() const
{
  return snapshot_();
}

Row_value Bound_row_value::snapshot_() const
{
  switch (command_->get_column_type(column_)) {
  case Value_type::int16:
    return Row_value(command_->get_as_int16(column_));
  case Value_type::int32:
    return Row_value(command_->get_as_int32(column_));
  case Value_type::int64:
  case Value_type::OID:
    return Row_value(command_->get_as_int64(column_));
  case Value_type::GUID:
  case Value_type::globalID:
    return Row_value(command_->get_as_guid(column_));
  case Value_type::float32:
    return Row_value(command_->get_as_float32(column_));
  case Value_type::float64:
    return Row_value(command_->get_as_float64(column_));
  case Value_type::date:
    return Row_value(command_->get_as_time(column_));
  case Value_type::text:
  case Value_type::XML:
    return Row_value(command_->get_as_text(column_));
  case Value_type::blob:
    return Row_value(command_->get_as_bytes(column_));
  case Value_type::geometry:
    // As stored: the row's spatial reference stays with the cursor.
    return Row_value(command_->get_as_geometry(column_));
  case Value_type::raster:
    throw Raster_not_supported_exception("", Common::component_geodatabase);
  case Value_type::null:
    break;
  }
  throw Common::Internal_error_exception(
      "no value kind for column type " +
          std::to_string(static_cast<int>(command_->get_column_type(column_))),
      Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
