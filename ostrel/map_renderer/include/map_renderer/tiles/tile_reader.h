// Reads tiles from the compact bundles of a tile cache. Each bundle holds one
// square block of packet size × packet size tiles of a level, in the folder
// "L%02d" as the file "R%04xC%04x.bundle" (first row and column, hex). The
// bundles used last stay open between requests (a few of them, so that a
// view spanning several bundles does not reopen them for every tile); a
// bundle that cannot be opened is not looked for again until another bundle
// is selected. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/vfile.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Tile_reader {
public:
  // provider: the cache's "_alllayers" folder.
  Tile_reader(std::unique_ptr<Stream_provider> provider, int packet_size);
  ~Tile_reader();
  Tile_reader(const Tile_reader&) = delete;
  Tile_reader& operator=(const Tile_reader&) = delete;

  // Bundles kept open at most.
  static constexpr std::size_t max_open_bundles = 16;

  // The tile's encoded bytes; false when there is no tile.
  bool get_tile(std::vector<std::uint8_t>& out, int level, int row, int column);
  // Closes every open bundle and selects none.
  void close_vfile();

  // The bundle's path below the provider, as "L03/R0100C0080.bundle".
  static std::string bundle_path(int level, int first_row, int first_column);

private:
  struct Open_bundle {
    int level, first_row, first_column;
    std::unique_ptr<Vfile_reader> vfile;
    // The bundle's user header: row base, a value not read, column base and
    // column limit.
    std::int32_t row_base, unused, column_base, column_limit;
  };

  bool open_vfile_(int level, int row, int column);
  bool open_bundle_(Open_bundle& bundle) const;

  int level_ = -1;
  int first_column_ = -1;
  int first_row_ = -1;
  int packet_size_;
  std::shared_ptr<Stream_provider> provider_;
  // Most recently used first; the front is the selected bundle when
  // selected_open_ is set.
  std::vector<Open_bundle> open_;
  bool selected_open_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
