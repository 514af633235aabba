// One column of a command's current row, read when converted: the value
// always comes from the row the command stands on at that moment, so a
// caller can keep the reference across next() calls. A Row_value made from
// it is a snapshot that stays as it was.
#pragma once

#include "geodatabase/database_command.h"

#include "common/date_time.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Row_value;

// Valid as long as its command lives; the command is not owned.
class Bound_row_value {
public:
  Bound_row_value(Database_command* command, int column) : command_(command), column_(column) {}
  Bound_row_value(const Bound_row_value&) = default;
  Bound_row_value(Bound_row_value&&) = default;
  Bound_row_value& operator=(const Bound_row_value&) = default;
  Bound_row_value& operator=(Bound_row_value&&) = default;
  virtual ~Bound_row_value();

  int column() const { return column_; }
  bool is_null() const { return command_->is_null(column_); }

  // The command's typed reads of the column; a NULL column raises
  // Common::Null_value_exception. Inline: a cursor loop reads every column
  // of every row through them.
  operator short() const { return command_->get_as_int16(column_); }
  operator int() const { return command_->get_as_int32(column_); }
  operator long long() const { return command_->get_as_int64(column_); }
  operator boost::uuids::uuid() const { return command_->get_as_guid(column_); }
  operator float() const { return command_->get_as_float32(column_); }
  operator double() const { return command_->get_as_float64(column_); }
  operator std::string() const { return command_->get_as_text(column_); }
  // The text into the caller's string, keeping its storage; false for a
  // NULL column.
  bool read_text_if_set(std::string& out) const
  {
    return command_->get_as_text_if_set(column_, out);
  }
  bool append_text_if_set(std::string& out) const
  {
    return command_->append_text_if_set(column_, out);
  }
  // The number the same way: false for a NULL column.
  bool read_if_set(int& out) const { return command_->get_as_int32_if_set(column_, out); }
  bool read_if_set(long long& out) const { return command_->get_as_int64_if_set(column_, out); }
  bool read_if_set(double& out) const { return command_->get_as_float64_if_set(column_, out); }
  bool holds_number() const { return command_->holds_number(column_); }
  // The value as stored (see Database_command::read_stored).
  void read_stored(Stored_value& out) const { command_->read_stored(column_, out); }
  bool time_of_stored(const Stored_value& stored, Common::Date_time& out) const
  {
    return command_->time_of_stored(stored, out);
  }
  // The kind the command reports for the column.
  Value_type get_type() const { return command_->get_column_type(column_); }
  operator Common::Date_time() const { return command_->get_as_time(column_); }
  operator std::shared_ptr<Geometry::Geometry>() const
  {
    return command_->get_as_geometry(column_);
  }
  // The column's stored geometry bytes (see Database_command::read_geometry_bytes).
  bool read_geometry_bytes(const unsigned char*& data, std::size_t& size) const
  {
    return command_->read_geometry_bytes(column_, data, size);
  }
  std::shared_ptr<const Geometry_blob_reader> geometry_blob_reader() const
  {
    return command_->geometry_blob_reader();
  }
  // The point of the geometry (see Database_command::get_first_point_if_set).
  bool read_first_point_if_set(Geometry::Point_2D& out) const
  {
    return command_->get_first_point_if_set(column_, out);
  }
  operator std::vector<unsigned char>() const { return command_->get_as_bytes(column_); }
  // The value as the kind the command reports for the column (an object-id
  // column as int64, a global-id column as GUID, XML as text); raster
  // columns raise Raster_not_supported_exception. No NULL test of its own:
  // the typed read raises for a NULL column.
  explicit operator Row_value() const;
  Row_value snapshot_() const;

private:
  Database_command* command_;
  int column_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
