// The query side of the "SHAPEFILE" module: the planner's choice between a
// full scan, the FID index and the spatial index, the cursor, the column
// values, and "match", which tests a shape record's extent against the
// envelopes of a filter text.
//
// Only the constraints an index can answer are handed to it, with
// contiguous argument numbers; FID values are compared by their own type
// (integers exactly, reals by floor and ceiling), so "FID < 2.5" holds row
// 2 and ids beyond 32 bits do not wrap.
#include "data_sources/shape_file_module.h"

#include "callback_errors.h"
#include "data_sources/d_base_file.h"
#include "data_sources/shape_v_file.h"

#include "common/base64.h"
#include "common/date_time.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wexo_shape.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

using Geodatabase::Row_value;
using Geodatabase::Value_type;

namespace {

// The current row's parts are read when SQLite first asks for a column of
// them: a spatial search reads the shape of every candidate but the
// attributes only of the rows that pass.
struct Cursor {
  sqlite3_vtab_cursor base{};
  std::vector<char> shape;
  bool shape_loaded = false;
  // The row's record where it lay in the shape file's window when first
  // asked, and the file's read count then: while no read has moved the
  // window since, the bytes there are the ones handed out before.
  const char* shape_view = nullptr;
  std::size_t shape_view_size = 0;
  std::size_t shape_view_reads = 0;
  // A scan of the rows from row on, below row_count: every row, or a range
  // of FIDs; else the listed rows.
  bool full_scan = true;
  // A full scan from the last row to the first.
  bool descending = false;
  int row = 0;
  int row_count = 0;
  std::vector<int> rows;
  std::size_t position = 0;
  // The text handed to SQLite last, ended by a zero byte (see
  // result_attribute); a character field holds at most 255 bytes.
  char text[256];
};

static_assert(sizeof(Cursor::text) == 256,
              "a character field's text (255 bytes at most) and its end fit the cursor's room");

std::function<void(int, const char*)>& filter_observer()
{
  static std::function<void(int, const char*)> observer;
  return observer;
}

Virtual_table& table_of(sqlite3_vtab* vtab)
{
  return *reinterpret_cast<Virtual_table*>(vtab);
}
Cursor& cursor_of(sqlite3_vtab_cursor* cursor)
{
  return *reinterpret_cast<Cursor*>(cursor);
}

const char* code_of(unsigned char op)
{
  switch (op) {
  case SQLITE_INDEX_CONSTRAINT_EQ:
    return "e,";
  case SQLITE_INDEX_CONSTRAINT_GT:
    return "gt,";
  case SQLITE_INDEX_CONSTRAINT_LE:
    return "le,";
  case SQLITE_INDEX_CONSTRAINT_LT:
    return "lt,";
  case SQLITE_INDEX_CONSTRAINT_GE:
    return "ge,";
  case SQLITE_INDEX_CONSTRAINT_MATCH:
    return "m,";
  default:
    return nullptr;
  }
}

// Whether the index can answer the operator: the FID index answers the
// comparisons, the spatial index only MATCH.
bool answers(Value_type index_type, unsigned char op)
{
  if (index_type == Value_type::geometry)
    return op == SQLITE_INDEX_CONSTRAINT_MATCH;
  return op != SQLITE_INDEX_CONSTRAINT_MATCH && code_of(op) != nullptr;
}

// Constraints on the row id are constraints on FID, which is column 0.
int column_of(int column)
{
  return column < 0 ? 0 : column;
}

void load_row(Cursor& cursor)
{
  cursor.shape_loaded = false;
  cursor.shape_view = nullptr;
}

bool at_end(const Cursor& cursor)
{
  if (!cursor.full_scan)
    return cursor.position >= cursor.rows.size();
  return cursor.descending ? cursor.row < 0 : cursor.row >= cursor.row_count;
}

// The plan of a full scan that runs from the last row (idxNum); -1 is the
// full scan in file order, 0 and up the indexes.
constexpr int descending_full_scan = -2;

// A FID constraint's value by its SQL type; text that is no number sorts
// after every number, as SQLite compares.
Row_value fid_value(sqlite3_value* value)
{
  switch (sqlite3_value_numeric_type(value)) {
  case SQLITE_INTEGER:
    return Row_value(static_cast<long long>(sqlite3_value_int64(value)));
  case SQLITE_FLOAT:
    return Row_value(sqlite3_value_double(value));
  case SQLITE_NULL:
    return Row_value();
  default:
    return Row_value(std::numeric_limits<double>::infinity());
  }
}

struct Filter_envelopes {
  std::vector<std::shared_ptr<Geometry::Envelope>> envelopes;
};

void delete_filter_envelopes(void* data)
{
  delete static_cast<Filter_envelopes*>(data);
}

} // namespace

