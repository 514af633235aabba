// Tile_reader: a tile's record number comes from the bundle's user header;
// it is formed in 64 bits and only for a row and column inside the bundle's
// own range, so that a crafted header cannot point a tile at another tile's
// record.
#include "map_renderer/tiles/tile_reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/file_stream.h"
#include "common/memory_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr int user_header_min_length = 16;

} // namespace

Tile_reader::Tile_reader(std::unique_ptr<Stream_provider> provider, int packet_size)
    : packet_size_(packet_size), provider_(std::move(provider))
{
}

Tile_reader::~Tile_reader()
{
  close_vfile();
}

std::string Tile_reader::bundle_path(int level, int first_row, int first_column)
{
  char folder[16];
  char file[40];
  std::snprintf(folder, sizeof folder, "L%02d", level);
  std::snprintf(file, sizeof file, "R%04xC%04x.bundle", static_cast<unsigned>(first_row),
                static_cast<unsigned>(first_column));
  return Common::File_stream::combine_path(folder, file);
}

void Tile_reader::close_vfile()
{
  open_.clear();
  selected_open_ = false;
  level_ = first_row_ = first_column_ = -1;
}

bool Tile_reader::open_bundle_(Open_bundle& bundle) const
{
  const std::string path = bundle_path(bundle.level, bundle.first_row, bundle.first_column);
  if (!provider_ || !provider_->file_exists(path))
    return false;
  auto vfile = std::make_unique<Vfile_reader>(path, provider_);
  std::vector<std::uint8_t> header;
  if (!vfile->open() || !vfile->read_user_header(header) ||
      header.size() < static_cast<std::size_t>(user_header_min_length))
    return false;
  Common::Memory_stream in(header.data(), static_cast<int>(header.size()));
  std::int32_t* fields[] = {&bundle.row_base, &bundle.unused, &bundle.column_base,
                            &bundle.column_limit};
  for (std::int32_t* f : fields) {
    std::uint8_t b[4];
    if (in.read_data(b, 4) != 4)
      return false;
    *f = static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                   (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
  }
  bundle.vfile = std::move(vfile);
  return true;
}

bool Tile_reader::open_vfile_(int level, int row, int column)
{
  // A packet size below 1 names no bundle.
  if (packet_size_ < 1)
    return false;
  const int first_row = packet_size_ * (row / packet_size_);
  const int first_column = packet_size_ * (column / packet_size_);
  if (level == level_ && first_row == first_row_ && first_column == first_column_)
    return selected_open_;
  level_ = level;
  first_row_ = first_row;
  first_column_ = first_column;
  for (std::size_t i = 0; i < open_.size(); ++i) {
    const Open_bundle& b = open_[i];
    if (b.level == level && b.first_row == first_row && b.first_column == first_column) {
      std::rotate(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(i),
                  open_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      selected_open_ = true;
      return true;
    }
  }
  Open_bundle bundle{level, first_row, first_column, nullptr, 0, 0, 0, 0};
  selected_open_ = open_bundle_(bundle);
  if (!selected_open_)
    return false;
  if (open_.size() == max_open_bundles)
    open_.pop_back();
  open_.insert(open_.begin(), std::move(bundle));
  return true;
}

bool Tile_reader::get_tile(std::vector<std::uint8_t>& out, int level, int row, int column)
{
  if (!open_vfile_(level, row, column))
    return false;
  const Open_bundle& b = open_.front();
  if (row < b.row_base || column < b.column_base || column > b.column_limit)
    return false;
  const std::int64_t row_offset = std::int64_t{row} - b.row_base;
  const std::int64_t column_offset = std::int64_t{column} - b.column_base;
  const std::int64_t span = std::int64_t{b.column_limit} - b.column_base + 1;
  // A column's records are span apart: a row as far from the row base
  // would name the next column's tile (a header whose row base lies below
  // the bundle's first row).
  if (row_offset >= span)
    return false;
  // Record numbers are 32-bit: a product beyond that names no record.
  if (column_offset != 0 && span > INT_MAX / column_offset)
    return false;
  const std::int64_t record = row_offset + column_offset * span + 1;
  return b.vfile->read_record(out, record);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
