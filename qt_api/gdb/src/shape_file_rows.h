// The rows of a shape file set that a geodatabase reads in place, read
// from the set's own files for the queries SQLite only passes through:
// every row, in FID order. Each row is read with the module's own reading
// of its attributes and shape and turned into a feature as a row of the
// table's statement is, without a statement step, a column copy or a
// read-ahead block. A row any of whose values would need more than that
// (a blob, a number of another kind than its column's) is read the usual
// way, and so are the rows past as many as a query reads ahead.
#pragma once

#include "geodatabase_feature_table_impl.h"

#include "data_sources/shape_file.h"

#include <memory>
#include <string>
#include <vector>

namespace Gavlin {

struct Shape_file_rows {
  // The set of the module argument of the table's statement, opened once
  // more, with the columns the features take; null when the argument names
  // no set, or the set's files describe other columns than the table has.
  static std::unique_ptr<Shape_file_rows> open(const std::string& argument,
                                               const Wexo_ostrel::Geodatabase::Table_definition& definition,
                                               const Geodatabase_feature_table_impl::Row_reader& reader);
  // The feature of the row id, as feature_of makes it from the row the
  // table's statement reads; null when the row is to be read the usual way.
  GeodatabaseFeature* feature(const Geodatabase_feature_table_impl& table, qint64 id);
  int row_count() const { return rows; }
  // The rows stand for the ones a query keeps read ahead, and as much of
  // them: once the rows read hold budget bytes as blocks would, the rest
  // are read by block as the rows past a read-ahead are.
  void set_budget(std::size_t bytes) { budget = bytes; }
  bool spent() const { return held >= budget; }

private:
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