int x_best_index(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
  Virtual_table& table = table_of(vtab);
  return guarded_callback(&vtab->zErrMsg, [&] {
    info->idxNum = -1;
    int chosen_column = -1;
    Value_type chosen_type = Value_type::null;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& constraint = info->aConstraint[i];
      if (!constraint.usable)
        continue;
      const auto index = table.column_indexes.find(column_of(constraint.iColumn));
      if (index == table.column_indexes.end())
        continue;
      const Value_type type = table.index_types[index->second];
      if (!answers(type, constraint.op))
        continue;
      const double cost = table.shape_file->estimate_index_cost(
          index->second, constraint.op == SQLITE_INDEX_CONSTRAINT_EQ);
      if (cost < info->estimatedCost) {
        info->estimatedCost = cost;
        info->idxNum = index->second;
        chosen_column = index->first;
        chosen_type = type;
      }
    }
    if (info->idxNum < 0) {
      // A full scan gives the rows in FID order, or in the reverse order
      // when it runs from the last row: an ORDER BY FID alone needs no
      // sort, and max(FID), which SQLite asks as the descending order,
      // stops at the first row instead of reading every one. SQLite asks
      // min(FID) as a plain scan of every row; ORDER BY FID LIMIT 1 is the
      // form that stops at the first.
      if (info->nOrderBy == 1 && column_of(info->aOrderBy[0].iColumn) == 0) {
        info->orderByConsumed = 1;
        if (info->aOrderBy[0].desc)
          info->idxNum = descending_full_scan;
      }
      return SQLITE_OK;
    }

    if (chosen_type == Value_type::geometry) {
      // One MATCH is searched; SQLite still runs "match" on every candidate.
      for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.usable && column_of(constraint.iColumn) == chosen_column &&
            constraint.op == SQLITE_INDEX_CONSTRAINT_MATCH) {
          info->aConstraintUsage[i].argvIndex = 1;
          info->aConstraintUsage[i].omit = 0;
          break;
        }
      }
      return SQLITE_OK;
    }

    std::string codes;
    int argument = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& constraint = info->aConstraint[i];
      if (!constraint.usable || column_of(constraint.iColumn) != chosen_column ||
          !answers(chosen_type, constraint.op))
        continue;
      info->aConstraintUsage[i].argvIndex = ++argument;
      info->aConstraintUsage[i].omit = 1;
      codes += code_of(constraint.op);
    }
    bool ordered = info->nOrderBy > 0;
    for (int i = 0; i < info->nOrderBy; ++i)
      if (column_of(info->aOrderBy[i].iColumn) != chosen_column || info->aOrderBy[i].desc)
        ordered = false;
    if (ordered)
      info->orderByConsumed = 1;
    info->idxStr = sqlite3_mprintf("%s", codes.c_str());
    if (!info->idxStr)
      return SQLITE_NOMEM;
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
  });
}

int x_open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** cursor)
{
  return guarded_callback(&vtab->zErrMsg, [&] {
    *cursor = &(new Cursor)->base;
    return SQLITE_OK;
  });
}

int x_close(sqlite3_vtab_cursor* cursor)
{
  delete &cursor_of(cursor);
  return SQLITE_OK;
}

