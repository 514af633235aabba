// Fuzz target: bytes read as a tile cache bundle and its index, the files a
// tile package or cache folder brings from outside. The input is the index's
// length (two bytes, little-endian), the index, then the bundle; tiles are
// asked for at the bundle's corners, near its start and at places the input
// names, as a map panning over it would.
#include "map_renderer/tiles/stream_provider.h"
#include "map_renderer/tiles/tile_reader.h"

#include "common/memory_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;

namespace {

// Serves the two files of the first bundle of level 0 from memory; each
// stream reads an exact copy, so that a read past the end reaches the
// address checker.
class Bundle_provider : public Map_renderer::Stream_provider {
public:
  Bundle_provider(std::vector<std::uint8_t> index, std::vector<std::uint8_t> bundle)
      : index_(std::move(index)), bundle_(std::move(bundle))
  {
  }
  bool file_exists(const std::string& name) const override { return file_(name) != nullptr; }
  std::unique_ptr<Common::Stream> open_file(const std::string& name) const override
  {
    const std::vector<std::uint8_t>* file = file_(name);
    if (!file)
      return nullptr;
    return std::make_unique<Common::Memory_stream>(file->data(), static_cast<int>(file->size()));
  }
  bool read_file(std::vector<std::uint8_t>& out, const std::string& name) const override
  {
    const std::vector<std::uint8_t>* file = file_(name);
    if (!file)
      return false;
    out = *file;
    return true;
  }

private:
  const std::vector<std::uint8_t>* file_(const std::string& name) const
  {
    const std::string path = Map_renderer::Tile_reader::bundle_path(0, 0, 0);
    if (name == path)
      return &bundle_;
    if (name == path.substr(0, path.size() - 1) + "x")
      return &index_;
    return nullptr;
  }
  std::vector<std::uint8_t> index_;
  std::vector<std::uint8_t> bundle_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  std::size_t index_size = std::size_t(data[0]) | std::size_t(data[1]) << 8;
  if (index_size > size - 2)
    index_size = size - 2;
  std::vector<std::uint8_t> index(data + 2, data + 2 + index_size);
  std::vector<std::uint8_t> bundle(data + 2 + index_size, data + size);
  std::vector<int> places = {0, 1, 2, 5, 127};
  for (std::size_t i = 0; i + 1 < size && places.size() < 12; i += size / 7 + 1)
    places.push_back(data[i] % 128);
  Map_renderer::Tile_reader reader(
      std::make_unique<Bundle_provider>(std::move(index), std::move(bundle)), 128);
  std::vector<std::uint8_t> tile;
  for (const int row : places)
    for (const int column : places)
      reader.get_tile(tile, 0, row, column);
  return 0;
}
