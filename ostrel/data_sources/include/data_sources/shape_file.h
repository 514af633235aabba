// One shape file set opened for reading: the main file with its record
// index, the attribute table, the projection text and, when there is one,
// the spatial index. Rows are numbered from 0; that number is also the FID
// the SQL module hands out. Nothing is loaded up front but the headers and
// the attribute field descriptors, so a set of any size opens at once, and
// every read is bounded by the real file sizes: the counts and lengths
// written in the files are never trusted on their own.
//
// Not thread-safe: an object keeps stream positions and the attribute
// record last read, so it serves one caller at a time.
#pragma once

#include "data_sources/positioned_file.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/row_value.h"
#include "geodatabase/table_definition.h"
#include "geometry/envelope.h"
#include "geometry/geometry.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Database;
}

namespace Data_sources {
namespace Shape_file {

class Bin_index;

// SQLite's constraint operator codes, as the query planner hands them over.
enum class Constraint : short {
  equal = 2,
  greater_than = 4,
  less_or_equal = 8,
  less_than = 16,
  greater_or_equal = 32,
  match = 64
};

// The files of an open set and its record count: two readers with equal
// identities read the same bytes.
struct Set_identity {
  File_identity main;
  File_identity index;
  File_identity attributes;
  int rows = -1;
  bool operator==(const Set_identity& other) const
  {
    return main == other.main && index == other.index && attributes == other.attributes &&
           rows == other.rows;
  }
  bool operator!=(const Set_identity& other) const { return !(*this == other); }
};

class Shape_file {
public:
  class V_file;
  class D_base_file;

  Shape_file();
  ~Shape_file();
  Shape_file(const Shape_file&) = delete;
  Shape_file& operator=(const Shape_file&) = delete;

  // False, leaving the object closed, when a file is missing or unreadable,
  // a header is invalid, or the main and attribute files disagree on the
  // row count. Opening the set already open (same path in any case) is a
  // no-op.
  bool open(const std::string& path);
  void close();
  bool is_open() const;
  const std::string& get_path() const { return path_; }
  // The files as they stand now; rows -1 when closed.
  Set_identity identity() const;

  // -1 when closed.
  int get_row_count() const;
  // The header's extent; empty when closed.
  std::shared_ptr<Geometry::Envelope> get_extent() const;
  // The whole projection file; empty when closed or when there is none.
  std::string get_projection() const;
  // The header shape type as a geometry type with its m and z flags; an
  // unknown shape type gives type 0 and no flags. Always true.
  bool get_geometry_type_(Geometry::Geometry::Geometry_type& type, bool& has_m, bool& has_z) const;

  // Null when closed or for a null shape.
  std::shared_ptr<Geometry::Geometry> get_geometry(int row);
  // The attribute values by field name plus "Shape" with the geometry;
  // empty when closed.
  std::map<std::string, Geodatabase::Row_value, Geodatabase::iless> get_field_values(int row);
  // The row as the SQL module reads it: the FID, the raw shape record as a
  // blob, then the attribute values in field order; empty when closed.
  std::vector<Geodatabase::Row_value> get_field_values_vector(int row);
  // Same, into the caller's vector, which is cleared first.
  void read_field_values(int row, std::vector<Geodatabase::Row_value>& values);
  // The parts of that row one at a time, for readers that want only some
  // columns: the raw shape record, and one attribute by its field position.
  void read_shape_record(int row, std::vector<char>& record);
  // The raw shape record where it lies, without the copy, valid until the
  // next read of the set's records; null (size 0) when closed or for a
  // record of no bytes. Throws as read_shape_record.
  const char* view_shape_record(int row, std::size_t& size);
  Geodatabase::Row_value read_attribute(int row, int field);
  int attribute_count() const;

  // The set as a table: FID, shape, one field per attribute in file order,
  // the "ObjectID" index and, with a spatial index file, the spatial index.
  // An empty definition when closed.
  Geodatabase::Table_definition describe();
  // Copies the set into a new geodatabase file at the path (any file there
  // is replaced): one table described as above, every row, the extent.
  // False, creating nothing, when closed. A row that cannot be read fails
  // the copy: the new file is deleted and the error passes on.
  bool export_to_database(const std::string& path);

  // Index 0 is the FID index, 1 the spatial index (only with an index file).
  double estimate_index_cost(int index, bool is_equality) const;
  // Rows meeting every constraint, ascending for the FID index; for a
  // spatial search the candidates of each envelope in turn, each row once.
  std::vector<int>
  search_index(int index,
               const std::vector<std::pair<Geodatabase::Row_value, Constraint>>& constraints);
  // The rows of the FID index's search, from first to last without listing
  // them (first above last when there are none): a range read to the last
  // row costs no list as long as the set.
  void fid_range(const std::vector<std::pair<Geodatabase::Row_value, Constraint>>& constraints,
                 int& first, int& last) const;

  bool has_spatial_index() const { return static_cast<bool>(bin_index_); }
  const V_file& main_file() const { return *v_file_; }
  const D_base_file& attribute_file() const { return *d_base_file_; }
  // The same for reading single fields of a row (d_base_file.h).
  D_base_file& attribute_file() { return *d_base_file_; }

private:
  void copy_rows_(std::shared_ptr<Geodatabase::Database>& db);

  std::unique_ptr<V_file> v_file_;
  std::unique_ptr<D_base_file> d_base_file_;
  std::unique_ptr<Bin_index> bin_index_;
  std::string path_;
  std::vector<char> record_;
};

// The path with the text after the last dot of its file name replaced (a
// name without a dot gets one), in the case of the replaced extension's
// first letter when there was an extension.
std::string replace_extension(const std::string& path, const std::string& extension);
// The companion file of a set: the extension in the main file's case if
// such a file exists, else in the other case, else the first form.
std::string companion_path(const std::string& path, const std::string& extension);

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
