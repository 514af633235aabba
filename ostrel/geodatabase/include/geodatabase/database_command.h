// The prepared command through which the geodatabase layers read and write
// rows: one SQL statement, its parameters, its run and typed reads of the
// columns of the row it stands on. The storage engine stays behind this
// interface; the connection hands commands out.
//
// Order of use: configure (SQL text, or table and fields for a generated
// statement), prepare once, then any number of runs of binds followed by
// execute() or next() until it answers false, and reset() or
// clear_bindings() before the next run. Parameters count from 1, columns
// from 0, as SQLite counts them. A command serves one thread at a time.
#pragma once

#include "geodatabase/gdb_utility.h"
#include "geodatabase/row_value.h"
#include "geodatabase/spatial_operator.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/map_geometry.h"
#include "geometry/point_2d.h"
#include "geometry/spatial_reference.h"

#include "common/date_time.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Bound_row_value;
class Database;
class Field_definition;
class Spatial_ref;
class Table_definition;

// A column's value as the engine stores it, told in one read: a number in
// place, a text as a range of the engine's own bytes, valid until the
// command moves or reads the column otherwise. `other` is what the reader
// must read through the typed reads instead (a blob, a column whose values
// the command rewrites, a command that cannot tell).
struct Stored_value {
  enum Kind : unsigned char { other, null, integer, real, text };
  Kind kind = other;
  long long integer_value = 0;
  double real_value = 0;
  const char* text_data = nullptr;
  std::size_t text_size = 0;
};

// The date a stored number of a date column kept as Julian days stands for
// (a real, or an integer SQLite made of one); false for any other value.
bool time_of_julian_day(const Stored_value& stored, Common::Date_time& out);

// Turns a geometry column's stored bytes into the geometry get_as_geometry
// would give for them. A command makes it for its geometry column as the
// column is set up at that moment, and it keeps all it needs (storage
// kind, shape type, spatial references, precision), so it outlives the
// command: a reader that keeps a row's bytes decodes them once the
// statement has moved on or gone. One thread at a time.
class Geometry_blob_reader {
public:
  virtual ~Geometry_blob_reader();
  // Null for bytes that hold no geometry; damaged bytes raise.
  virtual std::shared_ptr<Geometry::Geometry> read(const unsigned char* data,
                                                   std::size_t size) const = 0;
  // True, with its coordinates, when read would give a two-dimensional
  // point with both coordinates set for these bytes; false for anything
  // else, which read then reads. A reader that makes its own point from
  // the coordinates places it where it likes.
  virtual bool read_xy_point(const unsigned char* data, std::size_t size, double& x,
                             double& y) const;
  // True when the bytes are the format's own mark of a row without
  // geometry (a shape record of shape type 0), which read gives as null
  // too: unlike bytes that hold no shape, such a row is no fault.
  virtual bool holds_null_shape(const unsigned char* data, std::size_t size) const;
};

class Database_command {
public:
  enum class Type : std::uint8_t { query = 0, insert = 1, update = 2, delete_ = 3, plain = 4 };

  virtual ~Database_command();

  // Only before prepare(); a set text is used for every type.
  virtual void set_sql(const std::string& sql) = 0;
  // The spatial filter. The index name says whether the SQL joins a
  // spatial index whose envelope parameters (":xmin" to ":ymax", or
  // ":envelope", each optionally numbered from 1) the command fills; rows
  // that come back are then tested exactly against the search geometry.
  virtual void set_spatial_index(const std::string& name) = 0;
  virtual void set_spatial_relation(Spatial_operator op, boost::optional<std::string> relation) = 0;
  // Projected into the column's spatial reference; bound at once when the
  // statement is prepared, else by prepare().
  virtual void set_search_geometry(std::shared_ptr<Geometry::Geometry> geometry,
                                   std::shared_ptr<Geometry::Spatial_reference> reference) = 0;
  // Bound by prepare() to the parameters numbered 1, 2, ...
  virtual void set_search_envelopes(std::vector<Geometry::Envelope> envelopes) = 0;
  // The geometry column: its spatial reference record and blob format,
  // both before the first geometry is bound or read.
  virtual void set_spatial_ref(std::shared_ptr<Spatial_ref> spatial_ref) = 0;
  virtual void set_geometry_storage(Geometry_storage storage) = 0;
  // Geometries read are returned in this reference; null: as stored.
  virtual void
  set_output_spatial_reference(std::shared_ptr<Geometry::Spatial_reference> reference) = 0;
  virtual void set_default_z(boost::optional<double> z) = 0;
  // Both take the name as a definition holds it and unquote it once: a
  // definition's name unquoted already would lose quotes of its own.
  virtual void set_oid_field(const std::string& name) = 0;
  virtual void set_global_id_field(const std::string& name) = 0;
  // The columns whose anonymous user name reads back as no user.
  virtual void set_editor_tracking_fields(const std::string& editor,
                                          const std::string& creator) = 0;
  // Exact names, unquoted already (a definition's through unquote_name, an
  // edit view's as SQLite lists it): the statement quotes each whatever
  // quotes it holds of its own.
  virtual void set_table_to_write(const std::string& table) = 0;
  virtual void set_fields_to_write(const std::vector<std::string>& fields) = 0;
  // A table of row ids the statement can name; its text is returned.
  virtual std::string setup_bind_rows() = 0;
  // Generates the insert, update or delete statement when no text was set.
  virtual void prepare(Type type, const Table_definition* table) = 0;
  // Before prepare: for a text run again and again, the compiled statement
  // may be taken from and handed back to the connection instead of being
  // compiled and thrown away each time. Ignored where there is no such
  // store.
  virtual void reuse_compiled_statement() {}
  // The same for a text fixed for each table of a file (no values in it,
  // every value bound), such as the change queries a sync round asks of
  // every table of its replica: the connection keeps as many of those as
  // its memory budget for them allows, so that the next pass over hundreds
  // of tables finds them compiled, while one-off texts stay few.
  virtual void reuse_compiled_table_statement() { reuse_compiled_statement(); }