int x_filter(sqlite3_vtab_cursor* base, int idx_num, const char* idx_str, int argc,
             sqlite3_value** argv)
{
  Virtual_table& table = table_of(base->pVtab);
  Cursor& cursor = cursor_of(base);
  return guarded_callback(&base->pVtab->zErrMsg, [&] {
    if (filter_observer())
      filter_observer()(idx_num, idx_str);
    cursor.shape_loaded = false;
    cursor.shape_view = nullptr;
    cursor.rows.clear();
    cursor.position = 0;
    cursor.row = 0;
    cursor.descending = false;
    if (argc == 0) {
      cursor.full_scan = true;
      cursor.row_count = table.shape_file->get_row_count();
      if (idx_num == descending_full_scan) {
        cursor.descending = true;
        cursor.row = cursor.row_count - 1;
      }
    } else {
      std::vector<std::pair<Row_value, Constraint>> constraints;
      const auto type = table.index_types.find(idx_num);
      if (type != table.index_types.end() && type->second == Value_type::geometry) {
        const unsigned char* text = sqlite3_value_text(argv[0]);
        if (text)
          for (const auto& envelope : envelopes_from_string(reinterpret_cast<const char*>(text)))
            constraints.emplace_back(Row_value(std::shared_ptr<Geometry::Geometry>(envelope)),
                                     Constraint::equal);
      } else {
        const auto codes = to_constraint_operators(idx_str ? idx_str : "");
        for (int i = 0; i < argc && i < static_cast<int>(codes.size()); ++i)
          constraints.emplace_back(fid_value(argv[i]), codes[static_cast<std::size_t>(i)]);
        // A range of FIDs is a scan of the rows from its first to its last,
        // in FID order: a range open to the end, read a block at a time,
        // lists no rows past the block.
        if (idx_num == 0 && !constraints.empty()) {
          int first = 0;
          int last = -1;
          table.shape_file->fid_range(constraints, first, last);
          cursor.full_scan = true;
          cursor.row = first <= last ? first : 0;
          cursor.row_count = first <= last ? last + 1 : 0;
          if (!at_end(cursor))
            load_row(cursor);
          return SQLITE_OK;
        }
      }
      // A spatial filter without envelopes finds nothing.
      if (!constraints.empty())
        cursor.rows = table.shape_file->search_index(idx_num, constraints);
      cursor.full_scan = false;
      if (!cursor.rows.empty())
        cursor.row = cursor.rows.front();
    }
    if (!at_end(cursor))
      load_row(cursor);
    return SQLITE_OK;
  });
}

int x_next(sqlite3_vtab_cursor* base)
{
  Cursor& cursor = cursor_of(base);
  if (cursor.full_scan) {
    if (cursor.descending ? --cursor.row < 0 : ++cursor.row >= cursor.row_count)
      return SQLITE_OK;
  } else {
    if (++cursor.position >= cursor.rows.size())
      return SQLITE_OK;
    cursor.row = cursor.rows[cursor.position];
  }
  load_row(cursor);
  return SQLITE_OK;
}

int x_eof(sqlite3_vtab_cursor* base)
{
  return at_end(cursor_of(base)) ? 1 : 0;
}

namespace {

// A row value as the module gives it to SQLite: dates as Julian days, the
// kinds without a column form as NULL, a blob as other (only the row value
// holds it).
void stored_of(const Row_value& value, Geodatabase::Stored_value& out)
{
  using Stored = Geodatabase::Stored_value;
  switch (value.get_type()) {
  case Value_type::int16:
  case Value_type::int32:
  case Value_type::int64:
    out.kind = Stored::integer;
    out.integer_value = value.get_integer_();
    return;
  case Value_type::float32:
  case Value_type::float64:
    out.kind = std::isnan(value.get_real_()) ? Stored::null : Stored::real;
    out.real_value = value.get_real_();
    return;
  case Value_type::date:
    out.kind = Stored::real;
    out.real_value =
        Common::Date_time::from_unix_milliseconds(value.get_integer_()).to_julian_date();
    return;
  case Value_type::text:
    out.kind = Stored::text;
    out.text_data = value.get_text_().data();
    out.text_size = value.get_text_().size();
    return;
  case Value_type::blob:
    out.kind = Stored::other;
    return;
  default:
    out.kind = Stored::null;
    return;
  }
}

} // namespace

