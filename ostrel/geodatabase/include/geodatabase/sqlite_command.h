// The prepared command over one SQLite statement of a connection. Besides
// running statements it writes the insert, update and delete statements of
// a table from its field list (every identifier quoted, every value a
// parameter), stores GUIDs and dates in the forms the file kind expects,
// finds the object-id, global-id, geometry and editor columns of a result
// on its first row and resolves column names leniently, remembering every
// name it had to search for.
//
// The command keeps its Database alive; the connection is the Database's
// and so outlives it. One thread at a time, holding the connection's lock
// where the connection has no mutex of SQLite's (debug builds check it).
#pragma once

#include "geodatabase/bound_row_value.h"
#include "geodatabase/database_command.h"
#include "geodatabase/spatial_operator.h"

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Operator_export_to_vm_shape;
class Operator_import_from_vm_shape;
class Operator_simplify;
class Operator_import_from_WKB;
class Simple_polygon_WKB;
} // namespace Geometry

namespace Geodatabase {

class Edit_view_update;
class Sqlite_database;
class Sqlite_selection;

class Sqlite_command final : public Database_command {
public:
  // How dates are stored, from the kind of database.
  enum class Date_format : std::int32_t { none = 0, julian_day = 1, iso_text = 2 };

  // Takes the caller's reference over; it is left empty.
  Sqlite_command(std::shared_ptr<Database>& database, Sqlite_database* connection);
  ~Sqlite_command() override;
  Sqlite_command(const Sqlite_command&) = delete;
  Sqlite_command& operator=(const Sqlite_command&) = delete;

  void set_sql(const std::string& sql) override;
  void reuse_compiled_statement() override { reuse_statement_ = true; }
  void reuse_compiled_table_statement() override
  {
    reuse_statement_ = true;
    table_statement_ = true;
  }
  void set_spatial_index(const std::string& name) override;
  void set_spatial_relation(Spatial_operator op, boost::optional<std::string> relation) override;
  void set_search_geometry(std::shared_ptr<Geometry::Geometry> geometry,
                           std::shared_ptr<Geometry::Spatial_reference> reference) override;
  void set_search_envelopes(std::vector<Geometry::Envelope> envelopes) override;
  void set_spatial_ref(std::shared_ptr<Spatial_ref> spatial_ref) override;
  void set_geometry_storage(Geometry_storage storage) override;
  void
  set_output_spatial_reference(std::shared_ptr<Geometry::Spatial_reference> reference) override;
  void set_default_z(boost::optional<double> z) override;
  void set_oid_field(const std::string& name) override;
  void set_global_id_field(const std::string& name) override;
  void set_editor_tracking_fields(const std::string& editor, const std::string& creator) override;
  void set_table_to_write(const std::string& table) override;
  void set_fields_to_write(const std::vector<std::string>& fields) override;
  std::string setup_bind_rows() override;
  void prepare(Type type, const Table_definition* table) override;

  void bind(int index, short value) override;
  void bind(int index, int value) override;
  void bind(int index, long long value) override;
  void bind(int index, const boost::uuids::uuid& value) override;
  void bind(int index, float value) override;
  void bind(int index, double value) override;
  void bind(int index, const std::string& value) override;
  void bind(int index, const std::vector<unsigned char>& value) override;
  void bind(int index, const Common::Date_time& value, bool with_time) override;
  void bind_kept_text(int index, const char* data, std::size_t size) override;
  void bind_column(int index, Database_command& source, int column) override;
  void set_geometry_room(std::vector<unsigned char>* room) override { geometry_room_ = room; }
  Geometry::Envelope bind_geometry(int index, const std::shared_ptr<Geometry::Geometry>& geometry,
                                   bool known_simple) override;
  Geometry::Envelope bind_map_geometry(int index, const Geometry::Map_geometry& geometry,
                                       bool known_simple) override;
  void bind_rows(const std::vector<long long>& ids) override;
  void clear_bindings() override;

  void execute() override;
  std::string engine_message_() const override;
  void reset() override;
  bool next() override;
  bool is_on_row() const override;
  void hold_connection() override;
  void release_connection() override;

