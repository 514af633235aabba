// Tile_reader: a tile's record number comes from the bundle's user header;
// it is formed in 64 bits and only for a row and column inside the bundle's
// own range, so that a crafted header cannot point a tile at another tile's
// record.
#include "map_renderer/tiles/tile_reader.h"

#include <climits>
#include <cstdio>

#include "common/file_stream.h"
#include "common/memory_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr int user_header_min_length = 16;

}  // namespace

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
  vfile_.reset();
  level_ = first_row_ = first_column_ = -1;
}

bool Tile_reader::open_vfile_(int level, int row, int column)
{
  // A packet size below 1 names no bundle.
  if (packet_size_ < 1)
    return false;
  const int first_row = packet_size_ * (row / packet_size_);
  const int first_column = packet_size_ * (column / packet_size_);
  if (level == level_ && first_row == first_row_ && first_column == first_column_)
    return vfile_ != nullptr;
  close_vfile();
  level_ = level;
  first_row_ = first_row;
  first_column_ = first_column;
  const std::string path = bundle_path(level, first_row, first_column);
  if (!provider_ || !provider_->file_exists(path))
    return false;
  auto vfile = std::make_unique<Vfile_reader>(path, provider_);
  std::vector<std::uint8_t> header;
  if (!vfile->open() || !vfile->read_user_header(header) ||
      header.size() < static_cast<std::size_t>(user_header_min_length))
    return false;
  Common::Memory_stream in(header.data(), static_cast<int>(header.size()));
  std::int32_t* fields[] = {&row_base_, &unused_, &column_base_, &column_limit_};
  for (std::int32_t* f : fields) {
    std::uint8_t b[4];
    if (in.read_data(b, 4) != 4)
      return false;
    *f = static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                   (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
  }
  vfile_ = std::move(vfile);
  return true;
}

bool Tile_reader::get_tile(std::vector<std::uint8_t>& out, int level, int row, int column)
{
  if (!open_vfile_(level, row, column))
    return false;
  if (row < row_base_ || column < column_base_ || column > column_limit_)
    return false;
  const std::int64_t row_offset = std::int64_t{row} - row_base_;
  const std::int64_t column_offset = std::int64_t{column} - column_base_;
  const std::int64_t span = std::int64_t{column_limit_} - column_base_ + 1;
  // Record numbers are 32-bit: a product beyond that names no record.
  if (column_offset != 0 && span > INT_MAX / column_offset)
    return false;
  const std::int64_t record = row_offset + column_offset * span + 1;
  return vfile_->read_record(out, record);
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
