// The spatial index file of a shape file set: a binary tree of cells over
// the set's extent in 0..255 units, each cell listing the features whose
// boxes it holds. Only read; it answers which records may meet an
// envelope, always a superset of those that do.
//
// Not thread-safe: it belongs to one Shape_file and reads through its own
// record stream.
#pragma once

#include "data_sources/shape_file.h"
#include "data_sources/shape_v_file.h"

#include "geometry/envelope.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

class Bin_index {
public:
  struct Cell_map_record {
    std::int32_t first_record = 0;
    std::int32_t feature_count = 0;
  };
  struct Index_record {
    unsigned char box[4] = {};
    std::int32_t feature_id = 0;
  };
  struct Search_box {
    unsigned char xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  };

  // A file that cannot be opened, or whose header is invalid, leaves an
  // index without shapes: every search is empty and its cost the largest
  // double. Errors reading the cell map propagate as std::runtime_error.
  // The shape count the header states is capped at max_shapes (the main
  // file's row count), since a whole-extent search lists every id.
  explicit Bin_index(const std::string& path, int max_shapes = std::numeric_limits<int>::max());
  ~Bin_index();
  Bin_index(const Bin_index&) = delete;
  Bin_index& operator=(const Bin_index&) = delete;

  static bool index_exists(const std::string& path);
  static bool delete_index(const std::string& path);

  double estimate_cost() const;
  // 1-based record numbers of the main file, in the order the cells are
  // visited; all of 1..shape count when the envelope covers the extent.
  std::vector<std::int32_t> search(Geometry::Envelope envelope);

  int shape_count() const { return shape_count_; }
  int cell_count() const { return static_cast<int>(cells_.size()); }
  const Geometry::Envelope& extent() const { return extent_; }
  // The query in cell units, clamped to 0..255; a zero-width axis of the
  // extent is one cell, so the whole axis range matches.
  Search_box search_box(const Geometry::Envelope& query) const;
  // The box of a cell in cell units, derived by halving from cell 1.
  static Search_box cell_box(int cell);
  static bool is_over(const Search_box& a, const Search_box& b);

private:
  void search_cell_(int cell, int depth, const Search_box& search, const Search_box& parent,
                    std::vector<std::int32_t>& result);
  void read_cell_map_record_(int cell, const Search_box& search, std::vector<std::int32_t>& result);

  Shape_file::V_file file_;
  std::int32_t shape_count_ = 0;
  Geometry::Envelope extent_;
  double x_scale_ = 0;
  double y_scale_ = 0;
  std::vector<Cell_map_record> cells_;
  std::vector<char> content_;
};

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