  bool is_null(int column) override;
  bool holds_number(int column) override;
  short get_as_int16(int column) override;
  int get_as_int32(int column) override;
  long long get_as_int64(int column) override;
  Common::Date_time get_as_time(int column) override;
  boost::uuids::uuid get_as_guid(int column) override;
  float get_as_float32(int column) override;
  double get_as_float64(int column) override;
  std::string get_as_text(int column) override;
  void get_as_text(int column, std::string& out) override;
  bool get_as_text_if_set(int column, std::string& out) override;
  bool append_text_if_set(int column, std::string& out) override;
  void read_stored(int column, Stored_value& out) override;
  bool time_of_stored(const Stored_value& stored, Common::Date_time& out) const override;
  bool get_as_int32_if_set(int column, int& out) override;
  bool get_as_int64_if_set(int column, long long& out) override;
  bool get_as_float64_if_set(int column, double& out) override;
  std::vector<unsigned char> get_as_bytes(int column) override;
  std::shared_ptr<Spatial_ref> get_spatial_ref() override;
  std::shared_ptr<Geometry::Geometry> get_as_geometry(int column) override;
  bool get_first_point_if_set(int column, Geometry::Point_2D& out) override;
  std::shared_ptr<const Geometry_blob_reader> geometry_blob_reader() override;
  bool read_geometry_bytes(int column, const unsigned char*& data, std::size_t& size) override;
  // The column's blob decoded as stored, without projection.
  std::shared_ptr<Geometry::Geometry> get_as_geometry_internal_(int column);
  // The column's blob read as a compressed point, without projection (see
  // Operator_import_from_vm_shape::read_point_xy): empty_point for a NULL
  // column, other_shape for every other storage.
  Geometry::Operator_import_from_vm_shape::Point_read read_stored_point_(int column,
                                                                         Geometry::Point_2D& xy);

  boost::uuids::uuid get_global_id() override;
  bool has_global_id() override;
  long long get_row_id() override;
  std::shared_ptr<Geometry::Spatial_reference> get_output_spatial_reference() override;
  Value_type get_column_type(int column) override;
  Bound_row_value& operator[](const std::string& name) override;
  Bound_row_value& field_column(const std::string& held) override;
  std::vector<Field_definition> describe() override;
  long long get_inserted_rowid() override;
  long long get_changed_rows() override;
  std::shared_ptr<Database> get_database() override;

  const std::string& sql() const { return sql_; }
  // How often SQLite has compiled the statement again since it was
  // prepared: it does at the statement's first run after any change of
  // the connection's schema, made by it or by another connection.
  int recompiled_count() const;
  Date_format date_format() const { return date_format_; }
  // The geometry type code recorded from the table definition given to a
  // query's prepare; 0 when none was given.
  int shape_type() const { return shape_type_; }

private:
  enum class State : std::int32_t { ready = 0, finished = 1, executing = 2 };
  class Blob_reader;

  // The reader of the geometry columns as the command is set up now, made
  // again after a change of the set-up.
  const Blob_reader& blob_reader_();
  // The column's bytes in place, without the filter's decoded geometry;
  // false for a NULL or empty column.
  bool column_bytes_(int column, const unsigned char*& data, std::size_t& size);

  std::string generate_sql_(Type type);
  // Every result but SQLITE_OK raises, rows and done included.
  void check_(int result_code) const;
  void require_value_(int column);
  std::string column_name_(int column) const;
  void build_column_map_();
  const Geometry::Spatial_reference_precision_descriptor& precision_();
  // room sized for a GeoPackage header and a WKB record of wkb_size bytes,
  // the header written; where the record goes.
  static unsigned char* geopackage_room_(std::vector<unsigned char>& room, int srid,
                                         const Geometry::Envelope& envelope, bool empty,
                                         std::size_t wkb_size);
  // The geometry in the other reference; unchanged when the two are equal.
  static std::shared_ptr<Geometry::Geometry>
  projected_(const std::shared_ptr<Geometry::Geometry>& geometry,
             const std::shared_ptr<Geometry::Spatial_reference>& from,
             const std::shared_ptr<Geometry::Spatial_reference>& to);
  // The spatial filter.
  bool uses_spatial_index_() const;
  void bind_search_envelopes_();
  // Binds the parameters numbered n + 1, or unnumbered for a negative n.
  void bind_envelope_(const Geometry::Envelope& envelope, int n);
  // Steps on from the current row to the first that passes; false at the
  // end.
  bool filter_rows_();