bool read_attribute_value(Shape_file& shape_file, int row, int field,
                          Geodatabase::Stored_value& out, Row_value& value)
{
  using Stored = Geodatabase::Stored_value;
  // A set is open when both its files are: the attribute file alone tells,
  // without a call.
  Shape_file::D_base_file& attributes = shape_file.attribute_file();
  if (attributes.is_open()) {
    const Shape_file::D_base_file::Field_reading reading = attributes.read_field(row, field);
    using Kind = Shape_file::D_base_file::Field_reading::Kind;
    switch (reading.kind) {
    case Kind::integer:
      out.kind = Stored::integer;
      out.integer_value = reading.integer;
      return true;
    case Kind::real:
      // SQLite keeps a NaN as NULL.
      out.kind = std::isnan(reading.real) ? Stored::null : Stored::real;
      out.real_value = reading.real;
      return true;
    case Kind::text:
      out.kind = Stored::text;
      out.text_data = reading.text;
      out.text_size = reading.size;
      return true;
    case Kind::other:
      break;
    }
  }
  value = shape_file.read_attribute(row, field);
  stored_of(value, out);
  return false;
}

// One attribute of the row, as read_attribute_value tells it. A record's
// text goes to SQLite ended by a zero byte and without a length: SQLite
// then copies the end with it, where text of a given length is copied
// without one and a reader asking for the text (as the geodatabase's
// reader does) makes SQLite grow its copy by a byte.
void result_attribute(sqlite3_context* context, Shape_file& shape_file, Cursor& cursor, int field)
{
  using Stored = Geodatabase::Stored_value;
  Stored stored;
  Row_value value;
  const bool from_record = read_attribute_value(shape_file, cursor.row, field, stored, value);
  switch (stored.kind) {
  case Stored::integer:
    sqlite3_result_int64(context, stored.integer_value);
    return;
  case Stored::real:
    sqlite3_result_double(context, stored.real_value);
    return;
  case Stored::text:
    if (from_record) {
      // The record's text ends at its first zero byte: the length SQLite
      // counts is the reading's.
      std::memcpy(cursor.text, stored.text_data, stored.text_size);
      cursor.text[stored.text_size] = 0;
      sqlite3_result_text(context, cursor.text, -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_result_text(context, stored.text_data, static_cast<int>(stored.text_size),
                          SQLITE_TRANSIENT);
    }
    return;
  case Stored::other:
    sqlite3_result_blob(context, value.get_blob_().data(),
                        static_cast<int>(value.get_blob_().size()), SQLITE_TRANSIENT);
    return;
  case Stored::null:
    return;
  }
}

// The row's shape record, read from the file once a row: SQLite copies it
// straight from the file's window, and a second ask in the same row (a
// MATCH reads it too) finds it there while no read has moved the window,
// else in the copy kept below. A record of no bytes is an empty blob, a
// closed set's shape NULL.
void result_shape(sqlite3_context* context, Shape_file& shape_file, Cursor& cursor)
{
  if (!cursor.shape_loaded) {
    if (!cursor.shape_view) {
      cursor.shape_view = shape_file.view_shape_record(cursor.row, cursor.shape_view_size);
      cursor.shape_view_reads = shape_file.main_file().content_reads();
    }
    if (cursor.shape_view && shape_file.main_file().content_reads() == cursor.shape_view_reads) {
      sqlite3_result_blob(context, cursor.shape_view, static_cast<int>(cursor.shape_view_size),
                          SQLITE_TRANSIENT);
      return;
    }
    shape_file.read_shape_record(cursor.row, cursor.shape);
    cursor.shape_loaded = true;
  }
  if (cursor.shape.empty() && shape_file.is_open())
    sqlite3_result_zeroblob(context, 0);
  else
    sqlite3_result_blob(context, cursor.shape.data(), static_cast<int>(cursor.shape.size()),
                        SQLITE_TRANSIENT);
}

int x_column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
  Virtual_table& table = table_of(base->pVtab);
  Cursor& cursor = cursor_of(base);
  try {
    if (column == 0) {
      sqlite3_result_int(context, cursor.row);
    } else if (column == 1) {
      result_shape(context, *table.shape_file, cursor);
    } else if (column > 1 && static_cast<std::size_t>(column - 2) <
                                 table.shape_file->attribute_file().field_headers().size()) {
      result_attribute(context, *table.shape_file, cursor, column - 2);
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, error_text(e).c_str(), -1);
  }
  return SQLITE_OK;
}

int x_rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
  *rowid = cursor_of(base).row;
  return SQLITE_OK;
}

