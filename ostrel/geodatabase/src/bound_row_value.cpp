// Bound row values: every conversion goes through the command's typed
// reads, so NULL handling and date formats are the command's alone.
#include "geodatabase/bound_row_value.h"

#include "geodatabase/database_command.h"

namespace Wexo_ostrel {
namespace Geodatabase {

bool Bound_row_value::is_null() const
{
  return command_->is_null(column_);
}

Bound_row_value::operator int() const
{
  return command_->get_as_int32(column_);
}

Bound_row_value::operator long long() const
{
  return command_->get_as_int64(column_);
}

Bound_row_value::operator double() const
{
  return command_->get_as_float64(column_);
}

Bound_row_value::operator std::string() const
{
  return command_->get_as_text(column_);
}

Bound_row_value::operator Common::Date_time() const
{
  return command_->get_as_time(column_);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
