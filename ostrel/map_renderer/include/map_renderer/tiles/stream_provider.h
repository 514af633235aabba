// One file-access interface over a tile cache, whether the cache is a folder
// on disk or a tile package (a stored ZIP archive): does a file exist, give
// me a stream over it, give me all its bytes. Names are relative to the
// provider's base; sub-folders get providers of their own with append_path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/stream.h"
#include "map_renderer/tiles/uncompressed_zip_reader.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Stream_provider {
public:
  Stream_provider() = default;
  explicit Stream_provider(std::string base_path) : base_path_(std::move(base_path)) {}
  virtual ~Stream_provider() = default;

  const std::string& base_path() const { return base_path_; }

  virtual bool file_exists(const std::string& name) const = 0;
  virtual std::unique_ptr<Common::Stream> open_file(const std::string& name) const = 0;
  // The whole file; false when it cannot be opened, is larger than
  // 2^31 - 1 bytes, or comes short.
  virtual bool read_file(std::vector<std::uint8_t>& out, const std::string& name) const = 0;

protected:
  std::string base_path_;
};

// Reads a whole stream into out; false for a negative length, a length above
// max_bytes (at most 2^31 - 1) or a short read. Nothing is read when the
// length is refused.
bool read_whole_stream(Common::Stream& stream, std::vector<std::uint8_t>& out,
                       std::int64_t max_bytes = 2147483647);

// The cache's description files (conf.xml, conf.cdi, mapserver.json) are a
// few kilobytes; anything past this is refused before it is read.
constexpr std::int64_t max_description_file_bytes = std::int64_t(16) << 20;

class Tile_cache_stream_provider : public Stream_provider,
                                   public std::enable_shared_from_this<Tile_cache_stream_provider> {
public:
  Tile_cache_stream_provider() = default;
  // A path ending in ".tpk" (any case, longer than the suffix alone) opens a
  // package and throws Internal_error_exception when it cannot be read as a
  // stored ZIP or when its directory shows a bundle that cannot be read
  // (the detail names it), File_exception when no folder of it holds
  // conf.xml. Any
  // other path is a cache folder, not checked until its files are read.
  explicit Tile_cache_stream_provider(const std::string& path);
  Tile_cache_stream_provider(const Tile_cache_stream_provider& other);
  Tile_cache_stream_provider& operator=(const Tile_cache_stream_provider& other);

  bool is_package() const { return is_package_; }
  const std::string& package_folder() const { return package_folder_; }

  bool file_exists(const std::string& name) const override;
  std::unique_ptr<Common::Stream> open_file(const std::string& name) const override;
  bool read_file(std::vector<std::uint8_t>& out, const std::string& name) const override;

  // A provider for a sub-folder, sharing this one's archive.
  std::unique_ptr<Tile_cache_stream_provider> append_path(const std::string& sub) const;

  // A package's thumbnail.png and mapserver.json, wherever they lie in the
  // archive; false for a folder cache.
  bool read_thumbnail(std::vector<std::uint8_t>& out) const;
  bool read_service_description(std::vector<std::uint8_t>& out) const;

private:
  void throw_if_bundle_unreadable_() const;
  bool read_package_file_(std::vector<std::uint8_t>& out, const std::string& name,
                          std::int64_t max_bytes) const;
  // The folder path of a name, or empty when the name could leave the folder.
  std::string folder_path_(const std::string& name) const;

  bool is_package_ = false;
  std::string package_folder_;
  std::shared_ptr<Uncompressed_zip_reader> zip_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