int x_find_function(sqlite3_vtab*, int, const char* name,
                    void (**function)(sqlite3_context*, int, sqlite3_value**), void** user_data)
{
  if (sqlite3_stricmp(name, "match") != 0)
    return 0;
  *function = match_function;
  *user_data = nullptr;
  return 1;
}

std::vector<Constraint> to_constraint_operators(const std::string& text)
{
  std::vector<Constraint> codes;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty())
      continue;
    const char second = item.size() > 1 ? item[1] : 0;
    switch (item[0]) {
    case 'e':
      codes.push_back(Constraint::equal);
      break;
    case 'g':
      codes.push_back(second == 'e' ? Constraint::greater_or_equal : Constraint::greater_than);
      break;
    case 'l':
      codes.push_back(second == 'e' ? Constraint::less_or_equal : Constraint::less_than);
      break;
    case 'm':
      codes.push_back(Constraint::match);
      break;
    default:
      break;
    }
  }
  return codes;
}

std::vector<std::shared_ptr<Geometry::Envelope>> envelopes_from_string(const std::string& text)
{
  std::vector<std::shared_ptr<Geometry::Envelope>> envelopes;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('|', start), text.size());
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    // Runs of '|', and one at either end, leave empty items: nothing to test.
    if (item.empty())
      continue;
    std::string bytes = Common::base64_decode(item);
    Geometry::Byte_buffer buffer(static_cast<int>(bytes.size()), &bytes[0]);
    auto geometry = Geometry::Operator_import_from_wexo_shape::local()->execute(
        0, Geometry::Geometry::enum_envelope, buffer, nullptr);
    auto envelope = std::dynamic_pointer_cast<Geometry::Envelope>(geometry);
    if (envelope && !envelope->is_empty())
      envelopes.push_back(std::move(envelope));
  }
  return envelopes;
}

Geometry::Envelope get_geometry_extent(const Geometry::Byte_buffer& buffer)
{
  if (buffer.size() < 4)
    return Geometry::Envelope();
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  const int shape_type = bytes[0];
  if (shape_type == 0)
    return Geometry::Envelope();
  if (shape_type == 1 || shape_type == 9 || shape_type == 11 || shape_type == 21) {
    if (buffer.size() < 20)
      return Geometry::Envelope();
    const double x = read_little_endian_double(bytes + 4);
    const double y = read_little_endian_double(bytes + 12);
    return Geometry::Envelope(x, y, x, y);
  }
  if (buffer.size() < 36)
    return Geometry::Envelope();
  return Geometry::Envelope(
      read_little_endian_double(bytes + 4), read_little_endian_double(bytes + 12),
      read_little_endian_double(bytes + 20), read_little_endian_double(bytes + 28));
}

void match_function(sqlite3_context* context, int argc, sqlite3_value** argv)
{
  if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
    return;
  try {
    // The filter text is the same for every row of a statement: its
    // envelopes are read once and kept with the argument.
    auto* filter = static_cast<Filter_envelopes*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<Filter_envelopes> made;
    if (!filter) {
      made.reset(new Filter_envelopes);
      made->envelopes =
          envelopes_from_string(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
      filter = made.get();
    }
    const int size = sqlite3_value_bytes(argv[1]);
    const void* blob = sqlite3_value_blob(argv[1]);
    Geometry::Byte_buffer buffer(blob ? size : 0, static_cast<char*>(const_cast<void*>(blob)));
    const Geometry::Envelope extent = get_geometry_extent(buffer);
    bool hit = false;
    if (!extent.is_empty()) {
      const auto intersects = Geometry::Operator_intersects::local();
      for (const auto& envelope : filter->envelopes)
        if (intersects->execute(*envelope, extent, nullptr, nullptr)) {
          hit = true;
          break;
        }
    }
    // SQLite may free the data at once, so it is handed over last.
    if (made)
      sqlite3_set_auxdata(context, 0, made.release(), delete_filter_envelopes);
    if (hit)
      sqlite3_result_int(context, 1);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, error_text(e).c_str(), -1);
  }
}

void set_filter_observer(std::function<void(int, const char*)> observer)
{
  filter_observer() = std::move(observer);
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
