// Reads a ZIP archive of stored (uncompressed) entries, as tile packages are,
// and hands out each entry as a read-only window onto the archive, so that
// large bundles are read in place without copying or inflating them. Several
// entries may be open at once from several threads, each window on a file
// handle of its own drawn from a pool. The archive comes from the user's
// device: every position and count read from it is checked against the
// archive before it is used.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/file_stream.h"
#include "common/stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Little-endian numbers from a byte buffer; the caller checks the bounds.
std::uint16_t to_uint16(const std::uint8_t* bytes, std::size_t pos);
std::uint32_t to_uint32(const std::uint8_t* bytes, std::size_t pos);
std::uint64_t to_uint64(const std::uint8_t* bytes, std::size_t pos);
inline std::uint16_t to_uint16(const std::vector<std::uint8_t>& b, std::size_t pos)
{
  return to_uint16(b.data(), pos);
}
inline std::uint32_t to_uint32(const std::vector<std::uint8_t>& b, std::size_t pos)
{
  return to_uint32(b.data(), pos);
}
inline std::uint64_t to_uint64(const std::vector<std::uint8_t>& b, std::size_t pos)
{
  return to_uint64(b.data(), pos);
}

class Uncompressed_zip_reader : public std::enable_shared_from_this<Uncompressed_zip_reader> {
  struct Private_key {};

public:
  static std::shared_ptr<Uncompressed_zip_reader> create();
  explicit Uncompressed_zip_reader(Private_key) {}
  virtual ~Uncompressed_zip_reader();
  Uncompressed_zip_reader(const Uncompressed_zip_reader&) = delete;
  Uncompressed_zip_reader& operator=(const Uncompressed_zip_reader&) = delete;

  // True when the archive is (already) open and its directory was read. An
  // archive with a comment or any compressed entry is refused whole.
  bool open(const std::string& path);
  // Closes the pooled handles; streams still handed out keep theirs.
  void close();
  bool is_open() const { return open_; }

  // Names are looked up in standardised form (ASCII lower case, "/").
  bool file_exists(const std::string& name) const;
  // A window onto the entry's bytes, standing at its start; null when closed,
  // when there is no such entry or when its local header is not usable.
  std::unique_ptr<Common::Stream> open_file(const std::string& name);
  // Copies length bytes from offset (-1: to the end) of an entry.
  bool read(std::vector<std::uint8_t>& out, const std::string& name, std::int64_t offset,
            std::int32_t length);
  bool read(std::vector<std::uint8_t>& out, const std::string& name)
  {
    return read(out, name, 0, -1);
  }
  // The folder of the first entry (in name order) that is name or ends with
  // "/" + name; false when none, or when the only ones lie at the root.
  bool find_folder_containing(const std::string& name, std::string& folder) const;
  void filenames(std::vector<std::string>& out) const;
  // The entries (standardised names, in name order) whose directory record
  // already shows they cannot be read: sizes that differ or need ZIP64, or
  // data that would run into the directory. Reading one gives nothing.
  void unreadable_filenames(std::vector<std::string>& out) const;
  // Number of file handles resting in the pool.
  std::size_t pooled_stream_count() const;

  static std::string standardise_filename(const std::string& name);

private:
  struct File_entry {
    std::string name;
    std::uint64_t local_header_pos = 0;
    // Sizes from the central directory, used for entries whose local header
    // defers them to a data descriptor.
    std::uint32_t central_size = 0;
    bool deferred_sizes = false;
    // Set from the central directory alone, before any local header is read.
    bool unreadable = false;
    mutable std::mutex mutex;
    bool data_pos_known = false; // guarded by mutex
    std::int64_t data_pos = INT64_MAX;
    std::uint32_t size = UINT32_MAX;
  };
  class Pooled_zip_stream;

  bool read_central_directory_(Common::Stream& stream);
  bool update_file_data_pos_(Common::Stream& stream, File_entry& entry, std::int64_t& data_pos,
                             std::uint32_t& size);
  static bool read_bytes_(std::vector<std::uint8_t>& out, Common::Stream& stream, std::int64_t pos,
                          std::int64_t length);
  std::unique_ptr<Common::File_stream> obtain_stream_();
  // A pooled handle and the named entry's data range; null when closed,
  // absent or unusable (the handle then goes back to the pool).
  std::unique_ptr<Common::File_stream> obtain_entry_(const std::string& name,
                                                     std::int64_t& data_pos, std::uint32_t& size);
  void release_stream_(std::unique_ptr<Common::File_stream> stream);

  mutable std::mutex pool_mutex_;
  std::deque<std::unique_ptr<Common::File_stream>> pool_;
  std::string path_;
  std::int64_t archive_length_ = 0;
  std::map<std::string, File_entry> entries_;
  std::atomic<bool> open_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