  std::shared_ptr<Database> database_;
  Sqlite_database* connection_;
  sqlite3_stmt* statement_ = nullptr;
  // For an update of one object through an edit view: the values bound,
  // for the table to write the update itself (edit_view_update.h).
  std::unique_ptr<Edit_view_update> view_update_;
  bool reuse_statement_ = false;
  bool table_statement_ = false;
  // What the kept statement holds, as the connection measured it; 0 for
  // one compiled for this command.
  std::size_t kept_bytes_ = 0;
  std::unique_ptr<Sqlite_selection> selection_;
  std::string table_to_write_;
  std::vector<std::string> fields_to_write_;
  std::string global_id_field_;
  std::string oid_field_ = "_rowid_";
  std::string sql_;
  // SQLite's words for the last execute's failure (engine_message_).
  std::string failure_message_;
  std::string editor_field_;
  std::string creator_field_;
  Type type_ = Type::plain;
  Date_format date_format_ = Date_format::none;
  boost::optional<Spatial_operator> spatial_operator_;
  boost::optional<std::string> relation_;
  std::shared_ptr<Geometry::Geometry> search_geometry_;
  std::vector<Geometry::Envelope> search_envelopes_;
  std::string spatial_index_;
  // The current row's geometry as the filter decoded it.
  std::shared_ptr<Geometry::Geometry> row_geometry_;
  // The xy of a stored point: what the filter read of a point row instead
  // of the geometry. Valid while row_point_read_ is set.
  Geometry::Point_2D row_point_;
  bool row_point_read_ = false;
  // The widened search areas of the row test, kept from row to row so
  // that a scan allocates them once rather than once a row.
  std::vector<Geometry::Envelope_2D> row_test_envelopes_;
  std::shared_ptr<Spatial_ref> spatial_ref_;
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference_;
  std::shared_ptr<Geometry::Spatial_reference> output_spatial_reference_;
  Geometry_storage geometry_storage_ = Geometry_storage::compressed_shape;
  std::shared_ptr<Geometry::Operator_import_from_vm_shape> vm_shape_importer_;
  std::shared_ptr<Blob_reader> blob_reader_made_;
  // The operators every compressed-shape bind runs, found once: a look-up
  // of the factory per row cost as much as simplifying a point.
  std::shared_ptr<Geometry::Operator_simplify> simplifier_;
  std::shared_ptr<Geometry::Operator_export_to_vm_shape> vm_shape_exporter_;
  // The GeoPackage blob of the last geometry bound; SQLite copies it, and
  // the next bind reuses its room.
  std::vector<unsigned char> blob_;
  // The caller's room for the blobs instead, bound without a copy.
  std::vector<unsigned char>* geometry_room_ = nullptr;
  // Writes the WKB of small polygons that are simple already without the
  // simplified copy; made on the first GeoPackage bind.
  std::unique_ptr<Geometry::Simple_polygon_WKB> simple_polygon_wkb_;
  boost::optional<Geometry::Spatial_reference_precision_descriptor> precision_descriptor_;
  boost::optional<double> default_z_;
  int shape_type_ = 0;
  int geometry_field_index_ = -1;
  int global_id_field_index_ = -1;
  int oid_field_index_ = -1;
  int editor_field_index_ = -1;
  // How deep hold_connection() is nested: the engine's values may be read
  // in place only while the connection is held.
  int held_ = 0;
  int creator_field_index_ = -1;
  State state_ = State::ready;
  // The statement's columns under their own names, and apart from them
  // the other names operator[] found a column by: such a name may spell
  // another column's own name (a held """x""" found as the column "x"
  // where no column """x""" was selected), which field_column must never
  // take for it.
  std::unordered_map<std::string, Bound_row_value> columns_;
  std::unordered_map<std::string, Bound_row_value> found_names_;
  // Per result column, from the first row on.
  std::vector<Value_type> declared_types_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
