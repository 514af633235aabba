// Spatial index search. The cell map is read once; a search descends from
// cell 1 and stops at the first cell of each branch that misses the query,
// reading only the feature records of the cells it enters. Any query that
// meets the extent is searched (a band across it included), and a zero-width
// extent is one cell on that axis, so the answer stays a superset.
#include "data_sources/bin_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

namespace {

double read_big_endian_double(const unsigned char* b)
{
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits = (bits << 8) | b[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float read_big_endian_float(const unsigned char* b)
{
  const std::uint32_t bits = static_cast<std::uint32_t>(read_big_endian_32(b));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Truncated toward zero into 0..255.
unsigned char to_cell_unit(double value)
{
  if (!(value > 0))
    return 0;
  if (value >= 255)
    return 255;
  return static_cast<unsigned char>(value);
}

// The half of a parent cell's box that a cell at that depth covers: odd
// depths split along x, even ones along y; even cells take the upper half.
// Both halves keep the midpoint.
Bin_index::Search_box child_box(Bin_index::Search_box box, int cell, int depth)
{
  unsigned char& low = (depth % 2 == 1) ? box.xmin : box.ymin;
  unsigned char& high = (depth % 2 == 1) ? box.xmax : box.ymax;
  const unsigned char mid = static_cast<unsigned char>(low + (high - low) / 2);
  if (cell % 2 == 0)
    low = mid;
  else
    high = mid;
  return box;
}

} // namespace

Bin_index::Bin_index(const std::string& path, int max_shapes)
{
  if (!file_.open(path))
    return;
  const auto& header = file_.get_header_record();
  const std::int32_t shape_count = read_big_endian_32(header.data());
  double xmin, ymin, xmax, ymax;
  if (file_.header().unused_1 < 0) {
    xmin = read_big_endian_double(header.data() + 4);
    ymin = read_big_endian_double(header.data() + 12);
    xmax = read_big_endian_double(header.data() + 20);
    ymax = read_big_endian_double(header.data() + 28);
  } else {
    xmin = read_big_endian_float(header.data() + 4);
    ymin = read_big_endian_float(header.data() + 8);
    xmax = read_big_endian_float(header.data() + 12);
    ymax = read_big_endian_float(header.data() + 16);
  }
  if (file_.number_of_records() < 1)
    return;
  file_.read_record(0, content_);
  for (std::size_t i = 0; i + 8 <= content_.size(); i += 8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(content_.data() + i);
    cells_.push_back({read_big_endian_32(bytes), read_big_endian_32(bytes + 4)});
  }
  shape_count_ = std::min(shape_count, max_shapes);
  extent_ = Geometry::Envelope(xmin, ymin, xmax, ymax);
  x_scale_ = 255 / (xmax - xmin);
  y_scale_ = 255 / (ymax - ymin);
}

Bin_index::~Bin_index() = default;

bool Bin_index::index_exists(const std::string& path)
{
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool Bin_index::delete_index(const std::string& path)
{
  return index_exists(path) && ::unlink(path.c_str()) == 0;
}

double Bin_index::estimate_cost() const
{
  if (!file_.is_open())
    return std::numeric_limits<double>::max();
  return static_cast<double>(cells_.size()) * 0.5;
}

Bin_index::Search_box Bin_index::search_box(const Geometry::Envelope& query) const
{
  Search_box box;
  if (std::isfinite(x_scale_)) {
    box.xmin = to_cell_unit((query.get_xmin() - extent_.get_xmin()) * x_scale_);
    box.xmax = to_cell_unit(1 + x_scale_ * (query.get_xmax() - extent_.get_xmin()));
  } else {
    box.xmin = 0;
    box.xmax = 255;
  }
  if (std::isfinite(y_scale_)) {
    box.ymin = to_cell_unit((query.get_ymin() - extent_.get_ymin()) * y_scale_);
    box.ymax = to_cell_unit(1 + y_scale_ * (query.get_ymax() - extent_.get_ymin()));
  } else {
    box.ymin = 0;
    box.ymax = 255;
  }
  return box;
}

Bin_index::Search_box Bin_index::cell_box(int cell)
{
  Search_box box{0, 0, 255, 255};
  if (cell <= 1)
    return box;
  // The path from cell 1 down: the bits of the cell number below its top bit.
  int depth = 0;
  while ((cell >> (depth + 1)) != 0)
    ++depth;
  for (int d = 1; d <= depth; ++d)
    box = child_box(box, cell >> (depth - d), d);
  return box;
}

bool Bin_index::is_over(const Search_box& a, const Search_box& b)
{
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

std::vector<std::int32_t> Bin_index::search(Geometry::Envelope envelope)
{
  std::vector<std::int32_t> result;
  if (!file_.is_open() || shape_count_ <= 0 || envelope.is_empty())
    return result;
  const double exmin = extent_.get_xmin(), eymin = extent_.get_ymin();
  const double exmax = extent_.get_xmax(), eymax = extent_.get_ymax();
  const double qxmin = envelope.get_xmin(), qymin = envelope.get_ymin();
  const double qxmax = envelope.get_xmax(), qymax = envelope.get_ymax();
  if (qxmin <= exmin && qymin <= eymin && qxmax >= exmax && qymax >= eymax) {
    result.reserve(static_cast<std::size_t>(shape_count_));
    for (std::int32_t id = 1; id <= shape_count_; ++id)
      result.push_back(id);
    return result;
  }
  if (qxmin > exmax || qxmax < exmin || qymin > eymax || qymax < eymin)
    return result;
  search_cell_(1, 0, search_box(envelope), Search_box{0, 0, 255, 255}, result);
  return result;
}

void Bin_index::search_cell_(int cell, int depth, const Search_box& search,
                             const Search_box& parent, std::vector<std::int32_t>& result)
{
  if (cell > cell_count())
    return;
  const Search_box box = depth > 0 ? child_box(parent, cell, depth) : parent;
  if (!is_over(box, search))
    return;
  read_cell_map_record_(cell, search, result);
  if (2 * static_cast<std::int64_t>(cell) > cell_count())
    return;
  search_cell_(2 * cell, depth + 1, search, box, result);
  search_cell_(2 * cell + 1, depth + 1, search, box, result);
}

void Bin_index::read_cell_map_record_(int cell, const Search_box& search,
                                      std::vector<std::int32_t>& result)
{
  const Cell_map_record& map = cells_[static_cast<std::size_t>(cell - 1)];
  if (map.feature_count <= 0)
    return;
  std::int64_t read = 0;
  for (std::int64_t record = map.first_record; read < map.feature_count; ++record) {
    // Record numbers past the file end fail in move_to_record_.
    const int row =
        record - 1 > std::numeric_limits<int>::max() ? -1 : static_cast<int>(record - 1);
    file_.read_record(row, content_);
    for (std::size_t i = 0; i + 8 <= content_.size(); i += 8) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(content_.data() + i);
      ++read;
      const Search_box entry{bytes[0], bytes[1], bytes[2], bytes[3]};
      if (is_over(entry, search))
        result.push_back(read_big_endian_32(bytes + 4));
    }
    if (content_.size() < 8)
      break;
  }
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
