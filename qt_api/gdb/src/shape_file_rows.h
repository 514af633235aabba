// The rows of a shape file set that a geodatabase reads in place, read
// from the set's own files for the queries SQLite only passes through:
// every row, in FID order. Each row is read with the module's own reading
// of its attributes and shape and turned into a feature as a row of the
// table's statement is, without a statement step, a column copy or a
// read-ahead block. A row any of whose values would need more than that
// (a blob, a number of another kind than its column's) is read the usual
// way, and so are the rows past as many as a query reads ahead.
//
// The set is opened again by its path, so its rows are read so only while
// the files opened are the very ones the table's virtual table holds open,
// as they stood when it opened them; another set saved over the path, or a
// relative path resolved elsewhere, leaves every row to the statement. The
// files are opened when the walk asks for its first row and let go with
// its last, so a result kept unwalked holds none; one walked part-way
// holds them until it goes, and past a few such at once a walk reads
// through the statement. Once a block the files'
// size and modification time are looked at again, and a change leaves the
// rest of the walk to the statement; a set rewritten in place between the
// query and the walk is read as its files hold it when walked, as the rows
// past a query's read-ahead are.
#pragma once

#include "geodatabase_feature_table_impl.h"

#include "data_sources/shape_file.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Gavlin {

struct Shape_file_rows {
  // The sets the process holds open for walks at once; a walk past them
  // reads its rows through the statement.
  static constexpr int open_sets_at_most = 8;

  Shape_file_rows() = default;
  Shape_file_rows(const Shape_file_rows&) = delete;
  Shape_file_rows& operator=(const Shape_file_rows&) = delete;
  ~Shape_file_rows();

  // The rows of the set of the module argument of the table's statement,
  // with the columns the features take, the set not opened yet; null when
  // the argument names no set or the connection holds no single virtual
  // table of that name open. table is the virtual table's name.
  static std::unique_ptr<Shape_file_rows> open(sqlite3* connection, const std::string& table,
                                               const std::string& argument,
                                               const Wexo_ostrel::Geodatabase::Table_definition& definition,
                                               const Geodatabase_feature_table_impl::Row_reader& reader);
  // The feature of the row id, as feature_of makes it from the row the
  // table's statement reads; null when the row is to be read the usual way.
  GeodatabaseFeature* feature(const Geodatabase_feature_table_impl& table, qint64 id);
  // The virtual table's record count when it opened its files.
  int row_count() const { return rows; }
  // The rows stand for the ones a query keeps read ahead, and as much of
  // them: once the rows read hold budget bytes as blocks would, the rest
  // are read by block as the rows past a read-ahead are. Spent too once the
  // files opened are not the virtual table's.
  void set_budget(std::size_t bytes) { budget = bytes; }
  bool spent() const { return given_up || held >= budget; }
  // False once the files opened changed in size or modification time since
  // the virtual table opened them; true while none are open.
  bool files_unchanged() const;

private:
  // Opens the set and maps the attributes to its fields; false, giving up,
  // when its files or columns are not the virtual table's.
  bool open_set_();
  // Closes the set, and gives back its place among the sets open at once.
  void close_set_();
  GeodatabaseFeature* read_feature_(const Geodatabase_feature_table_impl& table, qint64 id);

  std::string path;
  Wexo_ostrel::Data_sources::Shape_file::Set_identity expected;
  // The table's columns, names and types, and the attributes' names.
  std::vector<std::pair<std::string, Wexo_ostrel::Geodatabase::Value_type>> described;
  std::vector<std::string> names;
  bool given_up = false;
  // Whether the set open is counted among those open at once.
  bool counted = false;
  Wexo_ostrel::Data_sources::Shape_file::Shape_file set;
  int rows = 0;
  // Per attribute of the features, in their order: its field of the
  // attribute file, or id_field; and its column type.
  static constexpr int id_field = -1;
  std::vector<int> fields;
  std::vector<int> types;
  bool with_shape = false;
  // The table's statement reads a date's Julian day as its date.
  bool julian_days = false;
  std::size_t budget = 0;
  std::size_t held = 0;
  // One row's storage, kept from row to row.
  Geodatabase_feature_table_impl::Read_block block;
  Geodatabase_feature_table_impl::Read_row row;
};

} // namespace Gavlin
