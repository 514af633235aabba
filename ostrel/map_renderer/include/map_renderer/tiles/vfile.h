// The two files of a compact bundle: the data file of length-prefixed
// records (Vfile_reader) and its index (Vfile_index), which maps record
// numbers to positions in the data file through blocks of 1024 entries and a
// presence bit set over the blocks. Both files come from the user's device:
// every count, size and position read from them is checked against the file
// before it sizes a buffer or moves a read. Little-endian throughout; record
// numbers start at 1. Nothing here writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/stream.h"
#include "map_renderer/tiles/bit_set.h"
#include "map_renderer/tiles/stream_provider.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// The data file's 40-byte header.
struct File_header {
  std::int32_t format = 3;
  std::int32_t record_count = 0;
  std::int32_t max_record_length = 0;
  std::int32_t extra_header_length = 5;
  std::int64_t unused_a = 0;
  std::int64_t unused_b = 0;
  std::int64_t user_header_pos = 0;
  bool read(Common::Stream& stream);
};

// The index file's 16-byte header.
struct Index_header {
  std::int32_t format = 3;
  std::int32_t block_count = 0;
  std::int32_t max_record_number = 0;
  std::int32_t entry_size = 5;
  bool read(Common::Stream& stream);
};

class Vfile_index {
public:
  // Without a provider the file is opened directly from the path.
  Vfile_index(std::string path, std::shared_ptr<Stream_provider> provider);

  // False when the file is missing, its header or presence set is short or
  // inconsistent (entry size outside 1 to 8, negative counts, fewer words
  // than the set's size needs, more than the file holds).
  bool open();
  void close();
  bool read_header();
  bool refresh_header() { return read_header(); }

  bool is_valid_record_number(std::int64_t n) const
  {
    return n >= 1 && n <= header_.max_record_number;
  }
  // -1 above the highest record number, 0 when there is no entry, else the
  // position of the record's length in the data file.
  std::int64_t get_file_position(std::int64_t n);
  bool is_record_deleted(std::int64_t n);
  bool is_live_record(std::int64_t n);
  std::int64_t get_min_record_number();
  std::int64_t get_max_record_number() const { return header_.max_record_number; }
  bool set_file_position(std::int64_t, std::int64_t) { return true; } // reading only
  const Bit_set& presence() const { return presence_; }

private:
  bool read_index_(std::int64_t n);
  std::int64_t get_index_position_(std::int64_t n);

  std::string path_;
  std::shared_ptr<Stream_provider> provider_;
  std::unique_ptr<Common::Stream> stream_;
  Bit_set presence_;
  std::int64_t last_record_ = 0;
  std::int64_t last_block_ = -1;
  std::int64_t last_ordinal_ = -1;
  std::int32_t entry_size_ = 0;
  Index_header header_;
  std::uint64_t entry_ = 0;
};

class Vfile_reader {
public:
  Vfile_reader(std::string path, std::shared_ptr<Stream_provider> provider);
  ~Vfile_reader();

  bool open();
  bool close();
  bool refresh_header();
  bool read_header();

  // The record's bytes; false when there is none or it cannot be read whole.
  bool read_record(std::vector<std::uint8_t>& out, std::int64_t n);
  bool read_user_header(std::vector<std::uint8_t>& out);
  // 0 when there is none, or when its length does not fit in the file.
  int get_user_header_length();
  bool read_record_header(std::int64_t pos);
  // The length of record n, 0 when unknown.
  int get_record_length(std::int64_t n);
  int get_record_count() const { return header_.record_count; }
  std::int64_t get_min_record_number();
  std::int64_t get_max_record_number() const;

private:
  // Bytes of the data stream after a record's length at pos.
  std::int64_t bytes_after_length_(std::int64_t pos) const;

  std::string path_;
  std::shared_ptr<Stream_provider> provider_;
  std::int64_t record_header_pos_ = 0;
  std::int32_t record_length_ = 0;
  std::unique_ptr<Common::Stream> stream_;
  File_header header_;
  std::unique_ptr<Vfile_index> index_;
};

// Opens a file through the provider, or directly when there is none.
std::unique_ptr<Common::Stream> open_cache_file(const std::shared_ptr<Stream_provider>& provider,
                                                const std::string& path);

} // namespace Map_renderer
} // namespace Wexo_ostrel
