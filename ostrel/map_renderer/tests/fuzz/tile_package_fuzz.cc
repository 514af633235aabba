// Fuzz target: bytes read as a tile package, the archive a user copies onto
// the device. The package is opened as a cache layer opens it (the archive's
// directory, the folder holding conf.xml, its descriptions, thumbnail and
// service description), tiles are asked for at the first levels it names,
// and every entry of the archive is then read whole and in pieces.
#include "map_renderer/tiles/cache_description.h"
#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/tile_reader.h"
#include "map_renderer/tiles/uncompressed_zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;

namespace {

bool write_package(const std::string& path, const std::uint8_t* data, std::size_t size)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

void read_tiles(const Map_renderer::Tile_cache_stream_provider& provider,
                const Map_renderer::Cache_description& description)
{
  Map_renderer::Tile_reader reader(provider.append_path("_alllayers"), description.packet_size);
  std::vector<std::uint8_t> tile;
  const int places[] = {0, 1, 127, 128};
  const std::size_t levels = std::min<std::size_t>(description.lods.size(), 3);
  for (std::size_t i = 0; i < levels; ++i)
    for (const int row : places)
      for (const int column : places)
        reader.get_tile(tile, description.lods[i].level_id, row, column);
}

void read_entries(const std::string& path)
{
  auto zip = Map_renderer::Uncompressed_zip_reader::create();
  if (!zip->open(path))
    return;
  std::vector<std::string> names;
  zip->filenames(names);
  if (names.size() > 64)
    names.resize(64);
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : names) {
    zip->read(bytes, name);
    zip->read(bytes, name, 1, 3);
    if (auto stream = zip->open_file(name)) {
      std::uint8_t buffer[64];
      stream->read_data(buffer, sizeof buffer);
      stream->seek(-2, Common::Stream::seek_end);
      stream->read_data(buffer, sizeof buffer);
    }
  }
  zip->unreadable_filenames(names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // A folder of this run's own, removed when the run ends.
  static const struct Folder {
    Folder() : path("tile_package_fuzz_" + std::to_string(getpid()) + "/")
    {
      mkdir(path.c_str(), 0700);
    }
    ~Folder() { rmdir(path.c_str()); }
    std::string path;
  } run_folder;
  const std::string path = run_folder.path + "cache.tpk";
  if (!write_package(path, data, size))
    return 0;
  try {
    const auto provider = Map_renderer::open_tile_cache(path);
    Map_renderer::Cache_description description;
    try {
      Map_renderer::read_cache_description(*provider, description);
    } catch (const std::exception&) {
    }
    read_tiles(*provider, description);
  } catch (const std::exception&) {
  }
  read_entries(path);
  std::remove(path.c_str());
  return 0;
}
