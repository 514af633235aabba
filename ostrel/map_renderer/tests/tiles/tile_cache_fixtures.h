// Where the tile cache tests find the caches that the fixture generator
// wrote into the build folder, and small file helpers.
#pragma once

#include "test_data_dir.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tile_cache_test {

inline std::string fixture(const std::string& relative)
{
  return std::string(GAVLIN_TILE_CACHE_FIXTURES) + "/" + relative;
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

} // namespace tile_cache_test
