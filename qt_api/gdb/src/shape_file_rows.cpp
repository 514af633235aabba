// A shape file set's rows read from its files into features, with the
// module's reading of each attribute and the table's conversion of what
// SQLite would have been handed.
#include "shape_file_rows.h"

#include "data_sources/shape_file_module.h"

#include "qt_api/geodatabase_feature.h"
#include "qt_api/internal/utf8_text.h"

#include <algorithm>
#include <atomic>

namespace Gavlin {

namespace Shape_file = Wexo_ostrel::Data_sources::Shape_file;

namespace {

// The sets open for walks at once in the process, against
// Shape_file_rows::open_sets_at_most.
std::atomic<int> open_sets{0};

} // namespace

Shape_file_rows::~Shape_file_rows() { close_set_(); }

void Shape_file_rows::close_set_()
{
  set.close();
  if (counted) {
    open_sets.fetch_sub(1);
    counted = false;
  }
}

std::unique_ptr<Shape_file_rows> Shape_file_rows::open(sqlite3* connection, const std::string& table,
                                                       const std::string& argument,
                                                       const gdb::Table_definition& definition,
                                                       const Geodatabase_feature_table_impl::Row_reader& reader)
{
  auto rows = std::make_unique<Shape_file_rows>();
  if (!reader.readable || !Shape_file::path_from_module_argument(argument, rows->path) ||
      !Shape_file::opened_set_identity(connection, table, rows->expected) || rows->expected.rows < 0)
    return nullptr;
  for (const gdb::Field_definition& field : definition.get_fields_())
    rows->described.emplace_back(field.get_name(), field.get_type());
  for (const Geodatabase_feature_table_impl::Row_reader::Column& column : reader.columns) {
    rows->names.push_back(column.name);
    rows->types.push_back(column.type);
    // Whether the statement reads a date the module hands it (a Julian
    // day) as one; asked of the statement's own reading.
    if (column.type == static_cast<int>(gdb::Value_type::date) && column.value) {
      gdb::Stored_value day;
      day.kind = gdb::Stored_value::real;
      day.real_value = 2451545.0;
      Wexo_ostrel::Common::Date_time time;
      rows->julian_days = column.value->time_of_stored(day, time);
    }
  }
  rows->with_shape = reader.geometry != nullptr;
  if (rows->with_shape && !reader.shape_reader)
    return nullptr;
  rows->rows = rows->expected.rows;
  Geodatabase_feature_table_impl::start_block(rows->block, reader);
  return rows;
}

bool Shape_file_rows::open_set_()
{
  fields.clear();
  // A result walked part-way and kept holds its set open: past as many at
  // once as that, a walk leaves its rows to the statement, which holds no
  // file of its own.
  if (open_sets.fetch_add(1) >= open_sets_at_most) {
    open_sets.fetch_sub(1);
    given_up = true;
    return false;
  }
  counted = true;
  // The same files as the virtual table's, unchanged since it opened them,
  // or none of the rows are read here.
  if (!set.open(path) || set.identity() != expected) {
    close_set_();
    given_up = true;
    return false;
  }
  // The columns as the module declares them to SQLite now, against those
  // the table's attributes are named and typed by: the FID, the shape,
  // then one per attribute field in file order.
  const gdb::Table_definition declared = set.describe();
  const std::vector<gdb::Field_definition>& own = declared.get_fields_();
  const auto same = [](const gdb::Field_definition& a, const std::pair<std::string, gdb::Value_type>& b) {
    return a.get_name() == b.first && a.get_type() == b.second;
  };
  bool mapped = own.size() >= 2 && std::equal(own.cbegin(), own.cend(), described.cbegin(), described.cend(), same);
  for (std::size_t at = 0; mapped && at < names.size(); ++at) {
    // The attribute's name as the reader made it of the field's.
    const std::string& name = names[at];
    const auto named = [&name](const gdb::Field_definition& field) {
      return utf8_text(field.get_name()).toStdString() == name;
    };
    const auto found = std::find_if(own.cbegin(), own.cend(), named);
    if (found == own.cend() || std::find_if(found + 1, own.cend(), named) != own.cend()) {
      mapped = false;
      break;
    }
    const auto place = static_cast<int>(found - own.cbegin());
    if (place == 1) {
      mapped = false;
      break;
    }
    fields.push_back(place == 0 ? id_field : place - 2);
  }
  if (!mapped) {
    close_set_();
    given_up = true;
  }
  return mapped;
}

bool Shape_file_rows::files_unchanged() const
{
  if (!set.is_open())
    return true;
  return set.identity() == expected;
}

GeodatabaseFeature* Shape_file_rows::feature(const Geodatabase_feature_table_impl& table, qint64 id)
{
  if (id < 0 || id >= rows || spent())
    return nullptr;
  if (!set.is_open() && !open_set_())
    return nullptr;
  GeodatabaseFeature* feature = read_feature_(table, id);
  // The walk is over with its last row: a result kept after holds no file.
  if (id == rows - 1)
    close_set_();
  return feature;
}

GeodatabaseFeature* Shape_file_rows::read_feature_(const Geodatabase_feature_table_impl& table, qint64 id)
{
  const int record = static_cast<int>(id);
  block.values.clear();
  block.texts.clear();
  row = Geodatabase_feature_table_impl::Read_row();
  row.id = id;
  std::size_t shape_size = 0;
  try {
    if (with_shape) {
      // As the statement's row: the record's bytes, a plain point read as
      // its coordinates, anything else decoded.
      std::size_t size = 0;
      const auto* data = reinterpret_cast<const unsigned char*>(set.view_shape_record(record, size));
      const gdb::Geometry_blob_reader& shapes = *block.shape_reader;
      if (!data || size == 0) {
        // A record of no bytes is the module's empty blob, which holds no
        // geometry.
        static const unsigned char no_bytes = 0;
        row.shape = table.stored_shape_(id, shapes, &no_bytes, 0);
      } else {
        try {
          row.point = shapes.read_xy_point(data, size, row.x, row.y);
        } catch (...) {
          // Decoded in full below, which tells why.
          row.point = false;
        }
        // A point's bytes are not kept in a block.
        if (!row.point) {
          shape_size = size;
          row.shape = table.stored_shape_(id, shapes, data, size);
        }
      }
    }
    for (std::size_t at = 0; at < fields.size(); ++at) {
      Read_value& value = block.values.emplace_back();
      if (fields[at] == id_field) {
        value.kind = Read_value::int64;
        value.int64_value = id;
        continue;
      }
      gdb::Stored_value stored;
      gdb::Row_value kept;
      Shape_file::read_attribute_value(set, record, fields[at], stored, kept);
      if (!read_stored_row_value(types[at], stored, julian_days, value, block.texts))
        return nullptr;
    }
  } catch (...) {
    // The usual read tells the application why.
    return nullptr;
  }
  // What the row would take in a block read ahead.
  held += sizeof(row) + block.values.size() * sizeof(Read_value) + block.texts.size() + shape_size;
  return table.feature_of(block, row);
}

} // namespace Gavlin