  virtual void bind(int index, short value) = 0;
  virtual void bind(int index, int value) = 0;
  virtual void bind(int index, long long value) = 0;
  // Braced upper-case text.
  virtual void bind(int index, const boost::uuids::uuid& value) = 0;
  virtual void bind(int index, float value) = 0;
  virtual void bind(int index, double value) = 0;
  virtual void bind(int index, const std::string& value) = 0;
  // An empty vector binds NULL.
  virtual void bind(int index, const std::vector<unsigned char>& value) = 0;
  // A day number in a geodatabase, ISO text in a GeoPackage (the date alone
  // unless with_time).
  virtual void bind(int index, const Common::Date_time& value, bool with_time) = 0;
  // Text the caller keeps as it is, at the same address, until the
  // parameter is bound again, the bindings are cleared or the command
  // goes: bound where it lies, without the copy bind() makes.
  virtual void bind_kept_text(int index, const char* data, std::size_t size) = 0;
  // The value of a column of another command's current row, as stored
  // (its type and bytes), copied: the source may move on.
  virtual void bind_column(int index, Database_command& source, int column) = 0;
  // Where the geometry binds write their blobs from now on, bound where
  // they lie as bind_kept_text binds; null: the command's own room, whose
  // bytes are copied. A blob too large to be kept is copied all the same
  // and its room emptied.
  virtual void set_geometry_room(std::vector<unsigned char>* room) = 0;
  // Stores the geometry in the column's blob format, simplified first
  // (compressed shapes known to be simple excepted); the envelope of what
  // was stored comes back.
  virtual Geometry::Envelope bind_geometry(int index,
                                           const std::shared_ptr<Geometry::Geometry>& geometry,
                                           bool known_simple) = 0;
  // Projects into the column's spatial reference first when the geometry
  // carries another one.
  virtual Geometry::Envelope bind_map_geometry(int index, const Geometry::Map_geometry& geometry,
                                               bool known_simple) = 0;
  // The ids for the table setup_bind_rows() returned.
  virtual void bind_rows(const std::vector<long long>& ids) = 0;
  virtual void clear_bindings() = 0;

  virtual void execute() = 0;
  // The engine's own words for why the command's last execute failed,
  // empty when it did not or the engine has none: its errors carry a
  // result code alone ("constraint failed"), where the engine names the
  // rule. Kept by the command, as statements run after the failure (an
  // undo) replace the connection's.
  virtual std::string engine_message_() const { return {}; }
  virtual void reset() = 0;
  // False at the end, and from then on until reset().
  virtual bool next() = 0;
  virtual bool is_on_row() const = 0;
  // Takes the connection's own lock until release_connection(); pairs
  // nest. Each call into the engine takes that lock, and re-entering it
  // while held costs less than taking it: a loop over many rows holds it
  // throughout. Only for callers that keep the connection to themselves
  // for as long anyway; it spares the locking, it protects nothing more.
  virtual void hold_connection() {}
  virtual void release_connection() {}

