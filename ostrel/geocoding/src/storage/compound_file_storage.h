// The whole compound index file: its item table, allocation table and the
// plain file every item read goes to.
//
// The tables are checked when the file opens, so that reading an item can
// trust them: counts and sizes must fit in the file, every segment must lie
// inside it and hold at most one segment's bytes, and every item's chain
// must stay inside the allocation table for as many segments as its size
// needs. Each item's chain is resolved then, once, so that a segment is
// found in constant time wherever a reader moves.
#pragma once

#include "storage/plain_file.h"
#include "storage/stream_factory.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Compound_file_storage : public Storage_ex,
                              public std::enable_shared_from_this<Compound_file_storage> {
public:
  struct File_item {
    std::string name;
    std::int64_t size = 0;
    bool is_storage = false;
    std::int32_t first_segment = -1;
    std::int32_t reserved = 0;
  };

  // Raises File_not_found_exception for a missing file and
  // Unsupported_file_format_exception for damaged tables.
  void initialize(const std::string& path);

  std::shared_ptr<Input_stream> open_file(const std::string& name) override;
  std::shared_ptr<Stream_factory> open_storage(const std::string& name) override;
  bool get_first(bool* is_storage, long long* size, std::string* name) override;
  bool get_next(bool* is_storage, long long* size, std::string* name) override;
  void close() override;
  bool is_open() override;

  int read_segment(int fid, int segment, unsigned char* buffer) override;
  std::shared_ptr<Stream_factory> open_storage_by_id(int fid) override;
  std::shared_ptr<Input_stream> open_file_by_id(int fid) override;
  bool describe_file_by_id(int fid, bool* is_storage, long long* size, std::string* name) override;
  void close_by_id(int) override {}
  long long read_span(int fid, long long position, long long count, unsigned char* out) override;

  int segment_size() const { return segment_size_; }

private:
  struct Segment {
    std::int32_t next = -1;
    std::int64_t offset = 0;
    std::int32_t size = 0;
  };

  void read_ftbl_(Input_stream& directory, long long file_size);
  void read_fat_(Input_stream& directory, long long file_size);
  void resolve_chains_();
  bool valid_fid_(int fid) const { return fid >= 0 && fid < num_files_; }

  std::shared_ptr<Plain_file> file_;
  std::vector<File_item> items_;
  std::unordered_map<std::string, int> names_;
  std::vector<Segment> fat_;
  // chain_[chain_start_[fid] + k] is the allocation entry of segment k of
  // item fid, for the segments its size needs.
  std::vector<std::int32_t> chain_;
  std::vector<std::size_t> chain_start_;
  std::int32_t free_segments_list_ = -1;
  std::int32_t reserved_ = 0;
  std::int32_t segment_size_ = 0;
  std::int32_t num_files_ = 0;
  std::int32_t num_segments_ = 0;
  int cursor_ = 0;
  std::int32_t largest_segment_ = 0;
  long long file_position_ = -1; // where the plain file stands, -1 when unknown
};

} // namespace Geocoding
} // namespace Wexo_ostrel