  // A NULL column read as a value raises Common::Null_value_exception.
  virtual bool is_null(int column) = 0;
  virtual short get_as_int16(int column) = 0;
  virtual int get_as_int32(int column) = 0;
  virtual long long get_as_int64(int column) = 0;
  virtual Common::Date_time get_as_time(int column) = 0;
  virtual boost::uuids::uuid get_as_guid(int column) = 0;
  virtual float get_as_float32(int column) = 0;
  virtual double get_as_float64(int column) = 0;
  virtual std::string get_as_text(int column) = 0;
  // As get_as_text, into the caller's string, whose storage a loop over
  // rows keeps from row to row.
  virtual void get_as_text(int column, std::string& out) { out = get_as_text(column); }
  // As get_as_text into the caller's string, false for a NULL column
  // (`out` then unspecified): one read where a null test and a read would
  // be two.
  virtual bool get_as_text_if_set(int column, std::string& out)
  {
    if (is_null(column))
      return false;
    get_as_text(column, out);
    return true;
  }
  // As get_as_text_if_set, the text appended to out: rows read into one
  // buffer copy each text once. False for a NULL column, out unchanged.
  virtual bool append_text_if_set(int column, std::string& out)
  {
    std::string text;
    if (!get_as_text_if_set(column, text))
      return false;
    out += text;
    return true;
  }
  // The same for numbers: false for a NULL column, `out` then unspecified.
  virtual bool get_as_int32_if_set(int column, int& out)
  {
    return number_if_set_(column, out, &Database_command::get_as_int32);
  }
  virtual bool get_as_int64_if_set(int column, long long& out)
  {
    return number_if_set_(column, out, &Database_command::get_as_int64);
  }
  virtual bool get_as_float64_if_set(int column, double& out)
  {
    return number_if_set_(column, out, &Database_command::get_as_float64);
  }
  // Whether the column holds a number or a text (or bytes) that reads
  // whole as one; true for NULL. The typed number reads answer 0 for a
  // text that is no number, so a 0 they give is asked about here.
  virtual bool holds_number(int /*column*/) { return true; }
  // The column as stored, one engine call where a typed read and its null
  // test take two; without the connection held (hold_connection) the
  // value may come as `other`.
  virtual void read_stored(int /*column*/, Stored_value& out) { out.kind = Stored_value::other; }
  // The date a stored value of a date column stands for, as get_as_time
  // reads it; false when only get_as_time can tell.
  virtual bool time_of_stored(const Stored_value& /*stored*/, Common::Date_time& /*out*/) const
  {
    return false;
  }
  virtual std::vector<unsigned char> get_as_bytes(int column) = 0;
  virtual std::shared_ptr<Spatial_ref> get_spatial_ref() = 0;
  // Null for a NULL or empty blob.
  virtual std::shared_ptr<Geometry::Geometry> get_as_geometry(int column) = 0;
  // The xy of the column's point, or of the first vertex of another
  // geometry with vertices, as get_as_geometry would give it; false for a
  // NULL column, an empty geometry or one without vertices. A scan that
  // needs only the point spares the geometry object where it can.
  virtual bool get_first_point_if_set(int column, Geometry::Point_2D& out);
  // The reader of the geometry columns' bytes as they are set up now; null
  // where the command keeps no such bytes (then only get_as_geometry
  // reads them).
  virtual std::shared_ptr<const Geometry_blob_reader> geometry_blob_reader() { return nullptr; }
  // The column's stored bytes in the current row, valid until the command
  // moves or reads the column otherwise, for geometry_blob_reader to
  // decode; false where only get_as_geometry can tell the row's geometry
  // (a NULL or empty column, a row whose geometry the command decoded
  // already, a command without a blob reader).
  virtual bool read_geometry_bytes(int /*column*/, const unsigned char*& /*data*/,
                                   std::size_t& /*size*/)
  {
    return false;
  }

  virtual boost::uuids::uuid get_global_id() = 0;
  virtual bool has_global_id() = 0;
  virtual long long get_row_id() = 0;
  virtual std::shared_ptr<Geometry::Spatial_reference> get_output_spatial_reference() = 0;
  virtual Value_type get_column_type(int column) = 0;
  // Exact names first, then unquoted, the object-id synonyms, qualified
  // names and letter case; a name found late is remembered. The reference
  // lives as long as the command.
  virtual Bound_row_value& operator[](const std::string& name) = 0;
  // The column of a field whose name a definition holds: the name unquoted
  // once, then that column of the statement, or failing it the same name
  // in another letter case; Field_not_found_exception otherwise. Neither
  // the held name as it is nor a second unquoting: the field held """x"""
  // is the column "x", while a column """x""" is the field held
  // """""""x""""""" and a column x the field held x. The reference lives
  // as long as the command.
  virtual Bound_row_value& field_column(const std::string& held) = 0;
  virtual std::vector<Field_definition> describe() = 0;
  virtual long long get_inserted_rowid() = 0;
  // The rows the last statement of the connection inserted, updated or
  // deleted, those of its triggers left out.
  virtual long long get_changed_rows() = 0;
  virtual std::shared_ptr<Database> get_database() = 0;

private:
  template <class Number>
  bool number_if_set_(int column, Number& out, Number (Database_command::*get)(int))
  {
    if (is_null(column))
      return false;
    out = (this->*get)(column);
    return true;
  }
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
